// Which stored document a PDF written by this library belongs to, read from the information
// entries at its end. PDFs come from anywhere: only the last 4096 bytes are read and every entry
// is bounded by them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"

namespace {

constexpr char kAuthorEntry[] = "/Author (";
constexpr char kUniqueKeyEntry[] = "/VelunoraUniqueKey (";
constexpr size_t kTailBytes = 4096;
constexpr uint32_t kUnreadable = 0xFFFFFFFF;

bool StartsWith(const std::vector<uint8_t>& tail, size_t nAt, const char* szEntry, size_t nLen) {
  return nAt + nLen <= tail.size() && std::memcmp(tail.data() + nAt, szEntry, nLen) == 0;
}

}  // namespace

char* CImageManager::ReadVelunoraPDFInfo(const char* szPath, uint32_t* pnAccessKey, uint32_t /*nUnused*/) {
  uint32_t nIgnored = 0;
  uint32_t& nKey = pnAccessKey ? *pnAccessKey : nIgnored;
  nKey = kUnreadable;
  const std::string sPath = szPath ? szPath : "";
  std::unique_ptr<CEnvFile> pFile;
  uint64_t nSize = 0;
  if (sPath.empty() || m_pEnv->OpenFile(sPath, CEnv::enOpenMode::eRead, &pFile) != kEnvOk ||
      pFile->Size(&nSize) != kEnvOk) {
    SetLastError(eFailed, "ReadVelunoraPDFInfo File not Exists");
    return nullptr;
  }
  const size_t nAuthorLen = std::strlen(kAuthorEntry);
  if (nSize < nAuthorLen + 10) {
    SetLastError(eFailed, "ReadVelunoraPDFInfo %s PDF zu klein Size:%d", sPath.c_str(), static_cast<int>(nSize));
    return nullptr;
  }
  std::vector<uint8_t> tail(static_cast<size_t>(std::min<uint64_t>(nSize, kTailBytes)));
  size_t nRead = 0;
  if (pFile->ReadAt(nSize - tail.size(), tail, &nRead) != kEnvOk || nRead != tail.size()) {
    SetLastError(eFailed, "ReadVelunoraPDFInfo %s Read:%d failed, Size:%d", sPath.c_str(), static_cast<int>(tail.size()),
                 static_cast<int>(nSize));
    return nullptr;
  }

  const size_t nKeyLen = std::strlen(kUniqueKeyEntry);
  size_t nKeyAt = tail.size();  // nearest unique-key entry behind the scan position; size: none
  for (size_t i = tail.size() - (nAuthorLen + 10) + 1; i-- > 0;) {
    if (tail[i] != '/') continue;
    if (StartsWith(tail, i, kUniqueKeyEntry, nKeyLen)) {
      nKeyAt = i;
      continue;
    }
    if (!StartsWith(tail, i, kAuthorEntry, nAuthorLen)) continue;
    nKey = 0;
    if (nKeyAt == tail.size()) return nullptr;
    const auto itValue = tail.begin() + static_cast<std::ptrdiff_t>(nKeyAt + nKeyLen);
    const auto itEnd = std::find(itValue, tail.end(), static_cast<uint8_t>(')'));
    // A value without its ")" inside the bytes read is cut off: no key.
    if (itEnd == tail.end()) return nullptr;
    const std::string sValue(itValue, itEnd);
    if (m_pDocLink == nullptr) {
      SetLastError(eInvalidState, "ReadVelunoraPDFInfo Dokumentablage nicht verbunden");
      return nullptr;
    }
    nKey = static_cast<uint32_t>(m_pDocLink->GetAccessKeyFromUniqueKey(sValue.c_str()));
    return nullptr;
  }
  nKey = 0;
  return nullptr;
}

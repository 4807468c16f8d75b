/*
 * Keeps the two installation numbers in a small file and builds and parses the 16-byte document
 * key around them. Load reads the file, or, when the file is missing, Create draws eight random
 * bytes and writes them. The members change only after a successful read or write. GetUniqueKey
 * and GetAccessKeyFromUniqueKey share one byte layout, so a key matches only with the same
 * numbers.
 */
#include "core/foundation/InstallationIdent.h"

#include "core/foundation/Crypto.h"
#include "core/foundation/Encoding.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"

#include <array>

namespace {

constexpr const char* kFileName = "/InstallIdent.DAT";
constexpr std::uint8_t kFileSignature = 254;
constexpr std::uint16_t kFileVersion = 10001;

constexpr std::uint8_t kKeyMarker = 254;
constexpr std::uint8_t kKeyByte9 = 55;
constexpr std::size_t kKeySize = 16;
constexpr std::uint32_t kSignatureBufferSize = 256;

// Low byte first: 0x11223344 becomes 44 33 22 11.
void PutLittleEndian(std::uint8_t* pOut, std::uint32_t nValue) {
  for (int i = 0; i < 4; ++i) pOut[i] = static_cast<std::uint8_t>(nValue >> (8 * i));
}

std::uint32_t GetLittleEndian(const std::uint8_t* pIn) {
  return static_cast<std::uint32_t>(pIn[0]) | static_cast<std::uint32_t>(pIn[1]) << 8 |
         static_cast<std::uint32_t>(pIn[2]) << 16 | static_cast<std::uint32_t>(pIn[3]) << 24;
}

}  // namespace

CInstallationIdent::CInstallationIdent(CEnv* pEnv) : m_pEnv(pEnv ? pEnv : CEnv::Default()) {
  SetClassName("CInstallationIdent");
}

bool CInstallationIdent::Load(const char* sBasePath) {
  const std::string sPath = std::string(sBasePath ? sBasePath : "") + kFileName;
  CSerializer file(sPath.c_str(), true, m_pEnv);
  bool bMissing = false;
  if (!file.OpenReadCheckExists(&bMissing)) {
    // Only a missing file leads to new numbers; any other open failure keeps the serializer's
    // error and the current numbers.
    if (bMissing) return Create(sPath);
    return SetLastError(file);
  }
  std::uint8_t header[4] = {};
  std::uint32_t nNumberA = 0;
  std::uint32_t nNumberB = 0;
  if (!file.Read(header, sizeof header) || !file.Read(&nNumberA) || !file.Read(&nNumberB))
    return SetLastError(eInvalidData, "InstallIdent %s damaged: too short", sPath.c_str());
  // Only the first header byte is compared; the version bytes are read and ignored.
  if (header[0] != kFileSignature)
    return SetLastError(eInvalidData, "InstallIdent %s damaged: signature %d", sPath.c_str(), header[0]);
  file.Close(false);
  m_nNumberA = nNumberA;
  m_nNumberB = nNumberB;
  return true;
}

bool CInstallationIdent::Create(const std::string& sPath) {
  std::array<std::uint8_t, 8> random{};
  if (const EnvErrno nErr = m_pEnv->RandomBytes(random); nErr != kEnvOk)
    return SetLastError(eFailed, "InstallIdent no random bytes. errno:%d", nErr);
  const std::uint32_t nNumberA = GetLittleEndian(random.data());
  const std::uint32_t nNumberB = GetLittleEndian(random.data() + 4);
  CSerializer file(sPath.c_str(), true, m_pEnv);
  const std::uint8_t header[4] = {kFileSignature, 0, static_cast<std::uint8_t>(kFileVersion & 0xFF),
                                  static_cast<std::uint8_t>(kFileVersion >> 8)};
  if (!file.OpenWrite(0) || !file.Write(header, sizeof header) || !file.Write(nNumberA) ||
      !file.Write(nNumberB)) {
    // The failing step's error is recorded first; the partly written file then goes to Abort and
    // the numbers stay unchanged.
    SetLastError(file);
    return file.Abort();
  }
  if (!file.Close(false)) return SetLastError(file);
  m_nNumberA = nNumberA;
  m_nNumberB = nNumberB;
  Tracer().Write(21, "CInstallationIdent new installation numbers created");
  return true;
}

std::string CInstallationIdent::GetUniqueKey(std::uint32_t nAccessKey) const {
  // Layout: byte 0 is the marker, bytes 1-4 number A, bytes 5-8 the access key, byte 9 a fixed
  // value and bytes 11-14 number B, with bytes 10 and 15 zero. With A = 1 and access key 5, hex
  // digits 3-18 read 0100000005000000.
  std::array<std::uint8_t, kKeySize> key{};
  key[0] = kKeyMarker;
  PutLittleEndian(&key[1], m_nNumberA);
  PutLittleEndian(&key[5], nAccessKey);
  key[9] = kKeyByte9;
  PutLittleEndian(&key[11], m_nNumberB);
  return sBytesToHex(key);
}

std::int32_t CInstallationIdent::GetAccessKeyFromUniqueKey(const char* sKey) const {
  std::array<std::uint8_t, kKeySize> key{};
  if (sKey == nullptr || !ConvertHexToByte(sKey, key.data(), kKeySize)) return kNotHex;
  // The checks run in byte order, so the first mismatch decides the result; bytes 9, 10 and 15 are
  // not compared.
  if (key[0] < kKeyMarker) return kNotAKey;
  if (GetLittleEndian(&key[1]) != m_nNumberA) return kOtherInstallationA;
  if (GetLittleEndian(&key[11]) != m_nNumberB) return kOtherInstallationB;
  return static_cast<std::int32_t>(GetLittleEndian(&key[5]));
}

std::string CInstallationIdent::GetAnonymousIdent() {
  if (!m_SignatureSource) {
    SetLastError(eNotFound, "GetAnonymousIdent no history signature source");
    return std::string();
  }
  std::array<char, kSignatureBufferSize> buffer{};
  const std::uint32_t nNumber = m_SignatureSource(buffer.data(), kSignatureBufferSize);
  // The forced NUL keeps the hash input terminated even when the source fills all 256 bytes.
  buffer.back() = '\0';
  return CryptoFactory().GenIdentHash(buffer.data(), static_cast<std::int32_t>(nNumber));
}

void CInstallationIdent::TEST_SetNumbers(std::uint32_t nNumberA, std::uint32_t nNumberB) {
  m_nNumberA = nNumberA;
  m_nNumberB = nNumberB;
}

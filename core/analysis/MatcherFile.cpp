/*
 * Reads table files through the CEnv seam and parses lookup numbers with digit limits that keep
 * them within 32 bits.
 */
#include "core/analysis/MatcherFile.h"

#include <memory>
#include <new>
#include <span>

#include "core/analysis/CharClass.h"
#include "core/foundation/Env.h"

namespace {

constexpr int kMaxKeyDigits = 10;

}  // namespace

enMatcherRead ReadMatcherFile(CEnv* pEnv, const std::string& sPath, std::vector<uint8_t>& aBytes) {
    std::unique_ptr<CEnvFile> pFile;
    if (pEnv->OpenFile(sPath, CEnv::enOpenMode::eRead, &pFile) != kEnvOk)
        return enMatcherRead::eOpenFailed;
    uint64_t nSize = 0;
    if (pFile->Size(&nSize) != kEnvOk || nSize > SIZE_MAX)
        return enMatcherRead::eReadFailed;
    // A failed allocation is reported as out of memory instead of throwing.
    try {
        aBytes.resize(static_cast<size_t>(nSize));
    } catch (const std::bad_alloc&) {
        return enMatcherRead::eOutOfMemory;
    }
    size_t nDone = 0;
    while (nDone < aBytes.size()) {
        size_t nRead = 0;
        // Each read continues where the last stopped; a read of zero bytes fails rather than
        // looping forever.
        if (pFile->ReadAt(nDone, std::span<uint8_t>(aBytes).subspan(nDone), &nRead) != kEnvOk || nRead == 0)
            return enMatcherRead::eReadFailed;
        nDone += nRead;
    }
    return enMatcherRead::eOk;
}

bool ReadMatcherKey(const char* szText, uint32_t& nKey) {
    if (!szText)
        return false;
    const char* p = szText;
    while (*p == ' ')
        ++p;
    uint64_t nValue = 0;
    int nDigits = 0;
    // An eleventh digit fails at once; ten digits may still exceed UINT32_MAX and are checked
    // below.
    for (; IsDigit(*p); ++p) {
        if (++nDigits > kMaxKeyDigits)
            return false;
        nValue = nValue * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (nDigits == 0 || nValue > UINT32_MAX)
        return false;
    nKey = static_cast<uint32_t>(nValue);
    return true;
}

uint32_t nGermanBankCode(const char* szIBAN) {
    // Reads only indices 4 to 11, so the text needs at least 12 characters:
    // "DE00123456780000000000" gives 12345678, and "DE00 1234 5678" stops at the blank after 1234.
    const char* p = szIBAN + 4;
    const char* pEnd = szIBAN + 12;
    while (p < pEnd && *p == ' ')
        ++p;
    uint32_t nCode = 0;
    for (; p < pEnd && IsDigit(*p); ++p)
        nCode = nCode * 10 + static_cast<uint32_t>(*p - '0');
    return nCode;
}

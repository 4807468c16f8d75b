/*
 * Maps a German bank code to its BIC by a linear scan over fixed-size records read whole from the
 * matcher BIC file. Each record starts with a little-endian 32-bit code, and the BIC bytes follow
 * at offset 4. Load skips the mutex once m_bLoaded reads true. LoadLocked fills m_aRecords and
 * m_nCount before the release store, so a reader that sees the flag also sees the table. FindBIC
 * loads on demand, while FindBLZ only reads a table that is already loaded.
 */
#include "core/analysis/BankenStamm.h"

#include <cstring>

#include "core/analysis/MasterDataFolder.h"
#include "core/analysis/MatcherFile.h"
#include "core/analysis/MatcherFormat.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

// m_bOwnFolder tells a null folder from an empty one; a null folder defers to sMasterDataFolder()
// each time a load runs.
CBankenStamm::CBankenStamm(CEnv* pEnv, const char* szDataFolder)
    : m_pEnv(pEnv), m_sDataFolder(szDataFolder ? szDataFolder : ""), m_bOwnFolder(szDataFolder != nullptr) {
    SetClassName("CBankenStamm");
}

bool CBankenStamm::Load() {
    if (m_bLoaded.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checking again under the lock keeps two threads that both saw false from loading twice. A
    // failed LoadLocked leaves the flag false, so the next call tries again.
    return m_bLoaded.load(std::memory_order_relaxed) || LoadLocked();
}

bool CBankenStamm::LoadLocked() {
    const std::string sFolder = m_bOwnFolder ? m_sDataFolder : sMasterDataFolder();
    if (sFolder.empty())
        return SetLastError(eNotCompleted, "Load GetConstDataPath failed");
    const std::string sPath = sFolder + kMatcherBICFile;
    std::vector<uint8_t> aBytes;
    switch (ReadMatcherFile(m_pEnv, sPath, aBytes)) {
        case enMatcherRead::eOpenFailed:
            return SetLastError(eFailed, "Load %s OpenRead failed", sPath.c_str());
        case enMatcherRead::eReadFailed:
            return SetLastError(eFailed, "Load %s Read failed", sPath.c_str());
        case enMatcherRead::eOutOfMemory:
            return SetLastError(eOutOfMemory, "Load %s malloc failed", sPath.c_str());
        case enMatcherRead::eOk:
            break;
    }
    m_aRecords = std::move(aBytes);
    // Integer division drops a trailing partial record: with records of 16 bytes, 100 bytes give 6
    // rows.
    m_nCount = static_cast<int32_t>(m_aRecords.size() / kMatcherBICRecordSize);
    m_bLoaded.store(true, std::memory_order_release);
    Tracer().Write(41, "BankenStamm %d Rows", m_nCount);
    return true;
}

bool CBankenStamm::FindBIC(const char* szIBAN, char* szBIC) {
    // A length of at least 12 lets nGermanBankCode read characters 5 to 12 inside the text.
    if (!szIBAN || std::strlen(szIBAN) < 12 || std::strncmp(szIBAN, "DE", 2) != 0)
        return false;
    if (!Load())
        return false;
    const uint32_t nCode = nGermanBankCode(szIBAN);
    for (int32_t i = 0; i < m_nCount; ++i) {
        const uint8_t* pRecord = m_aRecords.data() + static_cast<size_t>(i) * kMatcherBICRecordSize;
        if (LoadLE32(pRecord) == nCode) {
            // The first record with the code wins; szBIC needs kMatcherBICSize plus one bytes.
            std::memcpy(szBIC, pRecord + 4, kMatcherBICSize);
            szBIC[kMatcherBICSize] = '\0';
            return true;
        }
    }
    return false;
}

uint32_t CBankenStamm::FindBLZ(const char* szBIC) const {
    // strnlen stops at kMatcherBICSize, so an unterminated text is not read past its BIC.
    if (!szBIC || !m_bLoaded.load(std::memory_order_acquire) || strnlen(szBIC, kMatcherBICSize) < kMatcherBICSize)
        return 0;
    for (int32_t i = 0; i < m_nCount; ++i) {
        const uint8_t* pRecord = m_aRecords.data() + static_cast<size_t>(i) * kMatcherBICRecordSize;
        if (std::memcmp(pRecord + 4, szBIC, kMatcherBICSize) == 0)
            return LoadLE32(pRecord);
    }
    return 0;
}

CBankenStamm& BankenStamm() {
    static CBankenStamm* pTable = new CBankenStamm();
    return *pTable;
}

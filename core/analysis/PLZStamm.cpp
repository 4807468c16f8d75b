/*
 * Loads a postcode table from a matcher file once and answers lookups on it. Load uses
 * double-checked locking on the atomic m_nCount. Its first caller takes the mutex and runs
 * LoadLocked, which finds the folder and reads the file; TakeTable then checks the layout and
 * takes keys, offsets, names and reserved bytes. The count is published with release order only
 * after the vectors are filled. nFindKey loads on demand and binary-searches the sorted keys, and
 * FindPLZ and FindPLZOrt turn text into a key with ReadMatcherKey and return names inside
 * m_aNames.
 */
#include "core/analysis/PLZStamm.h"

#include <algorithm>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/MasterDataFolder.h"
#include "core/analysis/MatcherFile.h"
#include "core/analysis/MatcherFormat.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

namespace {

// Reads nCount little-endian 32-bit values from p; the caller has checked that they lie within the
// buffer.
void LoadArray(const uint8_t* p, std::vector<uint32_t>& aOut, uint32_t nCount) {
    aOut.resize(nCount);
    for (uint32_t i = 0; i < nCount; ++i)
        aOut[i] = LoadLE32(p + 4 * static_cast<size_t>(i));
}

}  // namespace

CPLZStamm::CPLZStamm(CEnv* pEnv, const char* szDataFolder)
    : CPLZStamm(pEnv, szDataFolder, kMatcherTownFile, "CPLZStamm", 0, "PLZ Stamm %d Rows") {}

// m_bOwnFolder records whether a folder was passed, so that LoadLocked falls back to
// sMasterDataFolder() only without one.
CPLZStamm::CPLZStamm(CEnv* pEnv, const char* szDataFolder, const char* szFileName, const char* szClassName,
                     uint32_t nReservedSize, const char* szTraceFormat)
    : m_pEnv(pEnv),
      m_sDataFolder(szDataFolder ? szDataFolder : ""),
      m_bOwnFolder(szDataFolder != nullptr),
      m_szFileName(szFileName),
      m_nReservedSize(nReservedSize),
      m_szTraceFormat(szTraceFormat) {
    SetClassName(szClassName);
}

CPLZStamm::~CPLZStamm() = default;

bool CPLZStamm::Load() {
    // The acquire load pairs with the release stores, so a positive count means the filled vectors
    // are visible.
    int32_t nCount = m_nCount.load(std::memory_order_acquire);
    if (nCount < 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Other threads see the count only once it is final: a failed load keeps 0.
        if (m_nCount.load(std::memory_order_relaxed) < 0 && !LoadLocked())
            m_nCount.store(0, std::memory_order_release);
        // Re-read under the lock to pick up the count that the thread which ran the load stored.
        nCount = m_nCount.load(std::memory_order_relaxed);
    }
    return nCount > 0;
}

bool CPLZStamm::LoadLocked() {
    const std::string sFolder = m_bOwnFolder ? m_sDataFolder : sMasterDataFolder();
    if (sFolder.empty())
        return SetLastError(eNotCompleted, "Load GetConstDataPath failed");
    const std::string sPath = sFolder + m_szFileName;
    std::vector<uint8_t> aBytes;
    const enMatcherRead eRead = ReadMatcherFile(m_pEnv, sPath, aBytes);
    if (eRead == enMatcherRead::eOpenFailed)
        return SetLastError(eFailed, "Load %s OpenRead failed", sPath.c_str());
    // Read results other than an open failure, and layouts TakeTable rejects, all report the
    // out-of-memory code.
    if (eRead != enMatcherRead::eOk || !TakeTable(aBytes))
        return SetLastError(eOutOfMemory, "Load %s malloc failed", sPath.c_str());
    Tracer().Write(41, m_szTraceFormat, static_cast<int>(m_aKeys.size()));
    m_nCount.store(static_cast<int32_t>(m_aKeys.size()), std::memory_order_release);
    return true;
}

bool CPLZStamm::TakeTable(const std::vector<uint8_t>& aBytes) {
    const uint64_t nSize = aBytes.size();
    // Fewer than 8 bytes leave no room for the count and the block size.
    if (nSize < 8)
        return false;
    const uint64_t nCount = LoadLE32(aBytes.data());
    // Keys, offsets, the block size and the reserved records must fit before anything is sized.
    const uint64_t nFixed = 4 + nCount * 8 + 4;
    const uint64_t nReserved = nCount * m_nReservedSize;
    if (nCount > INT32_MAX || nFixed + nReserved > nSize)
        return false;
    // The block size lies right after the offsets; with count 3 it is at byte 28.
    const uint64_t nBlock = LoadLE32(aBytes.data() + 4 + nCount * 8);
    if (nFixed + nBlock + nReserved > nSize)
        return false;
    const uint8_t* pBlock = aBytes.data() + nFixed;
    // The name block must end in a zero byte, so every name starting at an offset below nBlock
    // ends inside it.
    if (nCount > 0 && (nBlock == 0 || pBlock[nBlock - 1] != 0))
        return false;

    std::vector<uint32_t> aKeys;
    std::vector<uint32_t> aOffsets;
    LoadArray(aBytes.data() + 4, aKeys, static_cast<uint32_t>(nCount));
    LoadArray(aBytes.data() + 4 + nCount * 4, aOffsets, static_cast<uint32_t>(nCount));
    // The keys must ascend, for lower_bound and for the runs of equal keys that FindPLZOrt walks.
    if (!std::is_sorted(aKeys.begin(), aKeys.end()))
        return false;
    if (std::any_of(aOffsets.begin(), aOffsets.end(), [nBlock](uint32_t nOffset) { return nOffset >= nBlock; }))
        return false;

    // The members change only after every check has passed, so a rejected file leaves them as they
    // were.
    m_aKeys = std::move(aKeys);
    m_aOffsets = std::move(aOffsets);
    m_aNames.assign(pBlock, pBlock + nBlock);
    m_aReserved.assign(pBlock + nBlock, pBlock + nBlock + nReserved);
    return true;
}

int32_t CPLZStamm::nFindKey(uint32_t nKey) {
    if (!Load())
        return -1;
    // lower_bound gives the first of equal keys, which is the postcode's first record.
    const auto it = std::lower_bound(m_aKeys.begin(), m_aKeys.end(), nKey);
    if (it == m_aKeys.end() || *it != nKey)
        return -1;
    return static_cast<int32_t>(it - m_aKeys.begin());
}

const char* CPLZStamm::FindPLZ(const char* szPLZ) {
    uint32_t nKey = 0;
    if (!ReadMatcherKey(szPLZ, nKey))
        return nullptr;
    const int32_t nIndex = nFindKey(nKey);
    return nIndex < 0 ? nullptr : sName(nIndex);
}

const char* CPLZStamm::FindPLZOrt(const char* szPLZ, const char* szOrt, int& nScore) {
    nScore = 0;
    uint32_t nKey = 0;
    if (!ReadMatcherKey(szPLZ, nKey))
        return nullptr;
    const int32_t nFirst = nFindKey(nKey);
    if (nFirst < 0)
        return nullptr;
    int nFirstScore = 0;
    // Walks the run of records sharing the key; the first town scoring above 90 is returned.
    for (size_t i = static_cast<size_t>(nFirst); i < m_aKeys.size() && m_aKeys[i] == nKey; ++i) {
        const char* pEnd = nullptr;
        const int nTownScore = nFindFuzzyMatch(sName(static_cast<int32_t>(i)), szOrt, pEnd);
        if (nTownScore > 90) {
            nScore = nTownScore;
            return sName(static_cast<int32_t>(i));
        }
        // The first town's score is kept to go with it when none passes. Example: towns scoring 40
        // and 70 return the first town with 40.
        if (i == static_cast<size_t>(nFirst))
            nFirstScore = nTownScore;
    }
    nScore = nFirstScore;
    return sName(nFirst);
}

CPLZStamm& PLZStamm() {
    // Built on the heap and never deleted, so the table outlives static destruction;
    // initialisation of the local static is thread-safe.
    static CPLZStamm* pTable = new CPLZStamm();
    return *pTable;
}

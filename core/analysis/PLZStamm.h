// CPLZStamm: postcode to town, from "Matcher2.Dat" in the data folder (MatcherFormat.h); also the
// base of CBankenStamm2, which reads bank names by bank code from a file of the same layout.
// Loaded on the first lookup under a lock; a failed load stays an empty table for the process.
// After loading the table is only read; any thread may look up. Returned texts point into the
// table and stay valid until the process ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/Env.h"
#include "core/foundation/ErrorHandler.h"

class CPLZStamm : public CErrorHandler {
public:
    // szDataFolder: the folder (ending in a slash) to read from; null means sMasterDataFolder().
    explicit CPLZStamm(CEnv* pEnv = CEnv::Default(), const char* szDataFolder = nullptr);
    ~CPLZStamm() override;

    // Loads the table unless a load was tried before; true when it holds records. A file whose
    // sizes, offsets, name block or key order do not fit loads as an empty table. Errors: 2 "Load
    // GetConstDataPath failed", 1 "Load %s OpenRead failed", 10 "Load %s malloc failed" (any bad
    // or short content).
    bool Load();
    // The first town of the postcode (the text's leading number), or null.
    const char* FindPLZ(const char* szPLZ);
    // The town of the postcode that best fits szOrt: the first scoring above 90 with
    // nFindFuzzyMatch (the stored town the text, szOrt the pattern), else the first town with its
    // score. Null (score 0) for an unknown postcode.
    const char* FindPLZOrt(const char* szPLZ, const char* szOrt, int& nScore);
    // -1 before the first load, 0 after a failed one.
    int32_t nRows() const { return m_nCount.load(std::memory_order_acquire); }

protected:
    CPLZStamm(CEnv* pEnv, const char* szDataFolder, const char* szFileName, const char* szClassName,
              uint32_t nReservedSize, const char* szTraceFormat);
    // Index of the first record of the key, or -1 (loads the table first).
    int32_t nFindKey(uint32_t nKey);
    const char* sName(int32_t nIndex) const { return m_aNames.data() + m_aOffsets[static_cast<size_t>(nIndex)]; }

private:
    bool LoadLocked();
    // Checks the file's layout and takes its arrays; false (nothing taken) when it does not fit.
    bool TakeTable(const std::vector<uint8_t>& aBytes);

    CEnv* m_pEnv;
    std::string m_sDataFolder;
    bool m_bOwnFolder;
    const char* m_szFileName;
    uint32_t m_nReservedSize;
    const char* m_szTraceFormat;
    std::mutex m_mutex;  // guards the first load and the error state it writes
    std::atomic<int32_t> m_nCount{-1};
    // Written once before m_nCount leaves -1.
    std::vector<uint32_t> m_aKeys;
    std::vector<uint32_t> m_aOffsets;
    std::vector<char> m_aNames;
    std::vector<uint8_t> m_aReserved;
};

// The process-wide postcode table; built on first use and never destroyed.
CPLZStamm& PLZStamm();

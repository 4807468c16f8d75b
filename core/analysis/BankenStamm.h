// CBankenStamm: German bank code to BIC, from "Matcher.Dat" in the data folder (MatcherFormat.h).
// Loaded on the first lookup under a lock (a failed load is tried again on the next lookup), then
// only read; any thread may look up. Lookups never fail loudly: a missing or bad file answers
// "not found" with the object's last error set by the load.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/Env.h"
#include "core/foundation/ErrorHandler.h"

class CBankenStamm : public CErrorHandler {
public:
    // szDataFolder: the folder (ending in a slash) to read from; null means sMasterDataFolder().
    explicit CBankenStamm(CEnv* pEnv = CEnv::Default(), const char* szDataFolder = nullptr);

    // Loads the table unless it is loaded; true when it is. Errors: 2 "Load GetConstDataPath
    // failed" (no data folder), 1 "Load %s OpenRead failed", 1 "Load %s Read failed",
    // 10 "Load %s malloc failed".
    bool Load();
    // The BIC of a German IBAN's bank code (characters 5 to 12) into szBIC (at least 12 bytes,
    // NUL-terminated); false for texts shorter than 12 characters, not starting with "DE", an
    // unknown code or no table.
    bool FindBIC(const char* szIBAN, char* szBIC);
    // The bank code of the first record whose BIC is the text's first 11 characters; 0 when there
    // is none or the table is not loaded.
    uint32_t FindBLZ(const char* szBIC) const;
    int32_t nRows() const { return m_bLoaded.load(std::memory_order_acquire) ? m_nCount : 0; }

private:
    bool LoadLocked();

    CEnv* m_pEnv;
    std::string m_sDataFolder;
    bool m_bOwnFolder;
    std::mutex m_mutex;  // guards the first load and the error state it writes
    std::atomic<bool> m_bLoaded{false};
    int32_t m_nCount = 0;              // written once before m_bLoaded
    std::vector<uint8_t> m_aRecords;   // written once before m_bLoaded
};

// The process-wide table; built on first use and never destroyed.
CBankenStamm& BankenStamm();

// CDynContentDB: small in-app content items (a URL and a text) that the host delivers and the
// core offers once a trigger event (1 start-ups, 2 shares, 3 store events) has happened often
// enough and enough days have passed since the last item was shown.
//
// "<data folder>/database/DynContentDB.dat", a raw file (no container, no header), written
// through the safe save with the previous file kept as ".bak"; little-endian:
//   u32 version 10001, u32 last update, u32 last shown, u32 start-up, share and store counters,
//   u32 item count N, N 32-byte item records (free ones included), the 22 bytes
//   "DynContentDBSignature1", the URL list and the text list (CTextList's stored form; their
//   entries carry the ids of the items using them).
// One global instance, DynContentDB(); the flat interface calls it from the host's thread, and a
// lock of its own keeps a stray second caller from tearing it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/Serializer.h"
#include "core/foundation/VelunoraRecords.h"  // ReturnDynContentItem
#include "core/store/TextList.h"

struct SDynContentItem {
    static constexpr uint32_t kSize = 32;
    uint32_t nID = 0;
    uint16_t nType = 0;
    uint16_t nPriority = 0;    // the lowest due value of a trigger wins
    uint16_t nTrigger = 0;     // 1..3; 0 marks a free record (shown or expired)
    uint16_t nCountToShow = 0;
    uint16_t nTageToShow = 0;  // days since the last item was shown
    uint32_t nURL = 0;         // 1-based index into the URL list
    uint32_t nText = 0;        // 1-based index into the text list
    uint32_t nExtra = 0;       // kept for the host, read by no decision
    uint32_t tGueltigBis = 0;  // valid until (seconds since 1970); 0 unlimited
};


class CDynContentDB : public CSerializer {
public:
    static constexpr uint32_t kVersion = 10001;

    // pEnv (null: the real one) must outlive the object.
    explicit CDynContentDB(CEnv* pEnv = nullptr);

    void SetBasePath(const char* szDataPath);
    // Empties the store, saves and loads it again.
    bool Create();
    bool Load();
    bool Save();
    // Adds or updates an item in memory (the host saves at the end of a delivery). An expired
    // valid-until frees an existing item; an item already shown stays as it is.
    bool UpdateOrInsert(uint32_t nID, uint16_t nType, uint16_t nPriority, uint16_t nTrigger, uint16_t nCountToShow,
                        uint16_t nTageToShow, const char* szURL, const char* szText, uint32_t nExtra,
                        uint32_t tGueltigBis);
    bool SetLastUpdate();
    // The host showed the item: frees it, restarts the counters and the days; saves.
    bool IsShown(uint32_t nID, uint32_t nRetryIn);
    // Counts one event of the trigger and returns the due item's URL followed by its text
    // (ExternDataAlloc; the caller frees it), or null.
    char* Get(uint32_t nTrigger, ReturnDynContentItem& item);

    uint32_t nItems() const;
    uint32_t nCount(uint32_t nTrigger) const;

private:
    void Empty();
    bool WriteContent();
    bool ReadContent();
    void FreeItem(SDynContentItem& item);
    // Whole days since the last show; a clock set back gives 0.
    uint32_t nDaysSinceShown() const;
    void Dump(const char* szTitle) const;
    uint32_t nNow() const;

    mutable std::recursive_mutex m_mutex;
    std::string m_sDataPath;
    uint32_t m_nVersion = kVersion;
    uint32_t m_tLastUpdate = 0;
    uint32_t m_tLastShown = 0;
    uint32_t m_aCounts[3] = {};  // start-ups, shares, store events
    std::vector<SDynContentItem> m_items;
    CTextList m_URLs;
    CTextList m_Texts;
};

CDynContentDB& DynContentDB();

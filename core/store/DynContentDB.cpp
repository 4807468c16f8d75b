/*
 * Holds content items from the host in memory, each with a trigger, a priority and show
 * thresholds, plus three trigger counters and the last-shown time, and stores them in one file.
 * UpdateOrInsert fills items as they are delivered. Get counts one trigger event and returns the
 * best valid item whose count and day thresholds are met. IsShown frees that item and restarts
 * counters and days. Freed records keep their slot (trigger 0) and are reused by later inserts.
 * URLs and texts live in two CTextLists referenced by 1-based index. Each public method except the
 * constructor takes the recursive mutex, which lets Create call Save and Load while holding it.
 */
#include "core/store/DynContentDB.h"

#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/Format.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

namespace {

constexpr char kDynContentSignature[] = "DynContentDBSignature1";
// sizeof counts the terminating null; subtracting 1 gives the 22 bytes actually stored and
// compared.
constexpr uint32_t kDynContentSignatureSize = sizeof kDynContentSignature - 1;
constexpr uint32_t kTriggers = 3;
constexpr uint32_t kSecondsPerDay = 86400;

// Fills one 32-byte record: id at 0, five 16-bit fields at 4..13, zero at 14..15, then URL, text,
// extra and valid-until at 16, 20, 24 and 28.
void StoreItem(const SDynContentItem& item, uint8_t* p) {
    StoreLE32(item.nID, p);
    StoreLE16(item.nType, p + 4);
    StoreLE16(item.nPriority, p + 6);
    StoreLE16(item.nTrigger, p + 8);
    StoreLE16(item.nCountToShow, p + 10);
    StoreLE16(item.nTageToShow, p + 12);
    StoreLE16(0, p + 14);
    StoreLE32(item.nURL, p + 16);
    StoreLE32(item.nText, p + 20);
    StoreLE32(item.nExtra, p + 24);
    StoreLE32(item.tGueltigBis, p + 28);
}

// Bytes 14..15 are skipped, matching the zero StoreItem writes there.
SDynContentItem LoadItem(const uint8_t* p) {
    SDynContentItem item;
    item.nID = LoadLE32(p);
    item.nType = LoadLE16(p + 4);
    item.nPriority = LoadLE16(p + 6);
    item.nTrigger = LoadLE16(p + 8);
    item.nCountToShow = LoadLE16(p + 10);
    item.nTageToShow = LoadLE16(p + 12);
    item.nURL = LoadLE32(p + 16);
    item.nText = LoadLE32(p + 20);
    item.nExtra = LoadLE32(p + 24);
    item.tGueltigBis = LoadLE32(p + 28);
    return item;
}

}  // namespace

CDynContentDB::CDynContentDB(CEnv* pEnv) : CSerializer(nullptr, true, pEnv) {
    SetClassName("CDynContentDB");
    m_bBackup = 1;
    // Until a file is loaded, days since last shown count from construction.
    m_tLastShown = nNow();
}

CDynContentDB& DynContentDB() {
    static CDynContentDB* pDB = new CDynContentDB();  // never destroyed: the host may call during exit
    return *pDB;
}

uint32_t CDynContentDB::nNow() const { return NowGWT(pEnv()); }

void CDynContentDB::SetBasePath(const char* szDataPath) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sDataPath = szDataPath ? szDataPath : "";
    SetFilePath((m_sDataPath + "/database/DynContentDB.dat").c_str());
    Tracer().Write(21, "CDynContentDB::SetBasePath %s", m_sDataPath.c_str());
}

uint32_t CDynContentDB::nItems() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return static_cast<uint32_t>(m_items.size());
}

uint32_t CDynContentDB::nCount(uint32_t nTrigger) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A trigger outside 1..3 gives 0 instead of indexing past the array.
    return nTrigger >= 1 && nTrigger <= kTriggers ? m_aCounts[nTrigger - 1] : 0;
}

// Counters and times stay as they are. The caller holds the mutex.
void CDynContentDB::Empty() {
    m_items.clear();
    m_URLs.Free();
    m_Texts.Free();
}

bool CDynContentDB::Create() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Tracer().Write(21, "CDynContentDB Create");
    Empty();
    // Saves the empty item list with the current counters and times, then reloads it so memory
    // matches the file.
    return Save() && Load();
}

uint32_t CDynContentDB::nDaysSinceShown() const {
    const int64_t nSeconds = int64_t{nNow()} - int64_t{m_tLastShown};
    // For example, 3 days and 1 hour is 262800 s / 86400 = 3.
    return nSeconds > 0 ? static_cast<uint32_t>(nSeconds / kSecondsPerDay) : 0;
}

void CDynContentDB::Dump(const char* szTitle) const {
    Tracer().Write(41,
                   "DynContentDB::Dump %s m_nAnz:%d, StartupCount:%u, TeilenCount:%u, StoreCount:%u, Tage:%u, "
                   "LastUpdate:%s, LastShown:%s",
                   szTitle, static_cast<int>(m_items.size()), m_aCounts[0], m_aCounts[1], m_aCounts[2],
                   nDaysSinceShown(), TimeToString(m_tLastUpdate).c_str(), TimeToString(m_tLastShown).c_str());
    for (const SDynContentItem& item : m_items) {
        const char* szURL = m_URLs.GetText(item.nURL);
        Tracer().Write(41, "CDynContentDB::Dump ID:%u, Trigger:%u, Type:%u, Count:%u, Tage:%u, sURL:%s", item.nID,
                       item.nTrigger, item.nType, item.nCountToShow, item.nTageToShow, szURL ? szURL : "");
    }
}

void CDynContentDB::FreeItem(SDynContentItem& item) {
    // Removes this item's id from its URL and text entries before the indices are cleared.
    if (item.nURL) m_URLs.RemoveKey(item.nURL, item.nID);
    if (item.nText) m_Texts.RemoveKey(item.nText, item.nID);
    // Every field but the id returns to its default. nTrigger 0 then marks the slot free while it
    // stays in m_items.
    item = SDynContentItem{.nID = item.nID};
}

bool CDynContentDB::UpdateOrInsert(uint32_t nID, uint16_t nType, uint16_t nPriority, uint16_t nTrigger,
                                   uint16_t nCountToShow, uint16_t nTageToShow, const char* szURL,
                                   const char* szText, uint32_t nExtra, uint32_t tGueltigBis) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Tracer().Write(21, "UpdateOrInsert ID:%u", nID);
    SDynContentItem* pFree = nullptr;
    for (size_t i = 0; i < m_items.size(); ++i) {
        SDynContentItem& item = m_items[i];
        // The first free slot is remembered even before any match, for use if the id turns out to
        // be new.
        if (item.nTrigger == 0 && pFree == nullptr) pFree = &item;
        if (item.nID != nID) continue;
        // Expiry is checked only for an existing item. A new one with a past date is still
        // inserted, and Get skips it.
        if (tGueltigBis != 0 && tGueltigBis < nNow()) {
            Tracer().Write(21, "UpdateOrInsert ID:%u GueltigBis abgelaufen", nID);
            FreeItem(item);
            return true;
        }
        // A shown item keeps trigger 0, so delivering the same id again does not bring it back.
        if (item.nTrigger == 0) {
            Tracer().Write(21, "UpdateOrInsert ID:%u bereits erledigt", nID);
            return true;
        }
        item.nType = nType;
        item.nPriority = nPriority;
        item.nTrigger = nTrigger;
        item.nCountToShow = nCountToShow;
        item.nTageToShow = nTageToShow;
        item.nExtra = nExtra;
        item.tGueltigBis = tGueltigBis;
        // UpdateOrAdd takes the indices by reference and may change them, so they go through ints
        // and are written back.
        int nURL = static_cast<int>(item.nURL), nText = static_cast<int>(item.nText);
        m_URLs.UpdateOrAdd(nURL, szURL, nID, true);
        m_Texts.UpdateOrAdd(nText, szText, nID, true);
        item.nURL = static_cast<uint32_t>(nURL);
        item.nText = static_cast<uint32_t>(nText);
        Tracer().Write(21, "UpdateOrInsert ID:%u . Update i:%zu", nID, i);
        return true;
    }
    // Braces follow the field order, with URL and text at 0 until the lists assign them.
    SDynContentItem fresh{nID, nType, nPriority, nTrigger, nCountToShow, nTageToShow, 0, 0, nExtra, tGueltigBis};
    fresh.nURL = static_cast<uint32_t>(m_URLs.AddText(szURL, nID));
    fresh.nText = static_cast<uint32_t>(m_Texts.AddText(szText, nID));
    if (pFree) {
        Tracer().Write(21, "UpdateOrInsert ID:%u . Update Empty:%zu", nID, static_cast<size_t>(pFree - m_items.data()));
        *pFree = fresh;
    } else {
        Tracer().Write(21, "UpdateOrInsert ID:%u neu anlegen", nID);
        m_items.push_back(fresh);
    }
    return true;
}

bool CDynContentDB::SetLastUpdate() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Only memory changes here; the next Save writes it.
    m_tLastUpdate = nNow();
    return true;
}

bool CDynContentDB::IsShown(uint32_t nID, uint32_t nRetryIn) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    bool bFound = false;
    for (SDynContentItem& item : m_items) {
        if (item.nID != nID) continue;
        FreeItem(item);
        bFound = true;
        break;
    }
    // Even an unknown id restarts the counters and last-shown time, and the result is Save's, not
    // the lookup's.
    if (!bFound) SetLastError(eNotFound, "DynContentIsShown ID:%u not found", nID);
    m_tLastShown = nNow();
    for (uint32_t& nCount : m_aCounts) nCount = 0;
    Tracer().Write(41, "CDynContentDB::IsShown ID:%u RetryIn:%u", nID, nRetryIn);
    return Save();
}

char* CDynContentDB::Get(uint32_t nTrigger, ReturnDynContentItem& out) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // An empty store returns before counting, so its counters do not move.
    if (m_items.empty()) return nullptr;
    Tracer().Write(41, "CDynContentDB::Get Trigger:%u, m_nAnz:%zu", nTrigger, m_items.size());
    if (nTrigger < 1 || nTrigger > kTriggers) {
        SetLastError(eInvalidState, "Get Trigger:%u ungueltig", nTrigger);
        return nullptr;
    }
    // The event is counted before choosing and saved below even when nothing is shown.
    const uint32_t nCount = ++m_aCounts[nTrigger - 1];
    Dump("Get");
    const uint32_t tNow = nNow();
    const SDynContentItem* pBest = nullptr;
    for (const SDynContentItem& item : m_items) {
        // Free slots have trigger 0 and never match a valid trigger.
        if (item.nTrigger != nTrigger) continue;
        if (item.tGueltigBis != 0 && item.tGueltigBis < tNow) continue;  // no longer valid
        // The lowest priority value wins, and on a tie the earlier record stays.
        if (pBest == nullptr || item.nPriority < pBest->nPriority) pBest = &item;
    }
    Save();
    if (pBest == nullptr) {
        Tracer().Write(41, "CDynContentDB::Get Trigger:%u not found", nTrigger);
        return nullptr;
    }
    const uint32_t nTage = nDaysSinceShown();
    // Both thresholds must be met. With count 5 and days 7, the fifth event at least 7 days after
    // the last show returns the item.
    if (nCount < pBest->nCountToShow || nTage < pBest->nTageToShow) {
        Tracer().Write(41,
                       "CDynContentDB::Get not Reached ID:%u Trigger:%u, Count:%u, CountToShow:%u, Tage:%u, "
                       "TageToShow:%u",
                       pBest->nID, nTrigger, nCount, pBest->nCountToShow, nTage, pBest->nTageToShow);
        return nullptr;
    }
    Tracer().Write(41, "CDynContentDB::Get Show ID:%u Trigger:%u, Count:%u, CountToShow:%u, Tage:%u, TageToShow:%u",
                   pBest->nID, nTrigger, nCount, pBest->nCountToShow, nTage, pBest->nTageToShow);
    const char* szURL = m_URLs.GetText(pBest->nURL);
    const char* szText = m_Texts.GetText(pBest->nText);
    // The URL and text are joined with no separator. nURLLen in out is what tells the caller where
    // the URL ends.
    const std::string sResult = std::string(szURL ? szURL : "") + (szText ? szText : "");
    char* pResult = static_cast<char*>(ExternDataAlloc(sResult.size() + 1));
    // If allocation fails, null is returned, but the counted event has already been saved.
    if (pResult == nullptr) return nullptr;
    std::memcpy(pResult, sResult.c_str(), sResult.size() + 1);
    CReturnTextGenerator counter(false);
    out.nID = pBest->nID;
    out.nType = pBest->nType;
    out.nURLLen = static_cast<uint16_t>(counter.AddTextSize(szURL));
    return pResult;
}

bool CDynContentDB::WriteContent() {
    std::vector<uint8_t> records(m_items.size() * SDynContentItem::kSize);
    for (size_t i = 0; i < m_items.size(); ++i) StoreItem(m_items[i], records.data() + i * SDynContentItem::kSize);
    // The header values are written in the order ReadContent reads them; the item count comes last
    // so the records follow it.
    for (uint32_t n : {kVersion, m_tLastUpdate, m_tLastShown, m_aCounts[0], m_aCounts[1], m_aCounts[2],
                       static_cast<uint32_t>(m_items.size())})
        if (!Write(n)) return false;
    // An empty record block is skipped rather than written with length 0. The first failing part
    // ends the write, and Save then aborts the file.
    return (records.empty() || Write(records.data(), static_cast<uint32_t>(records.size()))) &&
           Write(kDynContentSignature, kDynContentSignatureSize) && m_URLs.Save(*this) && m_Texts.Save(*this);
}

bool CDynContentDB::Save() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!OpenWrite(0) || !WriteContent()) return Abort();
    if (!Close()) return SetLastError(eFailed, "Save Close failed");
    Dump("Save");
    return true;
}

bool CDynContentDB::ReadContent() {
    uint32_t nVersion = 0;
    if (!Read(&nVersion)) return SetLastError(eFailed, "Load m_nVersion failed ");
    // Older versions are read as they are; only a newer one is refused.
    if (nVersion > kVersion)
        return SetLastError(eVersionTooNew, "Load DBVserion:%u invalid MaxSuportet Version:%u", nVersion, kVersion);
    uint32_t tLastUpdate = 0, tLastShown = 0, aCounts[3] = {}, nItems = 0;
    if (!Read(&tLastUpdate)) return SetLastError(eFailed, "Load m_tLastUpdate failed ");
    if (!Read(&tLastShown)) return SetLastError(eFailed, "Load m_tLastShown failed ");
    if (!Read(&aCounts[0])) return SetLastError(eFailed, "Load m_tStartupCount failed ");
    if (!Read(&aCounts[1])) return SetLastError(eFailed, "Load m_tTeilenCount failed ");
    if (!Read(&aCounts[2])) return SetLastError(eFailed, "Load m_tStoreCount failed ");
    if (!Read(&nItems)) return SetLastError(eFailed, "Load Read Anz failed");
    Tracer().Write(21, "LoadDynContentDB Version:%u, Rows:%u, ", nVersion, nItems);
    // The product is formed in 64 bits because 0xFFFFFFFF * 32 does not fit in 32 bits. For
    // example, 1000 items need 32000 bytes, so a file with 500 bytes left is refused before
    // allocating.
    if (uint64_t{nItems} * SDynContentItem::kSize > nBytesLeft())
        return SetLastError(eInvalidData, "Load Rows:%u > %llu bytes left", nItems,
                            static_cast<unsigned long long>(nBytesLeft()));
    std::vector<uint8_t> records(size_t{nItems} * SDynContentItem::kSize);
    if (nItems && !Read(records.data(), records.size())) return SetLastError(eFailed, "Load Read failed");
    char signature[kDynContentSignatureSize] = {};
    if (!Read(signature, kDynContentSignatureSize)) return SetLastError(eFailed, "Read Signature failed");
    if (std::memcmp(signature, kDynContentSignature, kDynContentSignatureSize) != 0) return SetLastError(eFailed, "Signature ungueltig");
    if (!m_URLs.Load(*this)) return SetLastError(eFailed, "Load URLs failed");
    if (!m_Texts.Load(*this)) return SetLastError(eFailed, "Load Texte failed");
    // Header values are copied into members only after every part, including both lists, has been
    // read.
    m_nVersion = nVersion;
    m_tLastUpdate = tLastUpdate;
    m_tLastShown = tLastShown;
    std::memcpy(m_aCounts, aCounts, sizeof m_aCounts);
    for (uint32_t i = 0; i < nItems; ++i) m_items.push_back(LoadItem(records.data() + size_t{i} * SDynContentItem::kSize));
    return true;
}

bool CDynContentDB::Load() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Emptying first means a failed load leaves no items. Counters and times keep their earlier
    // values.
    Empty();
    if (!OpenRead()) {
        const uint32_t nCode = nLastError();
        // Other open errors are recorded as invalid data before the file is aborted.
        if (nCode != eFailed && nCode != eException && nCode != ePasswordRule)
            SetLastError(eInvalidData, "Load CDynContentDB OpenReadEncrypted");
        Abort();
        return false;
    }
    if (!ReadContent()) {
        // The read's error is copied before Empty and Abort and set again afterwards, so the
        // caller sees why reading failed.
        const CErrorHandler failure = *this;
        Empty();
        Abort();
        return SetLastError(failure);
    }
    // A failed close after a complete read keeps the loaded items in memory.
    if (!Close()) return SetLastError(eFailed, "Load Database Close failed");
    Dump("Load");
    Tracer().Write(21, "LoadDynContentDB OK %zu Rows, %u ListURL, %u ListText, LastUpdate:%s, LastShown:%s",
                   m_items.size(), m_URLs.GetSize(), m_Texts.GetSize(), TimeToString(m_tLastUpdate).c_str(),
                   TimeToString(m_tLastShown).c_str());
    return true;
}

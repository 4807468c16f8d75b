/*
 * Keeps the users or the devices in a vector that is searched linearly, hands out ids by counting
 * up m_nLastId, and can mirror each addition into the history log. Save writes the count, then one
 * fixed 36-byte little-endian record per entry with its id, times and two text lengths, then the
 * name and access-key bytes of the entries in list order. Load reads in that same order. It checks
 * the count and then the summed text lengths against the bytes left before it sizes any buffer or
 * string, and it raises m_nLastId to the highest loaded id.
 */
#include "core/store/UserDeviceList.h"

#include "core/foundation/Serializer.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"
#include "core/store/History.h"

// A hit also stamps nLastSeen with nNow, so this lookup is not read-only; null when no name
// matches.
CUserDeviceEntry* CUserDeviceList::Get(const char* szName, uint32_t nNow) {
    for (auto& entry : m_entries)
        if (VelunoraStringIsEqual(entry.sName.c_str(), szName)) {
            entry.nLastSeen = nNow;
            return &entry;
        }
    return nullptr;
}

// A null name returns null before any lookup. Example: after loading ids 1 to 3, m_nLastId is 3
// and a new name gets id 4.
CUserDeviceEntry* CUserDeviceList::AddOnDemand(const char* szName, uint32_t nNow, CHistory* pHistory) {
    if (szName == nullptr) return nullptr;
    if (CUserDeviceEntry* pFound = Get(szName, nNow)) return pFound;
    CUserDeviceEntry entry;
    entry.nId = static_cast<uint16_t>(++m_nLastId);
    entry.nCreated = nNow;
    entry.sName = szName;
    // push_back may reallocate, so entry pointers handed out earlier by Get, AddOnDemand or Find
    // must not be kept across this call.
    m_entries.push_back(std::move(entry));
    Tracer().Write(41, "CUserDeviceList bAddHistory:%d AddOnDemand ID :%d %s", pHistory != nullptr, m_nLastId, szName);
    if (pHistory) {
        // The history entry is keyed by the new id; when New fails it is only traced, and the
        // entry stays added and is still returned.
        if (!pHistory->New(m_nObjectType, CHistoryEntryData::Add, m_nLastId, 0))
            Tracer().Write(3, "CUserDeviceList  CUserDeviceList failed :%d", m_nLastId);
        else
            pHistory->m_AktHistroyEntry.AddTabColumn(1, szName, nullptr);
    }
    return &m_entries.back();
}

const CUserDeviceEntry* CUserDeviceList::Find(uint32_t nId) const {
    for (const auto& entry : m_entries)
        if (entry.nId == nId) return &entry;
    return nullptr;
}

// Stops at the first failing New and returns false, with the earlier entries already written;
// nEarliest is only ever lowered, so the caller seeds it.
bool CUserDeviceList::HistoryUrladen(CHistory& history, uint32_t& nEarliest) const {
    for (const auto& entry : m_entries) {
        if (!history.New(m_nObjectType, CHistoryEntryData::Add, entry.nId, 0)) {
            Tracer().Write(3, "CUserDeviceList::HistoryUrladen failed :%d", entry.nId);
            return false;
        }
        history.m_AktHistroyEntry.AddTabColumn(1, entry.sName.c_str(), nullptr);
        // Example: user 3 gives creator 3 << 16 = 196608, while device 3 gives 3.
        const uint32_t nCreator = m_nObjectType == CHistoryEntryData::User ? uint32_t{entry.nId} << 16 : entry.nId;
        history.WriteUrladen(nCreator, entry.nCreated, false);
        if (entry.nCreated < nEarliest) nEarliest = entry.nCreated;
    }
    return true;
}

// Resetting the counter makes ids start at 1 again.
void CUserDeviceList::Free() {
    m_entries.clear();
    m_nLastId = 0;
}

bool CUserDeviceList::Save(CSerializer& serializer) const {
    // The vector is zero-filled, so the record bytes not written below (2-3, 8-15 and 28-35) are
    // stored as 0; two entries give 72 bytes.
    std::vector<uint8_t> records(m_entries.size() * CUserDeviceEntry::kRecordSize);
    uint8_t* p = records.data();
    for (const auto& entry : m_entries) {
        StoreLE16(entry.nId, p);
        StoreLE32(entry.nCreated, p + 4);
        StoreLE32(entry.nLastSeen, p + 16);
        StoreLE32(static_cast<uint32_t>(entry.sName.size()), p + 20);
        StoreLE32(static_cast<uint32_t>(entry.sAccessKey.size()), p + 24);
        p += CUserDeviceEntry::kRecordSize;
    }
    if (!serializer.Write(static_cast<uint32_t>(m_entries.size()))) return false;
    // An empty list writes only the count.
    if (!records.empty() && !serializer.Write(records.data(), static_cast<uint32_t>(records.size()))) return false;
    for (const auto& entry : m_entries)
        if (!serializer.Write(entry.sName.data(), static_cast<uint32_t>(entry.sName.size())) ||
            !serializer.Write(entry.sAccessKey.data(), static_cast<uint32_t>(entry.sAccessKey.size())))
            return false;
    return true;
}

bool CUserDeviceList::Load(CSerializer& serializer) {
    uint32_t nCount = 0;
    if (!serializer.Read(&nCount)) return false;
    // The product is taken in 64 bits, so a huge count cannot wrap; e.g. a count of 1000 needs at
    // least 36000 bytes left.
    if (uint64_t{nCount} * CUserDeviceEntry::kRecordSize > serializer.nBytesLeft())
        return serializer.SetLastError(eInvalidData, "CUserDeviceList::Load Anz:%u > %llu bytes left", nCount,
                                       static_cast<unsigned long long>(serializer.nBytesLeft()));
    std::vector<uint8_t> records(size_t{nCount} * CUserDeviceEntry::kRecordSize);
    if (nCount && !serializer.Read(records.data(), records.size())) return false;
    m_entries.resize(nCount);
    uint64_t nTextBytes = 0;
    for (uint32_t i = 0; i < nCount; ++i) {
        const uint8_t* p = records.data() + size_t{i} * CUserDeviceEntry::kRecordSize;
        m_entries[i].nId = LoadLE16(p);
        m_entries[i].nCreated = LoadLE32(p + 4);
        m_entries[i].nLastSeen = LoadLE32(p + 16);
        // The lengths of all names and keys are summed in 64 bits and checked as a whole, before
        // any string is sized.
        nTextBytes += uint64_t{LoadLE32(p + 20)} + LoadLE32(p + 24);
    }
    if (nTextBytes > serializer.nBytesLeft())
        return serializer.SetLastError(eInvalidData, "CUserDeviceList::Load Namen:%llu > %llu bytes left",
                                       static_cast<unsigned long long>(nTextBytes),
                                       static_cast<unsigned long long>(serializer.nBytesLeft()));
    for (uint32_t i = 0; i < nCount; ++i) {
        const uint8_t* p = records.data() + size_t{i} * CUserDeviceEntry::kRecordSize;
        auto& entry = m_entries[i];
        entry.sName.resize(LoadLE32(p + 20));
        entry.sAccessKey.resize(LoadLE32(p + 24));
        if (!serializer.Read(entry.sName.data(), entry.sName.size()) ||
            !serializer.Read(entry.sAccessKey.data(), entry.sAccessKey.size()))
            return false;
        if (entry.nId > m_nLastId) m_nLastId = entry.nId;
        Tracer().Write(21, "Id:%d, NameSize:%d, AccessKeySize:%d, sName:%s", entry.nId,
                       static_cast<int>(entry.sName.size()), static_cast<int>(entry.sAccessKey.size()),
                       entry.sName.c_str());
    }
    return true;
}

bool CUserDeviceList::WriteHistoryToDB(CHistoryEntry& entry, uint32_t nNow) {
    CHistoryEntryData& h = entry.m_HistroyEntry;
    if (h.m_ChangeType != CHistoryEntryData::Add) {
        Tracer().Write(3, "CUserDeviceList WriteHistoryToDB failed. Update nicht vorgesehen");
        return false;
    }
    entry.ResetFetch();
    const uint8_t* p = entry.FetchNextChangeEntry();
    if (p == nullptr || p[0] != CHistoryChangeEntryCol::eText) {
        Tracer().Write(3, "CUserDeviceList WriteHistoryToDB failed. Keinen Spalten mit Daten");
        return false;
    }
    // The name is read as a C string at offset 6 of the first change entry, whose first byte must
    // mark a text column.
    const CUserDeviceEntry* pAdded = AddOnDemand(reinterpret_cast<const char*>(p + 6), nNow, nullptr);
    if (pAdded == nullptr) return false;
    // The local id, of the existing or the new entry, becomes the replayed entry's key.
    h.m_nAccessKey = pAdded->nId;
    return true;
}

// CUserDeviceList: the users or the devices of the main database. Ids are 1-based and unique
// within the list; names are compared without regard to case. The creator value of rows and
// history entries is user id << 16 | device id.
//
// Stored form: u32 count; count records of 36 bytes (u16 id, u16 0, u32 created, 8 bytes 0,
// u32 last seen, u32 name length, u32 access-key length, u32 0, u32 0); then per entry its name
// and access-key bytes. Not thread-safe: the database lock guards it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CHistory;
class CHistoryEntry;
class CSerializer;

struct CUserDeviceEntry {
    static constexpr uint32_t kRecordSize = 36;

    uint16_t nId = 0;
    uint32_t nCreated = 0;
    uint32_t nLastSeen = 0;
    std::string sName;
    std::string sAccessKey;  // never set here; kept as read
};

class CUserDeviceList {
public:
    // nObjectType: the history object type of the entries (6 users, 7 devices).
    explicit CUserDeviceList(uint32_t nObjectType) : m_nObjectType(nObjectType) {}

    // The entry of that name (last seen = now), or a new one (id = last id + 1); a new entry
    // gets an Add entry on pHistory when it is set.
    CUserDeviceEntry* AddOnDemand(const char* szName, uint32_t nNow, CHistory* pHistory);
    CUserDeviceEntry* Get(const char* szName, uint32_t nNow);
    const CUserDeviceEntry* Find(uint32_t nId) const;
    uint32_t GetSize() const { return static_cast<uint32_t>(m_entries.size()); }
    const CUserDeviceEntry& operator[](uint32_t i) const { return m_entries[i]; }
    // One Add entry per user or device into the log, inserted by its created time; the earliest
    // created time lowers nEarliest.
    bool HistoryUrladen(CHistory& history, uint32_t& nEarliest) const;

    // Replays an Add entry of another device's history: the name of its first column is added
    // (without history) and its id becomes the entry's key. False (traced) for an entry without
    // columns or of another change type.
    bool WriteHistoryToDB(CHistoryEntry& entry, uint32_t nNow);

    void Free();
    bool Save(CSerializer& serializer) const;
    // Expects an empty list; the count and the lengths are bounded by the bytes left (error 7).
    bool Load(CSerializer& serializer);

private:
    uint32_t m_nObjectType;
    uint32_t m_nLastId = 0;
    std::vector<CUserDeviceEntry> m_entries;
};

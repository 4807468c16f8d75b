// CInQueue: the inbound queue of the main database: files in "/queueCloudUploadCache" waiting to
// be taken into the store. Entry (20 bytes, stored as is): u32 creator, u32 key, u32 added,
// u32 opened, u32 resubmission time. Block: u32 count, the entries. Keys are unique in the
// queue; the last key handed out is the highest after loading. Not thread-safe: the database lock.
#pragma once

#include <cstdint>
#include <vector>

class CHistory;
class CHistoryEntry;
class CSerializer;

struct CInQueueEntry {
    static constexpr uint32_t kSize = 20;

    uint32_t Creator = 0;
    uint32_t AccessKey = 0;
    uint32_t Added = 0;
    uint32_t Opened = 0;
    uint32_t Retry = 0;
};

class CInQueue {
public:
    // Appends an entry (key = last key + 1) and starts its Add entry on history.
    const CInQueueEntry& Add(uint32_t nCreator, uint32_t nNow, CHistory& history);
    // Takes back the entry that the last Add appended (used when the save after Add fails).
    void TakeBackLast();
    CInQueueEntry* Find(uint32_t nKey);
    // The entry at a 1-based position, or null.
    const CInQueueEntry* GetAt(uint32_t nPosition) const;
    // Drops the entry of that key; false when there is none.
    bool Erase(uint32_t nKey);
    // Puts an entry back at its position (after a failed removal).
    void Insert(uint32_t nPosition, const CInQueueEntry& entry);
    int nPosition(uint32_t nKey) const;
    uint32_t GetSize() const { return static_cast<uint32_t>(m_entries.size()); }

    // Replays a Queue entry of another device's history: Add appends an entry (creator from the
    // entry, key = last key + 1, written into the entry), Update and Remove act on the entry's key;
    // columns 1 added, 2 opened, 3 resubmission time. False (traced, nothing changed) for an unknown
    // key, column or change type.
    bool WriteHistoryToDB(CHistoryEntry& entry);

    void Free();
    bool Save(CSerializer& serializer) const;
    // Expects an empty queue; the count is bounded by the bytes left (error 7).
    bool Load(CSerializer& serializer);

private:
    uint32_t m_nLastKey = 0;
    std::vector<CInQueueEntry> m_entries;
};

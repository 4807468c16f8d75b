/*
 * Keeps the inbound queue as a vector in insertion order and hands out keys from a counter. Only
 * Add, the Add case of WriteHistoryToDB, TakeBackLast and Free change that counter, and Load
 * raises it to the highest stored key. Local adds go through Add, which also opens a history entry
 * whose column 1 carries the added time. Entries replayed from another device's history go through
 * WriteHistoryToDB, which maps columns 1 to 3 onto added, opened and resubmission time. Positions
 * are 1-based, with 0 or null for none, and Save and Load use a count followed by 20-byte
 * little-endian records.
 */
#include "core/store/InQueue.h"

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"
#include "core/store/History.h"

const CInQueueEntry& CInQueue::Add(uint32_t nCreator, uint32_t nNow, CHistory& history) {
    // Pre-increments, so the first key after a Free is 1; opened and resubmission time start at 0.
    m_entries.push_back(CInQueueEntry{nCreator, ++m_nLastKey, nNow, 0, 0});
    history.New(CHistoryEntryData::Queue, CHistoryEntryData::Add, m_nLastKey, 0);
    // Column 1 here is the same column that WriteHistoryToDB maps onto Added when another device
    // replays this entry.
    history.m_AktHistroyEntry.AddTabColumn(1, nNow, 0, CHistoryChangeEntryCol::eTime);
    return m_entries.back();
}

void CInQueue::TakeBackLast() {
    if (m_entries.empty()) return;
    // Lowers the counter only when the last entry still holds the newest key, so the next Add
    // hands that key out again; when the last entry holds another key, for example after Insert,
    // the counter stays.
    if (m_entries.back().AccessKey == m_nLastKey) m_nLastKey--;
    m_entries.pop_back();
}

CInQueueEntry* CInQueue::Find(uint32_t nKey) {
    const int n = nPosition(nKey);
    // nPosition is 1-based, so position 3 is element 2, and 0 means not found.
    return n > 0 ? &m_entries[static_cast<size_t>(n - 1)] : nullptr;
}

const CInQueueEntry* CInQueue::GetAt(uint32_t nPosition) const {
    return nPosition >= 1 && nPosition <= m_entries.size() ? &m_entries[nPosition - 1] : nullptr;
}

// Linear scan; with duplicate keys the first one wins.
int CInQueue::nPosition(uint32_t nKey) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].AccessKey == nKey) return static_cast<int>(i + 1);
    return 0;
}

bool CInQueue::Erase(uint32_t nKey) {
    const int n = nPosition(nKey);
    if (n == 0) return false;
    m_entries.erase(m_entries.begin() + (n - 1));
    return true;
}

void CInQueue::Insert(uint32_t nPosition, const CInQueueEntry& entry) {
    // Out-of-range positions append: with 3 entries, positions 1 to 4 insert at index 0 to 3,
    // while 0 or 5 append at index 3.
    const size_t nAt = nPosition >= 1 && nPosition <= m_entries.size() + 1 ? nPosition - 1 : m_entries.size();
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(nAt), entry);
}

void CInQueue::Free() {
    m_entries.clear();
    m_nLastKey = 0;
}

bool CInQueue::Save(CSerializer& serializer) const {
    std::vector<uint8_t> bytes(m_entries.size() * CInQueueEntry::kSize);
    uint8_t* p = bytes.data();
    for (const auto& e : m_entries) {
        // This field order must match the LoadLE32 offsets in Load: 0 creator, 4 key, 8 added, 12
        // opened, 16 resubmission time.
        for (uint32_t v : {e.Creator, e.AccessKey, e.Added, e.Opened, e.Retry}) {
            StoreLE32(v, p);
            p += 4;
        }
    }
    // An empty queue writes only the count and no entry bytes.
    return serializer.Write(static_cast<uint32_t>(m_entries.size())) &&
           (bytes.empty() || serializer.Write(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

bool CInQueue::Load(CSerializer& serializer) {
    uint32_t nCount = 0;
    if (!serializer.Read(&nCount)) return false;
    // Checked in 64 bits before allocating: a count of 3 needs 60 bytes, and a damaged count
    // larger than the rest of the stream is refused instead of allocated.
    if (uint64_t{nCount} * CInQueueEntry::kSize > serializer.nBytesLeft())
        return serializer.SetLastError(eInvalidData, "CInQueue::Load Anz:%u > %llu bytes left", nCount,
                                       static_cast<unsigned long long>(serializer.nBytesLeft()));
    std::vector<uint8_t> bytes(size_t{nCount} * CInQueueEntry::kSize);
    if (nCount && !serializer.Read(bytes.data(), bytes.size())) {
        Tracer().Write(1, "CInQueue::Load fread Anz:%d failed", nCount);
        return false;
    }
    m_entries.resize(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        const uint8_t* p = bytes.data() + size_t{i} * CInQueueEntry::kSize;
        m_entries[i] = CInQueueEntry{LoadLE32(p), LoadLE32(p + 4), LoadLE32(p + 8), LoadLE32(p + 12), LoadLE32(p + 16)};
        // Keeps the counter at least as high as the highest loaded key, so later adds do not
        // repeat a loaded key; a counter that is already higher is never lowered.
        if (m_entries[i].AccessKey > m_nLastKey) m_nLastKey = m_entries[i].AccessKey;
    }
    return true;
}

bool CInQueue::WriteHistoryToDB(CHistoryEntry& entry) {
    CHistoryEntryData& h = entry.m_HistroyEntry;
    // Checked whole first, so a refused entry changes nothing.
    entry.ResetFetch();
    while (const uint8_t* p = entry.FetchNextChangeEntry()) {
        // As read here, byte 0 of a change is the column type, byte 1 the column position and
        // bytes 2 to 5 a little-endian value; text columns and positions outside 1 to 3 are
        // refused.
        if (p[0] == CHistoryChangeEntryCol::eText || p[1] < 1 || p[1] > 3) {
            Tracer().Write(3, "CInQueue WriteHistoryToDB ung\xFCltige ColPos:%d", p[1]);
            return false;
        }
    }
    CInQueueEntry* pEntry = nullptr;
    switch (h.m_ChangeType) {
        case CHistoryEntryData::Add:
            m_entries.push_back(CInQueueEntry{h.m_Creator, ++m_nLastKey, 0, 0, 0});
            pEntry = &m_entries.back();
            // The key given on this device replaces the one the history entry carried.
            h.m_nAccessKey = m_nLastKey;
            break;
        case CHistoryEntryData::Update:
            pEntry = Find(h.m_nAccessKey);
            if (pEntry == nullptr) {
                Tracer().Write(3, "WriteHistoryToDB Update Queueeintrag %d nicht gefunden", h.m_nAccessKey);
                return false;
            }
            break;
        case CHistoryEntryData::Remove:
            if (!Erase(h.m_nAccessKey)) {
                Tracer().Write(3, "WriteHistoryToDB Remove Queueeintrag %d nicht gefunden", h.m_nAccessKey);
                return false;
            }
            // Removal ignores the columns, which were only validated.
            return true;
        default:
            Tracer().Write(3, "CInQueue WriteHistoryToDB ChangeType:%d ungueltig", h.m_ChangeType);
            return false;
    }
    entry.ResetFetch();
    while (const uint8_t* p = entry.FetchNextChangeEntry()) {
        const uint32_t nValue = LoadLE32(p + 2);
        // Position 1 is added, 2 is opened, and anything else (only 3 can pass the check) is
        // resubmission time; a later change of the same column overwrites an earlier one.
        if (p[1] == 1) pEntry->Added = nValue;
        else if (p[1] == 2) pEntry->Opened = nValue;
        else pEntry->Retry = nValue;
    }
    return true;
}

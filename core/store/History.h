// CHistory: the change log of the main database. Writers open an entry with New, add records to
// the pending entry (m_AktHistroyEntry) and leave it pending; it is folded into the byte buffer
// (entries back to back, newest first) by the next New, by Save or by GetTempBufferSize.
// One global instance, HistroyLogger(); the main database stores it as one block:
// u32 archive-file count, u32 entry count, u32 buffer size n, n bytes.
//
// Threads: the lock (the main database's, shared through ShareLock) guards the buffer while an
// entry is folded in; writers that run on workers (page records) take it through New and
// AddDocuFileInfo. Failures set this object's last error and return false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/VelunoraRecords.h"
#include "core/store/HistoryEntry.h"
#include "core/store/KeyMapper.h"
#include "core/store/StoreLock.h"

class CEnv;
class CSerializer;

// What the log asks of its database: the creator value and sequence of new entries.
class CHistoryOwner {
public:
    virtual ~CHistoryOwner() = default;
    virtual uint32_t nHistoryCreator() const = 0;
    virtual uint32_t nHistorySequenz() const = 0;
    // The device name of a creator value, for the file dump.
    virtual std::string sHistoryDeviceName(uint32_t nCreator) const = 0;
    // The user name of a creator value, for the listing.
    virtual std::string sHistoryUserName(uint32_t nCreator) const = 0;
};

class CHistory : public CErrorHandler {
public:
    explicit CHistory(CEnv* pEnv = nullptr);
    ~CHistory() override;
    CHistory(const CHistory&) = delete;
    CHistory& operator=(const CHistory&) = delete;

    // The owner gives creator and sequence of new entries (null: 0 for both); the lock replaces
    // the log's own (null: back to its own). Both must outlive their use here.
    void SetOwner(const CHistoryOwner* pOwner) { m_pOwner = pOwner; }
    void ShareLock(CStoreLock* pLock) { m_pLock = pLock ? pLock : &m_ownLock; }
    void SetEnv(CEnv* pEnv) { m_pEnv = pEnv; }

    // Folds a pending entry into the buffer and opens a new one (sequence 0: the owner's).
    bool New(uint32_t nObjectType, uint32_t nChangeType, uint32_t nKey, uint32_t nSequenz);
    // Appends a page record to a pending DocuFile entry; error 8 otherwise.
    bool AddDocuFileInfo(uint8_t nKind, uint16_t nPage, uint32_t nParameter);
    // Drops the pending entry.
    void RemoveLast();
    // Takes back the last opened entry, pending or already folded into the buffer (a change whose
    // save failed).
    void TakeBackLast();
    bool Create();
    void Close() { Create(); }

    // Replaces the contents with the block at the read position. The buffer is checked whole:
    // every entry inside it, the entry count matching, every record inside its payload, text
    // records ending in their NUL (error 7 otherwise); short reads are error 1. On failure the
    // log keeps its previous contents.
    bool Load(CSerializer& serializer);
    // Folds the pending entry in, then writes the block. False when any step fails.
    bool Save(CSerializer& serializer);
    // Folds the pending entry in and returns the bytes a following Save needs (0 on failure).
    uint32_t GetTempBufferSize();
    // Hands the contents to target (whose own are dropped); this log is empty afterwards.
    void MoveTo(CHistory& target);

    // Inserts the pending entry by time, as an initial load of an existing database does (see
    // History.cpp); an IndexData entry is preceded by an empty DocuFile header. Always true.
    bool WriteUrladen(uint32_t nCreator, uint32_t nTime, bool bAsUpdate);
    // Gives the pending entry and the newest entries without creator the value.
    bool SetUserDevice(uint32_t nCreator);
    // Sequence of the newest entry, 1 for an empty log.
    uint32_t GetLastSequenz();

    // A listing of the entries, newest first, for a host: nKeyFilter -1 leaves out user and device
    // entries, another non-zero value lists only the document entries (pages and values) of that key,
    // 0 lists all; nSecond is kept. Returns the entry count.
    uint32_t OpenFetch(int32_t nKeyFilter, uint32_t nSecond);
    // The next listed entry into the row and its text (creator's user and device names, then the
    // readable changes; malloc'ed, the caller frees it); at the end the row's time 0 and null.
    char* FetchNext(ReturnHistoryRow* pRow);
    // Writes "%d%s" (time of the second-oldest entry, coded payload bytes) into szBuffer and
    // returns the complement of that time.
    uint32_t Signature(char* szBuffer, uint32_t nSize);
    // Traces up to n entries, newest first.
    void Dump(const char* szTitle, uint32_t n);
    // Writes every entry, newest first, as a line of text to szPath; error 7 for an empty log.
    bool Dump(const char* szPath);
    // Collects cursors on the entries from the newest back to the first one whose sequence is
    // below nSequenz (all for 0) into m_aHistoryEntries. Error 8 for a non-zero sequence on an
    // empty log, or when no older entry follows (all entries are collected then).
    bool GoBackToSequenz(uint32_t nSequenz);
    // Empties the cursor list, the new-entry list and the key maps of a merge.
    void ResetMergeData();

    // --- Merging a cloud copy (HistorySync.cpp); see MainDatabaseMerge.cpp for the whole ---
    // Called on the cloud history with the local history: fill local.m_aHistoryEntries with the
    // transfer list (this device's local entries the cloud lacks, newest first) and set bReplace
    // when the local log has nothing the cloud lacks. By sequence, from the sync sequence:
    bool FindSyncPoint(uint32_t nSyncSequenz, CHistory& local, uint32_t nThisDevice, bool& bReplace);
    // By content, when the sequences cannot be trusted. nSyncSequenz (out) becomes the sequence of
    // the oldest entry to transfer. bCheck: the transfer list must equal the local cursor list.
    bool FindSyncPointWithoutSequenz(CHistory& local, uint32_t nThisDevice, bool& bReplace, uint32_t nUnused1,
                                     uint32_t nUnused2, uint32_t& nSyncSequenz, bool bCheck);
    // User and device ids are handed out by each installation on its own, so after the two parted
    // one id may name another user or device in the copy than here. Set on the cloud history before
    // the sync point is searched: a copy's entry whose creator holds such an id was made by someone
    // else, whatever its number says; it is neither this device's nor equal to a local entry.
    void SetClashingCreatorIds(std::vector<uint16_t> users, std::vector<uint16_t> devices);
    bool IsClashingCreator(uint32_t nCreator) const;
    // Puts a DocuFile Update behind the IndexData entry of its sequence in the transfer list, so the
    // row is replayed first and the file entry finds the row's new key.
    void ReorgMergeSequenz();
    // Merges the new-entry list (oldest first, local sequences) into the buffer: groups of one local
    // sequence get one new sequence, cloud entries newer than a group sequences above it.
    // nDBSequenz grows by the number of groups and ends one below; nSyncSequenz follows its entry.
    bool WriteNewEntries(uint32_t& nDBSequenz, uint32_t nCreator, uint32_t& nSyncSequenz);
    // Key maps of the merge, one per object type 0 to 7; other types map every key to itself.
    uint32_t GetNewObjectKey(uint32_t nObjectType, uint32_t nOldKey) const;
    void AddNewObjectKey(uint32_t nObjectType, uint32_t nOldKey, uint32_t nNewKey);
    void DumpNewKeyMapper() const;
    // The lock that guards the buffer (the database's when shared).
    CStoreLock& Lock() { return *m_pLock; }

    uint32_t nEntries() { Flatten(); return m_nAnz; }
    uint32_t nSize() { Flatten(); return m_nSize; }
    uint32_t nAnzNew() const { return m_nAnzNew; }
    // The buffer (newest entry first); valid until the next change.
    const uint8_t* pBuffer() { Flatten(); return m_pHistory; }
    // A cursor on the i-th entry from the newest (i < nEntries()).
    CHistoryEntry EntryAt(uint32_t i);

    CHistoryEntry m_AktHistroyEntry;
    std::vector<CHistoryEntry> m_aHistoryEntries;  // cursors collected by GoBackToSequenz
    std::vector<CHistoryEntry> m_aNewEntries;      // replayed entries of a merge, oldest first (owned)

private:
    // A cloud entry (of this history) that records the same change as a local one.
    bool IsSameAsLocal(const CHistoryEntry& cloud, const CHistoryEntry& local) const;
    // Puts the pending entry in front of the buffer; false (nothing changed) on failure.
    bool FoldPending();
    // Ends an initial load: the staged entries become the buffer.
    void Flatten();
    void FreeBuffer();

    CEnv* m_pEnv;
    const CHistoryOwner* m_pOwner = nullptr;
    CStoreLock m_ownLock{"HistoryLog Lock"};
    CStoreLock* m_pLock = &m_ownLock;
    uint32_t m_nArchiveFiles = 0;
    uint32_t m_nSize = 0;
    uint32_t m_nAnz = 0;
    uint32_t m_nAnzNew = 0;
    uint8_t* m_pHistory = nullptr;  // malloc'ed; entries newest first
    // The listing: entries handed out so far (as an index, since new entries move the buffer), the
    // filter and the kept second argument.
    uint32_t m_nFetchCount = 0;
    int32_t m_nFetchKeyFilter = 0;
    uint32_t m_nFetchSecond = 0;
    // Where the next listed entry starts while the buffer stays the one it was found in.
    const uint8_t* m_pFetchBuffer = nullptr;
    uint32_t m_nFetchBufferSize = 0;
    uint32_t m_nFetchOffset = 0;
    // Entries of an initial load, oldest first, while one is running (see WriteUrladen).
    std::vector<std::vector<uint8_t>> m_urladen;
    static constexpr uint32_t kMappedTypes = 8;
    CKeyMapper m_KeyMapper[kMappedTypes];
    std::vector<uint16_t> m_clashingUsers;
    std::vector<uint16_t> m_clashingDevices;
};

// The global log, built on first use and never destroyed.
CHistory& HistroyLogger();

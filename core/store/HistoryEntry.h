// CHistoryEntry: one change-history entry, either being built (its own payload) or read in place
// from a history buffer (a cursor that does not own the bytes).
//
// Entry layout (little-endian): a 32-byte header of eight u32 (time, object type, key, change
// type, creator, sequence, change count, payload size) and the payload. Payload records:
//   column text  (type 2): u8 2, u8 column, u16 lenNew, u16 lenOld, new text with NUL, and on
//                          Update entries the old text with NUL;
//   column value (0,1,3,4): u8 type, u8 column, u32 new, and on Update entries u32 old;
//   page record:           u8 kind, u16 page, u32 parameter for kinds 2 and 3.
// DocuFile entries carry page records only, every other object type column records only.
// Not thread-safe: the history log's owner lock guards the entries it builds and reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CReturnTextGenerator;

struct CHistoryEntryData {
    enum ObjectType : uint32_t {
        DocuFile = 0,
        IndexData = 1,
        Adressstamm = 2,
        Queue = 3,
        Schlagwoerter = 4,
        DokuTyp = 5,
        User = 6,
        Device = 7,
        NoObjectTypeLastEntry = 9,
    };
    enum ChangeType : uint32_t { Add = 0, Update = 1, Remove = 2 };

    static constexpr uint32_t kSize = 32;

    uint32_t m_nTime = 0;
    uint32_t m_ObjectType = 0;
    uint32_t m_nAccessKey = 0;
    uint32_t m_ChangeType = 0;
    uint32_t m_Creator = 0;
    uint32_t m_nAktSequenz = 0;
    uint32_t m_nChangeCount = 0;
    uint32_t m_nSize = 0;

    void Store(uint8_t* p) const;
    void Load(const uint8_t* p);
};

struct CHistoryChangeEntryCol {
    enum ColDataTyp : uint8_t { eInteger = 0, eAmount = 1, eText = 2, eDate = 3, eTime = 4 };
};

struct CHistoryChangeEntryDocuFile {
    enum DocuFileChangeType : uint8_t {
        SeiteHinzu = 0,
        SeiteGeloescht = 1,
        SeiteVerschoben = 2,
        SeiteGefiltert = 3,
        QueueDokument = 4,
    };
};

// A text record holds at most this many text bytes (lenNew is a u16 that counts the NUL).
inline constexpr uint32_t kMaxHistoryText = 65534;

class CHistoryEntry {
public:
    // Starts building: the header from the arguments, no records.
    void New(uint32_t nObjectType, uint32_t nChangeType, uint32_t nKey, uint32_t nSequenz, uint32_t nCreator,
             uint32_t nTime);
    // Appends a column text record; null counts as empty. A text above 65,534 bytes is cut at a
    // UTF-8 character boundary (traced). The old text is stored on Update entries only.
    void AddTabColumn(uint32_t nColumn, const char* szNew, const char* szOld);
    // Appends a column value record; the old value on Update entries only.
    void AddTabColumn(uint32_t nColumn, uint32_t nNew, uint32_t nOld, uint8_t nDataType);
    // An amount column carries the low 32 bits (readers sign-extend them); amounts beyond the
    // 32-bit range are traced as a warning.
    void AddAmountColumn(uint32_t nColumn, int64_t nNew, int64_t nOld);
    void AddDocuFileInfo(uint8_t nKind, uint16_t nPage, uint32_t nParameter);
    // Drops a built payload and resets the header's counts.
    void Close();

    // Reading: p points at an entry header inside a buffer whose entries were validated.
    void SetData(uint8_t* p);
    // Moves to the entry that follows in the same buffer.
    void FetchNext();
    // The next record of the payload and its size, or null at the end of the payload.
    const uint8_t* FetchNextChangeEntry(uint32_t* pnSize = nullptr);
    const uint8_t* FetchNextChangeEntryDocuFile() { return FetchNextChangeEntry(); }
    void ResetFetch() { m_nFetchOffset = 0; }
    bool isQueueDocFile() const;
    uint32_t nDataSize() const { return m_HistroyEntry.m_nSize + CHistoryEntryData::kSize; }
    uint8_t* pAdressInHistory() const { return m_pReadLog ? m_pReadLog - CHistoryEntryData::kSize : nullptr; }
    const uint8_t* pPayload() const { return m_pReadLog ? m_pReadLog : m_WriteLog.data(); }
    bool SetSequenz(uint32_t nSequenz);
    bool SetCreatorToStream(uint32_t nCreator);

    // Writes header (with the given sequence and creator) and payload at *pp and advances it.
    void CopyTo(uint8_t** pp, uint32_t nSequenz, uint32_t nCreator, bool bFromWriteLog);
    // Puts this built entry in front of a history buffer (malloc'ed, owned by the caller).
    bool Append(uint8_t** ppBuffer, uint32_t* pnSize) const;
    bool IsEqual(const CHistoryEntry& other) const;
    bool IsEqualWithoutSeq(const CHistoryEntry& other) const;
    // The same change in two histories: time, object type, key, change type and change count
    // equal; then the creators (DocuFile, IndexData, Adressstamm) or the payloads (the other
    // types). The sequence is not compared.
    bool CompareUrladen(const CHistoryEntry& other) const;
    // An entry that owns a copy of other's header and payload (a cursor stays bound to its buffer).
    static CHistoryEntry OwnedCopy(const CHistoryEntry& other);

    std::string sDumpHeader() const;
    // The readable text of the entry (UTF-8).
    std::string sTextRows() const;
    bool GetTextRows(CReturnTextGenerator& generator) const;

    // Whether the entry at p (with nLeft bytes from p to the end of its buffer) is whole: its
    // payload inside the buffer and every record inside the payload, change count records, text
    // records ending in their NUL. *pnEntrySize receives 32 + payload size.
    static bool IsValidEntry(const uint8_t* p, uint32_t nLeft, uint32_t* pnEntrySize, std::string* psReason);

    CHistoryEntryData m_HistroyEntry;

private:
    void AppendRecord(const uint8_t* p, uint32_t n);
    bool IsUpdate() const { return m_HistroyEntry.m_ChangeType == CHistoryEntryData::Update; }

    uint32_t m_nFetchOffset = 0;
    std::vector<uint8_t> m_WriteLog;
    uint8_t* m_pReadLog = nullptr;
};

// Display names; "INVALID" outside the tables.
const char* sObjectTypeName(uint32_t nObjectType);
const char* sChangeTypeName(uint32_t nChangeType);

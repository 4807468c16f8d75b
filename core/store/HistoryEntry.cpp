/*
 * Encodes, decodes and checks single history entries. Each entry is a header of eight
 * little-endian 32-bit fields (time, object type, key, change type, creator, sequence, record
 * count, payload size) followed by its records. A CHistoryEntry either collects records in
 * m_WriteLog as the pending entry, or acts as a cursor on a buffer through m_pReadLog. SetData and
 * FetchNext step from entry to entry, and FetchNextChangeEntry steps through an entry's records
 * using m_nFetchOffset. Page records of DocuFile entries take 3 or 7 bytes. Column records have a
 * 6-byte head followed by 32-bit values or NUL-terminated texts. IsValidEntry checks a stored
 * entry so that these cursors stay inside it.
 */
#include "core/store/HistoryEntry.h"

#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/Format.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

namespace {

// Head of a column record: kind byte, column byte, 16-bit new text length, 16-bit old text length.
// Both lengths include the terminating NUL.
constexpr uint32_t kColumnHead = 6;

// The name tables are indexed by the numeric type value. sObjectTypeName, sChangeTypeName and
// sTextRows give INVALID for out-of-range values.
const char* const kObjectTypeNames[] = {"DocuFile", "IndexData", "Adressstamm", "Queue", "Schlagw\xC3\xB6rter",
                                        "DokuTyp",  "User",      "Device"};
const char* const kChangeTypeNames[] = {"Add", "Update", "Remove"};
const char* const kDocuChangeNames[] = {"SeiteHinzu", "SeiteGel\xC3\xB6scht", "SeiteVerschoben", "SeiteGefiltert",
                                        "QueueDokument"};

// Column numbers start at 1, so column n is named by entry n - 1 of its table.
const char* const sColNamesDoku[] = {"Version", "Datum",          "DokType", "Bezeichnung", "Partner",
                                     "Schlagw\xC3\xB6rter", "Steuer", "Betrag",  "Seiten"};
const char* const sColNamesQueue[] = {"Anlage", "Benutzer/Device", "ge\xC3\xB6" "ffnet", "Wiedervorlage"};
const char* const sColNamesAdresse[] = {"Type", "Name1",  "Name2",  "Name3",   "Land", "PLZ", "Ort",
                                        "Stra\xC3\x9f" "fe", "E-Mail", "Tele.", "KundeNr", "IBAN", "Web"};
const char* const sColNamesTags[] = {"Schlagwort"};
const char* const sColNamesDokuTyp[] = {"DokuTyp"};
const char* const sColNamesUser[] = {"User"};
const char* const sColNamesDevice[] = {"Device"};

struct SColumnTable {
    const char* const* names;
    uint32_t nCount;
};

template <size_t N>
constexpr SColumnTable Table(const char* const (&names)[N]) {
    return {names, N};
}

SColumnTable ColumnTable(uint32_t nObjectType) {
    switch (nObjectType) {
        case CHistoryEntryData::DocuFile:
        // Page entries and index rows share the document column names. Types not listed here get a
        // null table, and their column names stay empty in sTextRows.
        case CHistoryEntryData::IndexData: return Table(sColNamesDoku);
        case CHistoryEntryData::Adressstamm: return Table(sColNamesAdresse);
        case CHistoryEntryData::Queue: return Table(sColNamesQueue);
        case CHistoryEntryData::Schlagwoerter: return Table(sColNamesTags);
        case CHistoryEntryData::DokuTyp: return Table(sColNamesDokuTyp);
        case CHistoryEntryData::User: return Table(sColNamesUser);
        case CHistoryEntryData::Device: return Table(sColNamesDevice);
        default: return {nullptr, 0};
    }
}

// Size of the record at p; 0 when its head does not fit in nLeft bytes.
uint32_t nRecordSize(const uint8_t* p, uint32_t nLeft, bool bDocuFile, bool bUpdate) {
    if (bDocuFile) {
        if (nLeft < 3) return 0;
        // Kinds 2 and 3 carry a 32-bit parameter after the 16-bit page, giving 7 bytes. Other
        // kinds have only kind and page, giving 3 bytes.
        return p[0] == 2 || p[0] == 3 ? 7 : 3;
    }
    if (nLeft < kColumnHead) return 0;
    if (p[0] != CHistoryChangeEntryCol::eText) return bUpdate ? 10 : 6;
    // For example, an update text record with new text "AB" and old text "C" is 6 + 3 + 2 = 11
    // bytes. Callers still compare the result with the bytes left, since the stored lengths are
    // not checked here.
    return kColumnHead + LoadLE16(p + 2) + (bUpdate ? LoadLE16(p + 4) : 0);
}

// Length of the text bytes to store: at most kMaxHistoryText, ending before a UTF-8 continuation byte.
uint32_t nCutText(const char* szText) {
    const size_t nLen = std::strlen(szText);
    if (nLen <= kMaxHistoryText) return static_cast<uint32_t>(nLen);
    uint32_t n = kMaxHistoryText;
    while (n > 0 && (static_cast<uint8_t>(szText[n]) & 0xC0) == 0x80) --n;
    Tracer().Write(3, "CHistoryEntry::AddTabColumn Text Len:%zu auf %u gekuerzt", nLen, n);
    return n;
}

}  // namespace

const char* sObjectTypeName(uint32_t nObjectType) {
    return nObjectType < std::size(kObjectTypeNames) ? kObjectTypeNames[nObjectType] : "INVALID";
}

const char* sChangeTypeName(uint32_t nChangeType) {
    return nChangeType < std::size(kChangeTypeNames) ? kChangeTypeNames[nChangeType] : "INVALID";
}

void CHistoryEntryData::Store(uint8_t* p) const {
    // This order sets the header layout. Other code writes straight into the buffer at offset 16
    // (creator), 20 (sequence) and 28 (size).
    const uint32_t fields[8] = {m_nTime,    m_ObjectType,  m_nAccessKey,   m_ChangeType,
                                m_Creator, m_nAktSequenz, m_nChangeCount, m_nSize};
    for (int i = 0; i < 8; ++i) StoreLE32(fields[i], p + 4 * i);
}

void CHistoryEntryData::Load(const uint8_t* p) {
    m_nTime = LoadLE32(p);
    m_ObjectType = LoadLE32(p + 4);
    m_nAccessKey = LoadLE32(p + 8);
    m_ChangeType = LoadLE32(p + 12);
    m_Creator = LoadLE32(p + 16);
    m_nAktSequenz = LoadLE32(p + 20);
    m_nChangeCount = LoadLE32(p + 24);
    m_nSize = LoadLE32(p + 28);
}

void CHistoryEntry::New(uint32_t nObjectType, uint32_t nChangeType, uint32_t nKey, uint32_t nSequenz,
                        uint32_t nCreator, uint32_t nTime) {
    m_HistroyEntry = CHistoryEntryData{nTime, nObjectType, nKey, nChangeType, nCreator, nSequenz, 0, 0};
    // Clearing the read pointer and fetch offset makes the entry write-only until it is folded or
    // read again.
    m_WriteLog.clear();
    m_pReadLog = nullptr;
    m_nFetchOffset = 0;
    Tracer().Write(100, "CHistoryEntry::New %s", sDumpHeader().c_str());
}

void CHistoryEntry::Close() {
    m_WriteLog.clear();
    // Count and size go back to zero together with the log, so Append's check that the size
    // matches the write log still holds.
    m_WriteLog.shrink_to_fit();
    m_HistroyEntry.m_nChangeCount = 0;
    m_HistroyEntry.m_nSize = 0;
    m_nFetchOffset = 0;
}

void CHistoryEntry::AppendRecord(const uint8_t* p, uint32_t n) {
    m_WriteLog.insert(m_WriteLog.end(), p, p + n);
    m_HistroyEntry.m_nChangeCount++;
    // Count and size grow with every record, so the header always describes m_WriteLog exactly.
    m_HistroyEntry.m_nSize += n;
}

void CHistoryEntry::AddTabColumn(uint32_t nColumn, const char* szNew, const char* szOld) {
    if (szNew == nullptr) szNew = "";
    if (szOld == nullptr) szOld = "";
    const uint32_t nNew = nCutText(szNew);
    // Only updates store an old text. For other change types the old length field is 0 and no old
    // bytes follow.
    const uint32_t nOld = IsUpdate() ? nCutText(szOld) : 0;
    const uint16_t nLenOld = IsUpdate() ? static_cast<uint16_t>(nOld + 1) : 0;
    std::vector<uint8_t> record(kColumnHead);
    record[0] = CHistoryChangeEntryCol::eText;
    record[1] = static_cast<uint8_t>(nColumn);
    // Trace for an update with new text "Abc" and old text "": new length 4, old length 1, record
    // size 6 + 4 + 1 = 11. Without update the record is 10 bytes.
    StoreLE16(static_cast<uint16_t>(nNew + 1), &record[2]);
    StoreLE16(nLenOld, &record[4]);
    record.insert(record.end(), szNew, szNew + nNew);
    record.push_back(0);
    if (IsUpdate()) {
        record.insert(record.end(), szOld, szOld + nOld);
        record.push_back(0);
    }
    AppendRecord(record.data(), static_cast<uint32_t>(record.size()));
}

void CHistoryEntry::AddTabColumn(uint32_t nColumn, uint32_t nNew, uint32_t nOld, uint8_t nDataType) {
    uint8_t record[10] = {nDataType, static_cast<uint8_t>(nColumn)};
    StoreLE32(nNew, record + 2);
    StoreLE32(nOld, record + 6);
    // The zero-filled old value is cut off for non-updates, which matches the 6-byte size
    // nRecordSize expects.
    AppendRecord(record, IsUpdate() ? 10 : 6);
}

void CHistoryEntry::AddAmountColumn(uint32_t nColumn, int64_t nNew, int64_t nOld) {
    // A value that does not fit in 32 bits is only traced. The cast below stores its low 32 bits.
    for (int64_t n : {nNew, nOld})
        if (n != static_cast<int32_t>(n))
            Tracer().Write(3, "CHistoryEntry Betrag %lld passt nicht in 32 Bit, AccessKey:%u",
                           static_cast<long long>(n), m_HistroyEntry.m_nAccessKey);
    AddTabColumn(nColumn, static_cast<uint32_t>(nNew), static_cast<uint32_t>(nOld), CHistoryChangeEntryCol::eAmount);
}

void CHistoryEntry::AddDocuFileInfo(uint8_t nKind, uint16_t nPage, uint32_t nParameter) {
    uint8_t record[7] = {nKind};
    StoreLE16(nPage, record + 1);
    StoreLE32(nParameter, record + 3);
    // The same 3-or-7 rule as nRecordSize, so the records written here read back with the right
    // sizes.
    AppendRecord(record, nKind == 2 || nKind == 3 ? 7 : 3);
}

void CHistoryEntry::SetData(uint8_t* p) {
    m_nFetchOffset = 0;
    // A null pointer leaves the cursor empty with no read position, so a FetchNext after it stays
    // empty.
    if (p == nullptr) {
        Close();
        m_pReadLog = nullptr;
        return;
    }
    m_HistroyEntry.Load(p);
    m_pReadLog = p + CHistoryEntryData::kSize;
}

// The next entry starts right after this one's payload. Nothing checks the end of the buffer here,
// so callers limit the walk by the entry count.
void CHistoryEntry::FetchNext() { SetData(m_pReadLog ? m_pReadLog + m_HistroyEntry.m_nSize : nullptr); }

const uint8_t* CHistoryEntry::FetchNextChangeEntry(uint32_t* pnSize) {
    const uint32_t nSize = m_HistroyEntry.m_nSize;
    if (m_nFetchOffset >= nSize) return nullptr;
    const uint8_t* p = pPayload() + m_nFetchOffset;
    const uint32_t nRecord = nRecordSize(p, nSize - m_nFetchOffset,
                                         m_HistroyEntry.m_ObjectType == CHistoryEntryData::DocuFile, IsUpdate());
    // A record that is cut off ends the walk early without moving the offset, so the same call
    // keeps returning null.
    if (nRecord == 0 || nRecord > nSize - m_nFetchOffset) return nullptr;
    m_nFetchOffset += nRecord;
    if (pnSize) *pnSize = nRecord;
    return p;
}

bool CHistoryEntry::isQueueDocFile() const {
    // The check looks at the record at the current fetch offset, which is not necessarily the
    // first record.
    return m_HistroyEntry.m_ObjectType == CHistoryEntryData::DocuFile && m_HistroyEntry.m_nChangeCount > 0 &&
           m_nFetchOffset + 3 <= m_HistroyEntry.m_nSize &&
           pPayload()[m_nFetchOffset] == CHistoryChangeEntryDocuFile::QueueDokument;
}

bool CHistoryEntry::SetSequenz(uint32_t nSequenz) {
    if (m_pReadLog == nullptr) return false;
    // This writes into the header the cursor reads from. The loaded copy in m_HistroyEntry keeps
    // its old sequence.
    StoreLE32(nSequenz, pAdressInHistory() + 20);
    return true;
}

bool CHistoryEntry::SetCreatorToStream(uint32_t nCreator) {
    if (m_pReadLog == nullptr) return false;
    StoreLE32(nCreator, pAdressInHistory() + 16);
    return true;
}

void CHistoryEntry::CopyTo(uint8_t** pp, uint32_t nSequenz, uint32_t nCreator, bool bFromWriteLog) {
    m_HistroyEntry.m_nAktSequenz = nSequenz;
    m_HistroyEntry.m_Creator = nCreator;
    // The caller must provide room for the header plus m_nSize bytes at *pp. The pointer is moved
    // past what was written.
    m_HistroyEntry.Store(*pp);
    const uint8_t* pSource = bFromWriteLog ? m_WriteLog.data() : m_pReadLog;
    if (m_HistroyEntry.m_nSize > 0) std::memcpy(*pp + CHistoryEntryData::kSize, pSource, m_HistroyEntry.m_nSize);
    *pp += CHistoryEntryData::kSize + m_HistroyEntry.m_nSize;
}

bool CHistoryEntry::Append(uint8_t** ppBuffer, uint32_t* pnSize) const {
    const uint32_t nOld = *pnSize;
    const uint32_t nPayload = m_HistroyEntry.m_nSize;
    // The sum is done in 64 bits, so a result above the 32-bit size field is rejected instead of
    // wrapping around.
    const uint64_t nNew = uint64_t{nOld} + CHistoryEntryData::kSize + nPayload;
    Tracer().Write(100,
                   "CHistoryEntry::Append nSize:%d, m_HistroyEntry.m_nSize:%d, nNewSize:%d, m_nAccessKey:%d, "
                   "m_ObjectType:%d, m_nAktSequenz:%d",
                   nOld, nPayload, static_cast<int>(nNew), m_HistroyEntry.m_nAccessKey, m_HistroyEntry.m_ObjectType,
                   m_HistroyEntry.m_nAktSequenz);
    if (nPayload != m_WriteLog.size()) {
        Tracer().Write(3, "CHistoryEntry::Append m_pWriteLog NULL nSize:%d", nPayload);
        return false;
    }
    // A buffer with a size must be non-null, and an empty one must be null. Any other pairing is
    // refused before memory is touched.
    if ((nOld != 0) != (*ppBuffer != nullptr)) {
        Tracer().Write(3, nOld ? "CHistoryEntry::Append alte History pHistroy NULL nSize:%d"
                               : "CHistoryEntry::Append alte History pHistroy not NULL nSize:%d",
                       nOld);
        return false;
    }
    if (nNew > UINT32_MAX) return false;
    auto* pNew = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nNew)));
    if (pNew == nullptr) return false;
    m_HistroyEntry.Store(pNew);
    if (nPayload) std::memcpy(pNew + CHistoryEntryData::kSize, m_WriteLog.data(), nPayload);
    // The new entry goes first and the old buffer is copied after it, which keeps the newest-first
    // order. For an old size of 100 and a payload of 11, the new size is 111 plus the header. On
    // any failure above, *ppBuffer is unchanged.
    if (nOld) std::memcpy(pNew + CHistoryEntryData::kSize + nPayload, *ppBuffer, nOld);
    std::free(*ppBuffer);
    *ppBuffer = pNew;
    *pnSize = static_cast<uint32_t>(nNew);
    return true;
}

bool CHistoryEntry::IsEqual(const CHistoryEntry& other) const {
    uint8_t a[CHistoryEntryData::kSize], b[CHistoryEntryData::kSize];
    m_HistroyEntry.Store(a);
    other.m_HistroyEntry.Store(b);
    // Only the headers are compared, in their stored byte form, so payload bytes do not count.
    return std::memcmp(a, b, sizeof a) == 0;
}

bool CHistoryEntry::IsEqualWithoutSeq(const CHistoryEntry& other) const {
    CHistoryEntryData copy = other.m_HistroyEntry;
    // Giving the copy this entry's sequence takes the sequence out of the comparison.
    copy.m_nAktSequenz = m_HistroyEntry.m_nAktSequenz;
    CHistoryEntry probe;
    probe.m_HistroyEntry = copy;
    return IsEqual(probe);
}

std::string CHistoryEntry::sDumpHeader() const {
    std::string s = sFormatC("%d %s Create: %X, Obj: %d Key: %d Change: %d", m_HistroyEntry.m_nAktSequenz,
                             TimeToString(m_HistroyEntry.m_nTime).c_str(), m_HistroyEntry.m_Creator,
                             m_HistroyEntry.m_ObjectType, m_HistroyEntry.m_nAccessKey, m_HistroyEntry.m_ChangeType);
    if (s.size() > 255) s.resize(255);
    return s;
}

std::string CHistoryEntry::sTextRows() const {
    // The const method works on a copy so that its own fetch offset stays untouched.
    CHistoryEntry cursor = *this;
    cursor.m_nFetchOffset = 0;
    std::string sText;
    const auto& h = m_HistroyEntry;
    const bool bUpdate = IsUpdate();
    uint32_t nRecords = 0;
    if (h.m_ObjectType == CHistoryEntryData::DocuFile) {
        while (const uint8_t* p = cursor.FetchNextChangeEntry()) {
            const char* szKind = p[0] < std::size(kDocuChangeNames) ? kDocuChangeNames[p[0]] : "INVALID";
            sText += sFormatC("%s%s:%d", nRecords++ ? "; " : "", szKind, LoadLE16(p + 1));
            // A page record of this kind also shows its parameter as the target, as in
            // "SeiteVerschoben:3->5".
            if (p[0] == CHistoryChangeEntryDocuFile::SeiteVerschoben) sText += sFormatC("->%d", LoadLE32(p + 3));
        }
        // An entry without page records still gets a line of text when it adds or removes the
        // whole document.
        if (nRecords == 0 && h.m_ChangeType == CHistoryEntryData::Add) sText = "Dokument hinzugef\xC3\xBCgt";
        if (nRecords == 0 && h.m_ChangeType == CHistoryEntryData::Remove) sText = "Dokument gel\xC3\xB6scht";
        return sText;
    }
    const SColumnTable table = ColumnTable(h.m_ObjectType);
    while (const uint8_t* p = cursor.FetchNextChangeEntry()) {
        const uint32_t nColumn = p[1];
        std::string sName;
        if (table.names != nullptr)
            sName = nColumn >= 1 && nColumn <= table.nCount
                        ? table.names[nColumn - 1]
                        : sFormatC("INVALID Type:%d ColPos:%d", h.m_ObjectType, nColumn);
        sText += sFormatC("%s%s:", nRecords++ ? "; " : "", sName.c_str());
        if (p[0] == CHistoryChangeEntryCol::eText) {
            const char* szNew = reinterpret_cast<const char*>(p + kColumnHead);
            const uint16_t nLenNew = LoadLE16(p + 2);
            if (bUpdate)
                sText += std::string(LoadLE16(p + 4) ? szNew + nLenNew : "") + "->" + szNew;
            else
                sText += szNew;
            continue;
        }
        const uint32_t nNew = LoadLE32(p + 2);
        const uint32_t nOld = bUpdate ? LoadLE32(p + 6) : 0;
        auto value = [&p](uint32_t n) -> std::string {
            // Time and date columns are formatted as text. Other values are shown as signed
            // decimals, so 0xFFFFFFFF appears as -1.
            if (p[0] == CHistoryChangeEntryCol::eTime) return TimeToString(n).c_str();
            if (p[0] == CHistoryChangeEntryCol::eDate) return TimeToDateString(n).c_str();
            return sFormatC("%d", static_cast<int32_t>(n));
        };
        if (bUpdate)
            sText += value(nOld) + "->" + value(nNew);
        else
            sText += value(nNew);
    }
    return sText;
}

bool CHistoryEntry::GetTextRows(CReturnTextGenerator& generator) const {
    generator.AppendText(sTextRows().c_str());
    return true;
}

bool CHistoryEntry::IsValidEntry(const uint8_t* p, uint32_t nLeft, uint32_t* pnEntrySize, std::string* psReason) {
    auto fail = [psReason](std::string s) {
        if (psReason) *psReason = std::move(s);
        return false;
    };
    if (nLeft < CHistoryEntryData::kSize) return fail(sFormatC("Kopf: nur %u Bytes", nLeft));
    CHistoryEntryData h;
    h.Load(p);
    // After the head check, nLeft - kSize cannot wrap, and the payload must fit in what is left.
    if (h.m_nSize > nLeft - CHistoryEntryData::kSize)
        return fail(sFormatC("Size:%u > %u Bytes", h.m_nSize, nLeft - CHistoryEntryData::kSize));
    const uint8_t* pPayload = p + CHistoryEntryData::kSize;
    const bool bDocuFile = h.m_ObjectType == CHistoryEntryData::DocuFile;
    const bool bUpdate = h.m_ChangeType == CHistoryEntryData::Update;
    uint32_t nOffset = 0;
    for (uint32_t i = 0; i < h.m_nChangeCount; ++i) {
        const uint8_t* pRecord = pPayload + nOffset;
        const uint32_t nRecord = nRecordSize(pRecord, h.m_nSize - nOffset, bDocuFile, bUpdate);
        // Every step keeps nOffset within m_nSize, so the subtractions cannot wrap.
        if (nRecord == 0 || nRecord > h.m_nSize - nOffset)
            return fail(sFormatC("Satz %u ragt aus den Daten (Size:%u)", i + 1, h.m_nSize));
        if (!bDocuFile && pRecord[0] == CHistoryChangeEntryCol::eText) {
            const uint16_t nLenNew = LoadLE16(pRecord + 2);
            const uint16_t nLenOld = bUpdate ? LoadLE16(pRecord + 4) : 0;
            // A new length of 0 is refused, since each text needs at least its NUL. Both NUL
            // positions lie inside the record, because nRecordSize added these lengths and the
            // record was checked to fit.
            if (nLenNew == 0 || pRecord[kColumnHead + nLenNew - 1] != 0 ||
                (nLenOld != 0 && pRecord[kColumnHead + nLenNew + nLenOld - 1] != 0))
                return fail(sFormatC("Text in Satz %u ohne Ende", i + 1));
        }
        nOffset += nRecord;
    }
    // The records must fill the payload exactly. Extra bytes after the counted records are
    // rejected.
    if (nOffset != h.m_nSize) return fail(sFormatC("Saetze:%u Bytes, Size:%u", nOffset, h.m_nSize));
    *pnEntrySize = CHistoryEntryData::kSize + h.m_nSize;
    return true;
}

bool CHistoryEntry::CompareUrladen(const CHistoryEntry& other) const {
    const CHistoryEntryData& a = m_HistroyEntry;
    const CHistoryEntryData& b = other.m_HistroyEntry;
    if (a.m_nTime != b.m_nTime || a.m_ObjectType != b.m_ObjectType || a.m_nAccessKey != b.m_nAccessKey ||
        a.m_ChangeType != b.m_ChangeType || a.m_nChangeCount != b.m_nChangeCount)
        return false;
    // For object types up to Adressstamm, matching header fields plus the same creator count as
    // equal, without comparing payloads. For later types the creator is ignored and the payload
    // bytes must match.
    if (a.m_ObjectType <= CHistoryEntryData::Adressstamm) {
        if (a.m_Creator == b.m_Creator) return true;
        Tracer().Write(41, "CHistoryEntry::Compare m_HistroyEntry.m_Creator:%X != other.m_HistroyEntry.m_Creator:%X",
                       a.m_Creator, b.m_Creator);
        return false;
    }
    if (a.m_nSize != b.m_nSize) {
        Tracer().Write(41, "CHistoryEntry::Compare Abweichung in Daten Size:%d %d", a.m_nSize, b.m_nSize);
        return false;
    }
    if (a.m_nSize && std::memcmp(pPayload(), other.pPayload(), a.m_nSize) != 0) {
        Tracer().Write(41, "CHistoryEntry::Compare Abweichung in Daten memcmp");
        return false;
    }
    return true;
}

CHistoryEntry CHistoryEntry::OwnedCopy(const CHistoryEntry& other) {
    CHistoryEntry copy;
    copy.m_HistroyEntry = other.m_HistroyEntry;
    const uint8_t* p = other.pPayload();
    // The payload is copied into the write log, so the copy still holds its data after the buffer
    // it came from changes or is freed.
    if (other.m_HistroyEntry.m_nSize) copy.m_WriteLog.assign(p, p + other.m_HistroyEntry.m_nSize);
    return copy;
}

// The main database's row helpers that loading needs, and the history initial load of a
// database that has no history yet.
#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/Format.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"
#include "core/store/ReadableFilename.h"
#include "core/store/RowHistory.h"

namespace {

// Document types 1 to this value are not written in the initial history load; HistoryUrladen
// starts at the next one.
constexpr uint32_t kDefaultDokuTypes = 8;

}  // namespace

// Joins the texts of a tag-values entry with "; ", skipping indexes that have no text; for
// example, tags Tax and Car give "Tax; Car". An index with no entry gives an empty string.
std::string sTagText(const SMainDBContent& db, uint32_t nTagValues) {
    std::string sText;
    const CIntArrayListEntry* pEntry = db.tagValues.GetAt(nTagValues);
    if (pEntry == nullptr) return sText;
    for (uint32_t nTag : pEntry->values) {
        const char* szTag = db.tags.GetText(nTag);
        if (szTag == nullptr) continue;
        if (!sText.empty()) sText += "; ";
        sText += szTag;
    }
    return sText;
}

// The nine columns of a document row; the old values are the new ones, "?" for the texts.
void AddRowHistoryColumns(CHistoryEntry& entry, const SMainDBContent& db, const CMainData& row) {
    using C = CHistoryChangeEntryCol;
    // Columns 1 to 9 match the ones UpdateRow writes for a change, so a row's add and its updates
    // use the same column numbers.
    const std::string sTags = sTagText(db, row.TagValues);
    entry.AddTabColumn(1, row.Revision, row.Revision, C::eInteger);
    entry.AddTabColumn(2, row.Date, row.Date, C::eDate);
    entry.AddTabColumn(3, row.DokuTyp, row.DokuTyp, C::eInteger);
    entry.AddTabColumn(4, db.subjects.GetText(row.Bezeichnung), "?");
    entry.AddTabColumn(5, row.Partner, row.Partner, C::eInteger);
    entry.AddTabColumn(6, sTags.c_str(), "?");
    entry.AddTabColumn(7, row.Flags, row.Flags, C::eInteger);
    // A deleted row's mark (the minimum amount) travels as its low 32 bits, 0, without a warning.
    const int64_t nAmount = row.AccessKey != 0 ? row.Betrag : 0;
    entry.AddAmountColumn(8, nAmount, nAmount);
    entry.AddTabColumn(9, row.Pages, row.Pages, C::eInteger);
}

// Counts live rows per document type into m_DokuTypAnz at index type-1; for example, 3 types and
// rows of types 1, 3, 3 give [1, 0, 2]. Deleted rows are skipped. Having no types at all is an
// error, and so is a row with type 0 or above the type count; in the latter case the counts
// gathered before that row stay.
bool CMainDatabase::BuildDocTypeCount() {
    CStoreLockGuard guard(m_lock, "BuildDocTypeCount");
    const uint32_t nTypes = m_db->dokuTypes.GetSize();
    if (nTypes == 0) return SetLastError(eInvalidData, "BuildDocTypeCount keine Dokumententypen vorhanden");
    if (m_DokuTypAnz.size() != nTypes)
        Tracer().Write(41, "BuildDocTypeCount m_DokuTypAnz Init %d, m_nAnz:%d", nTypes,
                       static_cast<int>(m_db->rows.size()));
    // assign zeroes the counts on every call, whether or not the size changed.
    m_DokuTypAnz.assign(nTypes, 0);
    const auto& rows = m_db->rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].AccessKey == 0) continue;
        if (rows[i].DokuTyp < 1 || rows[i].DokuTyp > nTypes)
            return SetLastErrorDetails(eInvalidData, "BuildDocTypeCount DocType not valid",
                                       "Row %d von %d DocType : %d ungueltig.nDocTypes : %d", static_cast<int>(i + 1),
                                       static_cast<int>(rows.size()), rows[i].DokuTyp, nTypes);
        m_DokuTypAnz[rows[i].DokuTyp - 1]++;
    }
    Tracer().Write(41, "BuildDocTypeCount Exit m_DokuTypAnz %d, m_nAnz:%d", nTypes, static_cast<int>(rows.size()));
    return true;
}

// Writes the document file name of a live row as hex key, owner, 0 and revision; for example, key
// 26, nOwner() 0x103 and revision 2 give 1A_103_0_2.DAT. A bad key empties the buffer and sets an
// error. A deleted row only sets bDeleted and returns false; bDeleted is never cleared here, so
// callers start it false.
bool CMainDatabase::GetDocFilename(uint32_t nKey, char* szBuffer, size_t nSize, bool& bDeleted) {
    CStoreLockGuard guard(m_lock, "GetDocFilename");
    const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
    if (nKey == 0 || nKey > nRows) {
        if (szBuffer && nSize) szBuffer[0] = '\0';
        return SetLastError(eInvalidData, "GetDocFilename AccessKey:%d ungueltig. Anz:%d", nKey, nRows);
    }
    const CMainData& row = m_db->rows[nKey - 1];
    if (row.AccessKey == 0) {
        Tracer().Write(21, "GetDocFilename nAccessKey:%d deleted", nKey);
        bDeleted = true;
        return false;
    }
    FormatC(szBuffer, nSize, "%X_%X_%X_%X.DAT", nKey, row.nOwner(), 0u, static_cast<uint32_t>(row.Revision));
    return true;
}

bool CMainDatabase::GetNextDocFilename(uint32_t nKey, char* szBuffer, size_t nSize, bool& bDeleted) {
    CStoreLockGuard guard(m_lock, "GetNextDocFilename");
    const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
    if (nKey == 0 || nKey > nRows) {
        if (szBuffer && nSize) szBuffer[0] = '\0';
        return SetLastError(eInvalidData, "GetNextDocFilename AccessKey:%d ungueltig. Anz:%d", nKey, nRows);
    }
    // A copy, so the stored row itself does not change.
    CMainData next = m_db->rows[nKey - 1];
    if (next.AccessKey == 0) {
        bDeleted = true;
        return false;
    }
    // What UpdateDocOnly makes of the row.
    next.Revision++;
    // ChangedBy is set as UpdateDocOnly sets it, since the name's owner part is taken from the
    // copy after the change.
    next.ChangedBy = m_nAktUserDevice;
    FormatC(szBuffer, nSize, "%X_%X_%X_%X.DAT", nKey, next.nOwner(), 0u, static_cast<uint32_t>(next.Revision));
    return true;
}

// Returns the name in memory from ExternDataAlloc, which the caller then owns. It returns null
// when the row is missing or deleted, or when the allocation fails.
char* CMainDatabase::GetDocFilename(uint32_t nKey) {
    char szName[64];
    bool bDeleted = false;
    if (!GetDocFilename(nKey, szName, sizeof szName, bDeleted)) return nullptr;
    auto* p = static_cast<char*>(ExternDataAlloc(std::strlen(szName) + 1));
    if (p) std::memcpy(p, szName, std::strlen(szName) + 1);
    return p;
}

// Writes one Add history record per row, stamped with its creator and creation time. Rows that
// were changed get a second Update record, stamped with ChangedBy and ChangeTime. Both records
// carry the row's current columns.
bool CMainDatabase::HistoryUrladenIndex() {
    const auto& rows = m_db->rows;
    for (const CMainData& row : rows) {
        for (bool bUpdate : {false, true}) {
            // ChangedBy 0 means the row was never changed, so the Update pass is skipped.
            if (bUpdate && row.ChangedBy == 0) break;
            if (!m_history.New(CHistoryEntryData::IndexData, bUpdate ? CHistoryEntryData::Update : CHistoryEntryData::Add,
                               row.AccessKey, 0))
                return SetLastError(eFailed, "HistoryUrladenIndex IndexData New failed AccessKey:%d ", row.AccessKey);
            AddRowHistoryColumns(m_history.m_AktHistroyEntry, *m_db, row);
            if (!m_history.WriteUrladen(bUpdate ? row.ChangedBy : row.Creator, bUpdate ? row.ChangeTime : row.Created,
                                        bUpdate))
                return SetLastError(eFailed, "HistoryUrladenIndex IndexData WriteUrladen failed AccessKey:%d ",
                                    row.AccessKey);
        }
    }
    return true;
}

// Builds the history of a database that has none, in this order: users, devices, document types
// from kDefaultDokuTypes + 1, tags from 1, the address master data, then the rows. The header's
// sequence is then set to the history's last sequence.
bool CMainDatabase::HistoryUrladen() {
    CStoreLockGuard guard(m_lock, "HistoryUrladen");
    uint32_t t = nNow();
    if (!m_db->users.HistoryUrladen(m_history, t)) return SetLastError(eFailed, "m_UserList.HistoryUrladen failed");
    if (!m_db->devices.HistoryUrladen(m_history, t)) return SetLastError(eFailed, "m_DeviceList.HistoryUrladen failed");
    const struct {
        const CTextList& list;
        uint32_t nObjectType;
        uint32_t nFirst;
        uint32_t nTime;
    } lists[] = {{m_db->dokuTypes, CHistoryEntryData::DokuTyp, kDefaultDokuTypes + 1, t},
                 {m_db->tags, CHistoryEntryData::Schlagwoerter, 1, t + 1}};
    for (const auto& l : lists)
        for (uint32_t i = l.nFirst; i <= l.list.GetSize(); ++i) {
            const char* szText = l.list.GetText(i);
            if (szText == nullptr) continue;
            m_history.New(l.nObjectType, CHistoryEntryData::Add, i, 0);
            m_history.m_AktHistroyEntry.AddTabColumn(1, szText, nullptr);
            m_history.WriteUrladen(m_nAktUserDevice, l.nTime, false);
        }
    if (!m_db->adressStamm.HistoryUrladen(m_history)) {
        SetLastError(m_db->adressStamm);
        return SetLastError(eFailed, "m_AdressStamm.HistoryUrladen failed");
    }
    if (!HistoryUrladenIndex()) return SetLastError(eFailed, "HistoryUrladenIndex failed");
    // Keeps the header's sequence in step with the records just written.
    m_db->header.m_nAktSequenz = m_history.GetLastSequenz();
    m_history.Dump("Urladen", 999);
    return true;
}

// Writes a readable name for the row's document, built by ReadableFilename from the subject and,
// with bWithDate, a date; the buffer must hold at least 40 characters.
bool CMainDatabase::GetReadableDocFilename(uint32_t nKey, char* szBuffer, uint32_t nMaxLen, bool bWithDate) {
    CStoreLockGuard guard(m_lock, "GetReadableDocFilename");
    const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
    if (nKey == 0 || nKey > nRows)
        return SetLastError(eInvalidData, "GetReadableDocFilename AccessKey:%u ungueltig. Anz:%u", nKey, nRows);
    if (nMaxLen < 40 || szBuffer == nullptr)
        return SetLastError(eInvalidData, "GetReadableDocFilename nMaxLen:%u zu klein", nMaxLen);
    const CMainData& row = m_db->rows[nKey - 1];
    char szDate[32] = {};
    if (bWithDate) {
        // The document date is used when set; a row without one falls back to its creation time.
        if (row.Date != 0) sDate(row.Date, szDate);
        else sDateFromDateTime(row.Created, szDate, sizeof szDate);
    }
    const std::string sName = ReadableFilename(bWithDate ? szDate : nullptr, m_db->subjects.GetText(row.Bezeichnung), nMaxLen);
    // The copy includes the terminator, sName.size() + 1 bytes.
    std::memcpy(szBuffer, sName.c_str(), sName.size() + 1);
    return true;
}

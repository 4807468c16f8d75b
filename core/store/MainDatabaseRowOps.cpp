// Adding, changing and deleting document rows. Every operation checks all its arguments before
// it touches the row, the lists or the history log, so a refusal leaves nothing half applied.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"
#include "core/store/RowHistory.h"
#include "core/store/StoreImageLink.h"
#include "core/store/TextCopies.h"
#include "core/store/TextMatcher.h"

namespace {

using C = CHistoryChangeEntryCol;

// Bits of a row's Flags: bit 0 tax relevant, bit 1 paid, bit 2 the state bit set through
// UpdateFlags; all other bits are carried along untouched.
constexpr uint32_t kFlagTax = 1;
constexpr uint32_t kFlagPaid = 2;
constexpr uint32_t kFlagState = 4;

// Replaces only the tax and paid bits and keeps every other bit. For example, nOld 7 (all three
// set), not tax relevant and paid gives (7 & ~3) | 2 = 6.
uint32_t RowFlags(uint32_t nOld, bool bSteuerRelevant, bool bGezahlt) {
    return (nOld & ~(kFlagTax | kFlagPaid)) | (bSteuerRelevant ? kFlagTax : 0) | (bGezahlt ? kFlagPaid : 0);
}

}  // namespace

// Accepts keys 1 to the row count, since key n is row n-1. Deleted rows pass here and are checked
// by the callers that need it. Example: with 3 rows, keys 1 to 3 pass, while 0 or 4 are refused
// with eInvalidData.
bool CMainDatabase::CheckKey(uint32_t nKey, const char* szWhat) {
    const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
    if (nKey >= 1 && nKey <= nRows) return true;
    return SetLastError(eInvalidData, "%s AccessKey:%u ungueltig. Anz:%u", szWhat, nKey, nRows);
}

// Appends a new row and returns its key, or 0 when any check or the history entry fails. The row
// is not saved here; the header is only marked changed, and the history entry holds all nine
// columns of the new row.
uint32_t CMainDatabase::AddRow(uint32_t nPartner, uint32_t nDate, uint16_t nDokuTyp, int64_t nBetrag,
                               bool bSteuerRelevant, const char* szBezeichnung, const char* szTags, uint16_t nPages,
                               bool bGezahlt) {
    CStoreLockGuard guard(m_lock, "AddRow");
    Tracer().Write(41, "AddRow Date:%u, DocType:%d, Betrag:%lld, bSteuerRelevant:%d, bGezahlt:%d, sBezeichnung:%s, Tags:%s",
                   nDate, nDokuTyp, static_cast<long long>(nBetrag), bSteuerRelevant, bGezahlt,
                   szBezeichnung ? szBezeichnung : "", szTags ? szTags : "");
    // The comma operator sets the error and then returns 0 as the key.
    if (nDate == 0) return SetLastError(eInvalidData, "Datum darf nicht 0 sein"), 0;
    if (nDokuTyp == 0) return SetLastError(eInvalidData, "DocType darf nicht 0 sein"), 0;
    std::vector<uint32_t> tagIndexes;
    // An empty subject has no error code of its own.
    if (sTrimmedBlanks(szBezeichnung).empty() || !ParseTags(szTags, tagIndexes)) {
        Tracer().Write(3, "AddRow fehlgeschlagen");
        return 0;
    }
    // Keys are row positions: the new key follows the last row whatever handed out keys before.
    const uint32_t nKey = static_cast<uint32_t>(m_db->rows.size()) + 1;
    // The history entry is opened before anything is changed, so its failure leaves the rows as
    // they were.
    if (!m_history.New(CHistoryEntryData::IndexData, CHistoryEntryData::Add, nKey, 0))
        return SetLastError(eFailed, "CMaindata::AddRow HistoryNew failed AccessKey:%u ", nKey), 0;

    CMainData row;
    // The current user-device becomes the creator; OwnDocument falls back to it while ChangedBy
    // stays 0.
    row.Creator = m_nAktUserDevice;
    row.AccessKey = nKey;
    row.Created = nNow();
    row.Pages = nPages;
    row.Date = nDate;
    row.DokuTyp = nDokuTyp;
    row.Partner = nPartner;
    row.Betrag = nBetrag;
    // The subject text is registered with the new key, which DeleteRow uses to remove it again.
    row.Bezeichnung = static_cast<uint32_t>(m_db->subjects.AddText(szBezeichnung, nKey));
    // 0 as the old tag-values entry means there is no previous combination to replace.
    row.TagValues = ApplyTags(tagIndexes, nKey, 0, nullptr);
    row.Flags = RowFlags(0, bSteuerRelevant, bGezahlt);
    m_db->rows.push_back(row);
    m_nLastKey = nKey;
    m_nTotalPages += nPages;
    m_db->header.m_bChanged = true;
    // Columns are written from the finished row after push_back, so the history records the stored
    // values.
    AddRowHistoryColumns(m_history.m_AktHistroyEntry, *m_db, row);
    // The per-type counts are rebuilt from scratch; their result is not checked.
    BuildDocTypeCount();
    return nKey;
}

// Changes a live row's columns, writes each changed column with new and old values into one Update
// history entry, then saves. With bNewRevision the revision rises by one and the change is applied
// even when no column differs; without it, an unchanged row is refused with eNothingChanged.
bool CMainDatabase::UpdateRow(bool bNewRevision, uint32_t nKey, uint32_t nPartner, uint32_t nDate, uint16_t nDokuTyp,
                              int64_t nBetrag, bool bSteuerRelevant, const char* szBezeichnung, const char* szTags,
                              uint16_t nPages, bool bGezahlt) {
    CStoreLockGuard guard(m_lock, "UpdateRow");
    Tracer().Write(41, "UpdateRow AccessKey:%u, Date:%u, DocType:%d, Betrag:%lld, bSteuerRelevant:%d, sBezeichnung:%s, "
                   "Tags:%s, bGezahlt:%d",
                   nKey, nDate, nDokuTyp, static_cast<long long>(nBetrag), bSteuerRelevant,
                   szBezeichnung ? szBezeichnung : "", szTags ? szTags : "", bGezahlt);
    if (nDate == 0) return SetLastError(eInvalidData, "Datum darf nicht 0 sein");
    if (nDokuTyp == 0) return SetLastError(eInvalidData, "DocType darf nicht 0 sein");
    if (!CheckKey(nKey, "UpdateRow")) return false;
    // Key n is the row at index n-1, checked just above.
    CMainData& row = m_db->rows[nKey - 1];
    // A deleted row would come back with key 0 and the lists would name it again.
    if (row.AccessKey == 0) return SetLastError(eInvalidData, "UpdateRow AccessKey:%u geloescht", nKey);
    // The trimmed subject is both checked and stored, unlike in AddRow.
    const std::string sSubject = sTrimmedBlanks(szBezeichnung);
    std::vector<uint32_t> tagIndexes;
    if (sSubject.empty()) {
        Tracer().Write(3, "UpdateRow AccessKey:%u ohne Betreff", nKey);
        return false;
    }
    if (!ParseTags(szTags, tagIndexes)) return false;

    // The old tags are copied out before ApplyTags can change the entry they come from.
    const CIntArrayListEntry* pOldTags = m_db->tagValues.GetAt(row.TagValues);
    const std::vector<uint32_t> oldTagIndexes = pOldTags ? pOldTags->values : std::vector<uint32_t>{};
    const char* szOldSubject = m_db->subjects.GetText(row.Bezeichnung);
    const uint32_t nFlags = RowFlags(row.Flags, bSteuerRelevant, bGezahlt);
    const bool bTagsChanged = tagIndexes != oldTagIndexes;
    // A missing old subject always counts as a change, and the short-circuit keeps the string
    // comparison from reading a null pointer.
    const bool bChanged = row.Date != nDate || row.DokuTyp != nDokuTyp || row.Partner != nPartner ||
                          szOldSubject == nullptr || sSubject != szOldSubject || bTagsChanged || row.Flags != nFlags ||
                          row.Betrag != nBetrag || row.Pages != nPages;
    if (!bNewRevision) {
        // An entry the image engine opened for this document and left empty is replaced by the
        // row's own; one with records (a row added and not yet saved) is kept.
        if (m_history.m_AktHistroyEntry.m_HistroyEntry.m_nChangeCount == 0) m_history.RemoveLast();
        if (!bChanged) return SetLastError(eNothingChanged, "Update AccessKey:%u nichts geaendert", nKey);
    }
    if (!m_history.New(CHistoryEntryData::IndexData, CHistoryEntryData::Update, nKey, 0))
        return SetLastError(eFailed, "CMaindata::UpdateRow HistoryNew failed AccessKey:%u ", nKey);
    CHistoryEntry& entry = m_history.m_AktHistroyEntry;
    if (bNewRevision) {
        // Only growth is added to the page total: going from 3 to 5 pages adds 2, going from 5 to
        // 3 adds nothing.
        if (nPages > row.Pages) m_nTotalPages += nPages - row.Pages;
        entry.AddTabColumn(1, row.Revision + 1u, row.Revision, C::eInteger);
        row.Revision++;
    }
    // Each column is recorded before the row is assigned, while the row still holds the old value.
    if (row.Date != nDate) entry.AddTabColumn(2, nDate, row.Date, C::eDate);
    if (row.DokuTyp != nDokuTyp) entry.AddTabColumn(3, nDokuTyp, row.DokuTyp, C::eInteger);
    row.Date = nDate;
    row.DokuTyp = nDokuTyp;
    bool bSubjectChanged = false;
    // UpdateTextEntry records column 4 into the entry itself and returns the subject index that
    // the row keeps.
    row.Bezeichnung = static_cast<uint32_t>(m_db->subjects.UpdateTextEntry(static_cast<int>(row.Bezeichnung),
                                                                           sSubject.c_str(), nKey, bSubjectChanged, 4,
                                                                           &entry));
    if (row.Partner != nPartner) entry.AddTabColumn(5, nPartner, row.Partner, C::eInteger);
    row.Partner = nPartner;
    if (bTagsChanged) {
        // The old tag text is built before ApplyTags replaces row.TagValues.
        const std::string sOldTags = sTagText(*m_db, row.TagValues);
        bool bCombinationChanged = false;
        row.TagValues = ApplyTags(tagIndexes, nKey, row.TagValues, &bCombinationChanged);
        entry.AddTabColumn(6, sTagText(*m_db, row.TagValues).c_str(), sOldTags.c_str());
    }
    if (row.Flags != nFlags) entry.AddTabColumn(7, nFlags, row.Flags, C::eInteger);
    row.Flags = nFlags;
    if (row.Betrag != nBetrag) entry.AddAmountColumn(8, nBetrag, row.Betrag);
    row.Betrag = nBetrag;
    if (row.Pages != nPages) entry.AddTabColumn(9, nPages, row.Pages, C::eInteger);
    row.Pages = nPages;
    row.ChangedBy = m_nAktUserDevice;
    row.ChangeTime = nNow();
    m_db->header.m_bChanged = true;
    // Counts are rebuilt even when the save failed, since memory already holds the change; the
    // save's result is returned.
    const bool bSaved = Save();
    BuildDocTypeCount();
    return bSaved;
}

// Sets flag bits and moves the row to a new revision whose document file is copied from the old
// one. nFlag 2 sets the paid bit from bit 0 of nValue, 3 sets the state bit from bit 0, and 4 sets
// both from bits 0 and 1; for example, nFlag 4 with nValue 2 gives paid clear and state set, 4.
// Any other nFlag changes nothing and is refused with eNothingChanged.
bool CMainDatabase::UpdateFlags(uint32_t nKey, uint16_t nFlag, uint8_t nValue) {
    CStoreLockGuard guard(m_lock, "UpdateFlags");
    Tracer().Write(41, "UpdateFlags AccessKey:%u nFlag:%d, bValue:%d", nKey, nFlag, nValue);
    if (!CheckKey(nKey, "UpdateFlags")) return false;
    CMainData& row = m_db->rows[nKey - 1];
    char szOldName[64];
    bool bDeleted = false;
    // The name is taken before the revision rises, so it names the current file; a deleted row
    // fails here.
    if (!GetDocFilename(nKey, szOldName, sizeof szOldName, bDeleted))
        return SetLastError(eFailed, "UpdateFlags GetDocFilename failed AccessKey:%u ", nKey);
    uint32_t nFlags = row.Flags;
    if (nFlag == 2) nFlags = (nFlags & ~kFlagPaid) | ((nValue & 1u) ? kFlagPaid : 0);
    if (nFlag == 3) nFlags = (nFlags & ~kFlagState) | ((nValue & 1u) ? kFlagState : 0);
    if (nFlag == 4) nFlags = (nFlags & ~(kFlagPaid | kFlagState)) | ((nValue & 3u) << 1);
    if (nFlags == row.Flags) return SetLastError(eNothingChanged, "UpdateFlags AccessKey:%u nichts geaendert", nKey);
    if (!m_history.New(CHistoryEntryData::IndexData, CHistoryEntryData::Update, nKey, 0))
        return SetLastError(eFailed, "UpdateFlags HistoryNew failed AccessKey:%u ", nKey);

    // A full copy of the row, put back if the file copy fails.
    const CMainData before = row;
    CHistoryEntry& entry = m_history.m_AktHistroyEntry;
    entry.AddTabColumn(7, nFlags, row.Flags, C::eInteger);
    entry.AddTabColumn(1, row.Revision + 1u, row.Revision, C::eInteger);
    row.Flags = nFlags;
    row.Revision++;
    row.ChangedBy = m_nAktUserDevice;
    row.ChangeTime = nNow();
    // The new revision names a new file: without it the row must keep naming the old one.
    if (m_pImageLink == nullptr || !m_pImageLink->CopyAndUploadOnly(nKey, szOldName)) {
        row = before;
        // The history entry opened above is taken back together with the row, so neither keeps the
        // refused change.
        m_history.TakeBackLast();
        return SetLastError(eFailed, "UpdateFlags CopyAndUploadOnly failed AccessKey:%u ", nKey);
    }
    m_db->header.m_bChanged = true;
    return Save();
}

// Keys outside the rows and deleted rows are refused like in the other row operations.
bool CMainDatabase::UpdateDocOnly(uint32_t nKey, uint16_t nPages) {
    CStoreLockGuard guard(m_lock, "UpdateDocOnly");
    Tracer().Write(41, "UpdateDocOnly AccessKey:%u", nKey);
    if (!CheckKey(nKey, "UpdateDocOnly")) return false;
    CMainData& row = m_db->rows[nKey - 1];
    if (row.AccessKey == 0) return SetLastError(eInvalidData, "UpdateDocOnly AccessKey:%u geloescht", nKey);
    row.Pages = nPages;
    // The revision rises so that the row names a new document file, the same name
    // GetNextDocFilename gives before this call; no history entry is written.
    row.Revision++;
    row.ChangedBy = m_nAktUserDevice;
    row.ChangeTime = nNow();
    m_db->header.m_bChanged = true;
    return Save();
}

// Clears a row in place and keeps its slot, so later keys stay valid. With bSave false, saving is
// left to the caller and the call counts as a success.
bool CMainDatabase::DeleteRow(uint32_t nKey, bool bSave) {
    bool bSaved = false;
    {
        CStoreLockGuard guard(m_lock, "DeleteRow");
        const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
        // Key 0 and keys past the last row are refused; for example, key 6 when there are 5 rows.
        if (nKey == 0 || nKey > nRows)
            return SetLastErrorDetails(eInvalidData, "CMainDatabase::DeleteRow AccessKey ungueltig",
                                       "AccessKey:%u Anz:%u", nKey, nRows);
        CMainData& row = m_db->rows[nKey - 1];
        // Deleting twice would count the row twice.
        if (row.AccessKey == 0) return true;
        // Tag values are released by key before the row is reset, because the reset loses the
        // index.
        if (row.TagValues != 0) m_db->tagValues.Remove(row.TagValues, nKey);
        // The reset row has AccessKey 0, the deleted mark that every other operation checks;
        // Betrag then gets the deleted-amount mark.
        row = CMainData{};
        row.Betrag = CMainData::kDeletedAmount;
        // Subjects and tags drop every entry tied to this key.
        m_db->subjects.RemoveAllKeyEntrys(nKey);
        m_db->tags.RemoveAllKeyEntrys(nKey);
        m_db->header.m_bChanged = true;
        m_nDeleted++;
        bSaved = !bSave || Save();
        BuildDocTypeCount();
    }
    // The row is gone from memory even when the save failed, so the host's completions are
    // searched again either way. Queued outside the lock: the running job takes it too.
    const std::string sAgain = Matcher().ReloadCache();
    if (!sAgain.empty()) SearchAutoFill(sAgain.c_str(), 255);
    return bSaved;
}

// A row belongs to the current user-device when it made the last change or, if the row was never
// changed, when it created the row. A bad key also gives false.
bool CMainDatabase::OwnDocument(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "OwnDocument");
    if (!CheckKey(nKey, "OwnDocument")) return false;
    const CMainData& row = m_db->rows[nKey - 1];
    const uint32_t nOwner = row.ChangedBy != 0 ? row.ChangedBy : row.Creator;
    const bool bOwn = nOwner == m_nAktUserDevice;
    Tracer().Write(41, "OwnerDocument rc:%d, AktUserDevice:%X, Creator:%X, ChangedBy:%X", bOwn, m_nAktUserDevice,
                   row.Creator, row.ChangedBy);
    return bOwn;
}

// A deleted row is recognised by AccessKey 0. For keys outside 1 to the row count, the error is
// set and the result of SetLastErrorDetails is returned.
bool CMainDatabase::IsDocDeleted(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "IsDocDeleted");
    const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
    if (nKey == 0 || nKey > nRows)
        return SetLastErrorDetails(eInvalidData, "IsDocDeleted AccessKey ungültig", "AccessKey:%u Anz :%u", nKey, nRows);
    return m_db->rows[nKey - 1].AccessKey == 0;
}

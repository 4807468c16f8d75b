// Replaying single entries of another device's history onto the rows, the tags and the document
// types of the database that holds a cloud copy (see MainDatabaseMerge.cpp).
#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"
#include "core/store/MainDatabase.h"

namespace {

using H = CHistoryEntryData;
using C = CHistoryChangeEntryCol;

// The text of a text record (validated entries end their texts in a NUL).
const char* RecordText(const uint8_t* p) { return reinterpret_cast<const char*>(p + 6); }
// Byte 0 of a change record is its type, byte 1 the column, bytes 2 to 5 a little-endian value
// and, for text records, the text from byte 6.
bool IsReplayedTextRecord(const uint8_t* p) { return p[0] == C::eText; }

}  // namespace

// Replays one Add, Update or Remove of a row in two passes: the first maps and checks every column
// record and stops at the first bad one, the second writes the row.
bool CMainDatabase::WriteIndexHistoryToDB(CHistoryEntry& entry, const CHistory& history) {
    CStoreLockGuard guard(m_lock, "WriteIndexHistoryToDB");
    H& h = entry.m_HistroyEntry;
    const bool bAdd = h.m_ChangeType == H::Add;
    if (!bAdd && h.m_ChangeType != H::Update && h.m_ChangeType != H::Remove)
        return SetLastError(eInvalidData, "WriteHistoryToDB CMainDatabase ChangeType:%d ungueltig", h.m_ChangeType);

    // Everything is checked before the row changes, so a refused entry changes nothing.
    const uint32_t nKey = bAdd ? static_cast<uint32_t>(m_db->rows.size()) + 1 : history.GetNewObjectKey(H::IndexData, h.m_nAccessKey);
    if (!bAdd && !CheckKey(nKey, "WriteHistoryToDB CMainDatabase")) return false;
    std::vector<uint32_t> tagIndexes;
    uint32_t nDokuTyp = 0, nPartner = 0;
    entry.ResetFetch();
    for (uint32_t i = 0; const uint8_t* p = entry.FetchNextChangeEntry(); ++i) {
        const uint32_t nColumn = p[1];
        const bool bText = nColumn == 4 || nColumn == 6;
        // Columns 1 to 9 only; columns 4 and 6 must be text records and all others must not.
        if (nColumn < 1 || nColumn > 9 || IsReplayedTextRecord(p) != bText)
            return SetLastError(eInvalidData, "WriteHistoryToDB CMainDatabase ung\xFCltige ColPos:%d, i:%d, nAnz:%d", nColumn,
                                i, h.m_nChangeCount);
        if (nColumn == 3) {
            // The mapped document type and partner are kept for the second pass, which writes them
            // without mapping again.
            nDokuTyp = history.GetNewObjectKey(H::DokuTyp, LoadLE32(p + 2));
            const char* szName = m_db->dokuTypes.GetText(nDokuTyp);
            if (szName == nullptr || *szName == '\0')
                return SetLastError(eInvalidData, "WriteHistoryToDB CMainDatabase DokuTyp:%u ungueltig. Anz:%u", nDokuTyp,
                                    m_db->dokuTypes.GetSize());
        } else if (nColumn == 5) {
            nPartner = history.GetNewObjectKey(H::Adressstamm, LoadLE32(p + 2));
            // A partner of 0 passes this range check.
            if (nPartner > m_db->adressStamm.nRows())
                return SetLastError(eInvalidData, "WriteHistoryToDB CMainDatabase Partner:%u ungueltig. Anz:%u", nPartner,
                                    m_db->adressStamm.nRows());
        } else if (nColumn == 6 && !ParseTags(RecordText(p), tagIndexes)) {
            return false;
        }
    }
    // An access key of 0 marks a deleted row: the entry still reports the key and succeeds, but
    // the row is left unchanged.
    if (!bAdd && m_db->rows[nKey - 1].AccessKey == 0) {
        // Another device deleted the row: its deletion stands.
        Tracer().Write(21, "WriteHistoryToDB CMainDatabase AccessKey:%u bereits geloescht", nKey);
        h.m_nAccessKey = nKey;
        return true;
    }
    if (bAdd) {
        try {
            // An allocation failure leaves the rows as they were and fails the entry.
            m_db->rows.emplace_back();
        } catch (const std::bad_alloc&) {
            return SetLastError(eNullPointer, "WriteHistoryToDB realloc returnd NULL");
        }
        CMainData& row = m_db->rows.back();
        row.AccessKey = nKey;
        row.Created = h.m_nTime;
        row.Creator = h.m_Creator;
        m_nLastKey = nKey;
    }
    // The entry leaves with the local key, whatever key it carried in.
    h.m_nAccessKey = nKey;
    CMainData& row = m_db->rows[nKey - 1];
    m_db->header.m_bChanged = true;
    if (!bAdd) {
        row.ChangeTime = h.m_nTime;
        row.ChangedBy = h.m_Creator;
    }
    // Removal keeps the row in place so later keys keep their positions; its pages come off the
    // total no further than zero, and the amount marks it as deleted.
    if (h.m_ChangeType == H::Remove) {
        if (row.TagValues != 0) m_db->tagValues.Remove(row.TagValues, nKey);
        m_nTotalPages -= std::min<uint32_t>(m_nTotalPages, row.Pages);
        row = CMainData{};
        row.Betrag = CMainData::kDeletedAmount;
        m_db->subjects.RemoveAllKeyEntrys(nKey);
        m_db->tags.RemoveAllKeyEntrys(nKey);
        m_nDeleted++;
        return true;
    }
    entry.ResetFetch();
    while (const uint8_t* p = entry.FetchNextChangeEntry()) {
        const uint32_t nValue = LoadLE32(p + 2);
        switch (p[1]) {
            case 1: row.Revision = static_cast<uint16_t>(nValue); break;
            case 2: row.Date = nValue; break;
            case 3: row.DokuTyp = nDokuTyp; break;
            case 4: {
                // The subject index goes in and comes back, because the list may assign a new one.
                int nIndex = static_cast<int>(row.Bezeichnung);
                m_db->subjects.UpdateOrAdd(nIndex, RecordText(p), nKey, !bAdd);
                row.Bezeichnung = static_cast<uint32_t>(nIndex);
                break;
            }
            case 5: row.Partner = nPartner; break;
            case 6: {
                bool bChanged = false;
                // Only an update passes the flag pointer; the returned tag value index replaces
                // the old one.
                row.TagValues = ApplyTags(tagIndexes, nKey, row.TagValues, bAdd ? nullptr : &bChanged);
                break;
            }
            case 7: row.Flags = nValue; break;
            // Amounts travel as their low 32 bits: a credit note stays negative.
            case 8: row.Betrag = static_cast<int32_t>(nValue); break;
            // Only column 9 reaches here; the total moves by the difference: total 100, old 5 and
            // new 8 give 103.
            default:
                m_nTotalPages = m_nTotalPages - row.Pages + static_cast<uint16_t>(nValue);
                row.Pages = static_cast<uint16_t>(nValue);
                break;
        }
    }
    return true;
}

// Replays a change to a document type, or to a tag for any other object type, from the entry's
// first record, which must be text.
bool CMainDatabase::WriteTextListHistoryToDB(CHistoryEntry& entry) {
    H& h = entry.m_HistroyEntry;
    const bool bDokuTyp = h.m_ObjectType == H::DokuTyp;
    entry.ResetFetch();
    const uint8_t* p = entry.FetchNextChangeEntry();
    if (p == nullptr || !IsReplayedTextRecord(p))
        return SetLastError(eInvalidData, "WriteTextListHistoryToDB failed. Keinen Spalten mit Daten. Objekttyp:%d, AccessKey:%d",
                            h.m_ObjectType, h.m_nAccessKey);
    CTextList& list = bDokuTyp ? m_db->dokuTypes : m_db->tags;
    switch (h.m_ChangeType) {
        case H::Add: {
            const int nNumber = AddName(list, RecordText(p), false, bDokuTyp);
            if (nNumber == 0) return false;
            // AddName returns 0 on failure; the sign of any other result is dropped for the key.
            h.m_nAccessKey = static_cast<uint32_t>(std::abs(nNumber));
            return true;
        }
        case H::Update:
            // Returns true on success; otherwise it records the list's errors and returns what
            // SetLastError gives.
            return list.UpdateTextOnly(h.m_nAccessKey, RecordText(p)) || SetLastError(list.Errors());
        case H::Remove:
            return list.Remove(h.m_nAccessKey, false) || SetLastError(list.Errors());
        default:
            return SetLastError(eInvalidData, "WriteTextListHistoryToDB failed. Objekttyp:%d, AccessKey:%dm ChangeType:%d ungueltig",
                                h.m_ObjectType, h.m_nAccessKey, h.m_ChangeType);
    }
}

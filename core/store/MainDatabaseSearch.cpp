// The read side of the document rows: searches into the result list, the cursor that hands it
// out as ReturnDataRow records with their text block, and the single-row getters.
#include <cctype>
#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Format.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"
#include "core/store/PartnerTexts.h"
#include "core/store/RowHistory.h"
#include "core/store/RowTexts.h"
#include "core/store/SortedKeys.h"
#include "core/store/TextCopies.h"
#include "core/store/VolltextDB.h"

// Uses the database's own full-text index when one is attached and otherwise the one VolltextDB()
// returns, so callers always get a reference and never a null pointer.
CVolltextDB& CMainDatabase::Volltext() { return m_pVolltext ? *m_pVolltext : VolltextDB(); }

// Rewinds the fetch cursor, clears the flag that says the result set already holds candidates, and
// empties the set. Every search and every single-row getter calls this first, so FetchRow hands
// out only their keys.
void CMainDatabase::ResetSearch() {
    m_nFetchPosition = 0;
    m_bSearchFirst = false;
    m_ResultSet.Init(true, 0);
}

// Narrows the result set in stages: full text, then subject words, then tags, each getting
// m_bSearchFirst so it knows whether the set already holds candidates. Any stage that leaves
// nothing ends the search with 0. The remaining candidates, or all rows when no text stage ran,
// then pass the field filters. A zero bound switches its check off. The return is the number
// found, or minus MaxResultSet when the limit cut the walk short.
int CMainDatabase::Search(uint32_t nFilingFrom, uint32_t nFilingTo, uint32_t nPartner, uint32_t nDateFrom,
                          uint32_t nDateTo, uint16_t nDokuTyp, int64_t nBetragFrom, int64_t nBetragTo,
                          uint32_t nFlagValues, uint32_t nFlagsToTest, const char* szBezeichnung, const char* szTags,
                          const char* szVolltext) {
    CStoreLockGuard guard(m_lock, "Search");
    Tracer().Write(41, "Search Ablage:%u-%u, Partner:%u, Datum:%u-%u, DocType:%d, Betrag:%lld-%lld, Flags:%X/%X, "
                   "Betreff:%s, Tags:%s, Volltext:%s",
                   nFilingFrom, nFilingTo, nPartner, nDateFrom, nDateTo, nDokuTyp, static_cast<long long>(nBetragFrom),
                   static_cast<long long>(nBetragTo), nFlagValues, nFlagsToTest, szBezeichnung ? szBezeichnung : "",
                   szTags ? szTags : "", szVolltext ? szVolltext : "");
    ResetSearch();
    const uint32_t nMax = Config().m_Configdata.MaxResultSet;
    if (szVolltext && *szVolltext) {
        // A word the index does not hold leaves no document.
        if (!Volltext().Search(szVolltext, m_ResultSet, m_bSearchFirst)) m_ResultSet.Init(true, 0);
        // The flag is set even when the index search failed, so later stages and the filter loop
        // work only on the emptied set and never fall back to all rows.
        m_bSearchFirst = true;
        if (m_ResultSet.GetCount() == 0) return 0;
        Tracer().Write(41, "Find %u Rows Fulltext", m_ResultSet.GetCount());
    }
    if (szBezeichnung && *szBezeichnung) {
        m_db->subjects.sSearchWord(szBezeichnung, m_ResultSet, nMax, m_bSearchFirst);
        m_bSearchFirst = true;
        if (m_ResultSet.GetCount() == 0) return 0;
        Tracer().Write(41, "Find %u Rows Betreff", m_ResultSet.GetCount());
    }
    if (szTags && *szTags) {
        if (!SearchTagData(szTags)) m_ResultSet.Init(true, 0);
        m_bSearchFirst = true;
        if (m_ResultSet.GetCount() == 0) return 0;
        Tracer().Write(41, "Find %u Rows Tag: %s", m_ResultSet.GetCount(), szTags);
    }

    const auto& rows = m_db->rows;
    const uint32_t nRows = static_cast<uint32_t>(rows.size());
    // Without a text stage every row is a candidate, walked from key nRows down to 1. For example,
    // 3 rows give keys 3, 2 and 1 in that order.
    const uint32_t nCandidates = m_bSearchFirst ? m_ResultSet.GetCount() : nRows;
    std::vector<uint32_t> found;  // candidates come newest first, so it stays descending
    for (uint32_t i = 0; i < nCandidates; ++i) {
        const uint32_t nKey = m_bSearchFirst ? m_ResultSet.GetAt(i) : nRows - i;
        // Keys are 1-based. A key outside the rows is skipped rather than read, and a row with
        // AccessKey 0 is a deleted one.
        if (nKey == 0 || nKey > nRows) continue;
        const CMainData& row = rows[nKey - 1];
        if (row.AccessKey == 0) continue;
        if (nFilingFrom && row.Created < nFilingFrom) continue;
        if (nFilingTo && row.Created > nFilingTo) continue;
        if (nPartner && row.Partner != nPartner) continue;
        if (nDateFrom && row.Date < nDateFrom) continue;
        if (nDateTo && row.Date > nDateTo) continue;
        // The amount bounds are off at the minimum amount, so that 0 can bound them.
        if (nBetragFrom != CMainData::kDeletedAmount && row.Betrag < nBetragFrom) continue;
        if (nBetragTo != CMainData::kDeletedAmount && row.Betrag > nBetragTo) continue;
        if (nDokuTyp && row.DokuTyp != nDokuTyp) continue;
        // Only flag bits 0 and 1 can be tested. A bit is checked only when it is set in
        // nFlagsToTest, and then the row's bit must equal that bit of nFlagValues. For example,
        // nFlagsToTest 1 with nFlagValues 0 keeps only rows whose bit 0 is clear.
        if ((nFlagsToTest & 1) && (row.Flags & 1) != (nFlagValues & 1)) continue;
        if ((nFlagsToTest & 2) && (row.Flags & 2) != (nFlagValues & 2)) continue;
        found.push_back(nKey);
        // At MaxResultSet the walk stops and the set keeps those nMax keys. The negative return
        // tells the caller that more rows may match. With MaxResultSet 0 the size is never 0 after
        // a push, so no limit applies.
        if (found.size() == nMax) {
            AssignKeys(m_ResultSet, found);
            Tracer().Write(41, "Find > Max Abort %u von %uRows", nMax, i + 1);
            return -static_cast<int>(nMax);
        }
    }
    // The filtered keys replace the candidates, so FetchNext walks them from the start.
    AssignKeys(m_ResultSet, found);
    Tracer().Write(41, "Search Find %u Rows", m_ResultSet.GetCount());
    return static_cast<int>(m_ResultSet.GetCount());
}

// Runs a subject-word search alone, capped at MaxResultSet. It returns the plain count and never
// the negative over-limit value Search gives.
int CMainDatabase::SearchBezeichnung(const char* szWords) {
    CStoreLockGuard guard(m_lock, "SearchBezeichnung");
    ResetSearch();
    m_db->subjects.sSearchWord(szWords, m_ResultSet, Config().m_Configdata.MaxResultSet, false);
    return static_cast<int>(m_ResultSet.GetCount());
}

// A failed index search leaves an empty set, so the return is 0 rather than an error.
int CMainDatabase::FulltextSearch(const char* szWords) {
    CStoreLockGuard guard(m_lock, "FulltextSearch");
    ResetSearch();
    if (!Volltext().Search(szWords, m_ResultSet, false)) m_ResultSet.Init(true, 0);
    return static_cast<int>(m_ResultSet.GetCount());
}

// Builds a row's tag text for the fetch cursor. A missing tag-value list gives empty text. Missing
// tag texts are only traced, and the text is still built from whatever sTagText finds. Tracing
// happens only when bFetchTrace is set, and tag value 0 gives empty text with no trace.
std::string CMainDatabase::sRowTags(uint32_t nTagValues, bool bFetchTrace) {
    const CIntArrayListEntry* pEntry = m_db->tagValues.GetAt(nTagValues);
    if (pEntry == nullptr) {
        if (nTagValues != 0 && bFetchTrace)
            Tracer().Write(3, "FetchNext m_ListTagValues.GetAt:%u GetSize():%u return NULL  Row:%u von :%u", nTagValues,
                           m_db->tagValues.GetSize(), m_nFetchPosition, m_ResultSet.GetCount());
        return {};
    }
    for (uint32_t nTag : pEntry->values)
        if (m_db->tags.GetText(nTag) == nullptr && bFetchTrace)
            Tracer().Write(3, "FetchNext m_ListTags.GetText:%u return NULL  Row:%u von :%u", nTag, m_nFetchPosition,
                           m_ResultSet.GetCount());
    return sTagText(*m_db, nTagValues);
}

// Fills pRow from the row at the cursor and returns one text block holding partner name, place,
// subject and tags in that order, with their lengths in the nLen fields. pRow is zeroed first. At
// the end of the list, or on a bad key, it holds kNoDataRow and the result is nullptr. Callers
// must already hold the lock.
char* CMainDatabase::FetchRow(ReturnDataRow* pRow) {
    if (pRow == nullptr) return SetLastError(eNullPointer, "FetchNext ReturnDataRow NULL"), nullptr;
    std::memset(pRow, 0, sizeof *pRow);
    const uint32_t nCount = m_ResultSet.GetCount();
    const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
    if (m_nFetchPosition >= nCount) {
        pRow->AccessKey = kNoDataRow;
        Tracer().Write(41, "FetchNext Row:%u von :%u return NULL", m_nFetchPosition, nCount);
        return nullptr;
    }
    const uint32_t nKey = m_ResultSet.GetAt(m_nFetchPosition);
    if (nKey == 0 || nKey > nRows) {
        pRow->AccessKey = kNoDataRow;
        SetLastError(eInvalidData, "FetchNext AccessKey not valid Row:%u von :%u AccessKey:%u, m_nAnz:%u",
                     m_nFetchPosition, nCount, nKey, nRows);
        return nullptr;
    }
    // The cursor moves only after the key proved valid, so a bad key gives the same error again on
    // the next call.
    m_nFetchPosition++;
    const CMainData& row = m_db->rows[nKey - 1];
    std::string sName, sPlace;
    PartnerNameAndPlace(*this, m_db->adressStamm, row.Partner, sName, sPlace);
    std::string sSubject = m_db->subjects.GetText(row.Bezeichnung) ? m_db->subjects.GetText(row.Bezeichnung) : "";
    std::string sTags = sRowTags(row.TagValues, true);
    pRow->AccessKey = row.AccessKey;
    pRow->Created = row.Created;
    pRow->AccessKeyPartner = row.Partner;
    pRow->Date = row.Date;
    pRow->DokuTyp = static_cast<uint16_t>(row.DokuTyp);
    pRow->Betrag = row.Betrag;
    pRow->Flags = row.Flags;
    pRow->ChangeTime = row.ChangeTime;
    pRow->Revision = row.Revision;
    pRow->nLenPartnerName = CutToU16Chars(sName);
    pRow->nLenPartnerOrt = CutToU16Chars(sPlace);
    pRow->nLenBezeichnung = CutToU16Chars(sSubject);
    pRow->nLenTags = CutToU16Chars(sTags);
    // Sizes are added first, then one Alloc, then the same four strings in the same order. On an
    // allocation failure the numeric fields are already filled and the cursor has already moved
    // past the row.
    CReturnTextGenerator generator(false);
    for (const std::string* p : {&sName, &sPlace, &sSubject, &sTags}) generator.AddTextSize(p->c_str());
    if (!generator.Alloc(0)) return SetLastError(eOutOfMemory, "FetchNext Alloc failed"), nullptr;
    for (const std::string* p : {&sName, &sPlace, &sSubject, &sTags}) generator.AddText(p->c_str());
    return generator.sTexte();
}

// Hands out the next row of the last search or row getter. After the last row it returns nullptr
// and pRow->AccessKey is kNoDataRow.
char* CMainDatabase::FetchNext(ReturnDataRow* pRow) {
    CStoreLockGuard guard(m_lock, "FetchNext");
    return FetchRow(pRow);
}

// CheckKey runs before ResetSearch, so a bad key leaves the previous search intact. A good key
// replaces it with a one-key set, so a following FetchNext reports the end.
char* CMainDatabase::GetRow(uint32_t nKey, ReturnDataRow* pRow) {
    CStoreLockGuard guard(m_lock, "GetRow");
    if (!CheckKey(nKey, "GetRow")) return nullptr;
    ResetSearch();
    m_ResultSet.Add(nKey);
    return FetchRow(pRow);
}

// The result set is reset before the text is parsed, so even an unparsable key clears the previous
// search.
char* CMainDatabase::GetRowFullAccessKey(const char* szFullKey, ReturnDataRow* pRow) {
    CStoreLockGuard guard(m_lock, "GetRowFullAccessKey");
    ResetSearch();
    const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
    // "1.<key>.<creator>": the key starts at the third byte; the creator is not looked at.
    uint64_t nKey = 0;
    // Digits are read until the first non-digit. The loop stops once the value passes nRows, so
    // long digit runs cannot overflow. For example, "1.42.7" with 50 rows gives 42, while
    // "1.999.7" with 50 rows stops above 50 and is rejected.
    if (szFullKey != nullptr && std::strlen(szFullKey) >= 3)
        for (const char* p = szFullKey + 2; std::isdigit(static_cast<unsigned char>(*p)) && nKey <= nRows; ++p)
            nKey = nKey * 10 + static_cast<uint64_t>(*p - '0');
    if (nKey == 0 || nKey > nRows) {
        // On a bad key FetchRow is not reached, so pRow is cleared here, but only when one was
        // given.
        if (pRow) std::memset(pRow, 0, sizeof *pRow);
        return SetLastError(eInvalidData, "GetRowFullAccessKey AccessKey:%s ungueltig. Anz:%u",
                            szFullKey ? szFullKey : "(null)", nRows),
               nullptr;
    }
    m_ResultSet.Add(static_cast<uint32_t>(nKey));
    return FetchRow(pRow);
}

char* CMainDatabase::GetFullAccessKey(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "GetFullAccessKey");
    if (!CheckKey(nKey, "GetFullAccessKey")) return nullptr;
    const CMainData& row = m_db->rows[nKey - 1];
    Tracer().Write(41, "GetFullAccessKey AktUserDevice:%X, Creator:%X, ChangedBy:%X", m_nAktUserDevice, row.Creator,
                   row.ChangedBy);
    // The key is written in decimal after "1.", which is the form GetRowFullAccessKey reads back.
    return ExternCopy(sFormatC("1.%u.%u", nKey, row.Creator));
}

// Gives the caller a pointer into the row storage itself, not a copy of the row.
bool CMainDatabase::GetDataRow(uint32_t nKey, CMainData** ppRow) {
    CStoreLockGuard guard(m_lock, "GetDataRow");
    if (!CheckKey(nKey, "GetDataRow") || ppRow == nullptr) return false;
    *ppRow = &m_db->rows[nKey - 1];
    return true;
}

// Deleted rows carry partner 0 and are never a partner's document.
bool CMainDatabase::GetNextRowPartner(int& nPosition, uint32_t nPartner, CMainData** ppRow) {
    CStoreLockGuard guard(m_lock, "GetNextRowPartner");
    auto& rows = m_db->rows;
    // nPosition is a 0-based row index. A negative value starts at the first row, and any other
    // value resumes after it. On a hit nPosition is moved to that row, so repeated calls walk all
    // of a partner's rows. At the end the call returns false and nPosition stays unchanged.
    for (size_t i = nPosition < 0 ? 0 : static_cast<size_t>(nPosition) + 1; i < rows.size(); ++i) {
        if (rows[i].AccessKey == 0 || rows[i].Partner != nPartner) continue;
        nPosition = static_cast<int>(i);
        if (ppRow) *ppRow = &rows[i];
        return true;
    }
    return false;
}

bool CMainDatabase::GetBezeichnung(uint32_t nIndex, CString& sText) {
    CStoreLockGuard guard(m_lock, "GetBezeichnung");
    const char* szText = m_db->subjects.GetText(nIndex);
    // When the index has no text, sText keeps whatever it held before.
    if (szText == nullptr) return false;
    sText = szText;
    return true;
}

// Unlike sRowTags, this fails as soon as any tag text is missing. Tag value 0 means no tags and
// succeeds with empty text.
bool CMainDatabase::GetTags(uint32_t nTagValues, CString& sText) {
    CStoreLockGuard guard(m_lock, "GetTags");
    sText = "";
    if (nTagValues == 0) return true;
    const CIntArrayListEntry* pEntry = m_db->tagValues.GetAt(nTagValues);
    if (pEntry == nullptr) {
        Tracer().Write(3, "GetTags m_ListTagValues.GetAt:%u GetSize():%u return NULL", nTagValues,
                       m_db->tagValues.GetSize());
        return false;
    }
    for (uint32_t nTag : pEntry->values)
        if (m_db->tags.GetText(nTag) == nullptr) {
            Tracer().Write(3, "GetTags m_ListTags.GetText:%u return NULL", nTag);
            return false;
        }
    sText = sTagText(*m_db, nTagValues).c_str();
    return true;
}

char* CMainDatabase::GetSubject(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "GetSubject");
    // An invalid key still yields text: the default title. A valid row whose subject index has no
    // text gives nullptr instead.
    if (!CheckKey(nKey, "GetSubject")) return ExternCopy(TextResourcen().sTextBase(CTextResourcen::eTextDefaultTitle));
    const char* szSubject = m_db->subjects.GetText(m_db->rows[nKey - 1].Bezeichnung);
    return szSubject ? ExternCopy(szSubject) : nullptr;
}

bool CMainDatabase::GetRowData(uint32_t nKey, uint32_t& nPartner, CString& sBezeichnung, CString& sTags,
                               CString& sDokuTyp, CString& sPartner, CString& sSteuer, CString& sBetrag,
                               CString& sDate) {
    CStoreLockGuard guard(m_lock, "GetRowData");
    if (!CheckKey(nKey, "GetRowData")) return false;
    const CMainData& row = m_db->rows[nKey - 1];
    sBezeichnung = m_db->subjects.GetText(row.Bezeichnung);
    sDokuTyp = m_db->dokuTypes.GetText(row.DokuTyp);
    sTags = sTagText(*m_db, row.TagValues).c_str();
    // sSteuer reports flag bit 0 as "ja" or "nein".
    sSteuer = (row.Flags & 1) ? "ja" : "nein";
    char szDate[20];
    sDate = ::sDate(row.Date, szDate);
    sBetrag = sAmountText(row.Betrag).c_str();
    nPartner = row.Partner;
    sPartner = sPartnerLine(*this, m_db->adressStamm, row.Partner).c_str();
    return true;
}

uint32_t CMainDatabase::CountRowsAdresse(uint32_t nPartner) {
    CStoreLockGuard guard(m_lock, "CountRowsAdresse");
    uint32_t n = 0;
    // Adding the comparison result counts 1 for each live row of the partner and 0 for the rest.
    for (const CMainData& row : m_db->rows) n += row.AccessKey != 0 && row.Partner == nPartner;
    return n;
}

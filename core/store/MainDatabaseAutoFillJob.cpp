// The search's auto-fill job, run by a worker: the matcher's search over the database's lists,
// the address block and the full-text index, all under the database lock.
#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"
#include "core/store/TextMatcher.h"
#include "core/store/VolltextDB.h"

CTextMatcher& CMainDatabase::Matcher() { return m_pMatcher ? *m_pMatcher : TextMatcher(); }

bool CMainDatabase::SearchAutoFillThread(const char* szSearch, uint32_t nFlags) {
    return SearchAutoFillThread(TextMatcher(), VolltextDB(), szSearch, nFlags);
}

bool CMainDatabase::SearchAutoFillThread(CTextMatcher& matcher, CVolltextDB& volltext, const char* szSearch,
                                         uint32_t nFlags) {
    Tracer().Write(100, "2000 SearchAutoFillThread sSearch:%s", szSearch ? szSearch : "");
    // Reset may wait for the previous job: not while holding the database.
    if (!matcher.Reset(szSearch, nFlags)) return false;
    CStoreLockGuard guard(m_lock, "SearchAutoFillThread");
    const uint32_t nKinds = matcher.nFlags();
    // A research search leaves its documents as the search result, for FetchNext.
    if (matcher.IsRecherche() && nKinds == 0) {
        ResetSearch();
        if (matcher.VolltextInList(m_ResultSet)) {
            Tracer().Write(41, "SearchAutoFill VolltextInList Recherche %d Treffer", m_ResultSet.GetCount());
            return true;
        }
    }
    Tracer().Write(100, "2001 SearchAutoFillThread m_Flags:%X, sSearch:%s", nKinds, matcher.sSearchText().c_str());
    CIntArray deleted(true);
    for (uint32_t i = 0; i < m_db->rows.size(); ++i)
        if (m_db->rows[i].AccessKey == 0) deleted.Add(i + 1);
    matcher.SetDeletedKeys(deleted);
    if (nKinds & CTextMatcher::eFilterSubjects) m_db->subjects.SearchAutoFillTextMatcherWord(matcher, CTextMatcher::eSubject);
    if (nKinds & CTextMatcher::eFilterTags) {
        Tracer().Write(41, "SearchAutoFill Tags");
        m_db->tags.SearchAutoFillTextMatcher(matcher, matcher.sSearchText().c_str(), CTextMatcher::eTag);
    }
    if (nKinds == 0 || (nKinds & CTextMatcher::eFilterFulltext)) {
        Tracer().Write(41, "SearchAutoFill Volltext");
        volltext.SearchAutoFillTextMatcher(matcher);
    }
    const bool bAdressen = nKinds & (CTextMatcher::eFilterNames | CTextMatcher::eFilterPlaces);
    if (bAdressen) {
        Tracer().Write(41, "SearchAutoFill AdressStamm");
        Adressen().SearchAutoFillTextMatcher(matcher, matcher.sSearchText().c_str());
    }
    if (matcher.IsRecherche()) {
        CIntArray hits(true);
        matcher.GetResults(hits);
        ResetSearch();
        if (bAdressen) {
            // Address hits name partners: the result is their live documents, newest first.
            for (uint32_t i = static_cast<uint32_t>(m_db->rows.size()); i > 0; --i) {
                const CMainData& row = m_db->rows[i - 1];
                if (row.AccessKey != 0 && row.Partner != 0 && hits.Exists(row.Partner)) m_ResultSet.Add(i);
            }
            Tracer().Write(100, "2003 SearchAutoFillThread Exit Recherche m_Flags:%X, sSearch:%s", nKinds,
                           matcher.sSearchText().c_str());
        } else {
            m_ResultSet.MoveFrom(hits);
            Tracer().Write(41, "SearchAutoFill Recherche %d Treffer", m_ResultSet.GetCount());
        }
        if (bAdressen) return true;
    }
    Tracer().Write(100, "2004 SearchAutoFillThread Exit m_Flags:%X, sSearch:%s", nKinds, matcher.sSearchText().c_str());
    return true;
}

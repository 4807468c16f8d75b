/*
 * Adapts the background auto-fill job to the store: every call goes straight to the shared text
 * matcher, except the search itself, which the main database runs with the matcher and the
 * full-text index.
 */
#include "core/store/MatcherAutoFill.h"

#include <cstdlib>

#include "core/store/MainDatabase.h"
#include "core/store/TextMatcher.h"

void CMatcherAutoFill::AddSearchText(const char* szText) { m_matcher.AddSearchText(szText); }

bool CMatcherAutoFill::SearchAutoFillThread(const char* szText, uint32_t nFlags) {
    return m_db.SearchAutoFillThread(m_matcher, m_volltext, szText, nFlags);
}

std::string CMatcherAutoFill::sText() {
    // The matcher's text is released with std::free after copying; a null text becomes an empty
    // string.
    char* szLines = m_matcher.sText();
    std::string sLines = szLines ? szLines : "";
    std::free(szLines);
    return sLines;
}

void CMatcherAutoFill::SetReady() { m_matcher.SetReady(); }

void CMatcherAutoFill::SetAbort() { m_matcher.Abort(); }

bool CMatcherAutoFill::AbortRequested() { return m_matcher.IsAborted(); }

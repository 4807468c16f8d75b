// The full-text part of the search's auto-fill.
#include "core/foundation/FuzzyMatch.h"
#include "core/foundation/IntArray.h"
#include "core/store/TextMatcher.h"
#include "core/store/VolltextDB.h"
#include "core/store/WordSegment.h"

namespace {

// An empty rest also counts as only fillers.
bool OnlyFillers(std::string_view sRest) {
    for (char c : sRest)
        if (!IsFillerChar(c)) return false;
    return true;
}

}  // namespace

// Through lower_bound, the words that start with sWord form one run; each becomes its own hit.
// False when aborted or when AddText asks to stop.
bool CWordSegment::SearchAutoFillTextMatcher(CTextMatcher& matcher, std::string_view sWord) const {
    for (auto it = m_words.lower_bound(sWord); it != m_words.end() && it->first.starts_with(sWord); ++it) {
        if (matcher.IsAborted()) return false;
        CIntArray keys(true);
        for (uint16_t nKey : it->second) keys.Add(nKey);
        if (!matcher.AddText(it->first.c_str(), keys, CTextMatcher::eFulltext)) return false;
    }
    return true;
}

// Merges the words of the run whose remainder is only fillers into one hit named sWord, with their
// keys deduplicated. False when no word starts with sWord.
bool CWordSegment::SearchAutoFillTextMatcherExcact(CTextMatcher& matcher, std::string_view sWord) const {
    auto it = m_words.lower_bound(sWord);
    if (it == m_words.end() || !it->first.starts_with(sWord) || matcher.IsAborted()) return false;
    CIntArray keys(true);
    for (; it != m_words.end() && it->first.starts_with(sWord); ++it)
        if (OnlyFillers(std::string_view(it->first).substr(sWord.size())))
            for (uint16_t nKey : it->second) keys.AddUnique(nKey);
    return matcher.AddText(std::string(sWord).c_str(), keys, CTextMatcher::eFulltext);
}

// Only an unfinished last word outside research mode is matched by prefix; all other words must
// match exactly. Every word after the first narrows the earlier hits. Always true.
bool CVolltextDB::SearchAutoFillTextMatcher(CTextMatcher& matcher) {
    CStoreLockGuard guard(m_indexLock, "SearchAutoFillTextMatcher");
    matcher.SetVolltextModeAnd(false);
    if (!m_pWordSegment) return true;
    const auto& words = matcher.SearchWords();
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) matcher.SetVolltextModeAnd(true);
        const bool bLast = i + 1 == words.size();
        if (!bLast || matcher.IsLastWordComplete() || matcher.IsRecherche())
            m_pWordSegment->SearchAutoFillTextMatcherExcact(matcher, words[i]);
        else
            m_pWordSegment->SearchAutoFillTextMatcher(matcher, words[i]);
    }
    return true;
}

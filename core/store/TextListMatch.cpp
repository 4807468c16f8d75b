// The text list lookups of the address matching and the search's auto-fill.
#include <cstring>

#include "core/foundation/FuzzyMatch.h"
#include "core/foundation/TextUtils.h"
#include "core/store/TextList.h"
#include "core/store/TextMatcher.h"

namespace {

// nFuzzyMatchBlanks must score strictly above this for an entry to match.
constexpr int kMinFuzzyScore = 90;

// Trims blanks and upper-cases the text, the same way the list builds sUpper, so the two compare
// directly.
std::string sPattern(const char* szText) {
    std::string s(szText ? szText : "");
    const size_t nFirst = s.find_first_not_of(' ');
    s = nFirst == std::string::npos ? std::string() : s.substr(nFirst, s.find_last_not_of(' ') - nFirst + 1);
    ToUpper(s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

}  // namespace

void CTextList::SearchFuzzy(const char* szText, CIntArray& result, bool& bFirst) const {
    const std::string sUpper = sPattern(szText);
    if (sUpper.empty()) return;
    for (const auto& pEntry : m_entries) {
        // Only the first entry scoring above the limit is used; later entries are not scored.
        if (!pEntry->bUsed || nFuzzyMatchBlanks(pEntry->sUpper.c_str(), sUpper.c_str()) <= kMinFuzzyScore) continue;
        if (!bFirst) {
            result.AddUnique(pEntry->keys);
            bFirst = true;
        } else {
            // Later stages hand the entry's keys to RemoveNotEqual on the result instead of
            // merging them.
            result.RemoveNotEqual(pEntry->keys);
        }
        // A text without any match leaves result and bFirst unchanged.
        return;
    }
}

void CTextList::SearchAutoFillTextMatcher(CTextMatcher& matcher, const char* szUpperPrefix, int nKind) const {
    const std::string sPrefix(szUpperPrefix ? szUpperPrefix : "");
    for (const auto& pEntry : m_entries) {
        if (matcher.IsAborted()) return;
        if (!pEntry->bUsed || pEntry->sUpper.compare(0, sPrefix.size(), sPrefix) != 0) continue;
        // AddText returns false once the matcher's hit list is past its limit, and the scan stops
        // there.
        if (!matcher.AddText(pEntry->sText.c_str(), pEntry->keys, nKind)) return;
    }
}

void CTextList::SearchAutoFillTextMatcherWord(CTextMatcher& matcher, int nKind) const {
    for (const auto& pEntry : m_entries) {
        if (matcher.IsAborted()) return;
        // Entries without keys are skipped so that no hit stands for no record.
        if (!pEntry->bUsed || pEntry->keys.GetCount() == 0 || !matcher.IsEqual(pEntry->sUpper.c_str())) continue;
        // In research mode (nFlags 0 at Reset) the scan continues past a full hit list.
        if (!matcher.AddText(pEntry->sText.c_str(), pEntry->keys, nKind) && !matcher.IsRecherche()) return;
    }
}

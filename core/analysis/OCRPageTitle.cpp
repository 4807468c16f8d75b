// COCRPage::FindTitle: how well a document title's words occur on this page.
#include <sstream>
#include <string>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"

namespace {

// Title words that FindTitle skips. The null entry ends the list and stops IsTitleStopWord's walk.
const char* const sStopWordTitel[] = {"UND", "VOM", nullptr};

}  // namespace

// True when szWord equals one of the listed stop words, as VelunoraStringIsEqual compares them.
bool COCRPage::IsTitleStopWord(const char* szWord) {
    for (const char* const* p = sStopWordTitel; *p; ++p)
        if (VelunoraStringIsEqual(szWord, *p))
            return true;
    return false;
}

// Averages the scores of the counted title words. Each word scores as its first page word with a
// fuzzy score above 90, or 0 when none has one. Example: "RECHNUNG UND MAHNUNG" skips "UND";
// RECHNUNG found at 95 and MAHNUNG not found gives (95 + 0) / 2 = 47.
int COCRPage::FindTitle(const char* szTitle) {
    if (!szTitle)
        return 0;
    // Stream extraction splits the title at white space; runs of blanks give no empty words.
    std::istringstream words{std::string(szTitle)};
    std::string sWord;
    int nSum = 0;
    int nWords = 0;
    while (words >> sWord) {
        if (IsTitleStopWord(sWord.c_str())) {
            Tracer().Write(100, "FindTitle StopWord: %s", sWord.c_str());
            continue;
        }
        CString sUpper(sWord.c_str());
        sUpper.ToUpperANSI();
        int nFound = 0;
        int nWordIdx = -1;
        // The search stops at the first page word scoring above 90, so a later and higher score is
        // never looked at.
        for (int i = 0; i < WordCount() && nWordIdx < 0; ++i) {
            const char* pEnd = nullptr;
            const int nScore = nFindFuzzyMatch(Word(i).sTextUpper.c_str(), sUpper.c_str(), pEnd);
            if (nScore > 90) {
                nFound = nScore;
                nWordIdx = i;
            }
        }
        Tracer().Write(100, "FindTitle nFound:%d, nWordIdx:%d,  %s", nFound, nWordIdx, sWord.c_str());
        nSum += nFound;
        ++nWords;
    }
    // A title that is empty, all blanks or only stop words gives 0; integer division truncates.
    return nWords ? nSum / nWords : 0;
}

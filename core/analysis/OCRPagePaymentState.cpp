// COCRPage::ReadZahlstatus: whether an invoice says it is paid already (by a payment method that
// settles it, a debit, or an amount "received with thanks"); and the currency words.
#include <cstdlib>
#include <cstring>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PaymentKeywords.h"

namespace {

// The keyword phrase search after an amount covers at most 29 words.
constexpr int kTupelScanWords = 29;

// The upper-case text without the leading brackets, fillers and blanks.
const char* StripLeading(const char* s) {
    while (*s && (*s == '(' || *s == '[' || *s == ' ' || IsFillerChar(*s)))
        ++s;
    return s;
}

// The list ends at a null entry, and a fuzzy score of 90 or more matches.
bool StartsWithOneOf(const char* szText, const char* const* aList) {
    const char* pEnd = nullptr;
    for (int k = 0; aList[k]; ++k)
        if (nFindFuzzyMatch(szText, aList[k], pEnd) >= 90)
            return true;
    return false;
}

bool OnSameLine(const COCRWord& previous, const COCRWord& word) {
    // Words are on one line when their baselines differ by at most a third of the word's height,
    // for example 10 for height 30.
    return std::abs(previous.nBaseline - word.nBaseline) <= word.nHeight / 3;
}

}  // namespace

// The result is cached. Words are scanned until the state leaves open, and the first rule that
// fires decides.
int COCRPage::ReadZahlstatus() {
    if (m_nZahlStatus != kZahlstatusUnread)
        return m_nZahlStatus;
    int nState = kZahlstatusOffen;
    for (int i = 0; i < WordCount() && nState == kZahlstatusOffen; ++i) {
        const char* q = StripLeading(Word(i).sTextUpper.c_str());
        if (!*q)
            continue;
        auto upper = [this](int n) { return StripLeading(Word(n).sTextUpper.c_str()); };
        // Matches a payment keyword, an optional ERFOLGT, an optional connecting word and then a
        // provider.
        if (StartsWithOneOf(q, asZahlungKeyWords)) {
            int n = i + 1;
            if (n < WordCount() && IsEqualSchmutz(upper(n), "ERFOLGT"))
                ++n;
            if (n < WordCount() && bIsOneOf(upper(n), asZahlungKey2Words))
                ++n;
            if (n < WordCount() && StartsWithOneOf(upper(n), asZahlungsProvider)) {
                nState = kZahlstatusBezahlt;
                break;
            }
        }
        // Words that begin like an amount keyword but are one of the two excluded spellings are
        // not read as amount labels.
        if (StartsWithOneOf(q, asZahlungKeyBetrag) && strncmp(q, "BEITRAG", 7) != 0 &&
            strncmp(q, "BEITR\xC4GE", 8) != 0) {
            const int nBetragState = ReadZahlstatusBetrag(i);
            if (nBetragState != kZahlstatusOffen) {
                nState = nBetragState;
                break;
            }
        }
        const bool bSameLineAsPrevious = i > 0 && OnSameLine(Word(i - 1), Word(i));
        // NICHT just before this word on the same line marks the invoice as paid.
        if (IsEqualSchmutz(q, "\xDC" "BERWEISEN") && bSameLineAsPrevious && IsEqualSchmutz(upper(i - 1), "NICHT")) {
            nState = kZahlstatusBezahlt;
            break;
        }
        const char* pRest = nullptr;
        if (NextEqual(q, "BEZAHLT", pRest)) {
            // "bezahlt per PayPal", "bezahlt:per PayPal", or "PayPal bezahlt".
            int n = i + 1;
            const char* szJoin = StripLeading(pRest);
            // When nothing follows the keyword in the same word, the next word is taken as the
            // connecting word.
            if (!*szJoin && n < WordCount())
                szJoin = upper(n++);
            if (bIsOneOf(szJoin, asZahlungKey2Words) && n < WordCount() && StartsWithOneOf(upper(n), asZahlungsProvider))
                nState = kZahlstatusBezahlt;
            else if (bSameLineAsPrevious && StartsWithOneOf(upper(i - 1), asZahlungsProvider))
                nState = kZahlstatusBezahlt;
        }
    }
    m_nZahlStatus = nState;
    return nState;
}

int COCRPage::ReadZahlstatusBetrag(int nLabelWord) {
    if (nLabelWord < 0 || nLabelWord >= WordCount())
        return kZahlstatusOffen;
    // A block on the reference word's line right of it: an amount (a currency word after it is
    // passed) or a date. The index of the word after it, or -1 when there is none.
    auto takeBlockRightOf = [this](const COCRWord& ref) {
        // Blocks are tried from last to first. The first block near the reference's line and right
        // of it decides, even when it is neither an amount nor a date.
        for (size_t k = m_aNumBlocks.size(); k-- > 0;) {
            CNumBlock* p = m_aNumBlocks[k].get();
            // Near means the baselines differ by at most three quarters of the word height, for
            // example 30 for height 40.
            if (std::abs(p->nBaseLine - ref.nBaseline) > ref.nHeight * 15 / 20 || p->rect.left <= ref.rect.right)
                continue;
            int nNext = p->nLastWord + 1;
            const bool bBetrag = p->nTyp == CNumBlock::eBetrag || p->nTyp == CNumBlock::eDotBetrag ||
                                 (p->nTyp == CNumBlock::eUnknown && p->IsBetrag(false));
            if (bBetrag) {
                m_pZahlBetrag = p;
                if (nNext > 0 && nNext < WordCount() && IsWaehrung(&Word(nNext)))
                    ++nNext;
            } else if (p->nTyp == CNumBlock::eDatum || (p->nTyp == CNumBlock::eUnknown && p->IsDate(false))) {
                m_pZahlDatum = p;
            }
            // A block with a negative last word gives nNext = 0 and so -1.
            return nNext > 0 ? nNext : -1;
        }
        return -1;
    };
    int nNext = takeBlockRightOf(Word(nLabelWord));
    if (nNext >= 0 && nNext < WordCount()) {
        // A second block right of the word after the first one may move the position further, for
        // "amount currency date".
        const int nFurther = takeBlockRightOf(Word(nNext));
        if (nFurther >= 0)
            nNext = nFurther;
    }
    // When no block was found, the search goes on from the word after the label.
    if (nNext < 0)
        nNext = nLabelWord + 1;
    if (nNext < WordCount() && IsEqualSchmutz(Word(nNext).sTextUpper.c_str(), "DANKEND"))
        ++nNext;
    if (nNext < WordCount() && IsEqualSchmutz(Word(nNext).sTextUpper.c_str(), "ERHALTEN"))
        return kZahlstatusBezahlt;

    return ReadZahlstatusBetragKeywords(nNext);
}

// The first tuple in table order whose first word matches decides. A one-word tuple returns its
// state at once; a two-word tuple then waits for its second word inside the window, skipping other
// words, and returns its state when that word appears.
int COCRPage::ReadZahlstatusBetragKeywords(int nWord) {
    const char* szSecond = nullptr;  // the second word of a phrase whose first word was found
    int nSecondState = kZahlstatusOffen;
    const int nEnd = std::min(WordCount(), nWord + kTupelScanWords);
    for (int n = std::max(nWord, 0); n < nEnd; ++n) {
        const char* szWord = Word(n).sTextUpper.c_str();
        if (szSecond) {
            if (IsEqualSchmutz(szWord, szSecond))
                return nSecondState;
            continue;
        }
        for (const ZahlungKeyTupel& t : aZahlungKeyTupel) {
            if (!IsEqualSchmutz(szWord, t.szFirst))
                continue;
            if (!t.szSecond)
                return t.nState;
            szSecond = t.szSecond;
            nSecondState = t.nState;
            break;
        }
    }
    return kZahlstatusOffen;
}

// The rest pointer is set past the match, after filler characters and bytes 0x96, only when a
// keyword scores 90 or more.
bool COCRPage::bIsOneOfNext(const char* szText, const char* const* aKeywords, const char** ppRest) {
    for (int k = 0; szText && aKeywords && aKeywords[k]; ++k) {
        const char* pEnd = nullptr;
        if (nFindFuzzyMatch(szText, aKeywords[k], pEnd) < 90)
            continue;
        while (*pEnd && (IsFillerChar(*pEnd) || *pEnd == '\x96'))
            ++pEnd;
        if (ppRest)
            *ppRest = pEnd;
        return true;
    }
    return false;
}

// Checks that szText begins with szStart; a null argument gives false.
bool StartsWithAllUpper(const char* szStart, const char* szText) {
    return szStart && szText && std::strncmp(szText, szStart, std::strlen(szStart)) == 0;
}

bool COCRPage::IsWaehrung(const COCRWord* pWord) {
    // Each byte counted once: the letters are among the non-digits.
    if (!pWord || pWord->nDigits + pWord->nNonDigits > 4)
        return false;
    // Only an exact upper-case match counts, and m_sWaehrung is set to the UTF-8 entry at the same
    // index.
    for (int k = 0; asWaehrung2[k]; ++k)
        if (strcmp(pWord->sTextUpper.c_str(), asWaehrung2[k]) == 0) {
            m_sWaehrung = asWaehrung2UTF8[k];
            return true;
        }
    return false;
}

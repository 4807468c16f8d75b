// Amount reading of COCRPage: amount labels, column and row chains, their consistency level and
// the currency of the page. Values are cents in the blocks and currency units in the results;
// nothing here passes through the process locale.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/analysis/CharClass.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"
#include "core/foundation/Format.h"

namespace {

// Keyword lists end with nullptr for IsOneOf and are compared with one upper-case label word at a
// time; BetragNextWord cuts label text at spaces, so no entry holds a space.
const char* const asZahlbetragKeyWords[] = {"ZAHLUNGSBETRAG", "ZAHLBETRAG", "TOPAY", "OFFENERBETRAG", nullptr};
// In table-row reading words are also cut at '/', so GESAMTPREIS/TOTAL can match only while
// reading a line leftwards.
const char* const asBruttoKeyWords[] = {"RECHNUNGSBETRAG", "BRUTTOBETRAG",       "BRUTTO",         "ENDBETRAG",
                                        "BRUTTOWERT",      "RECHNUNGSTOTAL",     "GUTSCHRIFTSBETRAG", "GESAMTPREIS",
                                        "GESAMTBRUTTO",    "GESAMTPREIS/TOTAL",  "TOTALBETRAG",    "ENDSUMMEBRUTTO",
                                        "BRUTTOGESAMTBETRAG", "RECHNUNGSSUMME",  nullptr};
const char* const asNettoKeyWords[] = {"NETTOBETRAG", "NETTO",   "NETTOWERT",   "MWSTPFLICHTIG", "STEUERPFLICHTIG",
                                       "GESAMTNETTO", "TAXABLE", "BASISBETRAG", "NETTOSUMME",    "NETTOGESAMTBETRAG",
                                       nullptr};
const char* const asRundungsdifferenzKeyWords[] = {"RUNDUNGSDIFFERENZ", nullptr};
const char* const asSummeKeyWords[] = {"GESAMTSUMME", "GESAMTBETRAG", "ZWISCHENSUMME", "SUMME", "SUBTOTAL", nullptr};
const char* const asAnzahlungKeyWords[] = {"ANZAHLUNG", "BEREITSERHALT", "GUTSCHEIN", nullptr};
// BETRAG alone is not decisive: _ReadBetragTyp looks at the next near word before choosing eSumme
// or eSteuer.
const char* const asBetragKeyWords[] = {"BETRAG", nullptr};
// MWST is tested as the word after BETRAG; INKL and EXKL as the word after MWST, giving eBrutto or
// eNetto.
const char* const asMWSTKeyWords[] = {"MWST", nullptr};
const char* const asINKLKeyWords[] = {"INKL", nullptr};
const char* const asEXKLKeyWords[] = {"EXKL", nullptr};
const char* const asVersandKeyWords[] = {"VERSICHRUNG", "VERSANDKOSTEN", "PORTO",          "DELIVERY",
                                         "PACKING",     "VERSAND",       "VERPACKUNG",     "FRACHT",
                                         "UMWELTPAUSHALE", "TRANSPORTKOSTEN", nullptr};
// Tax words for the label itself; asSteuersatzKeyWords below adds rate words and is consulted only
// around a percentage.
const char* const asSteuerKeyWords[] = {"MWST",   "UST",       "MEHRWERTSTEUER", "UMSATZSTEUER",
                                        "STEUER", "MWSTBETRAG", "STEUERBETRAG",  nullptr};
const char* const asSteuersatzKeyWords[] = {"MWST", "UST", "MEHRWERTSTEUER", "UMSATZSTEUER", "STEUER",
                                            "VAT",  "AUSGANGSSTEUER", "MWSTSATZ", nullptr};
const char* const asRabattKeyWords[] = {"RABATT", nullptr};
const char* const asUebertragKeyWords[] = {"\xDC" "BERTRAG", "UEBERTRAG", nullptr};
const char* const asWarenwertKeyWords[] = {"WARENWERT", "NETTOWARENWERT", "AUFTRAGSWERT", nullptr};
const char* const asTotalKeyWords[] = {"TOTAL", nullptr};

// Currency words and their codes. "SFR" is stored as CHF: the code reaches the document's
// currency field, which takes currency codes only.
const char* const asWaehrung[] = {"EUR", "\xE2\x82\xAC", "USD", "$", "CHF", "SFR", "E", "\xC2\xA3", "NOK", "\x80"};
// Parallel to asWaehrung: entry i is the code for word i, and several words share EUR.
const char* const asWaehrungISO[] = {"EUR", "EUR", "USD", "USD", "CHF", "CHF", "EUR", "GBP", "NOK", "EUR"};
// Must equal the length of both arrays, since CurrencyCode walks them by index without a
// terminator.
constexpr int kCurrencies = 10;

// Exact, case-sensitive strcmp match; nullptr when the word is not listed, so callers leave the
// currency alone.
const char* CurrencyCode(const char* szWord) {
    for (int i = 0; i < kCurrencies; ++i)
        if (strcmp(szWord, asWaehrung[i]) == 0)
            return asWaehrungISO[i];
    return nullptr;
}

bool IsOneOf(const char* szWord, const char* const* aList) { return bIsOneOf(szWord, aList); }

// A decimal written with comma or point, read without the locale; false when there is no number.
bool ParseRate(const char* szText, double& dValue) {
    std::string s;
    // Non-digits before the first digit are skipped, the first comma or point becomes '.', and any
    // later character that is neither a digit nor that first separator ends the number; at most 32
    // characters are kept. Example: "MwSt 19,5%" gives "19.5", and "1.234,5" stops at the second
    // separator and gives 1.234.
    for (const char* p = szText; *p && s.size() < 32; ++p) {
        if (IsDigit(*p))
            s += *p;
        else if ((*p == ',' || *p == '.') && s.find('.') == std::string::npos)
            s += '.';
        else if (!s.empty())
            break;
    }
    // A lone separator with no digit gives "." and counts as no number.
    if (s.empty() || s == ".")
        return false;
    // std::from_chars reads '.' as the decimal point whatever the locale, and dValue is written
    // only on success.
    return std::from_chars(s.data(), s.data() + s.size(), dValue).ec == std::errc();
}

}  // namespace

// Overwrites any earlier page currency when the word is a listed currency word; otherwise nothing
// changes and false is returned.
bool COCRPage::SetCurrencyFromWord(const char* szWord) {
    const char* szCode = CurrencyCode(szWord);
    if (!szCode)
        return false;
    m_sWaehrung = szCode;
    return true;
}

// Position of the block in m_aNumBlocks by pointer identity, -1 when the block is not in the list.
int COCRPage::ListIndexOf(const CNumBlock* pBlock) const {
    for (size_t i = 0; i < m_aNumBlocks.size(); ++i)
        if (m_aNumBlocks[i].get() == pBlock)
            return static_cast<int>(i);
    return -1;
}

// Both ends of a block's word range are inclusive; _ReadBetragTyp uses this to tell a label word
// that is itself a number.
bool COCRPage::BlockHoldsWord(int nWord) const {
    for (const auto& b : m_aNumBlocks)
        if (b->nFirstWord <= nWord && nWord <= b->nLastWord)
            return true;
    return false;
}

// Refills m_sRest only once it is used up, in one of two modes. In table-row mode the text above
// the column is fetched once through TopBlock, and m_bHeaderRead stops a second fetch. Otherwise
// reading steps left along the line from m_nLabelWord, one OCR word per refill.
bool COCRPage::NextLabelWordText(bool bNear) {
    while (m_sRest.empty()) {
        if (m_bTableRow) {
            if (m_bHeaderRead)
                return false;
            m_bHeaderRead = true;
            int nWordIndex = 0;
            m_sRest = TopBlock(m_rectTyp, m_nTypWord, nWordIndex);
            if (m_sRest.empty())
                return false;
        } else {
            if (m_nLabelWord < 0 || m_nLabelWord >= WordCount())
                return false;
            SetRowIndex(m_nLabelWord);
            const int x = Word(m_nLabelWord).rect.left;
            int nIndex = -1;
            if (!LeftWord(x, true, &nIndex))
                return false;
            // With bNear a gap wider than three word heights ends the label: with height 10 a gap
            // of 35 stops, a gap of 30 still goes on.
            if (bNear && x - m_pAktWord->rect.right > 3 * m_pAktWord->nHeight)
                return false;
            // The found word becomes the start for the next refill, so each refill moves one word
            // further left.
            m_nLabelWord = nIndex;
            m_sRest = m_pAktWord->sTextUpper.c_str();
        }
    }
    return true;
}

// Yields the next label word in m_acWord and prepends it to m_sBetragLabel. Leading brackets,
// spaces and fillers are dropped first; with bPeek the call stops there and only reports whether a
// word remains, leaving m_acWord unchanged though m_sRest may already be refilled. Currency words
// are consumed here: they set m_sWaehrung and the loop goes on, so callers never see them.
bool COCRPage::BetragNextWord(bool bNear, bool bPeek) {
    for (;;) {
        if (!NextLabelWordText(bNear))
            return false;
        size_t nSkip = 0;
        while (nSkip < m_sRest.size() && (m_sRest[nSkip] == '(' || m_sRest[nSkip] == '[' || m_sRest[nSkip] == ' ' ||
                                          IsFillerChar(m_sRest[nSkip])))
            ++nSkip;
        m_sRest.erase(0, nSkip);
        if (m_sRest.empty())
            continue;
        if (bPeek)
            return true;
        std::string sWord;
        if (m_bTableRow) {
            // The header text is taken from its last word backwards, cut at a space or '/', so
            // both modes move away from the number.
            const size_t nCut = m_sRest.find_last_of(" /");
            sWord = nCut == std::string::npos ? m_sRest : m_sRest.substr(nCut + 1);
            m_sRest = nCut == std::string::npos ? std::string() : m_sRest.substr(0, nCut);
        } else {
            const size_t nCut = m_sRest.find(' ');
            sWord = m_sRest.substr(0, nCut);
            m_sRest = nCut == std::string::npos ? std::string() : m_sRest.substr(nCut + 1);
        }
        // Cut to kMaxWordText characters before the copy into m_acWord.
        if (sWord.size() > static_cast<size_t>(kMaxWordText))
            sWord.resize(kMaxWordText);
        // Trailing brackets, spaces and fillers are dropped; a word left empty is skipped and the
        // next one read.
        while (!sWord.empty() && (sWord.back() == ')' || sWord.back() == ']' || sWord.back() == ' ' ||
                                  IsFillerChar(sWord.back())))
            sWord.pop_back();
        if (sWord.empty())
            continue;
        memcpy(m_acWord, sWord.c_str(), sWord.size() + 1);
        // Each word is put in front, so the label reads in page order: BETRAG then GESAMT gives
        // "GESAMT BETRAG".
        m_sBetragLabel = m_sBetragLabel.empty() ? sWord : sWord + " " + m_sBetragLabel;
        // Only words of at most three characters are tried as currency, and a match overwrites the
        // currency already set.
        if (sWord.size() <= 3 && SetCurrencyFromWord(m_acWord)) {
            m_Logger.WriteLog("COCRPage::BetragNextWord Set Waehrung:%s", m_sWaehrung.c_str());
            continue;
        }
        // These two single-character tokens set EUR only when no currency is known yet.
        if (sWord == "F" || sWord == "\xAC") {
            if (m_sWaehrung.empty())
                m_sWaehrung = "EUR";
            continue;
        }
        if (sWord == "EURO") {
            m_sWaehrung = "EUR";
            continue;
        }
        return true;
    }
}

// Finds the text line just above word nFirst within the horizontal span of rect and returns it
// joined left to right, with nWordIndex set to the word of that line ending furthest right.
// Candidates lie at least half a word height and at most six heights above the first word;
// example: baseline 500 and height 20 give nLimit 380 and admit baselines from 380 up to below
// 490. The lowest such line wins.
std::string COCRPage::TopBlock(const CRect& rect, int nFirst, int& nWordIndex) {
    if (nFirst < 0 || nFirst >= WordCount())
        return std::string();
    SetRowIndex(nFirst);
    const COCRWord& first = Word(nFirst);
    // The height is taken as at least 1 so a zero-height word still gets a search band.
    const int nLimit = first.nBaseline - 6 * std::max(first.nHeight, 1);
    int nLineBase = INT32_MIN;
    int nStart = -1;
    // Scans the words before the row of nFirst backwards and stops at the first one whose baseline
    // lies above nLimit.
    for (int i = m_nRowFirst - 1; i >= 0 && Word(i).nBaseline >= nLimit; --i) {
        const COCRWord& w = Word(i);
        if (w.rect.left >= rect.right || w.rect.right <= rect.left || w.nBaseline >= first.nBaseline - first.nHeight / 2)
            continue;
        // A baseline more than 3 below the current line's starts a new, nearer line; within 3 the
        // word ending further right replaces the start.
        if (nStart < 0 || w.nBaseline > nLineBase + 3) {
            nLineBase = w.nBaseline;
            nStart = i;
        } else if (std::abs(w.nBaseline - nLineBase) <= 3 && w.rect.right > Word(nStart).rect.right) {
            nStart = i;
        }
    }
    if (nStart < 0)
        return std::string();
    nWordIndex = nStart;
    SetRowIndex(nStart);
    m_rectRead = Word(nStart).rect;
    std::string sText = Word(nStart).sTextUpper.c_str();
    int nIndex = -1;
    // Prepends words to the left while the gap stays below m_nJoinGap and each word ends inside
    // rect; m_rectRead grows with the joined text.
    while (LeftWord(-1, true, &nIndex) && m_rectRead.left - m_pAktWord->rect.right < m_nJoinGap &&
           m_pAktWord->rect.right <= rect.right) {
        sText = std::string(m_pAktWord->sTextUpper.c_str()) + " " + sText;
        m_rectRead.left = m_pAktWord->rect.left;
    }
    return sText;
}

// m_dSteuersatz keeps its old value when the text holds no number.
bool COCRPage::TakePercentRate(const char* szNumber) {
    double dRate = 0;
    if (!ParseRate(szNumber, dRate))
        return false;
    m_dSteuersatz = dRate;
    return true;
}

// Reads at most two more label words after a percentage; the first keyword hit decides, tax words
// before discount, net and goods value. Only with bWithSteuersatz do rate words such as VAT also
// mean eSteuer.
CNumBlock::enBetragTyp COCRPage::TypeFromFollowingWords(bool bWithSteuersatz) {
    for (int n = 0; n < 2 && BetragNextWord(false, false); ++n) {
        if (IsOneOf(m_acWord, asSteuerKeyWords))
            return CNumBlock::eSteuer;
        if (IsOneOf(m_acWord, asRabattKeyWords))
            return CNumBlock::eRabatt;
        if (IsOneOf(m_acWord, asNettoKeyWords))
            return CNumBlock::eNetto;
        if (IsOneOf(m_acWord, asWarenwertKeyWords))
            return CNumBlock::eWarenwert;
        if (bWithSteuersatz && IsOneOf(m_acWord, asSteuersatzKeyWords))
            return CNumBlock::eSteuer;
    }
    return CNumBlock::eKeinBetrag;
}

// Resets all label-reading state so each call starts at the block: its last word in table-row
// mode, its first word otherwise. The loop tests the current word against the keyword lists in a
// fixed order; every branch either returns a type or reads on, and eKeinBetrag comes when the
// words run out.
CNumBlock::enBetragTyp COCRPage::_ReadBetragTyp(CNumBlock* pBlock) {
    m_rectTyp = pBlock->rect;
    m_nTypWord = m_bTableRow ? pBlock->nLastWord : pBlock->nFirstWord;
    m_nLabelWord = m_nTypWord;
    m_bHeaderRead = false;
    m_sRest.clear();
    m_sBetragLabel.clear();
    m_acWord[0] = 0;
    SetRowIndex(m_nTypWord);
    bool bTaxLabel = false;
    bool bHaveWord = BetragNextWord(false, false);
    while (bHaveWord) {
        // w aliases m_acWord, so after any BetragNextWord call it already shows the new word; the
        // plain continue statements rely on that.
        const char* w = m_acWord;
        if (IsOneOf(w, asZahlbetragKeyWords))
            return CNumBlock::eZahlbetrag;
        if (IsOneOf(w, asBruttoKeyWords))
            return CNumBlock::eBrutto;
        if (IsOneOf(w, asNettoKeyWords))
            return CNumBlock::eNetto;
        if (IsOneOf(w, asRundungsdifferenzKeyWords))
            return CNumBlock::eRundungsdiff;
        // These words decide only as the last label word; with more words, e.g. SUMME read before
        // NETTO in "NETTO SUMME", the later tests and words decide, here eNetto.
        if (IsOneOf(w, asSummeKeyWords) && !BetragNextWord(false, true))
            return CNumBlock::eSumme;
        if (IsOneOf(w, asAnzahlungKeyWords))
            return CNumBlock::eAnzahlung;
        if (IsOneOf(w, asBetragKeyWords)) {
            // No near word after BETRAG means a plain amount label and gives eSumme; MWST next, as
            // in "MWST BETRAG", gives eSteuer.
            if (!BetragNextWord(true, false))
                return CNumBlock::eSumme;
            if (IsOneOf(m_acWord, asMWSTKeyWords))
                return CNumBlock::eSteuer;
            continue;  // the next word is tested from the start
        }
        // After MWST the next near word refines the type: BETRAG to eSteuer, INKL to eBrutto, EXKL
        // to eNetto. Any other word or none only marks the label as a tax label; with no near word
        // w still holds MWST and the tests below go on with it.
        if (IsOneOf(w, asMWSTKeyWords)) {
            if (BetragNextWord(true, false)) {
                if (IsOneOf(m_acWord, asBetragKeyWords))
                    return CNumBlock::eSteuer;
                if (IsOneOf(m_acWord, asINKLKeyWords))
                    return CNumBlock::eBrutto;
                if (IsOneOf(m_acWord, asEXKLKeyWords))
                    return CNumBlock::eNetto;
                bTaxLabel = true;
                continue;
            }
            bTaxLabel = true;
        }
        if (IsOneOf(w, asVersandKeyWords))
            return CNumBlock::eVersand;
        if (IsOneOf(w, asSteuerKeyWords)) {
            // A tax word with no near word after it is the whole label.
            if (!BetragNextWord(true, false))
                return CNumBlock::eSteuer;
            bTaxLabel = true;
            continue;
        }
        // A label word covered by a number block is a number: a percentage stores the rate, any
        // other number is parsed as an amount and its nValue kept in m_dSteuerBasis before reading
        // on.
        if (m_pAktWord && BlockHoldsWord(m_nLabelWord)) {
            CNumBlock probe(w, m_rectTyp, nullptr, 0, 0, 0, 0);
            if (probe.IsProzent()) {
                TakePercentRate(probe.sValue.c_str());
                if (bTaxLabel)
                    return CNumBlock::eSteuer;
                return TypeFromFollowingWords(false);
            }
            probe.IsBetrag(false);
            m_dSteuerBasis = static_cast<double>(probe.nValue);
            if (!BetragNextWord(false, false))
                return CNumBlock::eKeinBetrag;
            continue;
        }
        // The asUebertragKeyWords, asWarenwertKeyWords and asTotalKeyWords words decide only when
        // no label word follows.
        const bool bMore = BetragNextWord(false, true);
        if (!bMore) {
            if (IsOneOf(w, asUebertragKeyWords))
                return CNumBlock::eUebertrag;
            if (IsOneOf(w, asWarenwertKeyWords))
                return CNumBlock::eWarenwert;
            if (IsOneOf(w, asTotalKeyWords))
                return CNumBlock::eSumme;
        }
        std::string sPercent = w;
        while (!sPercent.empty() && IsFillerChar(sPercent.back()))
            sPercent.pop_back();
        // A trailing "0/0" counts as a percent sign: "190/0" becomes "19%".
        if (sPercent.size() >= 3 && sPercent.compare(sPercent.size() - 3, 3, "0/0") == 0) {
            sPercent.resize(sPercent.size() - 3);
            sPercent += '%';
        }
        if (sPercent.empty() || sPercent.back() != '%') {
            bHaveWord = BetragNextWord(false, false);
            continue;
        }
        // A sign without digits takes its rate from the next near word, or is labelled by a rate
        // keyword and gives eSteuersatz; no near word gives eKeinBetrag.
        if (strpbrk(sPercent.c_str(), "0123456789") == nullptr) {
            if (!BetragNextWord(true, false))
                return CNumBlock::eKeinBetrag;
            if (IsOneOf(m_acWord, asSteuersatzKeyWords))
                return CNumBlock::eSteuersatz;
            sPercent = m_acWord;  // "19 %": the rate stands in the word before the sign
        }
        // A tax word seen earlier makes this eSteuer; otherwise up to two further words decide,
        // rate words included.
        TakePercentRate(sPercent.c_str());
        if (bTaxLabel)
            return CNumBlock::eSteuer;
        return TypeFromFollowingWords(true);
    }
    return CNumBlock::eKeinBetrag;
}

// Caches the type per block and per reading mode in separate fields; 0 means not yet read, and a
// cached value is returned without touching the reading state.
CNumBlock::enBetragTyp COCRPage::ReadBetragTyp(CNumBlock* pBlock) {
    int32_t& nCache = m_bTableRow ? pBlock->nBetragTypRow : pBlock->nBetragTypCol;
    if (nCache == 0)
        nCache = _ReadBetragTyp(pBlock);
    return static_cast<CNumBlock::enBetragTyp>(nCache);
}

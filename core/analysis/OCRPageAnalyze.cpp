// COCRPage::AnalyzePage: the steps that read one page's candidates and hand them to the collector.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/analysis/DateKeyWords.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"
#include "core/analysis/PageReaders.h"
#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"
#include "core/store/VolltextDB.h"

namespace {

// Credit-note words, paired by index with sKeyWordGutschrift2: the first four mark the page alone,
// INVOICE and CREDIT only when their partner word follows.
const char* const sKeyWordGutschrift[] = {"GUTSCHRIFT", "STORNORECHNUNG", "RECHNUNGSKORREKTUR", "BONUSGUTSCHRIFT",
                                    "INVOICE",    "CREDIT",         nullptr};
// Partner words by index of sKeyWordGutschrift; the table has no terminator and is read only at
// the entry index bIsOneOf reports.
const char* const sKeyWordGutschrift2[] = {"", "", "", "", "CANCELLATION", "MEMO"};

// A date whose left text ends with or whose above text holds one of these words takes that weight
// and skips the keyword weighting; the first hit in table order wins.
const WeightedWord asDateBlackWords[] = {
    {"EINGANG", -100},       {"EINGEGANGEN", -100},  {"RECIEVED", -100},         {"LIEFERDATUM", -100},
    {"BESTELLDATUM", -100},  {"AUFTRAGSDATUM", -100}, {"BIS", -10},              {"VERSANDDATUM", -100},
    {"ANNAHMEDATUM", -100},  {"F\xC4LLIGKEITSDATUM", -100}, {"F\xC4LLIGKEIT", -100}, {"ZEITRAUM", -100},
    {"AM", -20},
};
// Tried with IsTextEqual on every block in WeighDates until one matches; that block becomes
// m_pKundenNr.
const char* const asKundenNrKeyWords[] = {"KUNDENNUMMER",     "KUNDENNR",           "IHREKUNDENNR",   "KUNDENUMMER",
                                          "IHREKDNR",         "KDNR",               "KUNDE",          "IHREKUNDENNUMMER",
                                          "YOURCUSTOMERNUMBER", "CUSTOMERNUMBER",   "YOURCUSTOMERNO", "CUSTOMERNO",
                                          "CUSTOMERID",       "DEBITORNUMBER",      "DEBITORNO",      "DEBITORID",
                                          // what a landlord or a utility calls the payer's number
                                          "MIETERNUMMER",     "VERTRAGSKONTO",      nullptr};
// Matched fuzzily at the end of a block's left text or anywhere in its above text.
const char* const asTelefonKeyWords[] = {"TELEFON", "TEL", "FON", nullptr};

// True when p is null or only fillers and spaces follow, so a partner word must close the word it
// is found in.
bool OnlyFillersAfter(const char* p) {
    for (; p && *p; ++p)
        if (!IsFillerChar(*p) && *p != ' ')
            return false;
    return true;
}

// The keyword's match reaches the end of the text (score above 80).
bool EndsWithKeyword(const CString& sText, const char* szKeyword) {
    // nPos receives the match position and is not used.
    int nPos = 0;
    return !sText.IsEmpty() && nFindFuzzyMatchRight(sText.c_str(), szKeyword, nPos) > 80;
}

bool InText(const CString& sText, const char* szKeyword) {
    const char* pEnd = nullptr;
    // Tries a match at every start position and stops at the first scoring above 80; no hit gives
    // false.
    for (const char* p = sText.c_str(); *p; ++p)
        if (nFindFuzzyMatch(p, szKeyword, pEnd) > 80)
            return true;
    return false;
}

}  // namespace

// Stores the page context used by every later step, then loads the words; false when loading
// fails.
bool COCRPage::AnalyzePage(int nAccessKey, int nPage, CPageCollector* pDoc) {
    Tracer().Write(41, "COCRPage::AnalyzePage AccessKey:%d, nPage:%d", nAccessKey, nPage);
    m_pDoc = pDoc;
    m_nAccessKey = nAccessKey;
    m_nAnalysePage = nPage;
    if (!LoadPage(nAccessKey, nPage))
        return false;
    m_Perf.Write("LoadWords");
    return AnalyzeWords();
}

// Runs the stages in a fixed order: number blocks are scanned and combined before anything reads
// them, amounts come before dates, dates before the invoice number, IBANs before tables. A
// ShouldAbort between stages returns false at once, so the final Set calls to the collector are
// not reached. With pDoc null the steps guarded by it are skipped.
bool COCRPage::AnalyzeWords() {
    CPageCollector* pDoc = m_pDoc;
    const int nPage = m_nAnalysePage;
    ScanNumberBlocks();
    if (ShouldAbort())
        return false;
    CombineBlocks();
    m_Perf.Write("AnalyzeWords");
    CleanCurrencyAndAmountTop();
    if (ShouldAbort())
        return false;
    // The credit-note search needs pDoc and runs only while its amounts are neither complete nor
    // final.
    if (pDoc && !pDoc->IsBetraegeComplete() && !pDoc->IsBetraegeFinal())
        FindGutschrift();
    // Cleared before ReadBetraege so no pointer from an earlier run survives.
    m_pGesamt = m_pNetto = m_pSteuer = nullptr;
    ReadBetraege(pDoc);
    // The alternative amount reading runs only when the first one left the collector's amounts
    // incomplete.
    if (pDoc && !pDoc->IsBetraegeComplete())
        ReadBetraegeAlt();
    m_Perf.Write("Betraege");
    if (ShouldAbort())
        return false;
    CNumBlock* pKeywordDate = FindKeywordDate();
    ReadVerwendungszweck();
    const CNumBlock* pNumber = FindNumberNearDate(pKeywordDate);
    std::vector<CNumBlock*> aDates;
    const int nMaxWeight = WeighDates(aDates);
    // Phone numbers are looked for only on pages up to 2.
    if (nPage <= 2)
        ReadPhoneNumbers();
    if (ShouldAbort())
        return false;
    m_Perf.Write("FindAbsender");
    if (m_pReaders)
        m_pReaders->FindAbsender(*this);
    // When no block scored above 49 the candidates get extra scores from free keywords, a nearby
    // number and place names before the choice.
    if (nMaxWeight <= 49) {
        m_Logger.WriteLog("Suche nach Schl\xFCsselw\xF6rtern im Text. MaxGewichtung %d", nMaxWeight);
        ScoreFreeDateKeywords(aDates);
        ScoreNearNumber(aDates, pNumber);
        ScorePlaceNames(aDates);
    }
    CNumBlock* pDate = ChooseDate(aDates);
    m_Perf.Write("RechnDatum");
    ChooseRechnNr(pDate);
    m_Perf.Write("RechnNr");
    if (ShouldAbort())
        return false;
    ReadIBANsFromBlocks();
    ReReadIBANs();
    AnalyzeTables();
    if (ShouldAbort())
        return false;
    ReadPaymentDetails();
    // The keyword date is handed over before the chosen date; both may be set for the same page.
    if (pDoc) {
        if (m_pKundenNr)
            pDoc->SetKundenNr(nPage, m_Logger, m_pKundenNr);
        if (pKeywordDate)
            pDoc->SetRechnDatum(nPage, m_Logger, pKeywordDate);
        if (pDate)
            pDoc->SetRechnDatum(nPage, m_Logger, pDate);
    }
    m_Perf.Write("Finish");
    return true;
}

// Passes raw pointers; the blocks stay owned by m_aNumBlocks.
void COCRPage::AnalyzeTables() {
    std::vector<CNumBlock*> aBlocks;
    for (const auto& p : m_aNumBlocks)
        aBlocks.push_back(p.get());
    m_TableAnalyzer.AnalyzePage(&m_Logger, m_pWords.data(), WordCount(), aBlocks, m_nAnalysePage);
}

// Stops once the collector reports a credit note. When m_nBetragTop is positive, words at or below
// it are ignored.
void COCRPage::FindGutschrift() {
    for (int i = 0; i < WordCount() && !m_pDoc->IsGutschrift(); ++i) {
        const COCRWord& w = Word(i);
        if (w.nBaseline >= m_nBetragTop && m_nBetragTop > 0)
            continue;
        int nEntry = 0;
        if (!bIsOneOf(w.sTextUpper.c_str(), sKeyWordGutschrift, nEntry))
            continue;
        // Words without a partner mark the credit note on their own.
        if (!sKeyWordGutschrift2[nEntry][0]) {
            m_pDoc->SetGutschrift();
            continue;
        }
        StartReadLine(i);
        const COCRWord* pNext = RightWordLine(70);
        const char* pEnd = nullptr;
        // The partner must be the next word on the line, match with a score above 89 and close
        // that word except for fillers.
        if (pNext && nFindFuzzyMatch(pNext->sTextUpper.c_str(), sKeyWordGutschrift2[nEntry], pEnd) > 89 &&
            OnlyFillersAfter(pEnd))
            m_pDoc->SetGutschrift();
    }
}

// Two passes: first the date blocks, last to first, whose left or above text or own text search
// carries an invoice-date keyword; then, in word order, the first keyword word for which
// NearestNumBlockLeftBelow finds a date block. ABRECHNUNGSDATUM is only in the second list.
// nullptr when neither pass finds one.
CNumBlock* COCRPage::FindKeywordDate() {
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        if (p->nTyp != CNumBlock::eDatum)
            continue;
        if (ContainsKeyword(p->sLeftText, "RECHNUNGSDATUM") || ContainsKeyword(p->sAboveText, "RECHNUNGSDATUM") ||
            ContainsKeyword(p->sLeftText, "BELEG-/LEISTUNGSDATUM") || ContainsKeyword(p->sAboveText, "BELEG-/LEISTUNGSDATUM") ||
            p->SearchText("INVOICE DATE") || p->SearchText("FAKTURADATUM") || p->SearchText("BELEGDATUM"))
            return p;
    }
    static const char* const asWords[] = {"RECHNUNGSDATUM", "BELEGDATUM", "ABRECHNUNGSDATUM",
                                          "BELEG-/LEISTUNGSDATUM", "INVOICE DATE", "FAKTURADATUM"};
    for (int i = 0; i < WordCount(); ++i) {
        const COCRWord& w = Word(i);
        bool bKeyword = false;
        for (const char* szWord : asWords)
            bKeyword = bKeyword || ContainsKeyword(w.sTextUpper, szWord);
        if (!bKeyword)
            continue;
        CNumBlock* pBest = NearestNumBlockLeftBelow(&w, CNumBlock::eDatum);
        if (pBest)
            return pBest;
    }
    return nullptr;
}

// Walks blocks from last to first, resetting m_pKundenNr and setting it to the first block
// matching a customer-number word. A black word gives its negative weight; otherwise the first
// matching date keyword gives full weight to a date above the amount area, a tenth to a date below
// it or to a block IsDate left unknown, and 0 to other types. Example: keyword weight 80 on a date
// below m_nBetragTop gives 8. Dates and positively weighted blocks become candidates; the returned
// maximum is taken before WeighDateRanges lowers ranges.
int COCRPage::WeighDates(std::vector<CNumBlock*>& aCandidates) {
    m_Logger.WriteLog("*** Datumsermittlung %d Seite:%d", m_nAccessKey, m_nAnalysePage);
    int nMaxWeight = 0;
    m_pKundenNr = nullptr;
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        if (!m_pKundenNr)
            for (const char* const* k = asKundenNrKeyWords; *k && !m_pKundenNr; ++k)
                if (p->IsTextEqual(*k, true)) {
                    m_pKundenNr = p;
                    p->DropSentencePunctuation();
                    m_Logger.WriteLog("KundenNr: %s", p->sText.c_str());
                }
        int nWeight = 0;
        bool bBlack = false;
        for (const WeightedWord& black : asDateBlackWords) {
            if (EndsWithKeyword(p->sLeftText, black.szWord) || InText(p->sAboveText, black.szWord)) {
                nWeight = black.nWeight;
                bBlack = true;
                break;
            }
        }
        if (!bBlack) {
            for (const WeightedWord& key : asDateKeyWords) {
                if (!p->IsTextEqual(key.szWord, true))
                    continue;
                // A non-date block with a date keyword gets one more date parse before its type is
                // judged.
                if (p->nTyp != CNumBlock::eDatum)
                    p->IsDate(true);
                if (p->nTyp == CNumBlock::eUnknown)
                    nWeight = key.nWeight / 10;
                else if (p->nTyp != CNumBlock::eDatum)
                    nWeight = 0;
                else if (m_nBetragTop > 0 && p->nBaseLine > m_nBetragTop)
                    nWeight = key.nWeight / 10;
                else
                    nWeight = key.nWeight;
                break;
            }
        }
        p->nWeight = nWeight;
        nMaxWeight = std::max(nMaxWeight, nWeight);
        if (p->nTyp == CNumBlock::eDatum || nWeight > 0) {
            aCandidates.push_back(p);
            m_Logger.WriteLog("AddToList");
        }
    }
    WeighDateRanges(aCandidates);
    return nMaxWeight;
}

// Lowers candidates below the amount area by 20, then sorts by weight, highest first; stable_sort
// keeps scan order among equal weights. The top block is returned even with weight below 10, which
// only logs it as not set and leaves sValue alone; nullptr only for an empty list. Example: weight
// 25 below m_nBetragTop becomes 5 and is not set.
CNumBlock* COCRPage::ChooseDate(std::vector<CNumBlock*>& aCandidates) {
    for (CNumBlock* p : aCandidates)
        if (m_nBetragTop > 0 && p->nBaseLine > m_nBetragTop)
            p->nWeight -= 20;
    std::stable_sort(aCandidates.begin(), aCandidates.end(),
                     [](const CNumBlock* a, const CNumBlock* b) { return a->nWeight > b->nWeight; });
    m_Logger.WriteLog("relevante Datumswerte");
    for (const CNumBlock* p : aCandidates)
        m_Logger.WriteLog("%4d\t%4d\t%s\t%d\t%s\t%s", p->nLeftExt, p->nBaseLine, p->sText.c_str(), p->nWeight,
                          p->sLeftText.c_str(), p->sAboveText.c_str());
    if (aCandidates.empty())
        return nullptr;
    CNumBlock* pChosen = aCandidates.front();
    // IsDate(true) is applied to the winner unless it has weight 0 and a height above
    // m_nLineTolerance + 4.
    if (!(pChosen->nWeight == 0 && pChosen->nHeight > m_nLineTolerance + 4))
        pChosen->IsDate(true);
    if (pChosen->nWeight < 10) {
        m_Logger.WriteLog("N I C H T GESETZT negative Gewichtung");
    } else {
        if (pChosen->sValue.IsEmpty())
            pChosen->sValue = pChosen->sText;
        m_Logger.WriteLog("gesetzt");
        Tracer().Write(100, "RechnDatum: %s", pChosen->sText.c_str());
    }
    return pChosen;
}

// For each date weighted between -49 and 49, finds the nearest date block to its left on a
// baseline within 4, measured from that block's right edge to nLeftExt. A gap of exactly 100, or
// left text "-" or "BIS", marks a range and lowers both by 52, so a weight-0 date drops to -52;
// one block can be lowered more than once.
void COCRPage::WeighDateRanges(std::vector<CNumBlock*>& aCandidates) {
    for (CNumBlock* p : aCandidates) {
        if (p->nTyp != CNumBlock::eDatum || std::abs(p->nWeight) > 49)
            continue;
        CNumBlock* pLeft = nullptr;
        int nBest = 0;
        for (const auto& other : m_aNumBlocks) {
            if (other.get() == p || other->nTyp != CNumBlock::eDatum || std::abs(other->nBaseLine - p->nBaseLine) > 4)
                continue;
            const int nDistance = p->nLeftExt - other->rect.right;
            if (nDistance > 0 && (!pLeft || nDistance < nBest)) {
                pLeft = other.get();
                nBest = nDistance;
            }
        }
        if (!pLeft)
            continue;
        const std::string sLeft = p->sLeftText.c_str();
        if (nBest == 100 || sLeft == "-" || sLeft == "BIS") {
            m_Logger.WriteLog("Datumsbereich Left");
            m_Logger.WriteLog("Datumsbereich");
            p->nWeight -= 52;
            pLeft->nWeight -= 52;
        }
    }
}

// Blocks from last to first; the first phone keyword near a block that yields a number replaces
// the block's sText and hands it to the collector. A failed read tries the next keyword with an
// empty buffer.
void COCRPage::ReadPhoneNumbers() {
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        for (const char* const* k = asTelefonKeyWords; *k; ++k) {
            if (!EndsWithKeyword(p->sLeftText, *k) && !InText(p->sAboveText, *k))
                continue;
            std::string sNumber;
            if (ReadPhoneText(p, sNumber)) {
                p->sText = sNumber.c_str();
                m_Logger.WriteLog("TelefonNr: %s", sNumber.c_str());
                if (m_pDoc)
                    m_pDoc->SetTelefonNr(m_nAnalysePage, m_Logger, p);
                break;
            }
        }
    }
}

// Reads one piece of a phone number into sNumber (at most 20 characters); false when the number
// ended in it (bDone tells whether what was read counts).
bool COCRPage::AppendPhonePart(const char* szText, bool bFirst, std::string& sNumber, bool& bDone) {
    const char* p = szText;
    if (bFirst && *p == '+') {
        sNumber += '+';
        ++p;
    }
    for (; *p; ++p) {
        char c = *p;
        // "(0)" after any read character is dropped: "+49" followed by the word "(0)30" continues
        // with the 3.
        if (c == '(' && p[1] == '0' && p[2] == ')' && !sNumber.empty()) {
            p += 2;
            continue;
        }
        char cOut;
        // Separators become a space, except ')' before a space, which is dropped.
        if (c == '(' || c == ')' || c == ' ' || c == '/' || c == '-' || c == '.') {
            if (c == ')' && p[1] == ' ')
                continue;
            cOut = ' ';
        } else {
            // A character HelperGetZifferFuzzy maps to no digit ends the number; it counts with at
            // least 7 characters, spaces included, starting with 0 or +.
            cOut = HelperGetZifferFuzzy(c);
            if (!cOut) {
                bDone = true;
                return sNumber.size() >= 7 && (sNumber[0] == '0' || sNumber[0] == '+');
            }
        }
        // A 21st character ends the read as not counting.
        if (sNumber.size() >= 20) {
            bDone = true;
            return false;
        }
        sNumber += cOut;
    }
    return true;
}

// The block text is read first, with a leading '+' allowed; further words to the right on the line
// follow until a part ends the number or no word is left. A one-character word is joined to the
// word after it, and only when that word has no more letters than digits.
bool COCRPage::ReadPhoneText(CNumBlock* pBlock, std::string& sNumber) {
    bool bDone = false;
    bool bCounts = AppendPhonePart(pBlock->sText.c_str(), true, sNumber, bDone);
    if (!bDone && pBlock->nLastWord >= 0 && pBlock->nLastWord < WordCount()) {
        SetRowIndex(pBlock->nLastWord);
        m_rectRead = Word(pBlock->nLastWord).rect;
        while (!bDone) {
            COCRWord* pNext = RightWordLine(70);
            if (!pNext)
                break;
            if (pNext->sTextUpper.GetLength() == 1) {
                const COCRWord* pAfter = RightWordLine(70);
                if (!pAfter || pAfter->nDigits < pAfter->nLetters)
                    break;
                std::string sPart = std::string(pNext->sTextUpper.c_str()) + pAfter->sTextUpper.c_str();
                bCounts = AppendPhonePart(sPart.c_str(), false, sNumber, bDone);
            } else {
                bCounts = AppendPhonePart(pNext->sTextUpper.c_str(), false, sNumber, bDone);
            }
        }
    }
    while (!sNumber.empty() && sNumber.back() == ' ')
        sNumber.pop_back();
    // The condition reduces to bCounts and at least 7 characters after trailing spaces are cut: a
    // number that ran out of words counts like one ended by a non-digit.
    return (bCounts || bDone) && sNumber.size() >= 7 && (!bDone || bCounts);
}

// Needs both m_pReaders and the collector. Option bit 1 or 8 runs the BIC reading with bit 8 as
// its flag; bit 8 also looks for the company while no sender name is known. CheckBankBloecke runs
// only when ReadSEAPForm returns false.
void COCRPage::ReadPaymentDetails() {
    if (!m_pReaders || !m_pDoc)
        return;
    const unsigned nOptionen = m_pDoc->nOptionen();
    if (nOptionen & (1u | 8u))
        m_pReaders->ReadBICZahlungsInfos(*this, (nOptionen & 8u) != 0);
    if ((nOptionen & 8u) && !m_pDoc->HasAbsenderName())
        m_pReaders->FindUnternehmen(*this);
    if (!m_pReaders->ReadSEAPForm(*this))
        m_pReaders->CheckBankBloecke(*this);
}

// Resets and recounts date and amount blocks, keeping the first four eBetrag blocks in list order.
// Then every eUnknown block, last to first, is tested as an IBAN; valid ones are appended, so
// m_aIBAN ends in reverse block order.
void COCRPage::ReadIBANsFromBlocks() {
    m_nDateBlocks = m_nBetragBlocks = 0;
    m_apBetragBlocks.clear();
    for (const auto& p : m_aNumBlocks) {
        m_nDateBlocks += p->nTyp == CNumBlock::eDatum;
        m_nBetragBlocks += p->nTyp == CNumBlock::eBetrag || p->nTyp == CNumBlock::eDotBetrag;
        if (p->nTyp == CNumBlock::eBetrag && m_apBetragBlocks.size() < 4)
            m_apBetragBlocks.push_back(p.get());
    }
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        if (p->nTyp != CNumBlock::eUnknown)
            continue;
        auto pIBAN = std::make_unique<CIBAN>();
        if (!pIBAN->IsValid(p, this))
            continue;
        // The IBAN is written to the trace only at the diagnostic level.
        Tracer().Write(kPageLogTraceLevel + 1, "IBAN in NumBlock gefunden AccessKey:%d NumBlock: %s", m_nAccessKey,
                       p->sText.c_str());
        m_Logger.WriteLog("IBAN in NumBlock gefunden %s", p->sText.c_str());
        m_aIBAN.push_back(std::move(pIBAN));
    }
}

// Walks backwards so erasing entry i leaves the unvisited lower indexes valid. Each IBAN marked
// for rereading is read again from its page area; a failed read or an invalid result removes it.
void COCRPage::ReReadIBANs() {
    for (size_t i = m_aIBAN.size(); i-- > 0;) {
        CIBAN& iban = *m_aIBAN[i];
        if (!iban.bReReadNeeded)
            continue;
        CRect rect = iban.rect;
        m_Logger.WriteLog("IBAN neu lesen Read OCR Rect %d %d %d %d LastRead IBAN: %s", rect.left, rect.top,
                          rect.right, rect.bottom, iban.sIBAN);
        const int nLength = static_cast<int>(strlen(iban.sIBAN));
        // Short reads widen the area to 22 characters of their average width plus 10: 16
        // characters over 320 give 320/16*22+10 = 450.
        if (nLength > 0 && nLength <= 21) {
            const int nOld = rect.right - rect.left;
            rect.right = rect.left + nOld / nLength * 22 + 10;
            m_Logger.WriteLog("IBAN neu lesen Breite von:%d auf %d erh\xF6ht", nOld, rect.right - rect.left);
        }
        CString sText;
        // m_fnReReadOCR, when set, replaces the VolltextDB reread.
        const bool bRead = m_fnReReadOCR ? m_fnReReadOCR(sText, static_cast<uint32_t>(m_nAnalysePage), rect)
                                         : VolltextDB().ReReadOCR(sText, static_cast<uint32_t>(m_nAnalysePage), rect);
        if (bRead && iban.ReReadValue(sText.c_str(), rect)) {
            iban.bReReadNeeded = false;
            continue;
        }
        if (bRead)
            m_Logger.WriteLog("IBAN neu lesen %d %d %d %d Invalid: %s", rect.left, rect.top, rect.right, rect.bottom,
                              sText.c_str());
        else
            m_Logger.WriteLog("IBAN neu lesen OCR failed: %s", iban.sIBAN);
        m_aIBAN.erase(m_aIBAN.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

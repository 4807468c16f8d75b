// COCRPage: construction, loading and the number-block scan of a page.
#include "core/analysis/OCRPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/analysis/FuzzyMatch.h"
#include "core/foundation/Format.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// Whether a word may be a part of the number the anchor word starts: it stands on the anchor's
// text line, its base line within a quarter of the smaller height and its height at most half as
// big again. On a turned or curled photo the recogniser may set a word of the line above, boxed
// tall by the tilt, right beside a number of the line below ("19" of "Steuer 19 %" before
// "987,39"); the line window alone, half a height either way, lets it in.
bool IsNumberPartOfLine(const COCRWord& part, const COCRWord& anchor) {
    // Worked example: heights 20 and 28 give nLow 20 and nHigh 28, so the base lines may differ by
    // max(3, 5) = 5 px, and 2 x 28 = 56 <= 3 x 20 + 4 = 64 passes. A 40 px word beside a 20 px
    // anchor gives 80 > 64 and is rejected.
    const int nLow = std::min(part.nHeight, anchor.nHeight);
    const int nHigh = std::max(part.nHeight, anchor.nHeight);
    return std::abs(part.nBaseline - anchor.nBaseline) <= std::max(3, nLow / 4) && 2 * nHigh <= 3 * nLow + 4;
}

}  // namespace

COCRPage::COCRPage(CEnv* pEnv) : COCRPageLoader(pEnv), m_TextBlock(&m_Logger) {
    SetClassName("COCRPage");
    EmptyText();
}

COCRPage::~COCRPage() { FreeOCRData(); }

// Every cursor, pointer and status below is set back to its declared initial value, so the next
// page starts like a new one.
void COCRPage::FreeOCRData() {
    m_TableAnalyzer.Free();  // it points at the words and blocks freed below
    Free();
    m_aNumBlocks.clear();
    m_aIBAN.clear();
    FreeBetraegeBlock();
    ReleaseTextBlocks();
    m_aBlockWords.clear();
    m_pAktWord = nullptr;
    m_nRowFirst = 0;
    m_nRowLast = -1;
    m_pGesamt = m_pNetto = m_pSteuer = nullptr;
    // Nothing may keep pointing at the freed blocks.
    m_pKundenNr = m_pZahlBetrag = m_pZahlDatum = nullptr;
    m_apBetragBlocks.clear();
    m_nZahlStatus = kZahlstatusUnread;
    m_aAdressen.clear();
    m_sUnternehmen.clear();
}

bool COCRPage::LoadPage(int nAccessKey, int nPage) {
    const bool bPageLog = Tracer().GetTraceLevel() > kPageLogTraceLevel && !m_sLogFolder.empty();
    // The two access-key signs get different log names and the test key loses its sign: key -7,
    // page 2 gives "_7_2_DataAnalzyerLog_NEU.TXT".
    std::string sLogName = nAccessKey < 0 ? sFormatC("_%d_%d_DataAnalzyerLog_NEU.TXT", -nAccessKey, nPage)
                                          : sFormatC("_%d_%d_m_DataAnalzyerLog.TXT", nAccessKey, nPage);
    m_Logger.Open((m_sLogFolder + "/" + sLogName).c_str(), bPageLog ? 999 : 0, false);
    std::string sPath;
    // There are three sources: a negative key reads a test file, a positive key reads the host's
    // stored record, and key 0 reads m_sPageTextPath.
    if (nAccessKey < 0) {
        // Test mode: only a test sets the folder; without it the page file is missing.
        if (m_sTestDataFolder.empty()) {
            SetLastError(1, "AnalyzePage no test data folder");
            return false;
        }
        sPath = m_sTestDataFolder + "/" + sFormatC("Text_%d.dat", -nAccessKey);
    } else if (nAccessKey > 0) {
        return LoadStoredPage(nAccessKey, nPage);
    } else {
        sPath = m_sPageTextPath;
        if (sPath.empty()) {
            SetLastError(7, "GetAktPageTextData failed");
            return false;
        }
    }
    // A stop request during loading counts as a failure even when the words were read.
    return LoadWords(sPath.c_str()) && !m_bAborted;
}

bool COCRPage::LoadStoredPage(int nAccessKey, int nPage) {
    SStoredPageText text;
    // No provider set, a provider that reports failure and a null record all end with error 7.
    if (!m_fnStoredPageText || !m_fnStoredPageText(nPage, text) || text.pRecord == nullptr) {
        SetLastError(7, "GetAktPageTextData failed");
        return false;
    }
    COCRTextePageBuilder builder;
    if (!builder.LoadDocumentPage(text.pRecord, text.nSize)) {
        SetLastErrorDetails(1, "AnalyzePage OCRTextePageBuilder.ReadPageFile failed", "AccessKey:%d, Page:%d, %s",
                            nAccessKey, nPage, builder.sLastError());
        return false;
    }
    if (!LoadWords(builder, text.nCols, text.nRows)) {
        // A stop request is not reported as a load error.
        if (!m_bAborted) SetLastError(7, "LoadWords AccessKey:%d failed", nAccessKey);
        return false;
    }
    return !m_bAborted;
}

void COCRPage::ScanNumberBlocks() {
    // Pages of four words or fewer get no number blocks.
    if (WordCount() <= 4)
        return;
    // The scan walks from the last word back. Words that an earlier block joined are marked
    // removed and are skipped here.
    for (int i = WordCount() - 1; i >= 0; --i) {
        // The stop request is checked only at indices that are multiples of 64.
        if ((i & 63) == 0 && ShouldAbort())
            return;
        COCRWord& w = Word(i);
        if (w.bRemoved)
            continue;
        EmptyText();
        SetRowIndex(i);
        // IBANs and month-name dates come first. Any other word starts a block only with more
        // digits than letters or more than two digits: "RE2026" does, "Nr1" does not.
        if (CheckKnownFormat(i) || CheckDate(i))
            continue;
        if (w.nLetters < w.nDigits || w.nDigits > 2)
            BuildBlockAt(i);
    }
}

void COCRPage::BuildBlockAt(int nIndex) {
    COCRWord& anchor = Word(nIndex);
    SetRowIndex(nIndex);
    std::string sNumber = sWithoutBlanks(anchor.sText.c_str());
    m_rectRead = anchor.rect;
    const int nLength = std::max<int>(1, static_cast<int>(sNumber.size()));
    // Example: a 60 px wide anchor "987,39" has 6 characters, giving 10 px per character and a
    // join gap of 10 + 5 + 2 = 17. Widths of 8 px or less get a fixed 11. The length of at least 1
    // keeps an empty text from dividing by zero.
    const int nCharWidth = (anchor.rect.right - anchor.rect.left) / nLength;
    m_nJoinGap = nCharWidth <= 8 ? 11 : nCharWidth + nCharWidth / 2 + nCharWidth / 4;
    m_nDoubleCharWidth = 2 * nCharWidth;
    // The anchor is taken at once, so the backward scan never starts a second block at it.
    anchor.bRemoved = 1;
    int nFirst = nIndex, nLast = nIndex;
    int nRightExt = 0;
    const COCRWord* pRightWord = nullptr;  // the word that gives the extended right edge
    CNumBlock probe(sNumber.c_str(), anchor.rect, &anchor, nIndex, nIndex, 0, 0);
    // A one-word date stays alone. Otherwise, words left of the anchor join while they hold digits
    // or start with '.' and lie closer than half the join gap; words right of it join with digits
    // and less than the full gap.
    if (!probe.IsDate(false)) {
        int nLeft = -1;
        while (LeftWord(-1, false, &nLeft)) {
            COCRWord& w = *m_pAktWord;
            if (!(w.nDigits > 0 || w.sTextUpper.c_str()[0] == '.') || m_rectRead.left - w.rect.right >= m_nJoinGap / 2 ||
                !IsNumberPartOfLine(w, anchor))
                break;
            sNumber = sWithoutBlanks(w.sText.c_str()) + sNumber;
            m_rectRead.left = w.rect.left;
            w.bRemoved = 1;
            nFirst = nLeft;
        }
        int nRight = -1;
        while (RightWord(false, &nRight)) {
            COCRWord& w = *m_pAktWord;
            const int nGap = w.rect.left - m_rectRead.right;
            if (w.nDigits > 0 && nGap < m_nJoinGap && IsNumberPartOfLine(w, anchor)) {
                sNumber += sWithoutBlanks(w.sText.c_str());
                m_rectRead.right = w.rect.right;
                w.bRemoved = 1;
                nLast = nRight;
                continue;
            }
            // The first word right of the block that did not join gives the extended right edge
            // only when it is within the gap. It is kept for the currency check.
            if (nGap < m_nJoinGap) {
                nRightExt = w.rect.right;
                pRightWord = &w;
            }
            break;
        }
    }
    // The top of the block is the higher of the joined top and the anchor's top, and its bottom is
    // the anchor's bottom.
    CRect rect{m_rectRead.left, std::min(m_rectRead.top, anchor.rect.top), m_rectRead.right, anchor.rect.bottom};
    auto* pBlock = new CNumBlock(sNumber.c_str(), rect, &anchor, nFirst, nLast, 0, nRightExt);
    SetRowIndex(nFirst);
    m_rectRead = rect;
    EmptyText();
    // The label reading restarts at the block's first word with an empty buffer and may reach 20
    // join gaps left, e.g. 340 px for a gap of 17.
    CollectLeftLabel(20 * m_nJoinGap, true, pBlock);
    pBlock->sLeftText = sLeftPart().c_str();
    pBlock->nLeftExt = m_rectRead.left;
    int nTop = 0;
    if (TopWord(rect, &nTop)) {
        pBlock->sAboveText = sRightPart().c_str();
        pBlock->nTopWord = nTop;
    }
    // CheckType also upper-cases both label texts.
    const int nKind = pBlock->CheckType();
    // "119,00 EUR": a currency written after the amount is the page's currency; the label
    // reading, which goes leftwards, never sees it.
    if ((nKind == CNumBlock::eBetrag || nKind == CNumBlock::eDotBetrag) && pRightWord)
        IsWaehrung(pRightWord);
    // An amount with no label gets a second try with the next word to its left.
    if (nKind == CNumBlock::eBetrag && pBlock->sLeftText.IsEmpty()) {
        SetRowIndex(nFirst);
        m_rectRead = rect;
        EmptyText();
        if (AppendNextLeftWord()) {
            CString s(sLeftPart().c_str());
            s.ToUpperANSI();
            pBlock->sLeftText = s;
        }
    }
    // A label of only "EUR" is taken as the currency; the word left of the label's extent is added
    // in front of it.
    if (nKind == CNumBlock::eBetrag && strcmp(pBlock->sLeftText.c_str(), "EUR") == 0) {
        SetRowIndex(nFirst);
        m_rectRead = rect;
        m_rectRead.left = pBlock->nLeftExt;
        EmptyText();
        PrependLeft("EUR");
        AppendNextLeftWord();
        CString s(sLeftPart().c_str());
        s.ToUpperANSI();
        pBlock->sLeftText = s;
    }
    if (nKind == CNumBlock::eIBAN) {
        auto pIBAN = std::make_unique<CIBAN>();
        pIBAN->SetValue(pBlock->sValue.c_str(), pBlock->rect);
        bool bTake = pIBAN->IsValidFuzzy(this, true);
        // An IBAN that fails the fuzzy check with exactly one character missing is still taken.
        if (!bTake && pIBAN->nMissingChars == 1) {
            pIBAN->AppendMissingToRect();  // keeps its re-read flag
            bTake = true;
        }
        if (bTake) {
            pIBAN->sLeftText = pBlock->sLeftText;
            pIBAN->sAboveText = pBlock->sAboveText;
            m_aIBAN.push_back(std::move(pIBAN));
        }
    }
    AddNumListSort(pBlock);
}

void COCRPage::CombineBlocks() {
    // The size is read again on every pass because joining amounts removes entries from the list.
    for (size_t j = 0; j < m_aNumBlocks.size(); ++j) {
        CNumBlock* pBlock = m_aNumBlocks[j].get();
        if (pBlock->nTyp == CNumBlock::eBetrag || pBlock->nTyp == CNumBlock::eDotBetrag) {
            // A joined amount leaves the list; the entry now at j is the joined block.
            CombineMultiWordBetrag(static_cast<int>(j));
        } else if (j > 0) {
            // For entries after the first, "INKL" in either label text makes CombineNumBlockINKL
            // join the block.
            int nScore = 0;
            if (pFindFuzzy(pBlock->sLeftText.c_str(), "INKL", nScore) ||
                pFindFuzzy(pBlock->sAboveText.c_str(), "INKL", nScore))
                CombineNumBlockINKL(static_cast<int>(j));
        }
    }
    for (const auto& p : m_aNumBlocks)
        m_Logger.WriteLog("CNumBlock;%s;%d;%d;%d;%d;%s;%s;%s", p->sTyp(), p->rect.left, p->rect.top, p->rect.right,
                          p->rect.bottom, p->sText.c_str(), p->sLeftText.c_str(), p->sAboveText.c_str());
}

void COCRPage::CleanCurrencyAndAmountTop() {
    const CNumBlock* pTop = nullptr;
    // IsBetrag also sets each block's value and kind. pTop ends as the amount with the smallest
    // base line below the page's top third, e.g. base line over 1000 for 3000 rows.
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        CheckWaehrungAndRemove(p);
        if (p->nBaseLine > m_nRows / 3 && p->IsBetrag(false) && (!pTop || p->nBaseLine < pTop->nBaseLine))
            pTop = p;
    }
    if (pTop)
        m_nBetragTop = std::max(m_nBetragTop, pTop->rect.top - 10);
}

COCRWord* COCRPage::ReadLeftWordBlock(int nFactor) {
    const int nFirst = m_TextBlock.m_nFirstWordIndex;
    // The result is null when the working block is empty or starts at the page's first word, since
    // no word stands left of it.
    if (nFirst <= 0 || nFirst > WordCount() || m_TextBlock.m_aWordList.empty())
        return nullptr;
    return m_TextBlock.AppendLeftWord(&Word(nFirst - 1), nFirst - 1, nFactor);
}

bool COCRPage::CheckKnownFormat(int nIndex) {
    const COCRWord& w = Word(nIndex);
    const char* s = w.sTextUpper.c_str();
    const size_t nLength = strlen(s);
    if (nLength == 0)
        return false;
    // A word ending in '%' is logged and left to the number-block scan.
    if (s[nLength - 1] == '%') {
        m_Logger.WriteLog("COCRPage::CheckKnownFormat AktWord: %d, Prozent: %s", nIndex, s);
        return false;
    }
    m_TextBlock.Start(&Word(nIndex), nIndex);
    CIBAN iban;
    // The IBAN is read from the working block, which starts with the current word.
    if (!iban.Read(&m_TextBlock, this))
        return false;
    // The candidate gets empty label texts and the read IBAN's re-read flag.
    m_aIBAN.push_back(std::make_unique<CIBAN>(iban, "", ""));
    m_aIBAN.back()->bReReadNeeded = iban.bReReadNeeded;
    // The block takes the IBAN's rectangle in place of the one taken from the working block.
    AddNumBock(iban.sIBAN, CNumBlock::eIBAN)->rect = iban.rect;
    return true;
}

CNumBlock* COCRPage::AddNumBock(const char* szText, CNumBlock::enTyp eTyp) {
    auto* pBlock = new CNumBlock(szText, eTyp, &m_TextBlock);
    AddNumListSort(pBlock);
    // The labels are read from the working block's first word and the block's rectangle. The
    // working block is emptied only after that.
    SetRowIndex(m_TextBlock.m_nFirstWordIndex);
    m_rectRead = pBlock->rect;
    SetLeftTop(pBlock);
    m_TextBlock.RemoveAllWords();
    return pBlock;
}

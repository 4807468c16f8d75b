// COCRPage: the analysis of one recognised invoice page. It loads the page's words, cuts them into
// number blocks with their labels, reads the amounts, the credit-note keywords, the invoice date
// and number, the payment reference, the phone and customer numbers and the IBANs, runs the
// sender and payment readers, and hands its candidates to the document's collector. The cursor
// operations (current word, line window, reading rectangle, text assembly buffer) are shared by
// every reader that walks the page. One thread at a time; the loader's stop request may come
// from another.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/AnalyzerAddress.h"
#include "core/analysis/IBAN.h"
#include "core/analysis/NumBlock.h"
#include "core/analysis/OCRPageLoader.h"
#include "core/analysis/TableAnalyzer.h"
#include "core/analysis/TextBlock.h"
#include "core/foundation/FuzzyMatch.h"
#include "core/foundation/PerfTracer.h"

class CBankenStamm;
class CBankenStamm2;
class CPageCollector;
class CPageReaders;

class COCRPage : public COCRPageLoader {
public:
    static constexpr int kTextBufferSize = 4200;
    static constexpr int kTextBufferMiddle = 2048;
    static constexpr int kMaxWordText = 255;
    static constexpr double kNoRate = 999.0;

    explicit COCRPage(CEnv* pEnv = nullptr);
    ~COCRPage() override;
    COCRPage(const COCRPage&) = delete;
    COCRPage& operator=(const COCRPage&) = delete;

    // Number blocks, IBAN candidates and results; the loader's words too.
    void FreeOCRData();

    // Cursor setting.
    void SetRowIndex(int i);
    void SetAktWordBufRect(int i);
    void StartReadLine(int i) { SetAktWordBufRect(i); }
    void SetBufferRectToWord(const COCRWord* pWord) { m_rectRead = pWord->rect; }

    // Neighbours on the current line window.
    bool LeftWord(int x, bool bTaken, int* pIndex);
    bool RightWord(bool bTaken, int* pIndex);
    COCRWord* RightWordLine(int nMaxGap);
    COCRWord* RightWord(int i);
    COCRWord* FindWord(const CRect& rect, int& nIndex);
    COCRWord* LeftWordFromPoint(int x, int y, int& nIndex, int nMinLeft);

    // Text collection into the assembly buffer.
    void EmptyText();
    bool TopWord(const CRect& rect, int* pIndex);
    bool AppendNextLeftWord();
    bool SetLeftTop(CNumBlock* pBlock);
    std::string sLeftPart() const;
    std::string sRightPart() const;
    std::string sBufferText() const;
    // The buffer never grows past its ends: a text that does not fit is cut.
    void PrependLeft(const char* szText);
    void AppendRight(const char* szText);

    // The word's index in the word array; -1 for a word of another array.
    int IndexOf(const COCRWord* pWord) const {
        const std::ptrdiff_t n = pWord - m_pWords.data();
        return n >= 0 && n < m_nLastWord ? static_cast<int>(n) : -1;
    }
    // The working text block grows by the word left of it; null at the page's first word or when
    // the word does not fit (gap limit in tenths of a mean character width).
    COCRWord* ReadLeftWordBlock(int nFactor);
    bool RemoveLeftWordBlock() { return m_TextBlock.RemoveLeftWord(); }
    CTextBlock& WorkBlock() { return m_TextBlock; }
    // An IBAN starting at the current word becomes a candidate and a number block.
    bool CheckKnownFormat(int nIndex);
    // A date written with a month name over one to three words, from word nIndex on, becomes a
    // date block; its words are taken.
    bool CheckDate(int nIndex);
    // A block of the given kind over the working text block, inserted with its labels; the
    // working block is emptied.
    CNumBlock* AddNumBock(const char* szText, CNumBlock::enTyp eTyp);
    // Average match score of the title's words (stop words skipped) on this page; 0 for none.
    int FindTitle(const char* szTitle);
    static bool IsTitleStopWord(const char* szWord);

    // Column walks: the leftmost word of the nearest line above that overlaps [left, right], and
    // the next word below that overlaps (left, right); the index moves along, null when none.
    COCRWord* AboveLeftWordInBlock(int& nIndex, int nLines, int nLeft, int nRight);
    COCRWord* BelowWordInBlock(int& nIndex, int nLeft, int nRight);

    // Word walks kept for the readers (the analysis steps walk the same way in place).
    // Score of the first word whose upper text matches the keyword above 90, its index; 0 none.
    int FindWord(const char* szKeyword);
    int FindWord(const char* szKeyword, int& nIndex);
    // The first word scoring at least (length - nMisses) x 100 / length whose match reaches the
    // word's end; its score and index, 0 when none.
    int FindWord(const char* szKeyword, int& nIndex, int nMisses);
    // Empties the text buffer and the reading rectangle.
    void Empty();
    // The current word's text before the buffer's left part (a blank between when asked); the
    // reading left moves to the word.
    void AppendBlockBefore(bool bBlank);
    // The current word's text behind the buffer's right part; the reading right moves to the word.
    void AppendBlockBehind();
    // Marks the current word taken.
    void RemoveWord();
    // The nearest word left of the reading left (taken words included) within nMaxGap; it becomes
    // the current word and the reading left moves to it. Null when none or too far.
    COCRWord* LeftWordLine(int nMaxGap, int& nIndex);
    // Walks left along word nIndex's line while each gap is at most the larger of nMinGap and the
    // word's height; the leftmost word reached (also the current word), nIndex set to it.
    COCRWord* LeftWordInBlock(int& nIndex, int nMinGap);
    // The previous word within (nLines + 3) heights above whose left edge lies within 29 px.
    COCRWord* AboveWord(int& nIndex, int nLines);
    // The next word below within two heights whose left edge lies within 29 px.
    COCRWord* BelowWord(int& nIndex);
    // The next word below (more than 10 px, within two heights) that overlaps [nLeft, nRight].
    COCRWord* BelowWord(int& nIndex, int nLeft, int nRight);
    // The next word below within nTenths tenths of a height whose left edge lies within 29 px.
    COCRWord* BelowWord(int& nIndex, int nTenths);
    // The next word below within nProzentHeight % of the page height whose left edge lies between
    // nProzentLeft % and nProzentRight % of the page width.
    COCRWord* BelowWordProzentPage(int& nIndex, int nProzentHeight, int nProzentLeft, int nProzentRight);
    // i - 1 when that word stands on word i's line (base lines at most a third of its height
    // apart), else -1.
    int WordLeft(int i);
    COCRWord* TryGetWord(int i) { return i >= 0 && i < WordCount() ? &Word(i) : nullptr; }
    COCRWord* pWord(int i) { return &Word(i); }  // unchecked
    // The word last read by BetragNextWord is one of the keywords, only fillers behind it.
    bool bWordIsOneOf(const char* const* aKeywords) const;
    // In reading order, the block whose words hold word nWord; null when none.
    CNumBlock* NumBlockByWord(int nWord);
    // In reading order, the first block on the word's line (base lines at most 3/4 height apart)
    // that starts at or right of the word's right edge, at most nMaxGap beyond it (any when
    // negative).
    CNumBlock* NextNummer(const COCRWord* pWord, int nMaxGap);
    // Like ReadLeftWordBlock, but the word is judged against the block's first word itself (its
    // height, middle and character width) rather than against the whole block.
    COCRWord* ReadLeftWordRelativAddBlock(int nFactor);

    // Amount reading.
    void ReadBetraege(CPageCollector* pDoc);
    void ReadBetraegeFromNumBlock(CPageCollector* pDoc, int nStart);
    CNumBlock::enBetragTyp _ReadBetragTyp(CNumBlock* pBlock);
    bool BetragNextWord(bool bNear, bool bPeek);
    std::string TopBlock(const CRect& rect, int nFirst, int& nWordIndex);
    bool CheckWaehrungAndRemove(CNumBlock* pBlock);
    bool CombineMultiWordBetrag(int i);
    bool CombineNumBlockINKL(int i);
    CNumBlock* NummerAbove(int* pIndex, CNumBlock* pBlock, int nDistance, bool bUseHeights);
    bool BetraegeOk(const std::vector<CNumBlock*>& aChain, bool bLeftLabels);
    // The older chain search, run when the chains left the amounts incomplete.
    void ReadBetraegeAlt();
    void AddBetraegeBlock(CBetraegeBlock* pResult);
    // Deletes the chain results.
    void FreeBetraegeBlock() { m_aBetraege.clear(); }
    // The page's currency text.
    void AddWaehrung(const char* szWaehrung) { m_sWaehrung = szWaehrung ? szWaehrung : ""; }
    // The block's amount type for the current reading mode, read once and cached in the block.
    CNumBlock::enBetragTyp ReadBetragTyp(CNumBlock* pBlock);
    // Column neighbours in the number-block list (index in and out).
    // The next block below in the same column: left or right edges within 10 px, or extended edges
    // within 9 px; null once a block lies more than nDistance x 60 px below.
    CNumBlock* NummerBelow(int* pIndex, CNumBlock* pBlock, int nDistance);
    // The next list entry (the block left of it) when on the same line (base lines at most 3 apart).
    CNumBlock* NummerLinks(int* pIndex, CNumBlock* pBlock);
    // The previous list entry (the block right of it) when on the same line (less than 4 apart).
    CNumBlock* NummerRechts(CNumBlock* pBlock);
    // The nearest block of the kind before or after the block in reading order, whose top is closer.
    CNumBlock* NearestNumBlock(CNumBlock* pBlock, CNumBlock::enTyp eTyp);
    // The block (of kind nTyp, any for -1) whose bottom lies 0 or more and less than twice the
    // page's character size below the word's top and whose right edge is right of the word's left;
    // the one nearest horizontally.
    CNumBlock* NearestNumBlockLeftBelow(const COCRWord* pWord, int nTyp);
    // Blocks on the block's line (base lines at most 4 apart, itself included) and the line's
    // rightmost one (largest extended right edge, the first in list order); blocks whose extended
    // right edge lies less than 10 px from the block's.
    int NumBlocksSameRow(const CNumBlock* pBlock, int& nRightmost) const;
    int NumBlocksSameCol(const CNumBlock* pBlock) const;
    // Inserts a block in the list's order: lowest line first, right to left within a line.
    void AddNumListSort(CNumBlock* pBlock);

    void SetCollector(CPageCollector* pDoc, int nPage) {
        m_pDoc = pDoc;
        m_nAnalysePage = nPage;
    }
    // ---- The page as plain text ----
    // Loads the page's words from the builder (page size nWidth x nHeight, 0 when unknown), groups
    // them into text blocks and writes the blocks in reading order: chains of blocks that stand
    // below one another, the topmost and leftmost chain first; each block's text and a line feed,
    // one more line feed after each chain, a terminating NUL. The text is malloc'ed and the caller
    // frees it. A page that fails to load or holds no text gives "" (one NUL byte). The text never
    // passes the builder's text size + 4 per word + 3 bytes: a block that would not fit ends it
    // (code 3). Out of memory gives "" with code 10, and null only when not even that byte can be
    // had. The blocks are freed on the way.
    char* BuildText(const COCRTextePageBuilder& page, int nWidth, int nHeight);
    // Fills the text-block list from the words: each block starts with the leftmost unplaced word
    // on the first unplaced word's line and takes the leftmost word on its base line while
    // CTextBlock::Append accepts it.
    void BuildBlockList();
    // Index in m_aBlockWords of the leftmost of the first word and the words after it that stand
    // on base line nBaseLine (-1: the first word's base line); the first on ties; 0 for fewer
    // than two words.
    int LeftWordBuildBlockList(int nBaseLine) const;
    // Index of the block a chain starts with: the leftmost (the last on ties) of the blocks within
    // max(2, 3/4 height) below the topmost one; -1 when every block is taken.
    int FirstTextBlock() const;
    // Index of the nearest block below the given one that overlaps it horizontally, the first on
    // ties; -1 when there is none with a base line up to nMaxBaseLine.
    int TextBlockBelow(const CTextBlock& block, int nMaxBaseLine = INT_MAX) const;
    // Moves block nIndex out of the list, leaving its slot empty: the list never holds a freed block.
    std::unique_ptr<CTextBlock> TakeTextBlock(int nIndex);
    // Frees the block list and its base-line order.
    void ReleaseTextBlocks();
    // Makes the next text allocation of BuildText fail.
    void TEST_FailTextAllocation() { m_bTestFailTextAllocation = true; }

    std::vector<std::unique_ptr<CTextBlock>> m_aTextBlocks;  // filled by BuildBlockList; taken slots empty
    // Indices of m_aTextBlocks by base line, then index: each chain step looks only at the blocks
    // just below, not at every block of the page.
    std::vector<std::pair<int, int>> m_aBlocksByBaseLine;  // (base line, index)
    size_t m_nFirstUntakenBlock = 0;  // in m_aBlocksByBaseLine; every block before it is taken
    // Words not yet placed in a block; they leave from near the front, which a deque does cheaply.
    std::deque<COCRWord*> m_aBlockWords;

    // The whole page: false on a load failure (error set) or a stop request.
    bool AnalyzePage(int nAccessKey, int nPage, CPageCollector* pDoc);
    // The steps after loading, on the words the page holds; for pages built in memory.
    bool AnalyzeWords(int nPage, CPageCollector* pDoc) {
        m_pDoc = pDoc;
        m_nAnalysePage = nPage;
        return AnalyzeWords();
    }

    // ---- Payment details ----
    // Payment states of ReadZahlstatus.
    static constexpr int kZahlstatusUnread = 0;
    static constexpr int kZahlstatusOffen = 1;  // no remark: the document is to be paid
    static constexpr int kZahlstatusBezahlt = 3;
    // The BIC near each IBAN block (searched above, below, left and right of it); with bDebitor
    // the walk up goes on to a payee label. True when a BIC was found for some IBAN block.
    bool ReadBICZahlungsInfos(bool bDebitor);
    // IBAN, payee and purpose of a German transfer form; true when the form's IBAN was taken.
    bool ReadSEAPForm();
    // The payee above the first IBAN that names one; it becomes the company text and a bank
    // address of the page. True when a payee was read.
    bool CheckBankBloecke();
    bool CheckBankBloecke(CBankenStamm& bics, CBankenStamm2& banks);
    // Whether the document says it is paid already: kZahlstatusBezahlt or kZahlstatusOffen. The
    // result is kept; later calls return it at once.
    int ReadZahlstatus();
    // The payment state an amount label at word nLabelWord leads to.
    int ReadZahlstatusBetrag(int nLabelWord);
    // A currency word; its code becomes the page's currency text.
    bool IsWaehrung(const COCRWord* pWord);
    // A BIC whose country is the IBAN's; stored with its rectangle on the page's IBAN of that
    // text. True only when such an IBAN took it.
    bool IsBIC(const char* szText, const CRect& rect, const char* szIBAN);
    // The BIC tests of one line beside an IBAN: b (the text above the IBAN), else a's words (left
    // of the IBAN column) from the right when b is empty, else b's words from the right when a is.
    bool IsBIC(const CTextBlock& a, const CTextBlock& b, const char* szIBAN);
    // The state of the first payment phrase of aZahlungKeyTupel in the 29 words from word nWord on
    // (a phrase of two words: its second word found after the first); kZahlstatusOffen when none.
    int ReadZahlstatusBetragKeywords(int nWord);
    // The text starts with one of the keywords (score 90 or more); *ppRest then points behind the
    // match and the fillers, blanks and dashes after it.
    static bool bIsOneOfNext(const char* szText, const char* const* aKeywords, const char** ppRest);

    // ---- Page lines ----
    // The line holding word nWord: its position in the line in nPos and, when asked, the line's
    // index; null when the word is on no line.
    CTextLine* GetTextline(int nWord, int& nPos, int* pLine);
    // The block of the words right of word nWord on its line; false when the word is on no line or
    // is its line's last word.
    bool BuildTextBlock(CTextBlock& block, int nWord, bool bFlag);
    // Moves nLine to the line above (or below) when that line's first word stands within (k + 2)
    // heights of the current line's first word, and fills a with its text between x0 and x1 and b
    // with its text between x1 and x2. False when there is no such line.
    bool TextblockInBlock(bool bAbove, CTextBlock& a, CTextBlock& b, int& nLine, int k, int x0, int x1, int x2);

    // A payee label in the first block: the second block's text becomes the company text.
    bool IsDebitor(CTextBlock& block, CTextBlock& next);

    std::string m_sUnternehmen;  // the page's company text (the creditor's name), UTF-8
    std::vector<CAnalyzerAddress> m_aAdressen;  // the page's addresses, bank connections included
    int32_t m_nZahlStatus = kZahlstatusUnread;
    CNumBlock* m_pZahlBetrag = nullptr;  // amount and date of a payment remark; not owned
    CNumBlock* m_pZahlDatum = nullptr;

    // Cursor state.
    COCRWord* m_pAktWord = nullptr;
    int32_t m_nRowFirst = 0;
    int32_t m_nRowLast = -1;
    CRect m_rectRead;
    int32_t m_nDoubleCharWidth = 0;
    int32_t m_nJoinGap = 10;  // G
    int32_t m_nBetragTop = 0;  // amount area top

    std::vector<std::unique_ptr<CNumBlock>> m_aNumBlocks;  // lowest line first
    std::vector<std::unique_ptr<CIBAN>> m_aIBAN;
    std::vector<std::unique_ptr<CBetraegeBlock>> m_aBetraege;  // descending level

    // Amount reading state.
    bool m_bTableRow = false;
    std::string m_sWaehrung;
    std::string m_sBetragLabel;
    double m_dSteuersatz = kNoRate;
    double m_dSteuerBasis = -1.0;
    CNumBlock* m_pGesamt = nullptr;  // older search's candidates
    CNumBlock* m_pNetto = nullptr;
    CNumBlock* m_pSteuer = nullptr;

    // Page logs hold every word of an invoice: written only above the default trace level.
    static constexpr int kPageLogTraceLevel = 88;
    // Test mode of negative access keys: the folder holding "Text_<key>.dat". Only tests set it;
    // without it such a key fails like a missing page file.
    std::string m_sTestDataFolder;
    std::string m_sPageTextPath;  // page text file of access key 0
    // Access keys above 0: the text record (no header) of page nPage of the stored document the
    // image engine has open, with that page's size in pixels. The record stays the engine's and
    // is read before the next call. Unset, such a page fails like a missing text.
    struct SStoredPageText {
        const uint8_t* pRecord = nullptr;
        uint32_t nSize = 0;
        int nCols = 0;
        int nRows = 0;
    };
    std::function<bool(int nPage, SStoredPageText& text)> m_fnStoredPageText;
    std::string m_sLogFolder;     // folder of the page logs; empty, no page log
    // Recognises a page region again; unset, the full-text store asks the host.
    std::function<bool(CString&, uint32_t, CRect)> m_fnReReadOCR;
    CNumBlock* m_pKundenNr = nullptr;
    // Sender, company and payment readers run by the page; none set, those steps are skipped.
    CPageReaders* m_pReaders = nullptr;
    // Counted when the IBANs are taken from the blocks: date and amount blocks, and the page's
    // first four amounts.
    int32_t m_nDateBlocks = 0;
    int32_t m_nBetragBlocks = 0;
    std::vector<CNumBlock*> m_apBetragBlocks;
    // The page's tables (item lines, tax lines), read once its number blocks are final.
    CTableAnalyzer m_TableAnalyzer;

private:
    int WordCount() const { return m_nLastWord; }
    COCRWord& Word(int i) { return m_pWords[i]; }
    void CollectLeftLabel(int nFirstLimit, bool bLabelWordsOnly, CNumBlock* pBlock);
    bool NextLabelWordText(bool bNear);
    bool SetCurrencyFromWord(const char* szWord);
    bool TakePercentRate(const char* szNumber);
    CNumBlock::enBetragTyp TypeFromFollowingWords(bool bWithSteuersatz);
    int ListIndexOf(const CNumBlock* pBlock) const;
    bool BlockHoldsWord(int nWord) const;
    // Analysis steps.
    // The first word after nIndex that fnTake takes (start word, candidate), searched until
    // fnOutOfReach says a word lies beyond reach; it becomes the current word and nIndex.
    using WordTest = std::function<bool(const COCRWord& start, const COCRWord& word)>;
    COCRWord* FirstWordBelow(int& nIndex, const WordTest& fnOutOfReach, const WordTest& fnTake);
    bool LoadPage(int nAccessKey, int nPage);
    bool LoadStoredPage(int nAccessKey, int nPage);
    bool AnalyzeWords();
    void ScanNumberBlocks();
    void BuildBlockAt(int nIndex);
    void CombineBlocks();
    void CleanCurrencyAndAmountTop();
    void FindGutschrift();
    CNumBlock* FindKeywordDate();
    void ReadVerwendungszweck();
    bool HasPayerReferenceLabel(const CNumBlock& b);
    std::string sReferenceStart(const CNumBlock& b, int& nFirstWord);
    std::string sBlockAsPrinted(const CNumBlock& b);
    CNumBlock* FindNumberNearDate(CNumBlock* pDate);
    CNumBlock* ProbeColumnBelow(int nDate, int k);
    int WeighDates(std::vector<CNumBlock*>& aCandidates);
    void WeighDateRanges(std::vector<CNumBlock*>& aCandidates);
    void ScoreFreeDateKeywords(std::vector<CNumBlock*>& aCandidates);
    void ScoreNearNumber(std::vector<CNumBlock*>& aCandidates, const CNumBlock* pNumber);
    void ScorePlaceNames(std::vector<CNumBlock*>& aCandidates);
    int PlaceScore(const CString& sLabel);
    CNumBlock* ChooseDate(std::vector<CNumBlock*>& aCandidates);
    void ChooseRechnNr(const CNumBlock* pDate);
    int RechnNrScore(CNumBlock* pBlock);
    bool OlderChainFromStart(int nStart, int nPass, std::vector<CNumBlock*>& aStarts);
    void ReadPhoneNumbers();
    bool ReadPhoneText(CNumBlock* pBlock, std::string& sNumber);
    bool AppendPhonePart(const char* szText, bool bFirst, std::string& sNumber, bool& bDone);
    void ReadIBANsFromBlocks();
    void AnalyzeTables();
    void ReadPaymentDetails();
    void ReReadIBANs();

    char m_acText[kTextBufferSize];
    int m_nLeftPos = kTextBufferMiddle;
    int m_nRightPos = kTextBufferMiddle;

    // Label reading of the block being typed.
    CRect m_rectTyp;
    int32_t m_nTypWord = 0;
    int32_t m_nLabelWord = 0;
    bool m_bHeaderRead = false;
    std::string m_sRest;
    char m_acWord[kMaxWordText + 1] = {};

    CPageCollector* m_pDoc = nullptr;
    int32_t m_nAccessKey = 0;
    int32_t m_nAnalysePage = 0;
    CTextBlock m_TextBlock;
    bool m_bTestFailTextAllocation = false;
    CPerfTracer m_Perf{"DataAnalzyer"};  // marks the analysis steps at the performance trace level
};

// Whether the keyword occurs in the text by the fuzzy comparison.
inline bool ContainsKeyword(const CString& sText, const char* szKeyword) {
    int nScore = 0;
    return pFindFuzzy(sText.c_str(), szKeyword, nScore) != nullptr;
}

// Whether the keyword occurs in the block's label or in the text above it.
inline bool LabelsContain(const CNumBlock& b, const char* szKeyword) {
    return ContainsKeyword(b.sLeftText, szKeyword) || ContainsKeyword(b.sAboveText, szKeyword);
}

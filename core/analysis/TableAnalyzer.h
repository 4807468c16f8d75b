// CTableAnalyzer: finds the tables of an invoice page. It groups the page's words into text
// blocks, grows columns of vertically aligned words and blocks, joins columns sharing a header line
// into tables and recognises the item-line table and the tax table; it also reads the invoice
// number under or beside an invoice-number label. The page analysis runs it once the page's number
// blocks are final. Plain class; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/analysis/NumBlock.h"
#include "core/analysis/OCRWord.h"
#include "core/analysis/TableColumn.h"
#include "core/analysis/TextBlock.h"
#include "core/analysis/TextTable.h"
#include "core/foundation/String.h"

class CLogger;

// Header keywords (upper-case Windows-1252, null-terminated lists).
extern const char* const sKeyWordPosition[];
extern const char* const sKeyWordArtikel[];
extern const char* const sKeyWordBezeichnung[];
extern const char* const sKeyWordMenge[];
extern const char* const sKeyWordEPreis[];
extern const char* const sKeyWordPreis[];
extern const char* const sKeyWordNetto[];
extern const char* const sKeyWordSteuer[];
extern const char* const sKeyWordSteuerSatz[];
extern const char* const sKeyWordBrutto[];
extern const char* const sKeyWordSteuerCode[];
extern const char* const sKeyWordRechnNr[];
// Headers written on two lines ("GESAMT" over "PREIS", "EINZEL" over "PREIS"); no header test
// reads them.
extern const char* const sKeyWordPreisZeile1[];
extern const char* const sKeyWordPreisZeile2[];
extern const char* const sKeyWordEPreisZeile1[];

// Index of the leftmost of the list's leading words on the base line (the first word's when -1);
// the last word of the list is not compared, and with two words or fewer the first is taken.
int LeftWordHelper(const std::vector<COCRWord*>& aWords, int nBaseLine);

class CTableAnalyzer {
public:
    CTextTable* pSteuerTab = nullptr;  // the tax table found; one of aTables
    CTextTable* pPosTab = nullptr;     // the item-line table found; one of aTables
    int32_t nPage = 0;
    CString sRechnNr;  // invoice number read from the table header
    // Which column box the word tests use: the blocks' box (1) or the words' box.
    static constexpr int32_t kRectSelBlocks = 1;
    int32_t nRectSel = kRectSelBlocks;

    CTableAnalyzer() = default;
    CTableAnalyzer(const CTableAnalyzer&) = delete;
    CTableAnalyzer& operator=(const CTableAnalyzer&) = delete;

    // Deletes all columns, tables and text blocks.
    void Free();
    // The whole analysis of one page. The words and number blocks must outlive the results.
    void AnalyzePage(CLogger* pLogger, COCRWord* pPageWords, int nPageWords, const std::vector<CNumBlock*>& aPageNumBlocks,
                     int nPageNumber);

    void BuildBlockList();
    // The column grown from the word at nIndex, not yet added; null when it took nothing.
    std::unique_ptr<CTabCol> BuildTabCol(int nIndex);
    bool BuildTables();
    void ReadKopfValues();

    COCRWord* GetWordAt(int i) const;
    int GetWordIndex(const COCRWord* pWord) const;
    // The first word after nIndex overlapping left to right and lying more than half its height
    // below the word at nIndex; nIndex moves to it.
    COCRWord* GetWordBelow(int& nIndex, int nLeft, int nRight) const;
    // The same over the text blocks.
    CTextBlock* GetBlockBelow(int& nIndex, int nLeft, int nRight) const;
    // The nearest word before pWord overlapping left to right and lying more than half its height
    // above it; null when there is none or it lies more than half its height above nLimit.
    COCRWord* GetWordAbove(const COCRWord* pWord, int nLeft, int nRight, int nLimit) const;
    CTextBlock* GetBlock(const COCRWord* pWord) const;
    int GetBlockIndex(const COCRWord* pWord) const;
    // The first block on the base line (within half its height) overlapping left to right.
    CTextBlock* GetBlock(int nBaseLine, int nLeft, int nRight) const;
    CNumBlock* GetNumBlock(const CTextBlock* pBlock) const;
    // The first column whose block box meets the word's box and that takes the word.
    CTabCol* GetCol(COCRWord* pWord);

    const std::vector<std::unique_ptr<CTabCol>>& Cols() const { return aCols; }
    const std::vector<std::unique_ptr<CTextTable>>& Tables() const { return aTables; }
    const std::vector<std::unique_ptr<CTextBlock>>& Blocks() const { return aBlocks; }
    void Dump(const char* szTitle) const;

private:
    // A word of more than two characters without digits inside a column heads its own column when
    // the column grown from it holds amounts.
    bool bStartsAmountColumn(int nIndex);
    // The block's text when it meets one of the page's number blocks.
    bool ReadRechnNr(const CTextBlock* pBlock);

    std::vector<CNumBlock*> aNumBlocks;  // the page's; not owned
    int32_t nWords = 0;
    COCRWord* pWords = nullptr;  // not owned
    std::vector<std::unique_ptr<CTabCol>> aCols;
    std::vector<std::unique_ptr<CTextTable>> aTables;
    std::vector<std::unique_ptr<CTextBlock>> aBlocks;
    CLogger* pLogger = nullptr;  // not owned
};

// COCRPageLoader: the words of one recognised page and the page statistics every analysis step
// relies on: the flat word array in reading order, the text lines, the page size and text extent,
// the character-size histogram, the typical word height, the line pitch and the page slope.
// LoadWords builds all of it from a page text. One analysis thread uses a loader at a time;
// m_bStopRequest may be set from the thread that controls the document.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/analysis/OCRWord.h"
#include "core/analysis/TextLine.h"
#include "core/foundation/ErrorHandler.h"
#include "core/foundation/Logger.h"

class CEnv;
class COCRTextePageBuilder;

class COCRPageLoader : public CErrorHandler {
public:
    static constexpr int kCharSizeSlots = 82;  // heights 1..80, slot 81 for any other height

    int32_t m_nMedianHeight = 0;
    int32_t m_nTypicalHeight = 0;  // typical word height H of the page
    int32_t m_nHalfHeight = 0;
    int32_t m_nLinePitch = 0;      // smallest bottom-line distance above the noise limit; 0 none
    float m_fSlope = 0.0f;
    std::vector<std::unique_ptr<COCRWord>> m_aWords;  // working copies; the lines point at them
    bool m_bFinished = false;
    std::atomic<bool> m_bStopRequest{false};
    bool m_bAborted = false;
    int32_t m_nPage = 0;
    CLogger m_Logger;  // the page's analysis log; writes only while open
    int32_t m_anCharSize[kCharSizeSlots] = {};
    int32_t m_nCols = 0;
    int32_t m_nRows = 0;
    int32_t m_nMidCol = 0;
    int32_t m_nMinLeft = 999999;
    int32_t m_nMaxRight = 0;
    int32_t m_nMinBaseLine = 99999;
    int32_t m_nMaxBaseLine = 0;
    int32_t m_nCharWidth = 10;
    int32_t m_nCharSize = 20;  // most frequent character height
    int32_t m_nLineTolerance = 20;
    std::vector<COCRWord> m_pWords;  // reading order; the first m_nLastWord entries are in use
    int32_t m_nAllocatedWords = 0;
    int32_t m_nLastWord = 0;
    int32_t m_nDocumentKey = 0;
    std::vector<std::unique_ptr<CTextLine>> m_aTextLines;  // top to bottom
    // Working lists of the earlier reading-order sort of word records: the page's records, and
    // the ones sorted so far in reading order.
    std::vector<std::unique_ptr<COCRWord2>> m_aSortWords;
    std::vector<COCRWord2*> m_aSortedWords;

    // pEnv (null: the real one) carries the page text file and the page log; it must outlive
    // the loader.
    explicit COCRPageLoader(CEnv* pEnv = nullptr);

    // Builds words, statistics and lines from a page text. False with code 7 when the lines hold
    // more words than the array (cannot happen with a consistent record) or code 10 when memory
    // runs out; a stop request before the words are read gives true with no words.
    bool LoadWords(const COCRTextePageBuilder& page, int nWidth, int nHeight);
    // Reads the page text file and builds from it with the page size of its header. Code 1 when
    // the file cannot be read, 7 when the build fails.
    bool LoadWords(const char* szPath);
    // The earlier builder: the words (split and counted as LoadWords does) are ordered in place
    // by an insertion sort, then gathered into lines by a moving window of lines that takes each
    // word into the current or the next line, opens a new line below, and splits a line that
    // jumps in base line. No slope correction and no fragment merging. szLogPath is not used: the
    // trace goes to the page log.
    bool LoadWordsOld(const COCRTextePageBuilder& page, int nWidth, int nHeight, const char* szLogPath);

    void Free();
    void ResetCharSizeArray();
    void CountCharSize(int nHeight);
    // m_nCharSize = the most frequent height (the smallest on ties); 0 for an empty histogram.
    void SetCharInfo();
    // Grows the word array by one zeroed entry.
    void ReallocOneMore();
    // True (and a page-log line) when a stop was requested; sets m_bAborted.
    bool ShouldAbort();
    void CloseLog();
    // Writes the header when given, then the array words from nFirst, nCount of them (up to
    // m_nLastWord when 0), to the page log.
    void DumpWordList(const char* szHeader, int nFirst, int nCount);
    // "*********** Zeilen <text>" and every line to the page log.
    void DumpZeilen(const char* szText);
    // Test aid for pages whose words carry running numbers: logs every word with its number and
    // the one before ("ERROR" where they do not continue, "APPEND" where the next word continues
    // the number), then "CHECK %d ERRORS" or "CHECK OK"; the number of errors.
    int CheckWordList(const char* szHeader);
    // Removes array word nIndex (its texts released); code 8 at or behind m_nLastWord.
    bool WordListRemoveAt(int nIndex);
    // Moves array word nSource to nDest, shifting the words between; code 8 for equal positions,
    // a position at or behind m_nLastWord, or an array without a spare entry.
    bool WordListMoveTo(int nSource, int nDest);

    // The earlier sort of word records (m_aSortWords into m_aSortedWords), a line at a time.
    // Fills m_aSortWords with the page's records, none sorted.
    void LoadSortWords(const COCRTextePageBuilder& page);
    // The top-left record not sorted yet: the leftmost of those on the topmost base line (within
    // half a height); null when every record is sorted.
    COCRWord2* LeftTopOfSort();
    // The unsorted record nearest right of the record on its line (10 pixels of overlap allowed);
    // null when none.
    COCRWord2* LoadLettersFindNearestWordInLine(const COCRWord2& word);
    // Where the record goes in m_aSortedWords: behind every sorted record of a higher line or
    // further left on its line.
    int LoadLettersFindPosToInsert(const COCRWord2& word) const;
    // Sorts the line that starts with the record: it and the nearest records to its right, each
    // marked and inserted into m_aSortedWords. The number of records sorted.
    int RightOfSort(COCRWord2* pStart);

    // Box height clamped to [H / 2, H]; m_nMedianHeight while H is unknown.
    int EffectiveHeight(const COCRWord& word) const;
    // Median box height of the line's words, clamped the same way.
    int EffectiveHeight(const CTextLine& line) const;

    using SavedRect = std::pair<COCRWord*, CRect>;
    // The slope (dy / dx) that lines the word bottoms up best, refined to the median slope of the
    // pairs it lines up, where it lines up clearly more pairs than slope 0; otherwise the median
    // slope of word pairs that stand close in height and apart in x, kept only while below the
    // correction threshold or where it passes the same test. 0 for fewer than 4 words.
    static float ComputePageSlope(const std::vector<COCRWord*>& aWords);
    // Shears the boxes vertically about the mean word centre so that the slope vanishes; the old
    // boxes go to aSaved.
    static void ApplyRotation(const std::vector<COCRWord*>& aWords, float fSlope, std::vector<SavedRect>& aSaved);
    static void RestoreRects(const std::vector<SavedRect>& aSaved);
    // Median bottom edge of the line's words, cached in m_nBaseLine; 0 for an empty line.
    static int MedianBaseline(CTextLine& line);
    static int MinHorizontalGap(const CTextLine& a, const CTextLine& b);
    static int NearestWordBaselineDiff(const CTextLine& a, const CTextLine& b);
    static int BoundaryBaselineDiff(const CTextLine& a, const CTextLine& b);
    // Mean box height of the line's words; 0 for an empty line.
    static int AvgFontHeight(const CTextLine& line);
    // How many other lines with words overlap the line horizontally by more than 3 pixels and
    // stand above it (smaller median base line).
    int ComputeColumnRank(const CTextLine& line) const;

    // Joins lines that the recognition delivered in pieces; passes repeat until nothing joins.
    void MergeFragments(double fFactor);
    bool ShouldMerge(CTextLine& a, CTextLine& b, double fFactor, int nGap) const;

private:
    // The first steps of both builders: statistics reset, words made from the records and counted,
    // working copies made. False when there is nothing to build (a stop request or no words).
    bool ReadPageWords(const COCRTextePageBuilder& page, int nWidth, int nHeight);
    const char* SortWordText(const COCRWord2& word) const;
    void MakeWordsFromRecords(const COCRTextePageBuilder& page);
    void LogRecords(const COCRTextePageBuilder& page);
    void ComputeTypicalHeight();
    void ComputeLinePitch();
    void AssignWordsToLines();
    bool BuildWordArray();
    void SetTypicalHeight(int nHeight);

    CEnv* m_pEnv;
    const COCRTextePageBuilder* m_pSortPage = nullptr;  // texts of m_aSortWords, for the log
};

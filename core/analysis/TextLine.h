// CTextLine: one text line of a page: its words (not owned) left to right, its box and its base
// line, the geometric tests the line builder uses, and the builders that cut text blocks out of
// the line for the analysis. Plain class; one thread at a time.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "core/analysis/OCRWord.h"
#include "core/foundation/Rect.h"

class CLogger;
class CTextBlock;

class CTextLine {
public:
    static constexpr int32_t kBaseLineUnknown = INT_MIN;

    int32_t m_nBaseLine = kBaseLineUnknown;  // median of the words' bottom edges once computed
    int32_t m_nCapHeight = 0;
    CRect m_rect;                            // union of the words' boxes
    std::vector<COCRWord*> m_aWordList;      // not owned; left to right after SortWordsByX
    CLogger* m_pLogger = nullptr;            // the page log, not owned

    explicit CTextLine(CLogger* pLogger = nullptr) : m_pLogger(pLogger) {}

    // Appends the word (no sorting), grows the box and forgets the base line.
    void AddWord(COCRWord* pWord);
    // Ascending left edge; words with equal left edges keep no defined order.
    void SortWordsByX();
    // Takes over the other line's words in their order and empties it.
    void AbsorbLine(CTextLine& other);
    // Whether a word of the line overlaps pWord horizontally by at least nMinOverlap pixels while
    // their bottoms differ by more than 0.4 * nTypicalHeight. False for an empty line or a height
    // of 0 or less.
    bool HasVerticalConflict(const COCRWord& word, int nTypicalHeight, int nMinOverlap) const;
    bool HasVerticalConflictWithLine(const CTextLine& other, int nTypicalHeight, int nMinOverlap) const;
    // The smallest horizontal gap between the word and a word of the line (0 for overlapping
    // boxes) and, through pnIndex, the first word with it; INT_MAX for an empty line.
    int NearestWordGap(const COCRWord& word, int* pnIndex) const;
    // Whether the word continues this line: no vertical conflict, the nearest word at most nMaxGap
    // away, and bottoms within fFactor * nRefHeight (at least 4) of each other.
    bool BelongsToLine(const COCRWord& word, double fFactor, int nMaxGap, int nTypicalHeight,
                       int nRefHeight) const;
    // Joins a digit word, a lone comma and a digit word into one amount word (1234 , 56 ->
    // 1234,56). The joined-in words leave the line and stay with their owner.
    void Optimize();
    // The first word with the word's base line and left edge; its position in nIndex.
    bool FindWord(const COCRWord& word, int& nIndex) const;
    // Moves nIndex one word left or right and returns that word; null (nIndex unchanged) at the
    // line's end.
    COCRWord* LeftWord(int& nIndex) const;
    COCRWord* RightWord(int& nIndex) const;
    COCRWord* GetWord(int nIndex) const;
    // Block of the words starting near x0 (at most 14 pixels left of it) and more than half
    // before x1, continued while the gaps stay within the starting word's height.
    bool GetTextBlockBetween(CTextBlock& block, int x0, int x1) const;
    // Block of the words starting near x0, continued while gaps stay within nFactor heights.
    bool GetTextBlockStartAt(CTextBlock& block, int x0, int nFactor) const;
    // Block starting with the word right of position nIndex.
    bool GetTextBlock(CTextBlock& block, int nIndex) const;
    // Empties the word list; the words stay where they are.
    void Free() { m_aWordList.clear(); }
    void Dump(CLogger& logger) const;

private:
    bool ContinueBlock(CTextBlock& block, int nStart, int nMaxGap) const;
};

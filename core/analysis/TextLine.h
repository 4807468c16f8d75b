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
    // State of the incremental insertion below (FindPosition and its users).
    static constexpr int32_t kNoNeighbour = 10000;
    int32_t m_nIndexUeberschneidung = -1;  // first word the word looked for overlaps; -1 none
    int32_t m_nOptIndex = -1;              // where the word goes; -1 when it overlaps a word
    int32_t m_nDiffBaseLeft = kNoNeighbour, m_nDiffBaseRight = kNoNeighbour;  // word minus neighbour
    int32_t m_nDiffTopLeft = kNoNeighbour, m_nDiffTopRight = kNoNeighbour;
    COCRWord* m_pLeftWord = nullptr;
    COCRWord* m_pRightWord = nullptr;
    int32_t m_nMinBaseDiff;       // a neighbour's difference is accepted strictly between these
    int32_t m_nMaxBaseDiff = 30;
    int32_t m_nPosCode = 5;       // SameLine's verdict, 0 (fits both neighbours) to 5 (fits none)
    CLogger* m_pLogger = nullptr;            // the page log, not owned

    explicit CTextLine(CLogger* pLogger = nullptr, int nMinBaseDiff = -30)
        : m_nMinBaseDiff(nMinBaseDiff), m_pLogger(pLogger) {}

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

    // ---- Incremental insertion: a word at a time, in left-to-right order ----
    // Looks for the word's place among the line's words: the neighbours left and right of it
    // (their base-line and top differences), the insert position, or the first word it overlaps
    // (10 pixels of overlap allowed). nLineDistance receives the word's base line minus the
    // nearest neighbour's (the line's bottom without one). True when the word has a place.
    bool FindPosition(const COCRWord& word, int& nLineDistance);
    // Whether the word found by FindPosition stands on this line: each neighbour's base-line and
    // top differences lie strictly between m_nMinBaseDiff and m_nMaxBaseDiff. m_nPosCode: 0 both
    // neighbours fit, 1 the only (left) one, 2 the only (right) one, 3 the left of two, 4 the right
    // of two, 5 none.
    bool SameLine();
    // Inserts the word at m_nOptIndex (not owned).
    bool Insert(COCRWord* pWord);
    // FindPosition, SameLine and Insert.
    bool FindPosInsert(COCRWord* pWord);
    // Moves the words from m_nIndexUeberschneidung on into newLine; a later word stays when its
    // base line is nearer to its left neighbour's than to newLine's last word.
    bool Split(CTextLine& newLine);
    // Puts the word in the place of the word it overlaps (m_nIndexUeberschneidung) and inserts the
    // displaced word into prevLine. False, the line unchanged, when prevLine has no place for it.
    bool Replace(COCRWord* pWord, CTextLine& prevLine);
    // Moves into this line the words of the other line whose base line lies at most half their
    // height above this line's nearest word.
    int MoveWordsIfNeeded(CTextLine& other);
    // The first word starting right of the word's right edge minus 10, else the last word; null
    // for an empty line.
    COCRWord* FindNearestWord(const COCRWord& word) const;
    // Inserts the word in left-to-right order when its base line lies less than m_nCapHeight
    // below its left neighbour's (the right one's for the first word).
    bool AddOnDemand(COCRWord* pWord);

private:
    bool ContinueBlock(CTextBlock& block, int nStart, int nMaxGap) const;
};

// Horizontal distance of two boxes, 0 when they overlap or touch.
inline int WordGap(const CRect& a, const CRect& b) {
    if (b.left - a.right > 0)
        return b.left - a.right;
    if (a.left - b.right > 0)
        return a.left - b.right;
    return 0;
}

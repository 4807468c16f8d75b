// CTextBlock: a run of adjacent words of one text line, with the joined text and upper-case text,
// its box, its words (not owned), their index range in the line and the summed character counters.
// The analysis cuts blocks out of lines (CTextLine's block builders) and grows or shrinks them word
// by word. Plain class; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/analysis/OCRWord.h"
#include "core/foundation/Rect.h"
#include "core/foundation/String.h"

class CLogger;

class CTextBlock {
public:
    CString m_sText;       // word texts joined by blanks (no blank before a word added on the left)
    CString m_sTextUpper;  // the upper-case texts joined the same way
    int32_t m_nBaseLine = 0;  // base line of the starting word
    int32_t m_nHeight = 0;    // character height the block works with
    CRect m_rect;
    std::vector<COCRWord*> m_aWordList;  // left to right, not owned
    int32_t m_nFirstWordIndex = 0;       // positions of the first and last word in the line
    int32_t m_nLastWordIndex = 0;
    int32_t m_nDigits = 0;
    int32_t m_nNonDigits = 0;
    int32_t m_nLetters = 0;
    int32_t m_nLastBaseLine = 0;  // base line of the word appended last
    CLogger* m_pLogger = nullptr;  // not owned; may be null

    // Starts the block with pWord at nIndex when given, else leaves it empty with both indexes
    // nIndex.
    explicit CTextBlock(CLogger* pLogger = nullptr, COCRWord* pWord = nullptr, int nIndex = 0);

    // Empties the block and takes the word's texts, box, base line, height and counters.
    void Start(COCRWord* pWord, int nIndex);
    // Adds the word on the right when it fits the block's height, base line and spacing; false
    // (block unchanged, except that a block of height 9 or less may take the word's height) when
    // it does not.
    bool Append(COCRWord* pWord, int nIndex);
    // Adds the word on the left, its text joined without a blank, when it stands at the block's
    // height and not further left than nFactor / 10 mean character widths; the word or null.
    COCRWord* AppendLeftWord(COCRWord* pWord, int nIndex, int nFactor);
    // Puts the word first, its text joined without a blank; base line, height and sums stay.
    void PrependWord(COCRWord* pWord, int nIndex);
    // Takes the first word out of the block; false for an empty block.
    bool RemoveLeftWord();
    // Marks every word of the block as used up; the block itself is unchanged.
    void RemoveAllWords();
    void Free();
    // The word stands on the block's base line (within half the block's height) at a height that
    // differs by less than 3.
    bool IsSameBaseline(const COCRWord* pWord) const;
    // Appends a word of the block's line and height that starts right of every word of the block
    // and at most one height beyond its right edge; a word already in the block is accepted.
    bool AddIfNotIn(COCRWord* pWord);
    // Whether the block starts with one of the keywords (score 90 or more; a keyword of several
    // words continued by the block's next words). Words of the following block that the keyword
    // took are removed from its left side.
    bool bIsOneOfMultiple(const char* const* aKeywords, CTextBlock& next);
    // "%4d %4d,%4d,%4d,%4d %2d %s": base line, box, height, text.
    std::string sDump() const;
    void Dump() const;
};

/*
 * Checks the text line: growing its box as words are added, the vertical tests that decide whether
 * a word joins the line or conflicts with it, joining amounts split at the comma, word lookup and
 * stepping to neighbours, and reading text blocks between or from positions. The second fixture
 * covers the incremental insertion: finding a position and its code, inserting, splitting at a
 * noted overlap, replacing an overlapped word, and moving words between lines. Words are kept in a
 * deque, so the pointers handed to the line stay valid when more words are pushed.
 */
#include "core/analysis/TextLine.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/analysis/TextBlock.h"
#include "core/analysis/tests/WordFixtures.h"

namespace {

class TextLineTest : public ::testing::Test {
protected:
    // Makes a word, stores it in m_words and adds its address to m_line; the returned pointer
    // stays valid for the whole test.
    COCRWord* Add(const char* szText, int nLeft, int nTop, int nRight, int nBottom) {
        m_words.push_back(MakeWord(szText, nLeft, nTop, nRight, nBottom));
        m_line.AddWord(&m_words.back());
        return &m_words.back();
    }
    std::deque<COCRWord> m_words;
    CTextLine m_line;
};

// Setting the base line by hand and then adding a word shows that AddWord resets it to unknown.
// Words keep the order in which they were added until SortWordsByX is called.
TEST_F(TextLineTest, AddWordGrowsTheBoxAndForgetsTheBaseLine) {
    Add("B", 100, 80, 150, 100);
    m_line.m_nBaseLine = 100;
    Add("A", 10, 82, 50, 104);
    EXPECT_EQ(m_line.m_rect, (CRect{10, 80, 150, 104}));
    EXPECT_EQ(m_line.m_nBaseLine, CTextLine::kBaseLineUnknown);
    m_line.SortWordsByX();
    EXPECT_STREQ(m_line.GetWord(0)->sText.c_str(), "A");
}

// With reference height 8 the allowed shift of the bottom is 4 px: "same" ends at 104, 4 below
// 100, and "off" ends at 105. The third argument is the largest gap: "same" starts 50 - 40 = 10 px
// from the word.
TEST_F(TextLineTest, BelongsToLineWithASmallReferenceHeightAllowsFourPixels) {
    Add("Wort", 0, 92, 40, 100);
    COCRWord same = MakeWord("x", 50, 96, 60, 104);
    COCRWord off = MakeWord("x", 50, 97, 60, 105);
    EXPECT_TRUE(m_line.BelongsToLine(same, 0.45, 100, 8, 8));
    EXPECT_FALSE(m_line.BelongsToLine(off, 0.45, 100, 8, 8));
    EXPECT_TRUE(m_line.BelongsToLine(MakeWord("x", 50, 80, 60, 109), 0.45, 100, 20, 20));  // 0.45 * 20 = 9
    EXPECT_FALSE(m_line.BelongsToLine(same, 0.45, 9, 8, 8));                                // gap 10 > 9
}

// A conflict needs at least 3 px of horizontal overlap: 100 - 97 = 3 counts, 100 - 98 = 2 does
// not. A top 8 px below the line's top, which is 0.4 of the height 20, is still tolerated. A
// height of 0 or an empty line never conflicts.
TEST_F(TextLineTest, VerticalConflictNeedsOverlapAndADifferentBottom) {
    Add("Wort", 0, 80, 100, 100);
    EXPECT_TRUE(m_line.HasVerticalConflict(MakeWord("x", 97, 100, 130, 109), 20, 3));
    EXPECT_FALSE(m_line.HasVerticalConflict(MakeWord("x", 98, 100, 130, 109), 20, 3));  // 2 pixels overlap
    EXPECT_FALSE(m_line.HasVerticalConflict(MakeWord("x", 50, 88, 130, 108), 20, 3));   // 8 = 0.4 * 20
    EXPECT_FALSE(m_line.HasVerticalConflict(MakeWord("x", 50, 100, 130, 130), 0, 3));
    EXPECT_FALSE(CTextLine().HasVerticalConflict(MakeWord("x", 50, 100, 130, 130), 20, 3));
}

// The comma and the digit groups on each side become one word: its right edge is the right edge of
// "56", and its digit count is 4 + 2 = 6, so the list shrinks from 4 words to 2.
TEST_F(TextLineTest, OptimizeJoinsAmountsSplitAtTheComma) {
    Add("Summe", 0, 80, 80, 100);
    Add("1234", 100, 80, 150, 100);
    Add(",", 152, 95, 156, 102);
    Add("56", 160, 80, 185, 100);
    m_line.Optimize();
    ASSERT_EQ(m_line.m_aWordList.size(), 2u);
    EXPECT_STREQ(m_line.GetWord(1)->sText.c_str(), "1234,56");
    EXPECT_EQ(m_line.GetWord(1)->rect.right, 185);
    EXPECT_EQ(m_line.GetWord(1)->nDigits, 6);
}

// Each triple here fails one condition, so all six words stay. "5a" is not all digits, and "77"
// begins 600 - 430 = 170 px after "34", more than twice its height of 20.
TEST_F(TextLineTest, OptimizeLeavesNonDigitNeighboursAndWideGaps) {
    Add("12", 100, 80, 150, 100);
    Add(",", 152, 95, 156, 102);
    Add("5a", 160, 80, 185, 100);  // not digits only
    Add("34", 400, 80, 430, 100);
    Add(",", 432, 95, 436, 102);
    Add("77", 600, 80, 620, 100);  // 170 pixels from 34: more than twice its height
    m_line.Optimize();
    EXPECT_EQ(m_line.m_aWordList.size(), 6u);
}

// FindWord compares positions, not text: a word with a different text, top and right still matches
// "B", but a bottom 1 px lower does not. RightWord and LeftWord move nIndex only when a neighbour
// exists and return nullptr without moving it at either end.
TEST_F(TextLineTest, FindWordAndNeighbours) {
    Add("A", 0, 80, 20, 100);
    Add("B", 30, 80, 50, 100);
    int nIndex = -1;
    EXPECT_TRUE(m_line.FindWord(MakeWord("other text", 30, 70, 99, 100), nIndex));
    EXPECT_EQ(nIndex, 1);
    EXPECT_FALSE(m_line.FindWord(MakeWord("B", 30, 80, 50, 101), nIndex));
    EXPECT_EQ(m_line.RightWord(nIndex), nullptr);
    EXPECT_EQ(nIndex, 1);
    EXPECT_STREQ(m_line.LeftWord(nIndex)->sText.c_str(), "A");
    EXPECT_EQ(nIndex, 0);
    EXPECT_EQ(m_line.LeftWord(nIndex), nullptr);
    EXPECT_EQ(m_line.GetWord(2), nullptr);
    EXPECT_EQ(m_line.GetWord(-1), nullptr);
}

// The block starts on the first word whose left edge lies at most 14 px left of x0: 200 - 188 = 12
// takes "Rechnung", while 203 - 188 = 15 skips it for "Nr". The block stops before "4711", whose
// gap of 400 - 310 = 90 exceeds the starting word's height of 20. Since "Rechnung" has its middle
// at 234, x1 = 230 ends before it, and x0 = 460 lies right of every word.
TEST_F(TextLineTest, TextBlockBetweenStartsUpToFourteenPixelsLeftOfX0) {
    Add("Rechnung", 188, 80, 280, 100);
    Add("Nr", 290, 80, 310, 100);
    Add("4711", 400, 80, 450, 100);  // 90 pixels on: beyond the starting word's height
    CTextBlock block;
    ASSERT_TRUE(m_line.GetTextBlockBetween(block, 200, 600));
    EXPECT_STREQ(block.m_sText.c_str(), "Rechnung Nr");
    EXPECT_EQ(block.m_nFirstWordIndex, 0);
    ASSERT_TRUE(m_line.GetTextBlockBetween(block, 203, 600));  // 15 pixels left: starts at Nr
    EXPECT_STREQ(block.m_sText.c_str(), "Nr");
    EXPECT_FALSE(m_line.GetTextBlockBetween(block, 200, 230));  // x1 before the word's middle
    EXPECT_FALSE(m_line.GetTextBlockBetween(block, 460, 600));
}

// The gap from "Nr" to "4711" is 30. With factor 1 the limit is the height 20, so the block ends
// at "Nr"; with factor 2 the limit becomes 40 and "4711" is taken.
TEST_F(TextLineTest, TextBlockStartAtWidensTheGapByTheFactor) {
    Add("Rechnung", 188, 80, 280, 100);
    Add("Nr", 290, 80, 310, 100);
    Add("4711", 340, 80, 380, 100);  // 30 pixels on
    CTextBlock block;
    ASSERT_TRUE(m_line.GetTextBlockStartAt(block, 190, 1));
    EXPECT_STREQ(block.m_sText.c_str(), "Rechnung Nr");
    ASSERT_TRUE(m_line.GetTextBlockStartAt(block, 190, 2));
    EXPECT_STREQ(block.m_sText.c_str(), "Rechnung Nr 4711");
}

// The position is the index of a word, and the block begins at the word after it. Position 2 is
// the last word, so nothing follows it; 3 and -1 lie outside the list.
TEST_F(TextLineTest, TextBlockStartsRightOfThePosition) {
    Add("IBAN:", 0, 80, 60, 100);
    Add("DE02", 70, 80, 120, 100);
    Add("1203", 130, 80, 180, 100);
    CTextBlock block;
    ASSERT_TRUE(m_line.GetTextBlock(block, 0));
    EXPECT_STREQ(block.m_sText.c_str(), "DE02 1203");
    EXPECT_EQ(block.m_nFirstWordIndex, 1);
    EXPECT_EQ(block.m_nLastWordIndex, 2);
    EXPECT_FALSE(m_line.GetTextBlock(block, 2));
    EXPECT_FALSE(m_line.GetTextBlock(block, 3));
    EXPECT_FALSE(m_line.GetTextBlock(block, -1));
}

}  // namespace

namespace {

// The incremental insertion, on words 20 px high whose base lines are given.
class TextLineInsertTest : public TextLineTest {
protected:
    // Builds a word 20 px high ending on nBase, keeps it alive in m_words and does not add it to
    // the line.
    COCRWord* Word(const char* szText, int nLeft, int nRight, int nBase) {
        m_words.push_back(MakeWord(szText, nLeft, nBase - 20, nRight, nBase));
        return &m_words.back();
    }
    // Collects the texts in list order, so each check also checks the order of the words.
    std::vector<std::string> Texts(const CTextLine& line) const {
        std::vector<std::string> a;
        for (const COCRWord* p : line.m_aWordList)
            a.push_back(p->sText.c_str());
        return a;
    }
};

// B's base line of 102 is 2 px below its neighbours'; this difference comes back in nDistance.
// Position code 0 means the word lies between a left and a right neighbour.
TEST_F(TextLineInsertTest, FindPositionPlacesAWordBetweenItsNeighbours) {
    Add("A", 0, 80, 100, 100);
    Add("C", 200, 80, 300, 100);
    int nDistance = 0;
    COCRWord* pB = Word("B", 120, 180, 102);
    ASSERT_TRUE(m_line.FindPosition(*pB, nDistance));
    EXPECT_EQ(m_line.m_nOptIndex, 1);
    EXPECT_EQ(nDistance, 2);
    EXPECT_STREQ(m_line.m_pLeftWord->sText.c_str(), "A");
    EXPECT_STREQ(m_line.m_pRightWord->sText.c_str(), "C");
    EXPECT_TRUE(m_line.SameLine());
    EXPECT_EQ(m_line.m_nPosCode, 0);
    ASSERT_TRUE(m_line.Insert(pB));
    EXPECT_EQ(Texts(m_line), (std::vector<std::string>{"A", "B", "C"}));

    // 30 px lower than both neighbours: not strictly within the limits
    EXPECT_FALSE(m_line.FindPosInsert(Word("D", 310, 400, 130)));
    EXPECT_EQ(m_line.m_nPosCode, 5);
    EXPECT_TRUE(m_line.FindPosInsert(Word("D", 310, 400, 129)));
    EXPECT_EQ(m_line.m_nPosCode, 1);
    // Overlapping A by more than 10 px: no place, the overlap noted
    EXPECT_FALSE(m_line.FindPosition(*Word("X", 50, 110, 100), nDistance));
    // X overlaps A from 50 to 100, so no position is found and the index of the overlapped word is
    // kept for Split or Replace.
    EXPECT_EQ(m_line.m_nIndexUeberschneidung, 0);
    // An index past the end of the list makes Insert fail.
    m_line.m_nOptIndex = 7;
    EXPECT_FALSE(m_line.Insert(pB));
}

// Split moves the words from the noted overlap index on into the other line and then clears the
// note, so a second Split without a new overlap fails.
TEST_F(TextLineInsertTest, SplitMovesTheWordsFromTheOverlapOn) {
    Add("A", 0, 80, 100, 100);
    Add("B", 120, 80, 200, 100);
    Add("C", 220, 110, 300, 130);
    Add("D", 320, 111, 400, 131);
    CTextLine below;
    m_line.m_nIndexUeberschneidung = 2;
    ASSERT_TRUE(m_line.Split(below));
    EXPECT_EQ(Texts(m_line), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Texts(below), (std::vector<std::string>{"C", "D"}));  // D is nearer to C than to B
    EXPECT_FALSE(m_line.Split(below));                                // no overlap noted any more
}

// W covers B's span from 120 to 200, so FindPosition fails and notes B. Replace then puts W in B's
// place and moves B into the other line.
TEST_F(TextLineInsertTest, ReplaceSwapsTheOverlappedWordIntoTheOtherLine) {
    Add("A", 0, 80, 100, 100);
    Add("B", 120, 110, 200, 130);
    CTextLine below;
    int nDistance = 0;
    COCRWord* pW = Word("W", 110, 210, 100);
    EXPECT_FALSE(m_line.FindPosition(*pW, nDistance));
    ASSERT_TRUE(m_line.Replace(pW, below));
    EXPECT_EQ(Texts(m_line), (std::vector<std::string>{"A", "W"}));
    EXPECT_EQ(Texts(below), (std::vector<std::string>{"B"}));
}

// A word of the other line moves when it stands no more than half a height, 10 px, above the base
// line of its nearest right-hand word. B stands 9 above C and moves; Z stands 40 above and stays.
// The return value counts the words moved.
TEST_F(TextLineInsertTest, MoveWordsIfNeededTakesWordsStandingAtMostHalfAHeightHigher) {
    Add("A", 0, 80, 100, 100);
    Add("C", 400, 80, 500, 100);
    CTextLine above;
    above.AddWord(Word("B", 200, 300, 91));   // 9 above C, the nearest word to its right
    above.AddWord(Word("Z", 600, 700, 60));   // 40 above C, the last word
    EXPECT_EQ(m_line.MoveWordsIfNeeded(above), 1);
    EXPECT_EQ(Texts(m_line), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Texts(above), (std::vector<std::string>{"Z"}));
    EXPECT_STREQ(m_line.FindNearestWord(*Word("Q", 800, 900, 100))->sText.c_str(), "C");  // none right: the last
    EXPECT_EQ(CTextLine().FindNearestWord(*Word("Q", 0, 10, 100)), nullptr);
}

// The new base line must lie strictly less than the cap height below the line's: 110 - 100 = 10 is
// refused, and 9 is accepted.
TEST_F(TextLineInsertTest, AddOnDemandNeedsABaseLineWithinTheCapHeight) {
    Add("A", 0, 80, 100, 100);
    m_line.m_nCapHeight = 10;
    EXPECT_FALSE(m_line.AddOnDemand(Word("B", 120, 200, 110)));
    EXPECT_TRUE(m_line.AddOnDemand(Word("B", 120, 200, 109)));
    EXPECT_EQ(Texts(m_line), (std::vector<std::string>{"A", "B"}));
}

}  // namespace

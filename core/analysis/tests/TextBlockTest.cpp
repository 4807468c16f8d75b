/*
 * Checks how a text block is built from OCR words: starting on one word, appending words on the
 * right within a gap and size limit, joining a word on the left with no blank, removing the
 * leftmost word or all words, and the dump line. Each test makes words with MakeWord from a box
 * and a text, then reads the block's public fields.
 */
#include "core/analysis/TextBlock.h"

#include <gtest/gtest.h>

#include "core/analysis/tests/WordFixtures.h"

namespace {

// A block started on a word of height 20 from x = 0 to 100 on base line 100.
class TextBlockTest : public ::testing::Test {
protected:
    COCRWord m_first = MakeWord("Betrag", 0, 80, 100, 100);
    // The block starts on m_first as word 3, so the first and last indices both begin at 3, and
    // the height comes from the word's box (100 - 80 = 20).
    CTextBlock m_block{nullptr, &m_first, 3};
};

TEST_F(TextBlockTest, StartTakesTheWord) {
    EXPECT_STREQ(m_block.m_sText.c_str(), "Betrag");
    EXPECT_STREQ(m_block.m_sTextUpper.c_str(), "BETRAG");
    EXPECT_EQ(m_block.m_rect, m_first.rect);
    EXPECT_EQ(m_block.m_nBaseLine, 100);
    EXPECT_EQ(m_block.m_nLastBaseLine, 100);
    EXPECT_EQ(m_block.m_nHeight, 20);
    EXPECT_EQ(m_block.m_nFirstWordIndex, 3);
    EXPECT_EQ(m_block.m_nLastWordIndex, 3);
    EXPECT_EQ(m_block.m_nLetters, 6);
}

// The gap is measured from the block's right edge to the new word's left edge. "12,50" starts 140
// - 100 = 40 px away, which is exactly twice the height of 20, so it is taken. "EUR" then starts
// 241 - 200 = 41 px away and is refused.
TEST_F(TextBlockTest, AppendAcceptsGapsUpToTwiceTheHeight) {
    COCRWord near = MakeWord("12,50", 140, 78, 200, 101);
    COCRWord far = MakeWord("EUR", 241, 80, 280, 100);
    EXPECT_TRUE(m_block.Append(&near, 4));
    EXPECT_FALSE(m_block.Append(&far, 5));
    EXPECT_STREQ(m_block.m_sText.c_str(), "Betrag 12,50");
    EXPECT_EQ(m_block.m_rect, (CRect{0, 78, 200, 101}));
    EXPECT_EQ(m_block.m_nLastWordIndex, 4);
    EXPECT_EQ(m_block.m_nLastBaseLine, 101);
    // The sums count "12,50" as 4 digits, and as non-digits the 6 letters of "Betrag" plus the
    // comma; the joining blank is counted in neither.
    EXPECT_EQ(m_block.m_nDigits, 4);
    EXPECT_EQ(m_block.m_nNonDigits, 7);
    ASSERT_EQ(m_block.m_aWordList.size(), 2u);
}

// Only a word standing lower than the base line is limited. A fresh block is used for the last
// check because appending "d" has already changed m_block.
TEST_F(TextBlockTest, AppendRefusesWordsStandingTooLowOrOfOtherSize) {
    COCRWord lowest = MakeWord("a", 100, 93, 120, 113);   // 13 below: a third of 40
    COCRWord tooLow = MakeWord("b", 100, 94, 120, 114);   // touches the block, 14 below
    COCRWord tooTall = MakeWord("c", 100, 59, 120, 100);  // height 41
    COCRWord higher = MakeWord("d", 100, 40, 120, 60);    // a higher word is not limited
    EXPECT_FALSE(m_block.Append(&tooLow, 4));
    EXPECT_FALSE(m_block.Append(&tooTall, 4));
    EXPECT_TRUE(m_block.Append(&higher, 4));
    CTextBlock other(nullptr, &m_first, 0);
    EXPECT_TRUE(other.Append(&lowest, 1));
}

// The gap limit follows the new word's height of 20, not the block's 8: 60 - 8 = 52 exceeds 40,
// while 20 - 8 = 12 passes and the block takes the height 20.
TEST(TextBlockSmallTest, AppendOnATinyBlockTakesTheWordsHeight) {
    COCRWord tiny = MakeWord("-", 0, 92, 8, 100);
    COCRWord word = MakeWord("Nr", 20, 80, 50, 100);
    COCRWord farWord = MakeWord("Nr", 60, 80, 90, 100);
    CTextBlock block(nullptr, &tiny, 0);
    EXPECT_FALSE(block.Append(&farWord, 1));  // 52 pixels away, more than twice 20
    EXPECT_EQ(block.m_nHeight, 8);
    EXPECT_TRUE(block.Append(&word, 1));
    EXPECT_EQ(block.m_nHeight, 20);
}

// The third argument, 10, is the allowed gap to the left word: "farLeft" ends 20 px before ",56".
// "lower" has its vertical middle at 102 against the block's 90. "euros" ends 1 px before the
// block and is joined directly.
TEST(TextBlockSmallTest, AppendLeftWordJoinsWithoutBlank) {
    COCRWord cents = MakeWord(",56", 200, 80, 230, 100);
    COCRWord euros = MakeWord("1.234", 140, 79, 199, 100);
    COCRWord farLeft = MakeWord("1.234", 100, 80, 180, 100);
    COCRWord lower = MakeWord("1.234", 140, 92, 199, 112);
    CTextBlock block(nullptr, &cents, 5);
    EXPECT_EQ(block.AppendLeftWord(&farLeft, 4, 10), nullptr);  // gap 20 > one character width
    EXPECT_EQ(block.AppendLeftWord(&lower, 4, 10), nullptr);    // middles 12 apart
    EXPECT_EQ(block.AppendLeftWord(&euros, 4, 10), &euros);
    EXPECT_STREQ(block.m_sText.c_str(), "1.234,56");
    EXPECT_STREQ(block.m_sTextUpper.c_str(), "1.234,56");
    EXPECT_EQ(block.m_rect, (CRect{140, 79, 230, 100}));
    EXPECT_EQ(block.m_nFirstWordIndex, 4);
    EXPECT_EQ(block.m_aWordList.front(), &euros);
    EXPECT_EQ(block.m_nDigits, 2);  // sums stay those of the block
}

// Removing the leftmost word recounts the letters from the words that remain: 3 for "Max" plus 6
// for "Muster" gives 9.
TEST(TextBlockSmallTest, RemoveLeftWord) {
    COCRWord a = MakeWord("Herr", 0, 80, 40, 100);
    COCRWord b = MakeWord("Max", 50, 80, 80, 100);
    COCRWord c = MakeWord("Muster", 90, 80, 150, 100);
    CTextBlock block(nullptr, &a, 2);
    ASSERT_TRUE(block.Append(&b, 3));
    ASSERT_TRUE(block.Append(&c, 4));
    EXPECT_TRUE(block.RemoveLeftWord());
    EXPECT_STREQ(block.m_sText.c_str(), "Max Muster");
    EXPECT_STREQ(block.m_sTextUpper.c_str(), "MAX MUSTER");
    EXPECT_EQ(block.m_rect.left, 50);
    EXPECT_EQ(block.m_nFirstWordIndex, 3);
    EXPECT_EQ(block.m_nLetters, 9);

    // A block with one word becomes empty after one removal, with a zero box and zero indices. A
    // second removal then finds nothing and returns false.
    CTextBlock single(nullptr, &a, 7);
    EXPECT_TRUE(single.RemoveLeftWord());
    EXPECT_STREQ(single.m_sText.c_str(), "");
    EXPECT_EQ(single.m_rect, CRect{});
    EXPECT_EQ(single.m_nFirstWordIndex, 0);
    EXPECT_EQ(single.m_nLastWordIndex, 0);
    EXPECT_FALSE(single.RemoveLeftWord());
}

// RemoveAllWords only marks each word with bRemoved; the block's text stays. The dump gives the
// base line, the box and the height, then the text.
TEST(TextBlockSmallTest, RemoveAllWordsMarksTheWords) {
    COCRWord a = MakeWord("01.02.2026", 0, 80, 100, 100);
    CTextBlock block(nullptr, &a, 0);
    block.RemoveAllWords();
    EXPECT_EQ(a.bRemoved, 1);
    EXPECT_STREQ(block.m_sText.c_str(), "01.02.2026");
    EXPECT_EQ(block.sDump(), " 100    0,  80, 100, 100 20 01.02.2026");
}

}  // namespace

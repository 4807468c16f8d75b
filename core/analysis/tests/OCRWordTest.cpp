/*
 * Checks COCRWord as MakeWord builds it from a text and a left, top, right, bottom rectangle. It
 * covers the counters derived from the upper-case text, the geometry, the base-only update and
 * MoveDataTo, copies, Append, the column-overlap tests and CRect::IntersectRect. Every test builds
 * its own words.
 */
#include "core/analysis/OCRWord.h"

#include <gtest/gtest.h>

#include <string>

#include "core/analysis/tests/WordFixtures.h"

namespace {

TEST(OCRWordTest, SetDataCountsCharactersOfTheUpperCaseText) {
    // Counters come from the upper text: in the first case its 8 bytes hold 2 digits and 6
    // letters, and those 6 letters are also its 6 non-digits.
    const struct {
        const char* szText;
        const char* szUpper;
        int nDigits, nLetters, nNonDigits;
    } aCases[] = {
        {"Stra\xC3\x9F"
         "e12",
         "STRA\xDF"
         "E12",
         2, 6, 6},
        {"\xE2\x82\xAC", "\x80", 0, 0, 1},                   // euro sign becomes one byte
        {"gr\xC3\xBC\xC3\x9F", "GR\xDC\xDF", 0, 4, 4},       // umlaut upper-cased, sharp s kept
        {"OK\xE2\x9C\x93" "5", "OK", 0, 2, 2},               // check mark has no single byte
        {"", "", 0, 0, 0},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szText);
        COCRWord word = MakeWord(c.szText, 0, 0, 10, 10);
        EXPECT_STREQ(word.sText.c_str(), c.szText);
        EXPECT_EQ(std::string(word.sTextUpper.c_str()), std::string(c.szUpper));
        EXPECT_EQ(word.nDigits, c.nDigits);
        EXPECT_EQ(word.nLetters, c.nLetters);
        EXPECT_EQ(word.nNonDigits, c.nNonDigits);
    }
}

TEST(OCRWordTest, SetDataTakesTheGeometryOfTheRecord) {
    // The base line is the bottom edge, 300, and the height is bottom minus top, 300 - 276 = 24.
    COCRWord word = MakeWord("Summe", 10, 276, 50, 300);
    EXPECT_EQ(word.rect, (CRect{10, 276, 50, 300}));
    EXPECT_EQ(word.nBaseline, 300);
    EXPECT_EQ(word.nHeight, 24);
    EXPECT_EQ(word.bRemoved, 0);
}

TEST(OCRWordTest, BaseOnlyKeepsTheUpperTextAndMoveEmptiesTheSource) {
    COCRWord word = MakeWord("Summe", 0, 0, 10, 10);
    // Text and rectangle change, but the upper text stays SUMME and the counters add up to zero.
    word.SetDataBaseeOnly("12,50", MakeRecord(20, 276, 80, 300));
    EXPECT_STREQ(word.sText.c_str(), "12,50");
    EXPECT_STREQ(word.sTextUpper.c_str(), "SUMME");
    EXPECT_EQ(word.nDigits + word.nLetters + word.nNonDigits, 0);
    EXPECT_EQ(word.rect, (CRect{20, 276, 80, 300}));

    COCRWord moved;
    word.bRemoved = 1;
    word.MoveDataTo(moved);
    EXPECT_STREQ(moved.sText.c_str(), "12,50");
    EXPECT_STREQ(moved.sTextUpper.c_str(), "SUMME");
    EXPECT_EQ(moved.rect, word.rect);
    EXPECT_EQ(moved.bRemoved, 1);
    EXPECT_STREQ(word.sText.c_str(), "");
    EXPECT_STREQ(word.sTextUpper.c_str(), "");
}

TEST(OCRWordTest, CopiesAreIndependent) {
    COCRWord word = MakeWord("12", 0, 0, 10, 10);
    COCRWord copy(word);
    copy.sText = "34";
    copy.UpdateValues();
    EXPECT_STREQ(word.sText.c_str(), "12");
    EXPECT_STREQ(copy.sTextUpper.c_str(), "34");
}

TEST(OCRWordTest, AppendJoinsTextsAndCounters) {
    COCRWord word = MakeWord("12", 100, 80, 120, 100);
    // The joined rectangle spans the first word's left to the second's right, 100 to 150, but
    // keeps the first word's top and bottom, 80 and 100; the comma is the only non-digit.
    word.Append(MakeWord(",50", 121, 70, 150, 101));
    EXPECT_STREQ(word.sText.c_str(), "12,50");
    EXPECT_STREQ(word.sTextUpper.c_str(), "12,50");
    EXPECT_EQ(word.nDigits, 4);
    EXPECT_EQ(word.nNonDigits, 1);
    EXPECT_EQ(word.rect, (CRect{100, 80, 150, 100}));
    EXPECT_EQ(word.nBaseline, 100);
}

// The result is 0 without column overlap, and otherwise this word's base line minus the other's,
// with 1 standing for equal base lines: 100 - 90 = 10 in the second check.
TEST(OCRWordTest, OverFlowColsTellsOverlapAndWhichWordIsLower) {
    COCRWord word = MakeWord("A", 100, 80, 150, 100);
    EXPECT_EQ(word.overFlowCols(MakeWord("B", 140, 80, 200, 100)), 1);   // same base line
    EXPECT_EQ(word.overFlowCols(MakeWord("B", 150, 70, 200, 90)), 10);   // right edge on its border
    EXPECT_EQ(word.overFlowCols(MakeWord("B", 151, 80, 200, 100)), 0);   // side by side
    EXPECT_EQ(word.overFlowCols(MakeWord("B", 20, 100, 120, 130)), -30);
}

// With true, the other word's left edge is measured against this word's right end; with false, its
// right edge against this word's left end. 10 px of overlap (100 - 90, 60 - 50) passes, while 5 or
// 9 px does not.
TEST(OCRWordTest, IsOverFlowColsKeepsATenPixelMargin) {
    COCRWord word = MakeWord("A", 50, 80, 100, 100);
    EXPECT_FALSE(word.IsOverFlowCols(MakeWord("B", 95, 80, 150, 100), true));
    EXPECT_TRUE(word.IsOverFlowCols(MakeWord("B", 90, 80, 150, 100), true));
    EXPECT_TRUE(word.IsOverFlowCols(MakeWord("B", 0, 80, 60, 100), false));
    EXPECT_FALSE(word.IsOverFlowCols(MakeWord("B", 0, 80, 59, 100), false));
}

TEST(OCRWordTest, LineHeightAndDump) {
    // The line height here is the bottom edge, 10, not the 7 px from top to bottom.
    EXPECT_EQ(MakeWord("x", 0, 3, 5, 10).nLineHeight(), 10);
    // Base line, left, top, right and bottom are padded to four places, then height and text
    // follow, all separated by semicolons.
    EXPECT_EQ(MakeWord("Summe", 10, 276, 50, 300).sDump(), " 300;  10; 276;  50; 300;24;Summe");
}

TEST(OCRWordTest, IntersectRect) {
    CRect r;
    EXPECT_TRUE(r.IntersectRect(CRect{0, 0, 10, 10}, CRect{5, 5, 20, 20}));
    EXPECT_EQ(r, (CRect{5, 5, 10, 10}));
    EXPECT_FALSE(r.IntersectRect(CRect{0, 0, 10, 10}, CRect{10, 0, 20, 10}));  // touching edges
    EXPECT_EQ(r, CRect{});
}

}  // namespace

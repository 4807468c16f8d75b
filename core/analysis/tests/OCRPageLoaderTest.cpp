/*
 * Loads word boxes from a page builder or a page text file into COCRPageLoader and checks the
 * result: a word array in reading order, text lines with base lines, a page slope and size
 * statistics. The fixture feeds boxes through COCRTextePageBuilder over an in-memory file system
 * and reads the loader's public members directly. Repeated loads on one loader check that each
 * load replaces the previous page's results. Stats tests call the static slope, rotation and
 * line-distance helpers on hand-built COCRWord and CTextLine objects made with MakeWord.
 * kRecognisedPage supplies a realistic straight page, which WordsOf can shear to test slope
 * estimation.
 */
#include "core/analysis/OCRPageLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/tests/WordFixtures.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// One word record as the tests feed it: its bytes and the pixel edges of its box, with every top
// smaller than its bottom.
struct Box {
    const char* szText;
    int nLeft, nTop, nRight, nBottom;
};

// Word boxes that Tesseract 5 (deu) gives for a rendered straight invoice page at 300 dpi, in its
// order: descenders and commas end boxes lower, a hyphen is a tiny box, "%" joins its number and
// the euro signs stand beside their amounts.
constexpr Box kRecognisedPage[] = {
    {"Rechnung", 257, 202, 586, 273},
    {"Nr.", 618, 202, 705, 257},
    {"2024-17", 736, 203, 1006, 259},
    {"Sehr", 252, 390, 346, 425},
    {"geehrte", 361, 391, 513, 434},
    {"Damen", 531, 391, 671, 425},
    {"und", 691, 391, 762, 425},
    {"Herren,", 781, 391, 926, 431},
    {"wir", 942, 391, 1001, 424},
    {"berechnen", 1016, 391, 1227, 425},
    {"Ihnen", 1248, 391, 1354, 425},
    {"folgende", 1371, 390, 1545, 434},
    {"Leistungen:", 1563, 391, 1793, 434},
    {"Beratung", 254, 474, 432, 517},
    {"und", 451, 474, 522, 508},
    {"Pr\xC3\xBC" "fung", 541, 473, 694, 517},
    {"der", 712, 474, 777, 508},
    {"Unterlagen", 794, 474, 1010, 517},
    {"vom", 1028, 482, 1110, 508},
    {"01.02.2026", 1128, 474, 1354, 508},
    {"(gypsy", 1371, 474, 1502, 517},
    {"jumps)", 1515, 474, 1650, 517},
    {"Position", 254, 595, 409, 647},
    {"Menge", 1253, 599, 1388, 642},
    {"Wartung", 251, 683, 419, 726},
    {"Heizungsanlage", 439, 683, 763, 726},
    {"2", 1252, 683, 1273, 716},
    {"Fahrtkosten", 254, 766, 488, 800},
    {"pauschal", 506, 766, 684, 809},
    {"1", 1255, 766, 1266, 799},
    {"Nettobetrag", 253, 891, 485, 934},
    {"MwSt.", 253, 973, 373, 1008},
    {"19%", 395, 974, 492, 1008},
    {"Summe", 253, 1072, 434, 1113},
    {"Bitte", 254, 1224, 340, 1258},
    {"\xC3\xBC" "berweisen", 357, 1224, 585, 1258},
    {"Sie", 603, 1223, 666, 1258},
    {"den", 681, 1224, 753, 1258},
    {"Betrag", 773, 1224, 901, 1267},
    {"bis", 919, 1224, 974, 1258},
    {"zum", 989, 1232, 1072, 1258},
    {"15.03.2026", 1093, 1224, 1315, 1258},
    {"auf", 1332, 1223, 1393, 1258},
    {"unser", 1409, 1232, 1521, 1258},
    {"Konto.", 1538, 1224, 1662, 1258},
    {"IBAN:", 255, 1308, 366, 1341},
    {"DEO2", 386, 1308, 494, 1342},
    {"1203", 514, 1308, 609, 1342},
    {"0000", 626, 1308, 723, 1342},
    {"0000", 741, 1308, 838, 1342},
    {"2020", 855, 1308, 953, 1342},
    {"51,", 970, 1308, 1028, 1348},
    {"BIC:", 1048, 1307, 1131, 1342},
    {"BYLADEM1001", 1150, 1308, 1458, 1342},
    {"-", 1482, 1327, 1493, 1330},
    {"Danke!", 1512, 1308, 1651, 1342},
    {"Mit", 253, 1391, 310, 1425},
    {"freundlichen", 324, 1390, 570, 1425},
    {"Gr\xC3\xBC\xC3\x9F" "en,", 588, 1390, 750, 1431},
    {"Ihre", 772, 1391, 844, 1425},
    {"Firma", 862, 1391, 975, 1425},
    {"Muster", 991, 1391, 1128, 1425},
    {"GmbH", 1143, 1390, 1270, 1425},
    {"&", 1288, 1392, 1315, 1425},
    {"Co.", 1331, 1390, 1397, 1425},
    {"KG", 1417, 1390, 1477, 1425},
    {"Betrag", 1879, 599, 2006, 642},
    {"480,00", 1876, 683, 2012, 723},
    {"\xE2\x82\xAC", 2027, 684, 2052, 717},
    {"45,50", 1876, 766, 1987, 806},
    {"\xE2\x82\xAC", 2002, 767, 2027, 800},
    {"525,50", 1877, 891, 2012, 931},
    {"\xE2\x82\xAC", 2027, 892, 2052, 925},
    {"99,85", 1877, 974, 1988, 1014},
    {"\xE2\x82\xAC", 2002, 975, 2027, 1008},
    {"625,35", 1877, 1073, 2038, 1120},
    {"\xE2\x82\xAC", 2055, 1074, 2084, 1113},
};

// The tops of the page's text lines in kRecognisedPage.
constexpr int kRecognisedLineTops[] = {202, 390, 473, 595, 683, 766, 891, 973, 1072, 1223, 1307, 1390};

// Turns boxes into loader words moved down by 200 pixels plus fShear times the box's centre x, so
// the page tilts by fShear pixels per pixel to the right. The centre is halved in integer
// arithmetic before the product is rounded: with fShear 0.0213, the box 257..586 has centre 421
// and shift lround(8.97) = 9, so its top 202 becomes 411.
std::vector<COCRWord> WordsOf(const std::vector<Box>& aBoxes, double fShear = 0.0) {
    std::vector<COCRWord> aWords;
    for (const Box& b : aBoxes) {
        const int nShift = static_cast<int>(std::lround((b.nLeft + b.nRight) / 2 * fShear));
        aWords.push_back(MakeWord(b.szText, b.nLeft, b.nTop + 200 + nShift, b.nRight, b.nBottom + 200 + nShift));
    }
    return aWords;
}

// ComputePageSlope takes pointers, so this collects the address of each word in aWords; they stay
// valid because aWords is not resized during the call.
float SlopeOf(std::vector<COCRWord>& aWords) {
    std::vector<COCRWord*> aPointers;
    for (COCRWord& word : aWords)
        aPointers.push_back(&word);
    return COCRPageLoader::ComputePageSlope(aPointers);
}

class OCRPageLoaderTest : public ::testing::Test {
protected:
    // Feeds the boxes in the given order, as the host's recognition would, and loads the page.
    bool Load(const std::vector<Box>& aBoxes, int nWidth = 1000, int nHeight = 1400) {
        // A fresh builder per call, so each load sees only these boxes; the loader itself is
        // reused and must drop what the previous load left.
        COCRTextePageBuilder page(&m_env);
        page.Open();
        for (const Box& b : aBoxes)
            EXPECT_TRUE(page.AddText(b.szText, static_cast<int>(std::strlen(b.szText)), b.nLeft, b.nTop, b.nRight,
                                     b.nBottom));
        // The width and height become the loader's column and row counts, as the first test shows
        // with m_nCols 1000.
        return m_loader.LoadWords(page, nWidth, nHeight);
    }
    // The same through the earlier builder.
    bool LoadOld(const std::vector<Box>& aBoxes, int nWidth = 1000, int nHeight = 1400) {
        COCRTextePageBuilder page(&m_env);
        page.Open();
        for (const Box& b : aBoxes)
            EXPECT_TRUE(page.AddText(b.szText, static_cast<int>(std::strlen(b.szText)), b.nLeft, b.nTop, b.nRight,
                                     b.nBottom));
        // LoadWordsOld takes a fourth argument, passed as null here; its results are read through
        // the same members as LoadWords.
        return m_loader.LoadWordsOld(page, nWidth, nHeight, nullptr);
    }
    // Each line's words joined by blanks, top to bottom.
    std::vector<std::string> Lines() const {
        std::vector<std::string> aLines;
        // Reads m_aTextLines in its stored order, which the tests expect to run top to bottom.
        for (const auto& pLine : m_loader.m_aTextLines) {
            std::string sLine;
            for (const COCRWord* pWord : pLine->m_aWordList)
                sLine += (sLine.empty() ? "" : " ") + std::string(pWord->sText.c_str());
            aLines.push_back(sLine);
        }
        return aLines;
    }
    // The word array in reading order.
    std::string ReadingOrder() const {
        std::string sText;
        // Only the first m_nLastWord entries of m_pWords are in use; slots beyond it, up to
        // m_nAllocatedWords, are not part of the page.
        for (int i = 0; i < m_loader.m_nLastWord; ++i)
            sText += (i ? "|" : "") + std::string(m_loader.m_pWords[i].sText.c_str());
        return sText;
    }

    // Declared before m_loader so that it is constructed first and outlives it, since the loader
    // is given its address.
    CMemEnv m_env;
    COCRPageLoader m_loader{&m_env};
};

TEST_F(OCRPageLoaderTest, WordsComeInReadingOrderWhateverTheirArrivalOrder) {
    // The boxes form two lines with bottoms 130 and 190 and arrive mixed across both lines and out
    // of left-to-right order.
    ASSERT_TRUE(Load({{"Nr.", 265, 160, 320, 190},
                      {"Rechnung", 50, 100, 250, 130},
                      {"4711", 335, 160, 420, 190},
                      {"Muster", 265, 100, 400, 130},
                      {"Firma", 50, 160, 250, 190}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Rechnung Muster", "Firma Nr. 4711"}));
    EXPECT_EQ(ReadingOrder(), "Rechnung|Muster|Firma|Nr.|4711");
    EXPECT_EQ(m_loader.m_nLastWord, 5);
    // Each base line is its words' shared bottom; the pitch 60 below is the distance between the
    // two base lines, and the character size 30 is every box's height.
    EXPECT_EQ(m_loader.m_aTextLines[0]->m_nBaseLine, 130);
    EXPECT_EQ(m_loader.m_aTextLines[1]->m_nBaseLine, 190);
    EXPECT_EQ(m_loader.m_nCols, 1000);
    // m_nMidCol is half the page width of 1000.
    EXPECT_EQ(m_loader.m_nMidCol, 500);
    EXPECT_EQ(m_loader.m_nMinLeft, 50);
    EXPECT_EQ(m_loader.m_nMaxRight, 420);
    EXPECT_EQ(m_loader.m_nMinBaseLine, 130);
    EXPECT_EQ(m_loader.m_nMaxBaseLine, 190);
    EXPECT_EQ(m_loader.m_nCharSize, 30);
    EXPECT_EQ(m_loader.m_nLinePitch, 60);
}

TEST_F(OCRPageLoaderTest, LabelsAndValuesInOneRecordBecomeTwoWords) {
    // Each case is a one-record page and the words expected from it, joined by '|': a colon splits
    // Betrag:12,50 and Total: from what follows but not Nr:1, and the leading three-byte sign
    // splits off 12,50 but not a lone 5.
    const struct {
        const char* szText;
        std::string sWords;
    } aCases[] = {
        {"Summe:", "Summe:"},
        {"Nr:1", "Nr:1"},
        {"Betrag:12,50", "Betrag:|12,50"},
        {"\xE2\x82\xAC" "12,50", "\xE2\x82\xAC|12,50"},
        {"\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5"},
        {"Total:\xE2\x82\xAC" "5,00", "Total:|\xE2\x82\xAC" "5,00"},
        {"\xE2\x80\x93" "12\xE2\x82\xAC" "50", "\xE2\x80\x93" "12\xE2\x82\xAC" "50"},  // the first E2 is a dash
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szText);
        // Each case reloads the same loader, so no word of the previous case may remain.
        ASSERT_TRUE(Load({{c.szText, 100, 80, 220, 100}}));
        EXPECT_EQ(ReadingOrder(), c.sWords);
    }
}

TEST_F(OCRPageLoaderTest, SplitRecordSharesItsWidthByBytes) {
    // The box is 120 pixels wide for 12 bytes; the 7 bytes of Betrag: take 7/12 of it, ending at
    // 100 + 70 = 170, and the expected edges 168 and 172 lie 2 pixels either side of that point.
    ASSERT_TRUE(Load({{"Betrag:12,50", 100, 80, 220, 100}}));
    ASSERT_EQ(m_loader.m_nLastWord, 2);
    EXPECT_EQ(m_loader.m_pWords[0].rect, (CRect{100, 80, 168, 100}));
    EXPECT_EQ(m_loader.m_pWords[1].rect, (CRect{172, 80, 220, 100}));
    // Both halves keep the record's bottom as their base line.
    EXPECT_EQ(m_loader.m_pWords[1].nBaseline, 100);
    EXPECT_EQ(m_loader.m_anCharSize[20], 2);  // the record counts once per word
}

TEST_F(OCRPageLoaderTest, TypicalHeightLeavesOutTallBoxes) {
    // One line, far enough apart that no slope is measured between equal bottoms.
    ASSERT_TRUE(Load({{"a", 0, 80, 40, 100},
                      {"b", 100, 80, 140, 100},
                      {"c", 200, 79, 240, 100},
                      {"d", 300, 78, 340, 100},
                      {"LOGO", 400, 40, 500, 100}}));
    // Heights are 20, 20, 21, 22 and 60; the median of the five and the typical height both come
    // out as 21, half of 21 rounds down to 10, and a single base line gives no pitch.
    EXPECT_EQ(m_loader.m_nTypicalHeight, 21);
    EXPECT_EQ(m_loader.m_nMedianHeight, 21);
    EXPECT_EQ(m_loader.m_nHalfHeight, 10);
    EXPECT_EQ(m_loader.m_nLinePitch, 0);
}

TEST_F(OCRPageLoaderTest, LinePitchShrinksATypicalHeightAboveTheLineSpacing) {
    // One column: no slope samples. Bottoms 100, 101, 130, 160 with height 40: pitch 29, and
    // 29 * 0.65 / 0.45 = 41 is not below 40.
    ASSERT_TRUE(Load({{"a", 0, 60, 40, 100}, {"b", 0, 61, 40, 101}, {"c", 0, 90, 40, 130}, {"d", 0, 120, 40, 160}}));
    EXPECT_EQ(m_loader.m_nLinePitch, 29);
    EXPECT_EQ(m_loader.m_nTypicalHeight, 40);
    // Bottoms 25 apart: the height becomes 25 * 13 / 9 = 36.
    ASSERT_TRUE(Load({{"a", 0, 60, 40, 100}, {"b", 0, 85, 40, 125}, {"c", 0, 110, 40, 150}}));
    EXPECT_EQ(m_loader.m_nLinePitch, 25);
    EXPECT_EQ(m_loader.m_nTypicalHeight, 36);
    // The half height follows the shrunk height, 36 / 2 = 18, not the boxes' own 40.
    EXPECT_EQ(m_loader.m_nHalfHeight, 18);
}

TEST_F(OCRPageLoaderTest, WordsFarApartOnOneBottomLineEndUpInOneLine) {
    // 6 x H apart: too far for the line assignment, joined again by the fragment merge.
    ASSERT_TRUE(Load({{"Datum", 50, 80, 150, 100}, {"01.02.2026", 270, 80, 400, 100}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Datum 01.02.2026"}));
}

TEST_F(OCRPageLoaderTest, AmountSplitAtTheCommaIsJoined) {
    // The amount arrives as 1234, a comma box 6 pixels wide reaching 4 pixels below the line, and
    // 56, with gaps of 2 and 4 pixels; EUR stands 15 pixels further right and stays apart.
    ASSERT_TRUE(Load({{"Summe", 50, 220, 200, 250},
                      {"1234", 700, 220, 800, 250},
                      {",", 802, 245, 808, 254},
                      {"56", 812, 220, 850, 250},
                      {"EUR", 865, 220, 940, 250}}));
    EXPECT_EQ(ReadingOrder(), "Summe|1234,56|EUR");
    // The joined word takes its right edge from 56.
    EXPECT_EQ(m_loader.m_pWords[1].rect.right, 850);
}

TEST_F(OCRPageLoaderTest, RecognisedWordBoxesWithDescendersAndAHyphenFormOneLine) {
    // Word boxes of a recognition engine: each word has its own top and bottom. Descenders put
    // bottoms 7 pixels lower, x-height words start lower, a hyphen is a short box well above the
    // base line.
    ASSERT_TRUE(Load({{"The", 50, 100, 110, 130},
                      {"quick", 125, 100, 230, 137},
                      {"brown", 245, 100, 370, 130},
                      {"fox", 385, 100, 440, 130},
                      {"-", 452, 116, 462, 120},
                      {"jumps", 475, 100, 600, 137},
                      {"over", 615, 108, 700, 130},
                      {"gypsy", 715, 108, 840, 137},
                      {"dogs", 855, 100, 950, 137},
                      {"Rechnung", 50, 160, 250, 190},
                      {"vom", 515, 168, 600, 190},
                      {"01.02.2026", 615, 160, 850, 190},
                      {"Nr.", 265, 160, 320, 190},
                      {"2024-17", 335, 160, 500, 190},
                      {"Summe", 50, 220, 200, 250},
                      {"gezahlt", 700, 220, 850, 257}}));
    // The second line arrived with vom and the date before Nr. and 2024-17 and comes out ordered
    // by left edge.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"The quick brown fox - jumps over gypsy dogs",
                                                 "Rechnung Nr. 2024-17 vom 01.02.2026", "Summe gezahlt"}));
    // Eight boxes are 30 high, four descender boxes 37, the x-height boxes 22 and 29 and the
    // hyphen 4; the typical height keeps to the 30 of the plain words.
    EXPECT_EQ(m_loader.m_nTypicalHeight, 30);
}

TEST_F(OCRPageLoaderTest, HyphenNextToDescenderWordsJoinsTheLine) {
    // The line opens with words whose tops start lower and bottoms reach lower than those of The
    // and fox, with the tiny hyphen between them; next, 70 pixels below The, must stay a line of
    // its own.
    ASSERT_TRUE(Load({{"gypsy", 50, 108, 170, 137},
                      {"-", 182, 116, 192, 120},
                      {"jumps", 205, 100, 330, 137},
                      {"The", 345, 100, 400, 130},
                      {"fox", 415, 100, 470, 130},
                      {"next", 50, 170, 150, 200}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"gypsy - jumps The fox", "next"}));
}

TEST_F(OCRPageLoaderTest, SkewedPageGetsItsLinesAndRealBaseLines) {
    // Two lines rising by 1 pixel per 10 to the right, each word 30 high; the second word of
    // the upper line stands as low as the first word of the lower line would without the slope.
    std::vector<Box> aBoxes;
    const char* aUpper[] = {"Sehr", "geehrte", "Damen", "und", "Herren,"};
    const char* aLower[] = {"wir", "senden", "Ihnen", "die", "Rechnung"};
    for (int i = 0; i < 5; ++i) {
        int nLeft = 50 + 180 * i;
        // The boxes are 140 wide, so nLeft + 70 is the centre and the shift a tenth of it; every
        // centre is a multiple of 10, giving a slope of exactly 0.1.
        int nShift = (nLeft + 70) / 10;
        aBoxes.push_back({aUpper[i], nLeft, 170 + nShift, nLeft + 140, 200 + nShift});
        aBoxes.push_back({aLower[i], nLeft, 215 + nShift, nLeft + 140, 245 + nShift});
    }
    ASSERT_TRUE(Load(aBoxes));
    EXPECT_NEAR(m_loader.m_fSlope, 0.1f, 0.005f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Sehr geehrte Damen und Herren,", "wir senden Ihnen die Rechnung"}));
    // Base lines are page coordinates of the restored boxes: the median word's bottom.
    EXPECT_EQ(m_loader.m_aTextLines[0]->m_nBaseLine, 200 + (410 + 70) / 10);
    EXPECT_EQ(m_loader.m_aTextLines[1]->m_nBaseLine, 245 + (410 + 70) / 10);
    EXPECT_EQ(m_loader.m_pWords[0].rect, (CRect{50, 182, 190, 212}));
    // The first word's box is back at its given place, and the line rectangle runs to the last
    // word, left 770, whose bottom is 200 + 840 / 10 = 284.
    EXPECT_EQ(m_loader.m_aTextLines[0]->m_rect, (CRect{50, 182, 910, 284}));
}

TEST_F(OCRPageLoaderTest, StronglyTiltedPageKeepsEachLineWhole) {
    // Each line rises by more than the line spacing across the page; every third word has a
    // descender.
    std::vector<std::string> aTexts;
    std::vector<Box> aBoxes;
    // Each Box keeps a pointer to its text's c_str(); reserving all 80 strings first stops the
    // vector from reallocating and moving those strings while boxes still point into them.
    aTexts.reserve(80);
    for (int nLine = 0; nLine < 10; ++nLine) {
        for (int nWord = 0; nWord < 8; ++nWord) {
            aTexts.push_back(std::to_string(nLine) + "_" + std::to_string(nWord));
            int nLeft = 100 + nWord * 180;
            // Bottoms grow by 8 pixels per 100 of left edge, about 100 over the line's 1260-pixel
            // span, nearly twice the 52-pixel line spacing; words 1, 4 and 7 reach 8 pixels lower.
            int nBottom = 200 + nLine * 52 + nLeft * 8 / 100 + (nWord % 3 == 1 ? 8 : 0);
            aBoxes.push_back({aTexts.back().c_str(), nLeft, nBottom - 32, nLeft + 150, nBottom});
        }
    }
    // A page of 2480 by 3508 pixels, wide enough for the lines ending at x 1510.
    ASSERT_TRUE(Load(aBoxes, 2480, 3508));
    EXPECT_NEAR(m_loader.m_fSlope, 0.08f, 0.01f);
    std::vector<std::string> aExpected;
    for (int nLine = 0; nLine < 10; ++nLine) {
        std::string sLine;
        for (int nWord = 0; nWord < 8; ++nWord)
            sLine += (nWord ? " " : "") + std::to_string(nLine) + "_" + std::to_string(nWord);
        aExpected.push_back(sLine);
    }
    EXPECT_EQ(Lines(), aExpected);
}

TEST_F(OCRPageLoaderTest, StraightColumnsWithOffsetLinesAreNotTilted) {
    // The right column's lines stand 20 pixels lower: a slope across the columns would line
    // them up with the left column's but tear each column's own lines apart.
    std::vector<std::string> aTexts;
    std::vector<Box> aBoxes;
    // Reserved for all 60 strings for the same reason as above: the boxes point into them.
    aTexts.reserve(60);
    for (int nLine = 0; nLine < 6; ++nLine) {
        for (int nWord = 0; nWord < 10; ++nWord) {
            aTexts.push_back(std::to_string(nLine) + "_" + std::to_string(nWord));
            int nLeft = nWord < 5 ? 100 + nWord * 150 : 1300 + (nWord - 5) * 150;
            // The left column spans x 100 to 820 and the right one 1300 to 2020; the right
            // column's bottoms are 20 lower, less than half the 50-pixel spacing.
            int nBottom = 200 + nLine * 50 + (nWord < 5 ? 0 : 20);
            aBoxes.push_back({aTexts.back().c_str(), nLeft, nBottom - 30, nLeft + 120, nBottom});
        }
    }
    ASSERT_TRUE(Load(aBoxes, 2480, 3508));
    EXPECT_EQ(m_loader.m_fSlope, 0.0f);
    // Six lines in each column, kept apart: twelve lines.
    EXPECT_EQ(m_loader.m_aTextLines.size(), 12u);
}

TEST_F(OCRPageLoaderTest, StraightPageWithALabelFarFromItsAmountStaysStraight) {
    // Seven recognised words on two lines: a slope that lines up a word of one line with one of
    // the other must not tilt the page and pull the amount away from its label.
    std::vector<Box> aBoxes;
    // Takes the MwSt. and Summe lines with their amounts and the sign boxes beside them.
    for (const Box& b : kRecognisedPage)
        if (b.nTop >= 973 && b.nTop < 1200)
            aBoxes.push_back(b);
    ASSERT_EQ(aBoxes.size(), 7u);
    ASSERT_TRUE(Load(aBoxes, 2480, 3508));
    EXPECT_LT(std::fabs(m_loader.m_fSlope), 0.01f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"MwSt. 19% 99,85 \xE2\x82\xAC", "Summe 625,35 \xE2\x82\xAC"}));
}

TEST(OCRPageLoaderStatsTest, RecognisedStraightPageIsStraightInEveryPart) {
    // Every run of one to four lines, across the page and in its right half (the amounts).
    const size_t nLines = std::size(kRecognisedLineTops);
    for (size_t nFirst = 0; nFirst < nLines; ++nFirst) {
        for (size_t nCount = 1; nCount <= 4 && nFirst + nCount <= nLines; ++nCount) {
            for (const int nMinLeft : {0, 1200}) {
                const int nTop = kRecognisedLineTops[nFirst];
                // A run ends at the next line's top, or at 99999 past the last line, and the
                // 5-pixel margin applies at both ends.
                const int nEnd = nFirst + nCount < nLines ? kRecognisedLineTops[nFirst + nCount] : 99999;
                // In the right half, runs over the upper lines hold no words or fewer than four,
                // where the slope is 0, as the three-word slope test shows.
                std::vector<Box> aBoxes;
                for (const Box& b : kRecognisedPage)
                    if (b.nTop >= nTop - 5 && b.nTop < nEnd - 5 && b.nLeft >= nMinLeft)
                        aBoxes.push_back(b);
                SCOPED_TRACE(std::to_string(nTop) + " +" + std::to_string(nCount) + " from x " + std::to_string(nMinLeft));
                // Without shear WordsOf only moves every box down by 200 pixels.
                std::vector<COCRWord> aWords = WordsOf(aBoxes);
                EXPECT_LT(std::fabs(SlopeOf(aWords)), 0.01f);
            }
        }
    }
}

TEST(OCRPageLoaderStatsTest, SlopeOfATiltedRecognisedPageIsFinerThanTheSearchStep) {
    const std::vector<Box> aPage(std::begin(kRecognisedPage), std::end(kRecognisedPage));
    for (const double fShear : {0.0213, -0.0337, 0.0611}) {  // between the steps of the search
        SCOPED_TRACE(fShear);
        std::vector<COCRWord> aWords = WordsOf(aPage, fShear);
        // The estimate must land within 0.001 of the applied shear.
        EXPECT_NEAR(SlopeOf(aWords), fShear, 0.001);
    }
}

TEST_F(OCRPageLoaderTest, EmptyPageAndStopRequest) {
    // An empty page still loads successfully, with no words, no lines and no character size.
    ASSERT_TRUE(Load({}));
    EXPECT_EQ(m_loader.m_nLastWord, 0);
    EXPECT_EQ(m_loader.m_nCharSize, 0);
    EXPECT_TRUE(m_loader.m_aTextLines.empty());

    // With a stop request set beforehand, the load still returns true but ends aborted with no
    // words kept.
    m_loader.m_bStopRequest = true;
    ASSERT_TRUE(Load({{"Rechnung", 50, 100, 250, 130}}));
    EXPECT_TRUE(m_loader.m_bAborted);
    EXPECT_EQ(m_loader.m_nLastWord, 0);
}

TEST_F(OCRPageLoaderTest, EmptyPageAfterATiltedOneKeepsNoStatistics) {
    // Bottoms 100 to 130 at centres 20 to 320 give a slope of 0.1, as in the slope test below.
    ASSERT_TRUE(Load({{"a", 0, 80, 40, 100}, {"b", 100, 90, 140, 110}, {"c", 200, 100, 240, 120}, {"d", 300, 110, 340, 130}}));
    ASSERT_GT(m_loader.m_fSlope, 0.05f);
    // The empty page must clear the slope and statistics of the tilted one instead of keeping
    // them.
    ASSERT_TRUE(Load({}));
    EXPECT_EQ(m_loader.m_fSlope, 0.0f);
    EXPECT_EQ(m_loader.m_nTypicalHeight, 0);
    EXPECT_EQ(m_loader.m_nLinePitch, 0);
}

TEST_F(OCRPageLoaderTest, LoadsAPageTextFile) {
    (void)m_env.CreateDir("/data");
    COCRTextePageBuilder page(&m_env);
    page.Open();
    // The page size stored with the file becomes m_nCols and m_nRows on load.
    page.SetPageSet(800, 600);
    ASSERT_TRUE(page.AddText("IBAN:", 5, 50, 100, 130, 130));
    ASSERT_TRUE(page.AddText("DE02", 4, 140, 100, 230, 130));
    ASSERT_TRUE(page.WriteOCRFile("/data/Text_1.dat"));
    ASSERT_TRUE(m_loader.LoadWords("/data/Text_1.dat"));
    EXPECT_EQ(ReadingOrder(), "IBAN:|DE02");
    EXPECT_EQ(m_loader.m_nCols, 800);
    EXPECT_EQ(m_loader.m_nRows, 600);

    // Eight zero bytes are not accepted as a page text file: the load fails with error code 1 and
    // a message that names the file.
    ASSERT_EQ(m_env.WriteBytesToFile("/data/Text_2.dat", std::vector<uint8_t>(8, 0)), kEnvOk);
    EXPECT_FALSE(m_loader.LoadWords("/data/Text_2.dat"));
    EXPECT_EQ(m_loader.nLastError(), 1u);
    EXPECT_NE(std::strstr(m_loader.sLastError(), "Text_2.dat"), nullptr) << m_loader.sLastError();
}

TEST_F(OCRPageLoaderTest, PageLogShowsRecordsAndLines) {
    ASSERT_TRUE(m_loader.m_Logger.Open("/log.txt", 41, false));
    // The page number is set before loading; the log then holds the record table, each line's base
    // line and words, and a section headed Nach neu listing the words.
    m_loader.m_nPage = 2;
    ASSERT_TRUE(Load({{"IBAN:", 50, 100, 130, 130}}, 800, 600));
    // CloseLog sets m_bFinished.
    m_loader.CloseLog();
    EXPECT_TRUE(m_loader.m_bFinished);
    std::string sLog = m_env.sFileContent("/log.txt");
    EXPECT_NE(sLog.find("Index\tBottom\tLeft\tRight\tTop\tWord\n0\t130\t50\t130\t100\tIBAN:\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("NewLine BaseLine;130; CapHeight;0\n    130;  50; 100; 130; 130;30;IBAN:\n"), std::string::npos);
    EXPECT_NE(sLog.find("Nach neu\nCOCRWord;0; 130;"), std::string::npos);
}

// The earlier builder orders words that arrive in any order, and a straight recognised page, into
// the same lines and reading order as the current one.
TEST_F(OCRPageLoaderTest, EarlierBuilderReadsStraightPagesLikeTheCurrentOne) {
    const std::vector<Box> aScrambled = {{"Nr.", 265, 160, 320, 190},
                                         {"Rechnung", 50, 100, 250, 130},
                                         {"4711", 335, 160, 420, 190},
                                         {"Muster", 265, 100, 400, 130},
                                         {"Firma", 50, 160, 250, 190}};
    const std::vector<Box> aRecognised(std::begin(kRecognisedPage), std::end(kRecognisedPage));
    // Each box set is loaded twice on one loader, by LoadWords and then by LoadWordsOld, and the
    // second lines and reading order must match the first.
    for (const auto* pBoxes : {&aScrambled, &aRecognised}) {
        ASSERT_TRUE(Load(*pBoxes, 2480, 3508));
        const std::vector<std::string> aLines = Lines();
        const std::string sOrder = ReadingOrder();
        ASSERT_TRUE(LoadOld(*pBoxes, 2480, 3508));
        EXPECT_EQ(Lines(), aLines);
        EXPECT_EQ(ReadingOrder(), sOrder);
    }
    // LoadWordsOld also accepts an empty page.
    EXPECT_TRUE(LoadOld({}));
    EXPECT_EQ(m_loader.m_nLastWord, 0);
}

TEST_F(OCRPageLoaderTest, WordListMovesAndRemovesWithinTheUsedWords) {
    ASSERT_TRUE(Load({{"a", 0, 80, 40, 100}, {"b", 100, 80, 140, 100}, {"c", 200, 80, 240, 100}, {"d", 300, 80, 340, 100}}));
    // Spare slots beyond the used words exist, so the checks below show that moves and removals
    // stop at m_nLastWord rather than at the allocation.
    ASSERT_LT(m_loader.m_nLastWord, m_loader.m_nAllocatedWords);
    // Moving from 3 to 1 takes d out and inserts it before b, shifting b and c right.
    EXPECT_TRUE(m_loader.WordListMoveTo(3, 1));
    EXPECT_EQ(ReadingOrder(), "a|d|b|c");
    // From a|d|b|c, taking a out leaves d|b|c, and inserting at 2 puts it before c.
    EXPECT_TRUE(m_loader.WordListMoveTo(0, 2));
    EXPECT_EQ(ReadingOrder(), "d|b|a|c");
    // A move onto itself, and a source or destination of 4, one past the last used word, fail with
    // error 8.
    for (auto [nSource, nDest] : {std::pair{1, 1}, std::pair{4, 0}, std::pair{0, 4}}) {
        EXPECT_FALSE(m_loader.WordListMoveTo(nSource, nDest));
        EXPECT_EQ(m_loader.nLastError(), 8u);
    }
    // Removing at 1 drops b; afterwards only three words are used, so index 3 fails.
    EXPECT_TRUE(m_loader.WordListRemoveAt(1));
    EXPECT_EQ(ReadingOrder(), "d|a|c");
    EXPECT_FALSE(m_loader.WordListRemoveAt(3));
    EXPECT_EQ(m_loader.nLastError(), 8u);
}

TEST_F(OCRPageLoaderTest, CheckWordListFindsRunningNumbersOutOfOrder) {
    ASSERT_TRUE(m_loader.m_Logger.Open("/log.txt", 41, false));
    // Four words in order: the check reports no error.
    ASSERT_TRUE(Load({{"W1", 0, 80, 60, 100}, {"W2", 100, 80, 160, 100}, {"W2b", 200, 80, 260, 100}, {"W3", 300, 80, 360, 100}}));
    EXPECT_EQ(m_loader.CheckWordList("Check"), 0);
    // W3 directly after W1 counts as one error, and a null label is accepted.
    ASSERT_TRUE(Load({{"W1", 0, 80, 60, 100}, {"W3", 100, 80, 160, 100}}));
    EXPECT_EQ(m_loader.CheckWordList(nullptr), 1);
    // DumpZeilen writes the loaded lines under a header carrying its label.
    m_loader.DumpZeilen("Ende");
    m_loader.CloseLog();
    const std::string sLog = m_env.sFileContent("/log.txt");
    EXPECT_NE(sLog.find("COCRWord;1;2;1;W2;APPEND\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("CHECK OK\n"), std::string::npos);
    EXPECT_NE(sLog.find("COCRWord;1;3;1;W3;ERROR\nCHECK 1 ERRORS\n"), std::string::npos);
    EXPECT_NE(sLog.find("*********** Zeilen Ende\nNewLine BaseLine;100;"), std::string::npos);
}

TEST_F(OCRPageLoaderTest, RecordSortTakesTheTopLeftRecordAndItsLine) {
    COCRTextePageBuilder page(&m_env);
    page.Open();
    // The four records form two rows; in the upper one Rechnung's top is 2 pixels below Muster's.
    for (const Box& b : std::vector<Box>{{"Firma", 50, 160, 250, 190},
                                         {"Muster", 265, 100, 400, 130},
                                         {"Rechnung", 50, 102, 250, 132},
                                         {"4711", 335, 160, 420, 190}})
        ASSERT_TRUE(page.AddText(b.szText, static_cast<int>(std::strlen(b.szText)), b.nLeft, b.nTop, b.nRight, b.nBottom));
    m_loader.LoadSortWords(page);
    std::vector<int> aLineSizes;
    // LeftTopOfSort yields the start of the next row until none is left, and RightOfSort returns
    // how many records that row took.
    while (COCRWord2* pStart = m_loader.LeftTopOfSort())
        aLineSizes.push_back(m_loader.RightOfSort(pStart));
    EXPECT_EQ(aLineSizes, (std::vector<int>{2, 2}));
    std::vector<int> aLefts;
    for (const COCRWord2* p : m_loader.m_aSortedWords)
        aLefts.push_back(p->nLeft);
    // m_aSortedWords ends in row order: Rechnung, though 2 pixels lower than Muster, starts the
    // first row because it is further left.
    EXPECT_EQ(aLefts, (std::vector<int>{50, 265, 50, 335}));
}

TEST(OCRPageLoaderStatsTest, ColumnRankCountsTheOverlappingLinesAbove) {
    // Built without an environment; the lines hold pointers into aWords, which is not resized
    // afterwards.
    COCRPageLoader loader;
    // Line a spans x 0 to 300, b 100 to 400 below it, c 600 to 900 beside b, and d 200 to 700
    // below all three.
    std::vector<COCRWord> aWords = {MakeWord("a", 0, 80, 300, 100), MakeWord("b", 100, 130, 400, 150),
                                    MakeWord("c", 600, 100, 900, 120), MakeWord("d", 200, 180, 700, 200)};
    for (COCRWord& w : aWords) {
        loader.m_aTextLines.push_back(std::make_unique<CTextLine>());
        loader.m_aTextLines.back()->AddWord(&w);
    }
    EXPECT_EQ(loader.ComputeColumnRank(*loader.m_aTextLines[0]), 0);
    EXPECT_EQ(loader.ComputeColumnRank(*loader.m_aTextLines[1]), 1);  // under a, beside c
    // d overlaps a, b and c horizontally, and all three lie above it.
    EXPECT_EQ(loader.ComputeColumnRank(*loader.m_aTextLines[3]), 3);
    // One word of height 20 gives an average font height of 20.
    EXPECT_EQ(COCRPageLoader::AvgFontHeight(*loader.m_aTextLines[0]), 20);
}

TEST(OCRPageLoaderStatsTest, CharacterSizeHistogram) {
    COCRPageLoader loader;
    // Heights 0, 81 and -3 all land in bin 81, while 80 has its own bin and bin 0 stays empty.
    for (int nHeight : {0, 81, -3})
        loader.CountCharSize(nHeight);
    loader.CountCharSize(80);
    EXPECT_EQ(loader.m_anCharSize[81], 3);
    EXPECT_EQ(loader.m_anCharSize[80], 1);
    EXPECT_EQ(loader.m_anCharSize[0], 0);
    // After a reset, five counts each of 14 and 12 tie, and SetCharInfo settles on 12, the
    // smaller.
    loader.ResetCharSizeArray();
    for (int i = 0; i < 5; ++i) {
        loader.CountCharSize(14);
        loader.CountCharSize(12);
    }
    loader.SetCharInfo();
    EXPECT_EQ(loader.m_nCharSize, 12);
    // With no stop request, ShouldAbort is false and leaves m_bAborted unset.
    EXPECT_FALSE(loader.ShouldAbort());
    EXPECT_FALSE(loader.m_bAborted);
}

TEST(OCRPageLoaderStatsTest, SlopeNeedsFourWordsAndLinesTheBottomsUp) {
    std::vector<COCRWord> aWords = {MakeWord("a", 0, 80, 40, 100), MakeWord("b", 100, 90, 140, 110),
                                    MakeWord("c", 200, 100, 240, 120)};
    std::vector<COCRWord*> aPointers;
    for (COCRWord& w : aWords)
        aPointers.push_back(&w);
    // Three words are fewer than the four needed, so the slope is 0.
    EXPECT_EQ(COCRPageLoader::ComputePageSlope(aPointers), 0.0f);
    aWords.push_back(MakeWord("d", 300, 110, 340, 130));
    aPointers.clear();
    for (COCRWord& w : aWords)
        aPointers.push_back(&w);
    // Four bottoms 100 to 130 at centres 20 to 320 grow by 10 per 100 pixels: 0.1.
    EXPECT_FLOAT_EQ(COCRPageLoader::ComputePageSlope(aPointers), 0.1f);

    std::vector<COCRPageLoader::SavedRect> aSaved;
    // ApplyRotation records each word's box in aSaved before shifting it, and all four bottoms end
    // at 115.
    COCRPageLoader::ApplyRotation(aPointers, 0.1f, aSaved);
    // Centres 20, 120, 220, 320 around 170: shifts -15, -5, 5, 15.
    EXPECT_EQ(aWords[0].rect, (CRect{0, 95, 40, 115}));
    EXPECT_EQ(aWords[3].rect, (CRect{300, 95, 340, 115}));
    // RestoreRects puts the saved boxes back; aSaved and the words must both still exist.
    COCRPageLoader::RestoreRects(aSaved);
    EXPECT_EQ(aWords[3].rect, (CRect{300, 110, 340, 130}));
}

TEST(OCRPageLoaderStatsTest, LineDistances) {
    COCRWord a1 = MakeWord("a", 0, 80, 40, 100), a2 = MakeWord("b", 50, 82, 90, 102);
    COCRWord b1 = MakeWord("c", 95, 90, 140, 106), b2 = MakeWord("d", 200, 80, 240, 100);
    // a's words end at x 40 and 90 with bottoms 100 and 102; b's first word starts at x 95 with
    // bottom 106.
    CTextLine a, b, empty;
    a.AddWord(&a1);
    a.AddWord(&a2);
    b.AddWord(&b1);
    // The gap runs from a's right edge 90 to b's left edge 95.
    EXPECT_EQ(COCRPageLoader::MinHorizontalGap(a, b), 5);
    EXPECT_EQ(COCRPageLoader::BoundaryBaselineDiff(a, b), 4);  // a's last word to b's first
    // a's word nearest to b's word is the one ending at 90, bottom 102.
    EXPECT_EQ(COCRPageLoader::NearestWordBaselineDiff(a, b), 4);
    b.AddWord(&b2);
    // Of bottoms 106 and 100 the median comes out as 106.
    EXPECT_EQ(COCRPageLoader::MedianBaseline(b), 106);
    // An empty line gives INT_MAX for the nearest-word difference, and 0 for the boundary
    // difference and for the median.
    EXPECT_EQ(COCRPageLoader::NearestWordBaselineDiff(a, empty), INT_MAX);
    EXPECT_EQ(COCRPageLoader::BoundaryBaselineDiff(a, empty), 0);
    EXPECT_EQ(COCRPageLoader::MedianBaseline(empty), 0);
}

}  // namespace

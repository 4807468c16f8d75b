#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/tests/PageFixtures.h"

namespace {

TEST(PageNavigationTest, LineWindowCoversTheWordsOfOneLine) {
    CTestPage page;
    page.Line(100, 100, {"Rechnung", "Nr"});
    page.Line(100, 160, {"Datum", "12.03.2024", "Seite"});
    page.Line(100, 220, {"Betrag"});
    page.SetRowIndex(3);
    EXPECT_EQ(page.m_nRowFirst, 2);
    EXPECT_EQ(page.m_nRowLast, 4);
    EXPECT_EQ(page.m_pAktWord, &page.m_pWords[3]);
}

// The word to the left may overlap the reading left by up to 10 px; the right neighbour likewise.
TEST(PageNavigationTest, NeighboursOverlapByAtMostTenPixels) {
    struct Case {
        int nOverlap;
        bool bFound;
    };
    for (const Case& c : {Case{0, true}, Case{10, true}, Case{11, false}}) {
        CTestPage page;
        page.Add("Summe", 100, 70, 200, 100);
        page.Add("12,50", 200 - c.nOverlap, 70, 300, 100);
        page.Add("EUR", 300 - c.nOverlap, 70, 360, 100);
        page.SetAktWordBufRect(1);
        int nIndex = -1;
        EXPECT_EQ(page.LeftWord(-1, false, &nIndex), c.bFound) << c.nOverlap;
        if (c.bFound) {
            EXPECT_EQ(nIndex, 0);
        }
        page.SetAktWordBufRect(1);
        EXPECT_EQ(page.RightWord(false, &nIndex), c.bFound) << c.nOverlap;
    }
}

TEST(PageNavigationTest, TakenWordsAreSkippedUnlessAsked) {
    CTestPage page;
    page.Line(100, 100, {"Netto", "100,00"});
    page.m_pWords[0].bRemoved = 1;
    page.SetAktWordBufRect(1);
    EXPECT_FALSE(page.LeftWord(-1, false, nullptr));
    EXPECT_EQ(page.m_pAktWord, nullptr);
    EXPECT_TRUE(page.LeftWord(-1, true, nullptr));
}

TEST(PageNavigationTest, RightWordLineBeyondTheGapKeepsTheWordCurrent) {
    CTestPage page;
    page.Add("Tel", 100, 70, 160, 100);
    page.Add("0891234", 260, 70, 400, 100);
    page.StartReadLine(0);
    EXPECT_EQ(page.RightWordLine(99), nullptr);
    EXPECT_EQ(page.m_pAktWord, &page.m_pWords[1]);
    EXPECT_EQ(page.m_rectRead.right, 160);
    page.StartReadLine(0);
    EXPECT_EQ(page.RightWordLine(100), &page.m_pWords[1]);
    EXPECT_EQ(page.m_rectRead.right, 400);
    EXPECT_EQ(page.RightWord(1), nullptr);
}

TEST(PageNavigationTest, TopWordReadsTheLineAboveWithinFiftyPixels) {
    for (int nTop : {150, 151}) {  // the line above has its base line at 100
        CTestPage page;
        page.Line(300, 100, {"Unsere", "Rechnungsnummer"});
        page.Add("4711", 300, nTop, 380, nTop + 30);
        page.SetRowIndex(2);
        page.m_nJoinGap = 30;
        const CRect rect = page.m_pWords[2].rect;
        int nIndex = -1;
        const bool bFound = page.TopWord(CRect{rect.left, rect.top, rect.right + 400, rect.bottom}, &nIndex);
        EXPECT_EQ(bFound, nTop == 150) << nTop;
        if (bFound) {
            EXPECT_EQ(page.sRightPart(), "UNSERE RECHNUNGSNUMMER");
            EXPECT_EQ(nIndex, 0);
        }
    }
}

TEST(PageNavigationTest, LeftWordFromPointNeedsFivePixelsClearance) {
    for (int nClear : {4, 5}) {
        CTestPage page;
        page.Add("Belegdatum", 100, 70, 400 - nClear, 100);
        int nIndex = -1;
        const COCRWord* pWord = page.LeftWordFromPoint(400, 80, nIndex, -1);
        EXPECT_EQ(pWord != nullptr, nClear == 5) << nClear;
    }
}

TEST(PageNavigationTest, FindWordNeedsTheBaseLineAndTheSpan) {
    CTestPage page;
    page.Line(100, 100, {"IBAN", "DE89", "3704"});
    int nIndex = -1;
    EXPECT_EQ(page.FindWord(CRect{150, 0, 400, 100}, nIndex), &page.m_pWords[1]);
    EXPECT_EQ(nIndex, 1);
    EXPECT_EQ(page.FindWord(CRect{150, 0, 400, 101}, nIndex), nullptr);
}

// Labels and headers of any length stay inside the assembly buffer: they are cut, never written
// past its ends.
TEST(PageNavigationTest, TextBufferCutsTextsThatDoNotFit) {
    CTestPage page;
    page.EmptyText();
    const std::string sLong(5000, 'A');
    page.PrependLeft("END");
    page.PrependLeft(sLong.c_str());
    EXPECT_EQ(page.sLeftPart().size(), static_cast<size_t>(COCRPage::kTextBufferMiddle));
    EXPECT_EQ(page.sLeftPart().substr(page.sLeftPart().size() - 4), "AEND");
    page.PrependLeft("more");
    EXPECT_EQ(page.sLeftPart().size(), static_cast<size_t>(COCRPage::kTextBufferMiddle));
    page.AppendRight(sLong.c_str());
    EXPECT_EQ(page.sRightPart().size(),
              static_cast<size_t>(COCRPage::kTextBufferSize - 1 - COCRPage::kTextBufferMiddle));
    page.AppendRight("x");
    EXPECT_EQ(page.sRightPart().size(),
              static_cast<size_t>(COCRPage::kTextBufferSize - 1 - COCRPage::kTextBufferMiddle));
}

TEST(PageNavigationTest, LongLabelWordsOnAPageStayInBounds) {
    CTestPage page;
    const std::string sLong(3000, 'X');
    page.Add(sLong.c_str(), 10, 70, 1000, 100);
    page.Add(sLong.c_str(), 1005, 70, 2000, 100);
    page.Add("119,00", 2010, 70, 2130, 100);
    page.Line(10, 300, {"a", "b", "c", "d"});
    CNumBlock block("119,00", page.m_pWords[2].rect, &page.m_pWords[2], 2, 2, 0, 0);
    page.SetRowIndex(2);
    page.m_nJoinGap = 20;
    EXPECT_TRUE(page.SetLeftTop(&block));
    EXPECT_LE(block.sLeftText.GetLength(), static_cast<uint32_t>(COCRPage::kTextBufferMiddle));
    EXPECT_EQ(block.nLeftWord, 0);
}

// Column walks from a word at x 200..400, base line 500, 30 px high.
TEST(PageNavigationTest, ColumnWalksAboveAndBelowAWord) {
    struct Case {
        int y;      // base line of the other line
        int nLeft;  // left edge of its first word (two words 24 px apart)
        const char* szFound;  // null: none
    };
    const std::vector<Case> aBelow = {
        {540, 200, "A"},   // 40 below: within 1.5 x 30 + 30
        {505, 200, nullptr},  // not more than 10 below
        {580, 200, nullptr},  // 80 below: out of the window
        {540, 420, nullptr},  // right of the column
    };
    for (const Case& c : aBelow) {
        CTestPage page;
        page.Add("IBAN", 200, 470, 400, 500);
        page.Line(c.nLeft, c.y, {"A", "B"});
        int nIndex = 0;
        const COCRWord* p = page.BelowWordInBlock(nIndex, 200, 400);
        EXPECT_EQ(std::string(p ? p->sText.c_str() : ""), c.szFound ? c.szFound : "")
            << "below " << c.y << " " << c.nLeft;
    }
    const std::vector<Case> aAbove = {
        {450, 150, "A"},   // B overlaps the column; the walk goes left to A
        {410, 150, "A"},   // 90 above: at most (1 + 2) x 30
        {400, 150, nullptr},
        {490, 150, nullptr},  // not more than 15 above
        {450, 420, nullptr},
    };
    for (const Case& c : aAbove) {
        CTestPage page;
        page.Line(c.nLeft, c.y, {"A", "BBBB"});
        page.Add("IBAN", 200, 470, 400, 500);
        int nIndex = 2;
        const COCRWord* p = page.AboveLeftWordInBlock(nIndex, 1, 200, 400);
        EXPECT_EQ(std::string(p ? p->sText.c_str() : ""), c.szFound ? c.szFound : "")
            << "above " << c.y << " " << c.nLeft;
        if (p) {
            EXPECT_EQ(nIndex, 0);
        }
    }
}

// The walks kept for the readers, on a page of three lines:
//   Konto     Inhaber               (y 100)
//   Betrag:   12,50    EUR          (y 160)
//   Summe     99,00                 (y 220)
TEST(PageNavigationTest, WalksKeptForTheReaders) {
    CTestPage page;
    page.Line(100, 100, {"Konto", "Inhaber"});
    page.Line(100, 160, {"Betrag:", "12,50", "EUR"});
    page.Line(100, 220, {"Summe", "99,00"});
    int nIndex = -1;
    EXPECT_EQ(page.FindWord("INHABER", nIndex), 100);
    EXPECT_EQ(nIndex, 1);
    EXPECT_EQ(page.FindWord("SUMMX"), 0);
    EXPECT_EQ(page.FindWord("SUMMX", nIndex, 1), 80);  // one miss allowed
    EXPECT_EQ(nIndex, 5);

    nIndex = 3;
    EXPECT_EQ(page.AboveWord(nIndex, 1), nullptr);  // "Inhaber" starts more than 29 px off
    nIndex = 2;
    EXPECT_EQ(page.AboveWord(nIndex, 1), &page.m_pWords[0]);
    nIndex = 2;
    EXPECT_EQ(page.BelowWord(nIndex), &page.m_pWords[5]);
    nIndex = 0;
    EXPECT_EQ(page.BelowWord(nIndex, 10), nullptr);  // 60 px is more than one height (30)
    nIndex = 0;
    EXPECT_EQ(page.BelowWord(nIndex, 280, 400), &page.m_pWords[3]);
    nIndex = 0;
    EXPECT_EQ(page.BelowWordProzentPage(nIndex, 5, 0, 10), &page.m_pWords[2]);
    EXPECT_EQ(page.WordLeft(3), 2);
    EXPECT_EQ(page.WordLeft(5), -1);  // the line above

    // The buffer grows word by word, both ways.
    page.SetAktWordBufRect(3);
    page.Empty();
    page.m_rectRead = page.m_pWords[3].rect;
    page.m_pAktWord = &page.m_pWords[3];
    page.AppendBlockBehind();
    ASSERT_NE(page.RightWordLine(70), nullptr);
    page.AppendBlockBehind();
    ASSERT_NE(page.LeftWordLine(70, nIndex), nullptr);
    EXPECT_EQ(nIndex, 2);
    page.AppendBlockBefore(true);
    EXPECT_EQ(page.sBufferText(), "Betrag: 12,50EUR");
    EXPECT_EQ(page.m_rectRead.left, page.m_pWords[2].rect.left);
    page.RemoveWord();
    EXPECT_EQ(page.m_pWords[2].bRemoved, 1);
    EXPECT_EQ(page.TryGetWord(8), nullptr);
}

TEST(PageNavigationTest, BlocksByWordAndNextOnTheLine) {
    CTestPage page;
    CRecordingCollector doc;
    page.Line(100, 100, {"Rechnung", "an", "Kunde"});
    page.Line(100, 160, {"Betrag:", "12,50", "Datum", "12.03.2024"});
    page.Line(100, 220, {"Summe", "99,00"});
    ASSERT_TRUE(page.AnalyzeWords(1, &doc));
    ASSERT_NE(page.NumBlockByWord(4), nullptr);
    EXPECT_STREQ(page.NumBlockByWord(4)->sText.c_str(), "12,50");
    EXPECT_EQ(page.NumBlockByWord(0), nullptr);
    EXPECT_STREQ(page.NextNummer(&page.m_pWords[3], -1)->sText.c_str(), "12,50");
    EXPECT_STREQ(page.NextNummer(&page.m_pWords[5], 100)->sText.c_str(), "12.03.2024");
    EXPECT_EQ(page.NextNummer(&page.m_pWords[3], 5), nullptr);  // 24 px away
}

// A block of wide characters grown left by a narrow word: the next word 100 px further left is
// within reach of the block's mean character width (35 px x 3) but not of the narrow first word's
// (15 px x 3).
TEST(PageNavigationTest, RelativeLeftJoinIsJudgedByTheBlocksFirstWord) {
    for (bool bRelative : {false, true}) {
        CTestPage page;
        page.Add("DE", 0, 70, 80, 100);
        page.Add("ab", 180, 70, 200, 100);
        page.Add("1234567890", 210, 70, 610, 100);
        page.WorkBlock().Start(&page.m_pWords[2], 2);
        ASSERT_NE(page.ReadLeftWordBlock(30), nullptr);
        COCRWord* pJoined = bRelative ? page.ReadLeftWordRelativAddBlock(30) : page.ReadLeftWordBlock(30);
        EXPECT_EQ(pJoined != nullptr, !bRelative);
        EXPECT_STREQ(page.WorkBlock().m_sText.c_str(), bRelative ? "ab1234567890" : "DEab1234567890");
    }
}

}  // namespace

// The page as plain text: blocks of a line, chains down a column, the size bound of the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/analysis/OCRPage.h"
#include "core/analysis/tests/PageFixtures.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

struct Word {
    const char* szText;
    int nLeft, nTop, nRight, nBottom;
};

struct PageTextDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Words of one line at base line y, nHeight high, 20 px per character and 24 px apart from x on.
std::vector<Word> Line(int x, int y, int nHeight, const std::vector<const char*>& aTexts) {
    std::vector<Word> aWords;
    for (const char* szText : aTexts) {
        const int nWidth = 20 * static_cast<int>(std::strlen(szText));
        aWords.push_back({szText, x, y - nHeight, x + nWidth, y});
        x += nWidth + 24;
    }
    return aWords;
}

std::vector<Word> Join(const std::vector<std::vector<Word>>& aLines) {
    std::vector<Word> aWords;
    for (const auto& aLine : aLines)
        aWords.insert(aWords.end(), aLine.begin(), aLine.end());
    return aWords;
}

// The text BuildText gives for the words, fed in the order given; the page's error code in nError.
std::string BuildText(const std::vector<Word>& aWords, uint32_t* pnError = nullptr) {
    COCRTextePageBuilder builder;
    builder.Open();
    for (const Word& w : aWords)
        EXPECT_TRUE(builder.AddText(w.szText, static_cast<int>(std::strlen(w.szText)), w.nLeft, w.nTop, w.nRight,
                                    w.nBottom));
    COCRPage page;
    std::unique_ptr<char, PageTextDeleter> sText(page.BuildText(builder, 2480, 3508));
    EXPECT_TRUE(page.m_aTextBlocks.empty());  // every block left the list before it was freed
    if (pnError)
        *pnError = page.nLastError();
    return sText ? std::string(sText.get()) : "<null>";
}

struct Case {
    const char* szName;
    std::vector<Word> aWords;
    const char* szText;
};

TEST(PageTextTest, BlocksAndChainsInReadingOrder) {
    const std::vector<Case> aCases = {
        {"page without words", {}, ""},
        {"one line", Line(100, 300, 30, {"Sehr", "geehrte", "Damen"}), "Sehr geehrte Damen\n\n"},
        // Lines 50 px apart stay within two and a half heights: one chain per column, the left
        // column first although both start on the same line.
        {"two columns",
         Join({Line(100, 300, 30, {"Links", "eins"}), Line(1300, 300, 30, {"Rechts", "eins"}),
               Line(100, 350, 30, {"Links", "zwei"}), Line(1300, 350, 30, {"Rechts", "zwei"}),
               Line(100, 400, 30, {"Links", "drei"})}),
         "Links eins\nLinks zwei\nLinks drei\n\nRechts eins\nRechts zwei\n\n"},
        // Words too far apart on one line are blocks of their own, each heading its own chain.
        {"wide gap on a line", Join({Line(100, 300, 30, {"Betrag"}), Line(1800, 300, 30, {"19,00"})}),
         "Betrag\n\n19,00\n\n"},
        {"heading far above its paragraph",
         Join({Line(100, 200, 40, {"Rechnung"}), Line(100, 400, 30, {"Wir", "berechnen"}),
               Line(100, 450, 30, {"Ihnen", "folgendes"})}),
         "Rechnung\n\nWir berechnen\nIhnen folgendes\n\n"},
        {"heading close above its paragraph",
         Join({Line(100, 200, 40, {"Rechnung"}), Line(100, 280, 30, {"Wir", "berechnen"})}),
         "Rechnung\nWir berechnen\n\n"},
        // A clearly smaller paragraph under a tall heading keeps its own spacing: 90 px is within
        // two and a half heading heights but not paragraph heights.
        {"paragraph under a tall heading",
         Join({Line(100, 200, 80, {"Angebot"}), Line(100, 290, 30, {"Wir", "bieten"})}),
         "Angebot\n\nWir bieten\n\n"},
        // Two blocks on one line under a wide one: the chain goes on with the left one, the first
        // block of that line.
        {"two blocks under a wide one",
         Join({Line(100, 300, 30, {"Kundennummer", "Rechnungsdatum", "Lieferdatum"}), Line(100, 350, 30, {"4711"}),
               Line(600, 350, 30, {"01.02.2024"})}),
         "Kundennummer Rechnungsdatum Lieferdatum\n4711\n\n01.02.2024\n\n"},
        // A block starts the next chain when it stands up to three quarters of a height below the
        // topmost one and further left.
        {"leftmost of the top line",
         Join({Line(900, 300, 40, {"Datum"}), Line(100, 320, 40, {"Firma"})}), "Firma\n\nDatum\n\n"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        uint32_t nError = 0;
        EXPECT_EQ(BuildText(c.aWords, &nError), c.szText);
        EXPECT_EQ(nError, 0u);
    }
}

// A record whose words all point at one long text would render far more than the text block
// holds: the text stops at its size bound instead of writing past it.
TEST(PageTextTest, WordsSharingOneTextStopAtTheSizeBound) {
    const uint32_t nWords = 50;
    const std::string sWord(200, 'x');
    std::vector<uint8_t> record(4);
    std::memcpy(record.data(), &nWords, 4);
    for (uint32_t i = 0; i < nWords; ++i) {
        OCRWord word{};
        word.nBaseline = static_cast<uint16_t>(100 + 200 * i);  // each word a chain of its own
        word.nLeft = 100;
        word.nRight = 2100;
        word.nTextOffset = 0;
        word.nTextLen = 200;
        word.nWordFlag = kOCRWordFlag;
        word.nHeight = 30;
        const auto* p = reinterpret_cast<const uint8_t*>(&word);
        record.insert(record.end(), p, p + sizeof word);
    }
    const uint32_t nTextSize = static_cast<uint32_t>(sWord.size() + 1);
    const auto* pSize = reinterpret_cast<const uint8_t*>(&nTextSize);
    record.insert(record.end(), pSize, pSize + 4);
    record.insert(record.end(), sWord.begin(), sWord.end());
    record.push_back(0);

    COCRTextePageBuilder builder;
    ASSERT_TRUE(builder.LoadDocumentPage(record.data(), static_cast<uint32_t>(record.size())));
    COCRPage page;
    std::unique_ptr<char, PageTextDeleter> sText(page.BuildText(builder, 0, 0));
    ASSERT_TRUE(sText);
    // 201 + 4 * 50 + 3 bytes: one word with its two line feeds fits, the second would not.
    EXPECT_EQ(std::string(sText.get()), sWord + "\n\n");
    EXPECT_EQ(page.nLastError(), 3u);
    EXPECT_NE(std::string(page.sLastError()).find("nicht gen\xc3\xbcgend Platz"), std::string::npos);
    EXPECT_TRUE(page.m_aTextBlocks.empty());
    page.FreeOCRData();
}

TEST(PageTextTest, FailedAllocationGivesAnEmptyTextAndTheNextPageRenders) {
    COCRTextePageBuilder builder;
    builder.Open();
    ASSERT_TRUE(builder.AddText("Rechnung", 8, 100, 170, 260, 200));
    COCRPage page;
    page.TEST_FailTextAllocation();
    std::unique_ptr<char, PageTextDeleter> sText(page.BuildText(builder, 0, 0));
    ASSERT_TRUE(sText);
    EXPECT_STREQ(sText.get(), "");
    EXPECT_EQ(page.nLastError(), 10u);
    EXPECT_TRUE(page.m_aTextBlocks.empty());

    page.ResetLastError();
    sText.reset(page.BuildText(builder, 0, 0));
    EXPECT_STREQ(sText.get(), "Rechnung\n\n");
    EXPECT_EQ(page.nLastError(), 0u);
}

// A page Tesseract read from a rendered two-column report (tools/invoice-pages): the heading,
// then the left column top to bottom, then the right one.
TEST(PageTextTest, RecognisedTwoColumnPageComesOutColumnByColumn) {
    COCRTextePageBuilder builder;
    ASSERT_TRUE(builder.ReadPageFile(VELUNORA_TEST_SOURCE_DIR "/data/invoices/two_columns.dat"))
        << builder.sLastError();
    COCRPage page;
    std::unique_ptr<char, PageTextDeleter> sText(
        page.BuildText(builder, builder.Header().nWidth, builder.Header().nHeight));
    ASSERT_TRUE(sText);
    EXPECT_EQ(std::string(sText.get()),
              "Jahresbericht 2024\n\n"
              "Links-1 Umsatz stieg deutlich\nLinks-2 im zweiten Quartal\nLinks-3 dank neuer Kunden\n"
              "Links-4 aus dem Handel\nLinks-5 und der Industrie\nLinks-6 im ganzen Land\n\n"
              "Rechts-1 Kosten sanken leicht\nRechts-2 durch bessere Planung\nRechts-3 der Lieferketten\n"
              "Rechts-4 und weniger Ausschuss\nRechts-5 in allen Werken\nRechts-6 seit dem Sommer\n\n");
}

}  // namespace

namespace {

TEST(PageTextTest, LinesOfAWordAndTheirNeighbours) {
    CTestPage page;
    page.Line(100, 100, {"IBAN", "DE02", "1203"});
    page.Line(100, 160, {"BIC", "BYLADEM1001"});
    page.Line(100, 400, {"fern"});
    page.BuildLines();
    int nPos = -1, nLine = -1;
    ASSERT_EQ(page.GetTextline(4, nPos, &nLine), page.m_aTextLines[1].get());
    EXPECT_EQ(nPos, 1);
    EXPECT_EQ(nLine, 1);
    EXPECT_EQ(page.GetTextline(9, nPos, &nLine), nullptr);

    CTextBlock block;
    ASSERT_TRUE(page.BuildTextBlock(block, 0, false));
    EXPECT_STREQ(block.m_sText.c_str(), "DE02 1203");
    EXPECT_FALSE(page.BuildTextBlock(block, 2, false));  // the line's last word

    CTextBlock a, b;
    nLine = 1;
    ASSERT_TRUE(page.TextblockInBlock(true, a, b, nLine, 2, 100, 200, 500));
    EXPECT_EQ(nLine, 0);
    EXPECT_STREQ(a.m_sText.c_str(), "IBAN DE02 1203");  // a run goes on past x1
    EXPECT_STREQ(b.m_sText.c_str(), "DE02 1203");
    EXPECT_FALSE(page.TextblockInBlock(true, a, b, nLine, 2, 100, 200, 500));  // no line above
    nLine = 1;
    EXPECT_FALSE(page.TextblockInBlock(false, a, b, nLine, 2, 100, 200, 500));  // 240 px below: too far
    EXPECT_EQ(nLine, 1);
}

}  // namespace

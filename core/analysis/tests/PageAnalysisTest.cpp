/*
 * Runs whole-page analysis on CTestPage layouts and checks what reaches the CRecordingCollector:
 * invoice dates and their weights, the credit-note flag, phone numbers, and IBAN candidates read
 * again through the m_fnReReadOCR hook. AnalyzePage is also run on a COCRPage over an in-memory
 * environment and through the m_fnStoredPageText hook, to check its error numbers and texts. Most
 * layouts add AddSenderAndGross, whose totals line gives the page an amount area from y = 2360 on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/tests/PageFixtures.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

// Returns the weight of the first block with that text; a missing block fails the test and counts
// as 0.
int WeightOf(const CTestPage& page, const char* szText) {
    for (const auto& p : page.m_aNumBlocks)
        if (std::string(p->sText.c_str()) == szText)
            return p->nWeight;
    ADD_FAILURE() << "no block " << szText;
    return 0;
}

TEST(PageAnalysisTest, KeywordDateIsHandedOverFirstThenTheChosenDate) {
    CTestPage page;
    CRecordingCollector doc;
    page.Line(1200, 300, {"Datum:", "05.04.2024"});
    AddSenderAndGross(page);
    page.Line(200, 2600, {"Rechnungsdatum:", "12.03.2024"});  // below the amount area
    ASSERT_TRUE(page.AnalyzeWords(1, &doc));
    // the keyword date keeps a tenth of its weight below the amount area and loses 20
    EXPECT_EQ(WeightOf(page, "12.03.2024"), 1000 / 10 - 20);
    // The keyword date comes first with weight 80, then the date at y = 300 with 200, each
    // recorded as "RechnDatum page text weight".
    EXPECT_EQ(doc.Calls("RechnDatum"),
              (std::vector<std::string>{"RechnDatum 1 12.03.2024 80", "RechnDatum 1 05.04.2024 200"}));
}

TEST(PageAnalysisTest, DatesJoinedIntoARangeLoseTheirWeight) {
    for (const char* szJoin : {"bis", "-"}) {
        CTestPage page;
        CRecordingCollector doc;
        page.Line(200, 300, {"Datum", "05.04.2024"});
        page.Line(200, 400, {"Zeitraum", "01.03.2024", szJoin, "31.03.2024"});
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        // Both ends of the range drop to -52 or less, and only the standalone date is handed over.
        EXPECT_LE(WeightOf(page, "31.03.2024"), -52) << szJoin;
        EXPECT_LE(WeightOf(page, "01.03.2024"), -52) << szJoin;
        EXPECT_EQ(doc.Calls("RechnDatum"), std::vector<std::string>{"RechnDatum 1 05.04.2024 200"}) << szJoin;
    }
}

TEST(PageAnalysisTest, CreditNoteKeywords) {
    struct Case {
        std::vector<const char*> aTitle;
        bool bGutschrift;
    };
    // Invoice alone and Credit Card are no credit note, while Cancellation after Invoice and Memo
    // after Credit are.
    const std::vector<Case> aCases = {
        {{"Gutschrift"}, true},
        {{"Invoice"}, false},
        {{"Invoice", "Cancellation"}, true},
        {{"Credit", "Memo"}, true},
        {{"Credit", "Card"}, false},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        page.Line(200, 300, c.aTitle);
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        EXPECT_EQ(doc.bGutschrift, c.bGutschrift) << c.aTitle[0];
    }
}

TEST(PageAnalysisTest, PhoneNumbersOnTheFirstPagesOnly) {
    struct Case {
        int nPage;
        std::vector<const char*> aNumber;
        const char* szExpected;  // null: nothing handed over
    };
    // Numbers count on pages 1 and 2 only. The first case's text loses the (0), and its '/' and
    // '-' become spaces, giving "+4989 123 456", handed over with weight 0.
    const std::vector<Case> aCases = {
        {1, {"+49(0)89/123-456"}, "TelefonNr 1 +4989 123 456 0"},
        {2, {"089/12345"}, "TelefonNr 2 089 12345 0"},
        {3, {"089/12345"}, nullptr},
        {1, {"12-34"}, nullptr},  // fewer than 7 characters
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        // Each line starts with the keyword Tel, followed by the number's words.
        std::vector<const char*> aLine = {"Tel"};
        aLine.insert(aLine.end(), c.aNumber.begin(), c.aNumber.end());
        page.Line(200, 300, aLine);
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(c.nPage, &doc));
        EXPECT_EQ(doc.Calls("TelefonNr"),
                  c.szExpected ? std::vector<std::string>{c.szExpected} : std::vector<std::string>{})
            << c.aNumber[0];
    }
}

// An IBAN one digit short in groups of four: found, widened, and read again.
void AddShortIBAN(CTestPage& page) {
    page.Line(200, 300, {"Muster", "GmbH"});
    // "IBAN:" covers x = 200 to 300, and the groups start 24 px after it, at 324.
    int x = 200;
    page.Add("IBAN:", x, 470, x + 100, 500);
    x += 124;
    for (const char* szGroup : {"DE89", "3704", "0044", "0532", "0130", "0"}) {
        // Groups are 20 px per character with 8 px gaps, and their 21 characters together measure
        // 420 px.
        const int nWidth = 20 * static_cast<int>(std::string(szGroup).size());
        page.Add(szGroup, x, 470, x + nWidth, 500);
        x += nWidth + 8;
    }
    AddSenderAndGross(page);
}

TEST(PageAnalysisTest, FailedIBANReReadRemovesTheCandidate) {
    struct Case {
        const char* szReRead;
        bool bReadOk;
        size_t nKept;
    };
    // A re-read text that yields the full 22 characters keeps the candidate, cleared of the
    // re-read flag and of its spaces; a shorter text or a failed read drops it.
    const std::vector<Case> aCases = {
        {"DE89 3704 0044 0532 0130 00", true, 1},
        {"DE89 3704 0044 0532", true, 0},
        {"", false, 0},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        AddShortIBAN(page);
        std::vector<CRect> aAsked;
        // The hook records the rectangle it was asked for, returns the case's text and reports
        // whether the read worked.
        page.m_fnReReadOCR = [&](CString& sText, uint32_t, CRect rect) {
            aAsked.push_back(rect);
            sText = c.szReRead;
            return c.bReadOk;
        };
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        ASSERT_EQ(aAsked.size(), 1u) << c.szReRead;
        EXPECT_GT(aAsked[0].right - aAsked[0].left, 21 * 20);  // widened over the missing digit
        ASSERT_EQ(page.m_aIBAN.size(), c.nKept) << c.szReRead;
        if (c.nKept) {
            EXPECT_FALSE(page.m_aIBAN[0]->bReReadNeeded);
            EXPECT_STREQ(page.m_aIBAN[0]->sIBAN, "DE89370400440532013000");
        }
    }
}

TEST(PageAnalysisTest, NegativeKeysNeedATestFolder) {
    CMemEnv env;
    COCRPage page(&env);
    CRecordingCollector doc;
    // Without a test data folder, a negative key fails with error 1.
    EXPECT_FALSE(page.AnalyzePage(-5, 1, &doc));
    EXPECT_EQ(page.nLastError(), 1u);
    page.m_sTestDataFolder = "/tests";
    EXPECT_FALSE(page.AnalyzePage(-5, 1, &doc));  // no Text_5.dat there
    EXPECT_NE(page.nLastError(), 0u);
    EXPECT_TRUE(doc.aCalls.empty());
}

// Pages of a stored document come from the image engine's text record of that page.
TEST(PageAnalysisTest, StoredDocumentPagesReadTheEnginesTextRecord) {
    const uint8_t kEmptyPage[8] = {};                       // no words, no text
    const uint8_t kDamaged[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0};  // claims four billion words
    struct SCase {
        const char* szName;
        const uint8_t* pRecord;
        uint32_t nSize;
        bool bHookSet;
        bool bOk;
        uint32_t nError;
        const char* szError;
    };
    // Without a hook, and with a refusing hook, the call gives error 7 and the same text. A
    // damaged record gives error 1 with a text naming key and page, and an empty record succeeds.
    const SCase cases[] = {
        {"no engine", nullptr, 0, false, false, 7, "GetAktPageTextData failed"},
        {"engine refuses", nullptr, 0, true, false, 7, "GetAktPageTextData failed"},
        // The stored text is the detail: which page, and why the record was refused.
        {"damaged record", kDamaged, sizeof kDamaged, true, false, 1, "AccessKey:12, Page:3, "},
        {"empty page", kEmptyPage, sizeof kEmptyPage, true, true, 0, ""},
    };
    for (const SCase& c : cases) {
        CTestPage page;
        CRecordingCollector doc;
        int nAskedPage = 0;
        if (c.bHookSet)
            page.m_fnStoredPageText = [&](int nPage, COCRPage::SStoredPageText& text) {
                nAskedPage = nPage;
                text = {c.pRecord, c.nSize, 1654, 2339};
                return c.pRecord != nullptr;
            };
        EXPECT_EQ(page.AnalyzePage(12, 3, &doc), c.bOk) << c.szName;
        EXPECT_EQ(nAskedPage, c.bHookSet ? 3 : 0) << c.szName;
        if (c.bOk) {
            EXPECT_EQ(page.m_nCols, 1654) << c.szName;  // the engine's page size, not the header's
            EXPECT_EQ(page.m_nRows, 2339) << c.szName;
        } else {
            EXPECT_EQ(page.nLastError(), c.nError) << c.szName;
            // rfind from position 0 can only match at the start, so the stored error text must
            // begin with the expected prefix.
            EXPECT_EQ(std::string(page.sLastError()).rfind(c.szError, 0), 0u) << c.szName << ": " << page.sLastError();
        }
    }
}

TEST(PageAnalysisTest, PageWithFewWordsBuildsNoBlocks) {
    CTestPage page;
    CRecordingCollector doc;
    // Two words alone give no blocks and no calls, although the analysis succeeds.
    page.Line(200, 300, {"12.03.2024", "119,00"});
    EXPECT_TRUE(page.AnalyzeWords(1, &doc));
    EXPECT_TRUE(page.m_aNumBlocks.empty());
    EXPECT_TRUE(doc.aCalls.empty());
}

}  // namespace

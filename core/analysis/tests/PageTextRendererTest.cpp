// Page texts of the full-text object rendered by the page analysis, also while a page is fed.
#include "core/analysis/PageTextRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "core/foundation/testing/MemEnv.h"
#include "core/store/VolltextDB.h"

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;

std::string Str(const Text& p) { return p ? std::string(p.get()) : "<null>"; }

class PageTextRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* szDir : {"/data", "/data/scannedPages"})
            (void)m_env.CreateDir(szDir);
        m_db.SetBasePath("/data", "device", "user");
        m_db.SetPageTextRenderer(&RenderPageText);
        SPageImageHooks hooks;
        hooks.fnPages = [] { return 3u; };
        m_db.SetPageImageHooks(hooks);
    }
    // One line of words, 30 px high, 40 px apart.
    bool FeedPage(uint32_t nPage, std::initializer_list<const char*> aWords) {
        if (!m_db.OpenPage(nPage, 2480, 3508))
            return false;
        uint16_t x = 100;
        for (const char* szWord : aWords) {
            if (!m_db.AddWord(szWord, x, 270, static_cast<uint16_t>(x + 120), 300))
                return false;
            x = static_cast<uint16_t>(x + 160);
        }
        return m_db.WriteOCRFile(nPage);
    }

    CMemEnv m_env;
    CVolltextDB m_db{&m_env};
};

TEST_F(PageTextRendererTest, ScanStackRendersInReadingOrderSkippingAPageWithoutFile) {
    ASSERT_TRUE(FeedPage(1, {"Rechnung", "4711"}));
    ASSERT_TRUE(FeedPage(3, {"Summe"}));
    EXPECT_EQ(Str(Text(m_db.GetText(-1))), "Rechnung 4711\n\n\r\n\r\nSumme\n\n");
}

TEST_F(PageTextRendererTest, RegisteredWithTheGlobalFullTextObject) {
    ASSERT_TRUE(FeedPage(1, {"Miete", "Mai"}));
    std::vector<uint8_t> record;
    COCRTextePageBuilder page(&m_env);
    ASSERT_TRUE(page.ReadForPDF("/data/scannedPages/Text_1.dat", record));
    RegisterPageTextRenderer();
    EXPECT_EQ(Str(Text(VolltextDB().GetTextDocumentPage(record.data(), static_cast<uint32_t>(record.size())))),
              "Miete Mai\n\n");
}

// The renderings read with builders of their own: the page fed meanwhile comes out whole, old or
// new, and the feed's builder is never touched (ThreadSanitizer watches both).
TEST_F(PageTextRendererTest, RendersWhileAnotherThreadFeedsAPage) {
    ASSERT_TRUE(FeedPage(1, {"eins"}));
    ASSERT_TRUE(FeedPage(2, {"alt"}));
    ASSERT_TRUE(FeedPage(3, {"drei"}));
    std::atomic<bool> bStop{false};
    std::atomic<int> nFed{0};
    std::thread feeder([&] {
        for (int i = 0; !bStop || i < 20; ++i) {
            if (!FeedPage(2, {i % 2 ? "alt" : "neu", "Seite"}))
                return;
            ++nFed;
        }
    });
    const std::set<std::string> aExpected = {"eins\n\n\r\n\r\nalt Seite\n\n\r\n\r\ndrei\n\n",
                                             "eins\n\n\r\n\r\nneu Seite\n\n\r\n\r\ndrei\n\n",
                                             "eins\n\n\r\n\r\nalt\n\n\r\n\r\ndrei\n\n"};
    for (int i = 0; i < 50; ++i) {
        const std::string sText = Str(Text(m_db.GetText(-1)));
        EXPECT_TRUE(aExpected.count(sText)) << sText;
    }
    bStop = true;
    feeder.join();
    EXPECT_GE(nFed.load(), 20);
}

}  // namespace

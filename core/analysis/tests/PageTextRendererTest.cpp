// Page texts of the full-text object rendered by the page analysis, also while a page is fed.
#include "core/analysis/PageTextRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/testing/MemEnv.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"

namespace {

// The texts under test are released with std::free, so Text owns them through this deleter.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;

// A null text becomes "<null>", so a failed render shows up as a string mismatch in EXPECT_EQ
// instead of a null dereference.
std::string Str(const Text& p) { return p ? std::string(p.get()) : "<null>"; }

class PageTextRendererTest : public ::testing::Test {
protected:
    // The memory environment needs "/data" and its scan folder before any page file can be
    // written; results of CreateDir are ignored because later feeds fail anyway if the folders are
    // missing.
    void SetUp() override {
        for (const char* szDir : {"/data", "/data/scannedPages"})
            (void)m_env.CreateDir(szDir);
        m_db.SetBasePath("/data", "device", "user");
        // RenderPageText produces each page's text, and fnPages reports a stack of three pages, so
        // GetText(-1) walks pages 1 to 3 even when one of them has no file.
        m_db.SetPageTextRenderer(&RenderPageText);
        SPageImageHooks hooks;
        hooks.fnPages = [] { return 3u; };
        m_db.SetPageImageHooks(hooks);
    }
    // One line of words, 30 px high, 40 px apart.
    bool FeedPage(uint32_t nPage, std::initializer_list<const char*> aWords) {
        // Any failing step returns false, so callers can ASSERT on the whole feed; the page is
        // opened at 2480 by 3508 px.
        if (!m_db.OpenPage(nPage, 2480, 3508))
            return false;
        uint16_t x = 100;
        for (const char* szWord : aWords) {
            if (!m_db.AddWord(szWord, x, 270, static_cast<uint16_t>(x + 120), 300))
                return false;
            x = static_cast<uint16_t>(x + 160);
        }
        // The feed counts as done only once WriteOCRFile succeeds for this page number.
        return m_db.WriteOCRFile(nPage);
    }

    CMemEnv m_env;
    CVolltextDB m_db{&m_env};
};

TEST_F(PageTextRendererTest, ScanStackRendersInReadingOrderSkippingAPageWithoutFile) {
    ASSERT_TRUE(FeedPage(1, {"Rechnung", "4711"}));
    ASSERT_TRUE(FeedPage(3, {"Summe"}));
    // Page texts are joined by "\r\n\r\n": page 1 gives "Rechnung 4711\n\n", page 2 has no file
    // and adds nothing between two separators, and page 3 gives "Summe\n\n".
    EXPECT_EQ(Str(Text(m_db.GetText(-1))), "Rechnung 4711\n\n\r\n\r\nSumme\n\n");
}

TEST_F(PageTextRendererTest, RegisteredWithTheGlobalFullTextObject) {
    ASSERT_TRUE(FeedPage(1, {"Miete", "Mai"}));
    std::vector<uint8_t> record;
    COCRTextePageBuilder page(&m_env);
    ASSERT_TRUE(page.ReadForPDF("/data/scannedPages/Text_1.dat", record));
    RegisterPageTextRenderer();
    // The record read by ReadForPDF is rendered through the global VolltextDB(), after
    // RegisterPageTextRenderer has installed the renderer there.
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
        // Feeding goes on until bStop, and it runs at least 20 times even if bStop is set early;
        // even i writes "neu", odd i writes "alt", and each write adds "Seite".
        for (int i = 0; !bStop || i < 20; ++i) {
            if (!FeedPage(2, {i % 2 ? "alt" : "neu", "Seite"}))
                return;
            ++nFed;
        }
    });
    // Page 2 may appear as either feeder version, or as the first plain "alt" if no feed has
    // finished yet; a torn mix such as "neu" without "Seite" matches none.
    const std::set<std::string> aExpected = {"eins\n\n\r\n\r\nalt Seite\n\n\r\n\r\ndrei\n\n",
                                             "eins\n\n\r\n\r\nneu Seite\n\n\r\n\r\ndrei\n\n",
                                             "eins\n\n\r\n\r\nalt\n\n\r\n\r\ndrei\n\n"};
    for (int i = 0; i < 50; ++i) {
        const std::string sText = Str(Text(m_db.GetText(-1)));
        EXPECT_TRUE(aExpected.count(sText)) << sText;
    }
    bStop = true;
    feeder.join();
    // At least 20 feeds must have succeeded, so the feeder did not stop on its first failed write.
    EXPECT_GE(nFed.load(), 20);
}

// The words of a text, sorted; blanks and line ends separate them.
std::vector<std::string> SortedWords(const std::string& sText) {
    std::vector<std::string> aWords;
    std::string sWord;
    // The appended blank flushes the last word: "a\nb" gives "a" and "b", and runs of separators
    // give no empty words.
    for (char c : sText + " ") {
        if (c != ' ' && c != '\n' && c != '\r') {
            sWord += c;
        } else if (!sWord.empty()) {
            aWords.push_back(sWord);
            sWord.clear();
        }
    }
    std::sort(aWords.begin(), aWords.end());
    return aWords;
}

// The rendered e-invoice test-suite pages (tools/testsuite-pages) as one scan stack: each page's
// text holds every recognised word of its page once, and the pages come in order.
TEST_F(PageTextRendererTest, RecognisedInvoicePagesKeepEveryWordOnce) {
    const std::filesystem::path folder = std::filesystem::path(VELUNORA_TEST_SOURCE_DIR) / "data" / "testsuite";
    std::vector<std::string> aFiles;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".dat")
            aFiles.push_back(entry.path().string());
    // Sorting fixes the page order, so file i becomes Text_{i+1}.dat and its words are checked at
    // position i.
    std::sort(aFiles.begin(), aFiles.end());
    ASSERT_EQ(aFiles.size(), 34u);  // 32 cases, one of two pages in each syntax
    std::vector<std::vector<std::string>> aPageWords;
    for (size_t i = 0; i < aFiles.size(); ++i) {
        std::ifstream in(aFiles[i], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string sPath = "/data/scannedPages/Text_" + std::to_string(i + 1) + ".dat";
        ASSERT_EQ(m_env.WriteBytesToFile(sPath, bytes), kEnvOk);
        COCRTextePageBuilder page(&m_env);
        // The page's own word list, read back from the copy, is the expected content of its
        // rendered page text.
        ASSERT_TRUE(page.ReadPageFile(sPath.c_str())) << aFiles[i];
        std::string sWords;
        for (uint32_t w = 0; w < page.nWordCount(); ++w)
            sWords += std::string(page.sWordText(w)) + " ";
        aPageWords.push_back(SortedWords(sWords));
    }
    SPageImageHooks hooks;
    // The hook reports one page per file, so GetText renders all of them.
    hooks.fnPages = [n = static_cast<uint32_t>(aFiles.size())] { return n; };
    m_db.SetPageImageHooks(hooks);

    const std::string sText = Str(Text(m_db.GetText(-1)));
    size_t nStart = 0;
    for (size_t i = 0; i < aPageWords.size(); ++i) {
        SCOPED_TRACE(aFiles[i]);
        // A page's text runs up to the next separator or to the end; for "a\n\n\r\n\r\nb\n\n",
        // page 1 is [0,3) and the next starts at 7.
        const size_t nEnd = std::min(sText.find("\r\n\r\n", nStart), sText.size());
        EXPECT_EQ(SortedWords(sText.substr(nStart, nEnd - nStart)), aPageWords[i]);
        nStart = nEnd + 4;
    }
    // After the last page, nStart is past the end; any text left over would mean an extra page.
    EXPECT_GE(nStart, sText.size());
}

}  // namespace

// Page and document texts of the full-text object: which pages are read, how they are joined, where
// the limits stop, what the out values say. The rendering itself is the document analysis's; here
// a page renders as its words joined by "|".
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

// Text releases every returned string with std::free, so the renderer below allocates with malloc.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;

// Renderer handed to the database: one page's words with "|" between them, returned as a malloc'd
// NUL-terminated copy; a page with no words renders as "".
char* JoinWords(const COCRTextePageBuilder& page, CErrorHandler&) {
    std::string s;
    for (uint32_t i = 0; i < page.nWordCount(); ++i)
        s += (i ? "|" : "") + std::string(page.sWordText(i));
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Maps a null result to "<null>" so that failures compare as strings.
std::string Str(const Text& p) { return p ? std::string(p.get()) : "<null>"; }

class PageTextRenderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* szDir : {"/data", "/data/scannedPages", "/data/aktDokuPages"})
            (void)m_env.CreateDir(szDir);
        m_db.SetBasePath("/data", "device", "user");
        m_db.SetPageTextRenderer(&JoinWords);
        SPageImageHooks hooks;
        hooks.fnPages = [this] { return m_nScanPages; };
        hooks.fnAktDocumentPages = [this] { return static_cast<uint32_t>(m_aDocument.size()); };
        hooks.fnAktPage = [this] { return m_nAktPage; };
        // Page 0 means the current page; any other page first becomes current, so m_nAktPage shows
        // whether the database restores the current page afterwards; pages outside 1..size are
        // refused.
        hooks.fnAktPageText = [this](uint32_t nPage, std::vector<uint8_t>& record) {
            m_nAktPage = nPage == 0 ? m_nAktPage : nPage;
            if (m_nAktPage < 1 || m_nAktPage > m_aDocument.size())
                return false;
            record = m_aDocument[m_nAktPage - 1];
            return true;
        };
        m_db.SetPageImageHooks(hooks);
    }
    // Writes the file for page nPage with the given words, all in one box.
    void FeedPage(uint32_t nPage, const std::vector<const char*>& aWords) {
        ASSERT_TRUE(m_db.OpenPage(nPage, 800, 600));
        for (const char* szWord : aWords)
            ASSERT_TRUE(m_db.AddWord(szWord, 10, 10, 50, 30));
        ASSERT_TRUE(m_db.WriteOCRFile(nPage));
    }
    // -1 asks for the whole document, and with no serializer the text comes back as the return
    // value.
    Text Document(int nMaxSize, int nMaxPages, int* pnPages = nullptr, bool* pbAll = nullptr) {
        return Text(m_db.GetTextDocument(-1, nullptr, nMaxSize, nMaxPages, pnPages, pbAll));
    }

    CMemEnv m_env;
    CVolltextDB m_db{&m_env};
    uint32_t m_nScanPages = 0;
    std::vector<Bytes> m_aDocument;
    uint32_t m_nAktPage = 0;
};

TEST_F(PageTextRenderingTest, ScanStackPagesJoinedWithBlankLinesSkippingPagesWithoutText) {
    FeedPage(1, {"Rechnung", "4711"});
    FeedPage(3, {"Summe"});
    m_nScanPages = 3;
    // Page 2 has no file, so it adds neither text nor a separator; the pages that have text are
    // joined with "\r\n\r\n".
    EXPECT_EQ(Str(Text(m_db.GetText(-1))), "Rechnung|4711\r\n\r\nSumme");
    EXPECT_EQ(Str(Text(m_db.GetText(3))), "Summe");
    EXPECT_EQ(Str(Text(m_db.GetText(2))), "<null>");
}

TEST_F(PageTextRenderingTest, ScanStackWithoutPagesOrTextGivesNull) {
    EXPECT_EQ(Str(Text(m_db.GetText(-1))), "<null>");
    EXPECT_EQ(m_db.nLastError(), 4u);
    m_nScanPages = 2;  // no page has a file
    EXPECT_EQ(Str(Text(m_db.GetText(-1))), "<null>");
}

TEST_F(PageTextRenderingTest, StoredDocumentPagesJoinedWithNewlinesAndCurrentPageRestored) {
    // Page 2 has 0 bytes and adds nothing; page 3 is a valid record of 8 zero bytes (no words,
    // empty text block) and adds a separator and an empty text, hence four newlines before "vier".
    m_aDocument = {PageTextRecord({"Seite", "eins"}), Bytes{}, Bytes{0, 0, 0, 0, 0, 0, 0, 0}, PageTextRecord({"vier"})};
    m_nAktPage = 2;
    int nPages = 0;
    bool bAll = false;
    EXPECT_EQ(Str(Document(0, 0, &nPages, &bAll)), "Seite|eins\n\n\n\nvier");  // page 2 adds nothing
    EXPECT_EQ(nPages, 4);
    EXPECT_TRUE(bAll);
    // After every page has been fetched, the current page is set back to 2.
    EXPECT_EQ(m_nAktPage, 2u);

    m_nAktPage = 3;
    EXPECT_EQ(Str(Text(m_db.GetTextDocument(7, nullptr, 0, 0, nullptr, nullptr))), "");  // the current page
    m_nAktPage = 4;
    // Indexes 7 and 1 both render the current page, here page 4, not the page with that number.
    EXPECT_EQ(Str(Text(m_db.GetTextDocument(1, nullptr, 0, 0, nullptr, nullptr))), "vier");
}

TEST_F(PageTextRenderingTest, LimitsStopAfterThePageThatReachesThem) {
    m_aDocument = {PageTextRecord({"eins"}), PageTextRecord({"zwei"}), PageTextRecord({"drei"}), PageTextRecord({"vier"}), PageTextRecord({"fuenf"})};
    struct Case {
        int nMaxSize, nMaxPages;
        const char* szText;
        int nPages;
        bool bAll;
    };
    // Limits are checked after each page: with 10, "eins" gives 4 bytes and "eins\n\nzwei" gives
    // 10, which reaches the limit; with 11 those 10 bytes still fall short, so "drei" follows and
    // the text ends at 16. bAll is false whenever pages remain.
    const Case aCases[] = {
        {0, 2, "eins\n\nzwei", 2, false},
        {10, 0, "eins\n\nzwei", 2, false},  // 4 bytes, then 10: at least the maximum
        {11, 0, "eins\n\nzwei\n\ndrei", 3, false},
        {0, 5, "eins\n\nzwei\n\ndrei\n\nvier\n\nfuenf", 5, true},
        {0, 9, "eins\n\nzwei\n\ndrei\n\nvier\n\nfuenf", 5, true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.nMaxSize << " pages " << c.nMaxPages);
        // Start values are the opposite of the expected ones, so the test only passes if each out
        // value is written.
        int nPages = -1;
        bool bAll = !c.bAll;
        EXPECT_EQ(Str(Document(c.nMaxSize, c.nMaxPages, &nPages, &bAll)), c.szText);
        EXPECT_EQ(nPages, c.nPages);
        EXPECT_EQ(bAll, c.bAll);
    }
}

TEST_F(PageTextRenderingTest, DamagedRecordsFailOrAddOnlyTheSeparator) {
    Bytes lying = PageTextRecord({"zwei"});
    // Only the low byte of the little-endian count changes, so the record claims 255 words instead
    // of 1.
    lying[0] = 0xFF;  // claims far more words than the record holds
    m_aDocument = {PageTextRecord({"eins"}), lying, PageTextRecord({"drei"})};
    // That page still counts: its separator is added and its text left out, error 7 names it, and
    // the call still returns the other pages.
    EXPECT_EQ(Str(Document(0, 0)), "eins\n\n\n\ndrei");
    EXPECT_EQ(m_db.nLastError(), 7u);
    EXPECT_NE(std::string(m_db.sLastError()).find("Seite 2 ungueltig. Anz:255"), std::string::npos);

    struct Case {
        Bytes page2;
        const char* szError;
    };
    const Case aCases[] = {
        {Bytes{1, 2, 3, 4, 5}, "Seite 2 ungueltig. Size:5 8 erwartet"},
        {Bytes{1, 0, 0, 0, 0, 0, 0, 0}, "Seite 2 ungueltig. Anz:1 0 erwartet"},
    };
    // A record shorter than 8 bytes, or one whose count does not match its size, fails the whole
    // call: null result, nPages stops at the bad page 2, bAll is false, and the current page is
    // still restored to 3.
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szError);
        m_aDocument = {PageTextRecord({"eins"}), c.page2, PageTextRecord({"drei"})};
        m_nAktPage = 3;
        int nPages = 0;
        bool bAll = true;
        EXPECT_EQ(Str(Document(0, 0, &nPages, &bAll)), "<null>");
        EXPECT_EQ(m_db.nLastError(), 7u);
        EXPECT_NE(std::string(m_db.sLastError()).find(c.szError), std::string::npos) << m_db.sLastError();
        EXPECT_EQ(nPages, 2);
        EXPECT_FALSE(bAll);
        EXPECT_EQ(m_nAktPage, 3u);
    }
}

TEST_F(PageTextRenderingTest, EmptyDocumentsAndRefusedFetches) {
    int nPages = -1;
    bool bAll = false;
    EXPECT_EQ(Str(Document(0, 0, &nPages, &bAll)), "<null>");  // no pages
    EXPECT_EQ(nPages, 0);
    EXPECT_TRUE(bAll);
    m_aDocument = {Bytes{}, Bytes{}};
    EXPECT_EQ(Str(Document(0, 0)), "<null>");  // only pages of 0 bytes

    SPageImageHooks refusing;
    refusing.fnAktDocumentPages = [] { return 3u; };
    refusing.fnAktPageText = [](uint32_t, std::vector<uint8_t>&) { return false; };  // no document open
    m_db.SetPageImageHooks(refusing);
    // When the page fetch refuses, neither the whole document nor the current page yields any
    // text.
    EXPECT_EQ(Str(Document(0, 0)), "<null>");
    EXPECT_EQ(Str(Text(m_db.GetTextDocument(0, nullptr, 0, 0, nullptr, nullptr))), "<null>");
}

TEST_F(PageTextRenderingTest, SerializerTakesTheTextAndTheSizeLimitIgnoresIt) {
    m_aDocument = {PageTextRecord({"eins"}), PageTextRecord({"zwei"}), PageTextRecord({"drei"})};
    Text pResult;
    const Bytes written = Written([&](CSerializer& out) {
        // With a serializer, the text goes into it and the return value is an empty string; the
        // size limit of 1 stops nothing, and all three pages arrive.
        pResult.reset(m_db.GetTextDocument(-1, &out, 1, 0, nullptr, nullptr));
        return pResult != nullptr;
    });
    EXPECT_EQ(Str(pResult), "");
    EXPECT_EQ(std::string(written.begin(), written.end()), "eins\n\nzwei\n\ndrei");

    m_nAktPage = 2;
    const Bytes one = Written([&](CSerializer& out) {
        // Index 0 writes only the current page, page 2.
        pResult.reset(m_db.GetTextDocument(0, &out, 0, 0, nullptr, nullptr));
        return pResult != nullptr;
    });
    EXPECT_EQ(Str(pResult), "");
    EXPECT_EQ(std::string(one.begin(), one.end()), "zwei");
}

}  // namespace

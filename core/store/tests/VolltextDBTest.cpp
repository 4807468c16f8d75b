/*
 * Tests for the page feeding of CVolltextDB: OpenPage starts a page, AddWord adds recognised words
 * with their boxes, and WriteOCRFile stores them as a page-text file and closes the page. They
 * cover where the file lands (scannedPages, or aktDokuPages when the host hook says no scan stack
 * is being edited), refusals without an open page, pages kept apart per thread, lock release after
 * a failed write, re-reading a region through a host hook, and restoring a stored record. Files
 * are read back with COCRTextePageBuilder from an in-memory environment.
 */
#include "core/store/VolltextDB.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/foundation/testing/MemEnv.h"

namespace {

class VolltextDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* szDir : {"/data", "/data/scannedPages", "/data/aktDokuPages"})
            (void)m_env.CreateDir(szDir);
        m_db.SetBasePath("/data", "device", "user");
    }
    // The words of a page text file, joined by "|".
    std::string Words(const char* szPath) {
        COCRTextePageBuilder reader(&m_env);
        EXPECT_TRUE(reader.ReadPageFile(szPath)) << reader.sLastError();
        std::string sWords;
        for (uint32_t i = 0; i < reader.nWordCount(); ++i)
            sWords += (i ? "|" : "") + std::string(reader.sWordText(i));
        return sWords;
    }

    CMemEnv m_env;
    CVolltextDB m_db{&m_env};
};

// OpenPage sets nAktPage to the page and WriteOCRFile puts it back to 0. A 256-character word is
// refused without closing the page, so Text_3.dat holds the other two words and the page width and
// height.
TEST_F(VolltextDBTest, FedPageBecomesThePageTextFileOfTheScanStack) {
    ASSERT_TRUE(m_db.OpenPage(3, 800, 600));
    EXPECT_EQ(m_db.nAktPage, 3);
    EXPECT_TRUE(m_db.AddWord("Rechnung", 50, 100, 250, 130));
    EXPECT_FALSE(m_db.AddWord(std::string(256, 'x').c_str(), 0, 0, 10, 10));  // dropped, page stays open
    EXPECT_TRUE(m_db.AddWord("4711", 265, 100, 350, 130));
    ASSERT_TRUE(m_db.WriteOCRFile(3)) << m_db.sLastError();
    EXPECT_EQ(m_db.nAktPage, 0);
    EXPECT_EQ(Words("/data/scannedPages/Text_3.dat"), "Rechnung|4711");
    COCRTextePageBuilder reader(&m_env);
    ASSERT_TRUE(reader.ReadPageFile("/data/scannedPages/Text_3.dat"));
    EXPECT_EQ(reader.Header().nWidth, 800);
    EXPECT_EQ(reader.Header().nHeight, 600);
}

// The word box is 300 pixels high, beyond what the stored height field holds, so the height is
// capped at the largest value instead.
TEST_F(VolltextDBTest, TallHeadingKeepsTheLargestHeight) {
    ASSERT_TRUE(m_db.OpenPage(1, 2480, 3508));
    ASSERT_TRUE(m_db.AddWord("RECHNUNG", 200, 300, 1800, 600));
    ASSERT_TRUE(m_db.WriteOCRFile(1)) << m_db.sLastError();
    COCRTextePageBuilder reader(&m_env);
    ASSERT_TRUE(reader.ReadPageFile("/data/scannedPages/Text_1.dat"));
    ASSERT_EQ(reader.nWordCount(), 1u);
    EXPECT_EQ(reader.Word(0).nHeight, 255);  // 300 would wrap to 44
}

// When fnIsEditingScanStack answers false the file goes to aktDokuPages and not to scannedPages. A
// page without words still gets a 20-byte file.
TEST_F(VolltextDBTest, PageWithoutWordsAndStoredDocumentFolder) {
    SPageImageHooks hooks;
    hooks.fnIsEditingScanStack = [] { return false; };
    m_db.SetPageImageHooks(hooks);
    ASSERT_TRUE(m_db.OpenPage(1, 0, 0));
    ASSERT_TRUE(m_db.WriteOCRFile(1));
    EXPECT_EQ(m_env.sFileContent("/data/aktDokuPages/Text_1.dat").size(), 20u);
    EXPECT_FALSE(m_env.FileExists("/data/scannedPages/Text_1.dat"));
}

// Without an open page, AddWord and WriteOCRFile fail with the same error number and no file is
// written.
TEST_F(VolltextDBTest, WordsWithoutAnOpenPageAreRefused) {
    EXPECT_FALSE(m_db.AddWord("lost", 0, 0, 10, 10));
    EXPECT_EQ(m_db.nLastError(), 8u);
    EXPECT_FALSE(m_db.WriteOCRFile(1));
    EXPECT_EQ(m_db.nLastError(), 8u);
    EXPECT_FALSE(m_env.FileExists("/data/scannedPages/Text_1.dat"));
}

// Opening the same page again on the same thread drops the words fed so far.
TEST_F(VolltextDBTest, OpeningAgainOnTheFeedingThreadStartsThePageAfresh) {
    ASSERT_TRUE(m_db.OpenPage(1, 0, 0));
    ASSERT_TRUE(m_db.AddWord("alt", 0, 0, 10, 10));
    ASSERT_TRUE(m_db.OpenPage(1, 0, 0));
    ASSERT_TRUE(m_db.AddWord("neu", 0, 0, 10, 10));
    ASSERT_TRUE(m_db.WriteOCRFile(1));
    EXPECT_EQ(Words("/data/scannedPages/Text_1.dat"), "neu");
}

// The 300-character base path makes the write fail. A second thread can still open and write a
// page afterwards, so the failed write released the page lock.
TEST_F(VolltextDBTest, FailedWriteReleasesTheLock) {
    m_db.SetBasePath(std::string(300, 'p').c_str(), "", "");
    ASSERT_TRUE(m_db.OpenPage(1, 0, 0));
    EXPECT_FALSE(m_db.WriteOCRFile(1));
    std::thread other([this] {
        EXPECT_TRUE(m_db.OpenPage(2, 0, 0));
        EXPECT_FALSE(m_db.WriteOCRFile(2));
    });
    other.join();
}

// Two threads each open, fill with 50 words and write their own page 20 times. Each file must hold
// exactly its own thread's 50 words.
TEST_F(VolltextDBTest, PagesFedFromTwoThreadsStayApart) {
    auto Feed = [this](uint32_t nPage, const char* szWord) {
        for (int nRound = 0; nRound < 20; ++nRound) {
            ASSERT_TRUE(m_db.OpenPage(nPage, 0, 0));
            for (int i = 0; i < 50; ++i)
                ASSERT_TRUE(m_db.AddWord(szWord, 0, 0, 10, 10));
            ASSERT_TRUE(m_db.WriteOCRFile(nPage));
        }
    };
    std::thread a(Feed, 1, "a");
    std::thread b(Feed, 2, "b");
    a.join();
    b.join();
    std::string sA, sB;
    for (int i = 0; i < 50; ++i) {
        sA += i ? "|a" : "a";
        sB += i ? "|b" : "b";
    }
    EXPECT_EQ(Words("/data/scannedPages/Text_1.dat"), sA);
    EXPECT_EQ(Words("/data/scannedPages/Text_2.dat"), sB);
}

// Without fnReadRegion, ReReadOCR returns false and leaves the text unchanged. With it, the hook
// receives the page and rectangle, and the words it adds through AddWord during the call are
// joined by blanks into sText.
TEST_F(VolltextDBTest, ReReadCollectsTheHostsWordsWithBlanks) {
    CString sText("old");
    EXPECT_FALSE(m_db.ReReadOCR(sText, 1, CRect{10, 20, 30, 40}));  // no region reader registered
    EXPECT_STREQ(sText.c_str(), "old");

    CRect seen;
    SPageImageHooks hooks;
    hooks.fnReadRegion = [&](uint32_t nPage, CRect& rect) {
        seen = rect;
        EXPECT_EQ(nPage, 4u);
        return m_db.AddWord("DE12", 0, 0, 1, 1) && m_db.AddWord("3456", 0, 0, 1, 1);
    };
    m_db.SetPageImageHooks(hooks);
    ASSERT_TRUE(m_db.ReReadOCR(sText, 4, CRect{10, 20, 30, 40}));
    EXPECT_STREQ(sText.c_str(), "DE12 3456");
    EXPECT_EQ(seen, (CRect{10, 20, 30, 40}));
    EXPECT_FALSE(m_db.AddWord("after", 0, 0, 1, 1));  // re-read mode ended with the call
}

// The record is the fed file without its first 12 bytes. RestoreOCRFile writes it under the new
// page number in aktDokuPages with the same content after byte 12. Records of 0 or 6 bytes are
// refused and no file is written.
TEST_F(VolltextDBTest, RestoreWritesAStoredRecordAsAPageFile) {
    ASSERT_TRUE(m_db.OpenPage(1, 800, 600));
    ASSERT_TRUE(m_db.AddWord("IBAN", 0, 0, 10, 10));
    ASSERT_TRUE(m_db.WriteOCRFile(1));
    std::string sFile = m_env.sFileContent("/data/scannedPages/Text_1.dat");
    std::vector<uint8_t> record(sFile.begin() + 12, sFile.end());

    ASSERT_TRUE(m_db.RestoreOCRFile(2, record.data(), static_cast<uint32_t>(record.size())));
    std::string sRestored = m_env.sFileContent("/data/aktDokuPages/Text_2.dat");
    EXPECT_EQ(sRestored.substr(12), sFile.substr(12));
    EXPECT_EQ(sRestored.substr(8, 4), std::string(4, '\0'));  // page size unknown

    EXPECT_FALSE(m_db.RestoreOCRFile(3, record.data(), 0));
    EXPECT_FALSE(m_db.RestoreOCRFile(3, record.data(), 6));
    EXPECT_FALSE(m_env.FileExists("/data/aktDokuPages/Text_3.dat"));
}

}  // namespace

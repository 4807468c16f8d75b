/*
 * Tests for CTextMatcher, which gathers the hits for one queued search text, fed here from a
 * CVolltextDB. A job runs as AddSearchText to queue the text, Reset to start, AddText or the index
 * lookups to add hits, sText or GetResults to read them, and SetReady to end. The tests keep this
 * order because a later Reset only succeeds after the earlier job's SetReady and with new text
 * queued. The fixture indexes four one-page documents into an in-memory full-text database.
 */
#include "core/store/TextMatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/TextResourcen.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

// sText hands over a malloc'd copy that the caller frees. In these tests each line reads
// number;text.
std::string MatcherText(const CTextMatcher& matcher) {
    char* p = matcher.sText();
    const std::string s = p ? p : "";
    std::free(p);
    return s;
}

// Gives a heap key array holding the values, for calls that take the keys by reference.
std::unique_ptr<CIntArray> MatcherKeys(std::initializer_list<uint32_t> values) {
    auto pKeys = std::make_unique<CIntArray>(true);
    for (uint32_t n : values) pKeys->Add(n);
    return pKeys;
}

// Writes the keys in stored order, each followed by ';', so a test also checks their order.
std::string KeyText(const CIntArray& keys) {
    std::string s;
    for (uint32_t i = 0; i < keys.GetCount(); ++i) s += std::to_string(keys.GetAt(i)) + ";";
    return s;
}

class TextMatcherTest : public ::testing::Test {
protected:
    // Creates the full-text database under /data and gives documents 1 to 4 one page each.
    // Documents 3 and 4 both hold a form of WERK.
    void SetUp() override {
        for (const char* szDir : {"/data", "/data/database"}) (void)m_env.CreateDir(szDir);
        m_index.SetBasePath("/data", "Pixel", "anna");
        ASSERT_TRUE(m_index.Create());
        // Document 1 is the public utility's invoice, 2 an advert, 3 a town's letter.
        Index(1, {"Stadt", "Werke", "Rechnung"});
        Index(2, {"Werbung"});
        Index(3, {"Stadt", "Wertheim", "Werk."});
        Index(4, {"Werk"});
    }
    // Builds a page-text record with all words at one box and stores it as the page data of
    // document nKey.
    void Index(uint32_t nKey, const std::vector<std::string>& words) {
        COCRTextePageBuilder page;
        page.Open();
        for (const std::string& s : words) ASSERT_TRUE(page.AddText(s.c_str(), static_cast<int>(s.size()), 0, 0, 10, 10));
        const Bytes record = Written([&](CSerializer& out) { return page.Write(out, false); });
        ASSERT_TRUE(m_index.AddPageData(nKey, record.data(), static_cast<uint32_t>(record.size())));
    }
    // One job as the database runs it: queue, start, in research mode the reuse of a full-text
    // hit, else the full-text lookups; the result text.
    std::string Search(const char* szText, uint32_t nFlags) {
        m_matcher.AddSearchText(szText);
        EXPECT_TRUE(m_matcher.Reset("", nFlags));
        CIntArray reused(true);
        // In research mode (flags 0) a full-text result already found for the same text is reused,
        // and the index is not asked again.
        if (nFlags != 0 || !m_matcher.VolltextInList(reused)) m_index.SearchAutoFillTextMatcher(m_matcher);
        const std::string s = MatcherText(m_matcher);
        m_matcher.SetReady();
        return s;
    }
    CMemEnv m_env;
    CVolltextDB m_index{&m_env};
    CTextMatcher m_matcher{&m_env};
};

// Only the newer of two queued texts is used, upper-cased, whatever Reset's first argument. After
// SetReady, with nothing queued, Reset returns false.
TEST_F(TextMatcherTest, OnlyTheNewestQueuedTextIsSearched) {
    m_matcher.AddSearchText("alt");
    m_matcher.AddSearchText("neu");
    ASSERT_TRUE(m_matcher.Reset("ignored", 255));
    EXPECT_EQ(m_matcher.sSearchText(), "NEU");
    m_matcher.SetReady();
    EXPECT_FALSE(m_matcher.Reset("", 255));
}

// A German prefix such as Ort: or Schlagwort: sets one filter flag in any case and is cut from the
// words, so blanks after it leave no word. Without a prefix the flags stay 255 and blanks split
// the words. Reset alone adds no result text.
TEST_F(TextMatcherTest, PrefixSelectsOneKind) {
    struct {
        const char* szText;
        uint32_t nFlags;
        std::vector<std::string> words;
    } cases[] = {
        {"Ort:   ", CTextMatcher::eFilterPlaces, {}},
        {"ort: Ber", CTextMatcher::eFilterPlaces, {"BER"}},
        {"Schlagwort:Vers", CTextMatcher::eFilterTags, {"VERS"}},
        {"tag: Vers", 255, {"TAG:", "VERS"}},  // the English prefix is no prefix in German
        {"Miete  Mai ", 255, {"MIETE", "MAI"}},
    };
    for (const auto& c : cases) {
        m_matcher.AddSearchText(c.szText);
        ASSERT_TRUE(m_matcher.Reset("", 255)) << c.szText;
        EXPECT_EQ(m_matcher.nFlags(), c.nFlags) << c.szText;
        EXPECT_EQ(m_matcher.SearchWords(), c.words) << c.szText;
        EXPECT_EQ(MatcherText(m_matcher), "");
        m_matcher.SetReady();
    }
    // The last queued text ends with a blank, so its last word counts as complete.
    EXPECT_TRUE(m_matcher.IsLastWordComplete());
}

TEST_F(TextMatcherTest, LaterFullTextWordsKeepTheDocumentsOfTheFirst) {
    // WERBUNG and WERK share no document with STADT; "Werk." shows as "werk".
    EXPECT_EQ(Search("stadt wer", 255), "4;stadt werk\n4;stadt werke\n4;stadt wertheim\n");
    // With one word, every indexed word that starts with WERK is listed; WERBUNG is not.
    EXPECT_EQ(Search("werk", 255), "4;werk\n4;werke\n");
    // A finished word is looked up exactly, fillers behind it allowed.
    EXPECT_EQ(Search("werk ", 255), "4;werk\n");
}

// With flags 0 every word must equal an indexed word. wer matches none, so there are no keys,
// while stadt werke finds only document 1.
TEST_F(TextMatcherTest, ResearchMatchesEveryWordExactly) {
    Search("stadt wer", 0);
    CIntArray keys(true);
    EXPECT_EQ(m_matcher.GetResults(keys), 0u);
    Search("stadt werke", 0);
    EXPECT_EQ(m_matcher.GetResults(keys), 1u);
    EXPECT_EQ(KeyText(keys), "1;");
    // The same text again: the full-text hit is reused.
    m_matcher.AddSearchText("stadt werke");
    ASSERT_TRUE(m_matcher.Reset("", 0));
    CIntArray again(true);
    EXPECT_TRUE(m_matcher.VolltextInList(again));
    EXPECT_EQ(KeyText(again), "1;");
    m_matcher.SetReady();
    // "werk" takes the words equal to it apart from fillers.
    Search("werk", 0);
    CIntArray werk(true);
    m_matcher.GetResults(werk);
    // The keys come in the order 4 then 3 here.
    EXPECT_EQ(KeyText(werk), "4;3;");
}

// Keys given as deleted are dropped from the hits, so the werke line, whose only document is 1,
// vanishes from the earlier result.
TEST_F(TextMatcherTest, DeletedDocumentsAreNoHits) {
    m_matcher.SetDeletedKeys(*MatcherKeys({1}));
    EXPECT_EQ(Search("stadt wer", 255), "4;stadt werk\n4;stadt wertheim\n");
}

// After ten full-text hits, the eleventh is refused when the first hit has three letters. It is
// still taken when the first hit has two.
TEST_F(TextMatcherTest, EleventhFullTextHitStopsUnlessTheFirstIsShort) {
    for (const char* szFirst : {"ab", "abc"}) {
        m_matcher.AddSearchText("a");
        ASSERT_TRUE(m_matcher.Reset("", 255));
        EXPECT_TRUE(m_matcher.AddText(szFirst, *MatcherKeys({1}), CTextMatcher::eFulltext));
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(m_matcher.AddText(("WORT" + std::to_string(i)).c_str(), *MatcherKeys({1}), CTextMatcher::eFulltext));
        EXPECT_EQ(m_matcher.AddText("WORTX", *MatcherKeys({1}), CTextMatcher::eFulltext), std::string(szFirst) == "ab");
        m_matcher.SetReady();
    }
}

// Trailing full stops and brackets are cut and hits are lower-cased. A hit made only of full stops
// keeps a single one.
TEST_F(TextMatcherTest, FullTextHitsLoseTrailingPunctuation) {
    m_matcher.AddSearchText("x");
    ASSERT_TRUE(m_matcher.Reset("", 255));
    m_matcher.AddText("MIETE", *MatcherKeys({1}), CTextMatcher::eFulltext);
    m_matcher.AddText("MIETE.)", *MatcherKeys({2}), CTextMatcher::eFulltext);
    m_matcher.AddText("...", *MatcherKeys({3}), CTextMatcher::eFulltext);
    m_matcher.AddText("\xC3\x84RGER", *MatcherKeys({4}), CTextMatcher::eFulltext);
    EXPECT_EQ(MatcherText(m_matcher), "4;miete\n4;.\n4;\xC3\xA4rger\n");
    m_matcher.SetReady();
}

// IsEqual tests a subject against the search words. Each search word needs its own candidate word,
// in any order, and the last word may be a prefix except in research mode. An empty search matches
// nothing.
TEST_F(TextMatcherTest, SubjectHitsShowTheMatchingWords) {
    struct {
        const char* szSearch;
        uint32_t nFlags;
        const char* szCandidate;
        bool bEqual;
    } cases[] = {
        {"woh", 255, "MIETE WOHNUNG MAI", true},
        {"mai miete w", 255, "MIETE WOHNUNG MAI", true},
        {"miete miete", 255, "MIETE WOHNUNG", false},  // one candidate word per search word
        {"miete woh", 0, "MIETE WOHNUNG", false},      // research: the last word exactly too
        {"miete wohnung", 0, "MIETE WOHNUNG", true},
        {"", 255, "MIETE", false},
    };
    for (const auto& c : cases) {
        m_matcher.AddSearchText(c.szSearch);
        ASSERT_TRUE(m_matcher.Reset("", c.nFlags));
        EXPECT_EQ(m_matcher.IsEqual(c.szCandidate), c.bEqual) << c.szSearch;
        m_matcher.SetReady();
    }
    // Under the subject filter both accepted subjects are added as eSubject hits. The text shows
    // one line for the shared word, while GetResults still counts both keys.
    m_matcher.AddSearchText("woh");
    ASSERT_TRUE(m_matcher.Reset("", CTextMatcher::eFilterSubjects));
    ASSERT_TRUE(m_matcher.IsEqual("MIETE WOHNUNG MAI"));
    m_matcher.AddText("Miete Wohnung Mai", *MatcherKeys({1}), CTextMatcher::eSubject);
    ASSERT_TRUE(m_matcher.IsEqual("WOHNUNG NEBENKOSTEN"));
    m_matcher.AddText("wohnung Nebenkosten", *MatcherKeys({2}), CTextMatcher::eSubject);
    EXPECT_EQ(MatcherText(m_matcher), "0;Bezeichnung: Wohnung\n");
    CIntArray keys(true);
    EXPECT_EQ(m_matcher.GetResults(keys), 2u);
    m_matcher.SetReady();
}

// While the first job runs, Reset on a second thread returns false. That thread's SetReady does
// not end the first job, and its text stays queued for the next Reset.
TEST_F(TextMatcherTest, SecondJobWaitsAndGivesUpWithoutTakingOver) {
    m_matcher.AddSearchText("erste");
    ASSERT_TRUE(m_matcher.Reset("", 255));
    std::thread other([this] {
        m_matcher.AddSearchText("zweite");
        EXPECT_FALSE(m_matcher.Reset("", 255));
        // Its SetReady must not end the first job.
        m_matcher.SetReady();
    });
    other.join();
    EXPECT_FALSE(m_matcher.bIsReady());
    EXPECT_EQ(m_matcher.sSearchText(), "ERSTE");
    m_matcher.SetReady();
    EXPECT_TRUE(m_matcher.bIsReady());
    // The waiting text is still queued for the next job.
    ASSERT_TRUE(m_matcher.Reset("", 255));
    EXPECT_EQ(m_matcher.sSearchText(), "ZWEITE");
    m_matcher.SetReady();
}

}  // namespace

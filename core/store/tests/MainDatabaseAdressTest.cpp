/*
 * Tests the address table and the auto-fill search of CMainDatabase on an in-memory environment.
 * Addresses go in through AdressAddRow, are read back by a second database object over the same
 * files, looked up and deleted. Auto-fill jobs run synchronously through Job, which queues a text
 * on the CTextMatcher, searches the store and the CVolltextDB index, and returns the result lines.
 * All fixture members share m_env, and m_base must follow m_db so the base path is set before
 * SetUp calls Create. The last test runs searches on three threads while the main thread changes
 * addresses and the index.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"
#include "core/store/MatcherAutoFill.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/TextMatcher.h"
#include "core/store/VolltextDB.h"
#include "core/store/XMLAdresse.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

// Twelve column texts per address, in CAdressStamm order; an empty string leaves that column
// blank. Later tests find Anna by a telephone text written in another notation and by the long
// bank text.
const char* const kAnna[CAdressStamm::kTexts] = {"Anna", "Meier", "", "DE", "10115", "Berlin", "Hauptstr. 1",
                                                 "", "030 1234", "", "DE02120300000000202051", ""};
// Fewer columns are filled than in kAnna; the sixth holds non-ASCII bytes, and the reload test
// checks its stored length.
const char* const kBernd[CAdressStamm::kTexts] = {"Bernd", "Kurz", "", "DE", "80331", "M\xC3\xBCnchen", "",
                                                  "", "", "", "", ""};

class MainDatabaseAdressTest : public ::testing::Test {
protected:
    // Create needs /data to exist; the database directory is made afterwards with its result
    // ignored, so an already existing directory is no error.
    void SetUp() override {
        (void)m_env.CreateDir("/data");
        ASSERT_TRUE(m_db.Create()) << m_db.sLastError();
        for (const char* szDir : {"/data/database"}) (void)m_env.CreateDir(szDir);
        // The index uses the same base path, device and user as m_db, so both live under /data.
        m_index.SetBasePath("/data", "Pixel", "anna");
        ASSERT_TRUE(m_index.Create());
    }
    // Restores DE, because some tests switch the language to EN to get the English kind prefixes.
    void TearDown() override { TextResourcen().SetSprache("DE"); }
    // A document row naming the partner.
    void AddDocument(uint32_t nPartner, bool bDeleted = false) {
        m_db.LockDB("test");
        CMainData row;
        // Key 0 marks a deleted row; otherwise the key is the row count after insertion, so the
        // fourth call gives key 4 even if an earlier row was added as deleted.
        row.AccessKey = bDeleted ? 0 : static_cast<uint32_t>(m_db.Content().rows.size() + 1);
        row.Partner = nPartner;
        m_db.Content().rows.push_back(row);
        m_db.UnLockDB("test");
    }
    // Runs one auto-fill job on the calling thread: the text is queued on the matcher and searched
    // with the given kind flags, and the result is copied and released with std::free; a null
    // result becomes an empty string.
    std::string Job(const char* szText, uint32_t nFlags) {
        m_matcher.AddSearchText(szText);
        EXPECT_TRUE(m_db.SearchAutoFillThread(m_matcher, m_index, szText, nFlags));
        char* p = m_matcher.sText();
        const std::string s = p ? p : "";
        std::free(p);
        // Leaves the matcher ready for the next Job call.
        m_matcher.SetReady();
        return s;
    }

    CMemEnv m_env;
    // m_config and m_history are declared before m_db because m_db is built with their addresses
    // and members are initialized in declaration order.
    CDeviceConfigStorage m_config{&m_env};
    CHistory m_history{&m_env};
    CMainDatabase m_db{&m_env, &m_history, &m_config};
    CVolltextDB m_index{&m_env};
    CTextMatcher m_matcher{&m_env};

    // Runs after m_db is built and before SetUp, so Create and every test already see the base
    // path.
    struct SBase {
        explicit SBase(CMainDatabase& db) { db.SetBasePath("/data", "Pixel", "anna"); }
    } m_base{m_db};
};

TEST_F(MainDatabaseAdressTest, AddressesAreSavedAndReadBack) {
    // Keys start at 1 and follow insert order.
    ASSERT_EQ(m_db.AdressAddRow(2, kAnna), 1u) << m_db.sLastError();
    ASSERT_EQ(m_db.AdressAddRow(3, kBernd), 2u);

    // A separate history and database read what AdressAddRow wrote, so the rows reached the file
    // without an explicit Save.
    CHistory history(&m_env);
    CMainDatabase again(&m_env, &history, &m_config);
    again.SetBasePath("/data", "Pixel", "anna");
    ASSERT_TRUE(again.Load(nullptr, nullptr, "", 5)) << again.sLastError();
    ReturnAdressRow row{};
    // Bernd's non-empty texts come back joined without separators; the per-column lengths in row
    // are what split them, nLen[5] being column 5. The caller frees the buffer.
    char* pTexte = again.AdressGet(2, &row);
    ASSERT_NE(pTexte, nullptr);
    EXPECT_STREQ(pTexte, "BerndKurzDE80331M\xC3\xBCnchen");
    EXPECT_EQ(row.nLen[5], 7);
    std::free(pTexte);
    // Zero and empty criteria restrict nothing, so the count covers all rows.
    EXPECT_EQ(again.AdressSearch(0, 0, 0, "", "", "", "", ""), 2);

    CXMLAdresse record("");
    record.sText[CXMLAdresse::eTelefon] = "+49 30 1234";
    // The stored telephone is 030 1234, yet the lookup by +49 30 1234 still resolves to address 1.
    EXPECT_EQ(again.SearchAdresse(record), 1);
}

TEST_F(MainDatabaseAdressTest, AddressOfADocumentStays) {
    ASSERT_EQ(m_db.AdressAddRow(2, kAnna), 1u);
    // Row 1's Partner is address 1, so deletion is refused and the reason is left in the address
    // table's last error.
    AddDocument(1);
    EXPECT_FALSE(m_db.AdressDelete(1));
    EXPECT_EQ(m_db.Content().adressStamm.nLastError(), eStillReferenced);
    // A row with Partner 0 does not block deleting the new address 2.
    AddDocument(0);
    ASSERT_EQ(m_db.AdressAddRow(2, kBernd), 2u);
    EXPECT_TRUE(m_db.AdressDelete(2));
}

TEST_F(MainDatabaseAdressTest, AutoFillJobGivesKindPrefixedLines) {
    // English makes the result lines carry the English kind prefixes checked below.
    TextResourcen().SetSprache("EN");
    ASSERT_EQ(m_db.AdressAddRow(2, kAnna), 1u);
    m_db.LockDB("test");
    m_db.Content().tags.AddUniqueText("Versicherung");
    m_db.Content().tags.AddTag("Versicherung", 1);
    m_db.UnLockDB("test");
    // Each line is the kind number, a semicolon, the prefixed text and a newline. Flags 255 enable
    // every kind; here kind 1 is tag, 2 address and 3 place.
    EXPECT_EQ(Job("tag: Vers", 255), "1;tag: Versicherung\n");
    EXPECT_EQ(Job("address: ann", 255), "2;address: Anna\n");
    EXPECT_EQ(Job("place: ber", 255), "3;place: Berlin\n");
    // Everything at once: nothing in the full-text index, the address's town.
    EXPECT_EQ(Job("BERL", 255), "3;place: Berlin\n");
}

TEST_F(MainDatabaseAdressTest, SchedulerJobHandsOverTheMatcherLines) {
    TextResourcen().SetSprache("EN");
    m_db.LockDB("test");
    m_db.Content().tags.AddUniqueText("Versicherung");
    m_db.Content().tags.AddTag("Versicherung", 1);
    m_db.UnLockDB("test");
    // CMatcherAutoFill is the scheduler-facing wrapper over the same database, matcher and index;
    // its sText returns a std::string, so nothing is freed here.
    CMatcherAutoFill autoFill(m_db, m_matcher, m_index);
    autoFill.AddSearchText("tag: Vers");
    ASSERT_TRUE(autoFill.SearchAutoFillThread("tag: Vers", 255));
    EXPECT_FALSE(autoFill.AbortRequested());
    EXPECT_EQ(autoFill.sText(), "1;tag: Versicherung\n");
    autoFill.SetReady();
    // Ready again: the next queued text starts a job; an abort is seen by the job.
    autoFill.AddSearchText("tag: Ver");
    ASSERT_TRUE(autoFill.SearchAutoFillThread("tag: Ver", 255));
    autoFill.SetAbort();
    EXPECT_TRUE(autoFill.AbortRequested());
    autoFill.SetReady();
}

TEST_F(MainDatabaseAdressTest, ResearchByAddressGivesItsLiveDocuments) {
    ASSERT_EQ(m_db.AdressAddRow(2, kAnna), 1u);
    ASSERT_EQ(m_db.AdressAddRow(2, kBernd), 2u);
    AddDocument(1);
    AddDocument(2);
    // Key 0: this row is deleted and must not show up.
    AddDocument(1, true);
    AddDocument(1);
    // The documents become the search result that the host fetches, newest first.
    Job("Adresse: anna", 0);
    std::vector<uint32_t> fetched;
    ReturnDataRow row{};
    // FetchNext hands out one caller-freed text per row and returns null at the end, after which
    // row.AccessKey is kNoDataRow.
    while (char* pTexte = m_db.FetchNext(&row)) {
        fetched.push_back(row.AccessKey);
        std::free(pTexte);
    }
    // Only live rows with Partner 1 qualify: key 2 belongs to Bernd and the third row is deleted,
    // which leaves 1 and 4, highest key first.
    EXPECT_EQ(fetched, (std::vector<uint32_t>{4, 1}));
    EXPECT_EQ(row.AccessKey, kNoDataRow);
}

TEST_F(MainDatabaseAdressTest, DeletingARowSearchesTheCurrentTextAgain) {
    // Records each text it is given and does nothing else, so the test sees exactly what DeleteRow
    // resubmits.
    struct SRecordingAutoFill : CBackgroundAutoFill {
        void AddSearchText(const char* szText) override { texts.emplace_back(szText); }
        bool SearchAutoFillThread(const char*, uint32_t) override { return true; }
        std::string sText() override { return ""; }
        void SetReady() override {}
        void SetAbort() override {}
        bool AbortRequested() override { return false; }
        std::vector<std::string> texts;
    } autoFill;
    CBackgroundScheduler& scheduler = BackgroundScheduler();  // not started: entries stay queued
    // The scheduler is global, so the local recorder is unregistered at the end before it goes out
    // of scope.
    scheduler.SetAutoFill(&autoFill);
    // DeleteRow reaches the last search text through this matcher.
    m_db.SetTextMatcher(&m_matcher);
    AddDocument(0);
    AddDocument(0);

    // No search yet: nothing to repeat.
    ASSERT_TRUE(m_db.DeleteRow(1, false)) << m_db.sLastError();
    CQueueEntry entry;
    EXPECT_FALSE(scheduler.RemoveFirst(entry));

    // The current text (prefix dropped) is asked for again with every kind.
    Job("Adresse: anna", 255);
    ASSERT_TRUE(m_db.DeleteRow(2, false));
    // Before it is resubmitted, the text is upper-cased and its Adresse prefix removed; the queue
    // entry carries the flags in nPage.
    EXPECT_EQ(autoFill.texts, std::vector<std::string>{"ANNA"});
    ASSERT_TRUE(scheduler.RemoveFirst(entry));
    EXPECT_EQ(entry.nCommand, CQueueEntry::eSearchAutoFill);
    EXPECT_EQ(entry.sText, "ANNA");
    EXPECT_EQ(entry.nPage, 255u);
    EXPECT_FALSE(scheduler.RemoveFirst(entry));
    scheduler.SetAutoFill(nullptr);
}

// Auto-fill jobs and the analysis's address lookups run while the host adds and deletes addresses
// and indexes and removes documents (run under ThreadSanitizer as well).
TEST_F(MainDatabaseAdressTest, SearchesRunWhileTheHostChangesTheStore) {
    // Three worker loops run until bStop; all share m_db, m_matcher and m_index with the main
    // thread.
    std::atomic<bool> bStop{false};
    std::thread autofill([&] {
        while (!bStop) {
            m_matcher.AddSearchText("stadt me");
            // A false return skips reading and freeing the result, and the loop queues the text
            // again.
            if (!m_db.SearchAutoFillThread(m_matcher, m_index, "", 255)) continue;
            std::free(m_matcher.sText());
            m_matcher.SetReady();
        }
    });
    std::thread analysis([&] {
        while (!bStop) {
            // An address lookup built from Anna's name, postcode, town and street, the same data
            // the main thread keeps adding.
            SAdressMatch found;
            found.sName1 = "Anna Meier";
            found.sPLZ = "10115";
            found.sOrt = "Berlin";
            found.sStrassenname = "Hauptstr.";
            m_db.SearchAdresse(found);
            CXMLAdresse record("");
            record.sText[CXMLAdresse::eBankverbindung] = "DE02120300000000202051";
            m_db.SearchAdresse(record);
        }
    });
    std::thread aborter([&] {
        while (!bStop) {
            // The host's abort and a deleted document's reload request.
            m_matcher.Abort();
            (void)m_matcher.ReloadCache();
            std::this_thread::yield();
        }
    });
    // Each round adds an address and indexes a page under key i; even rounds delete both again, so
    // the index and the address table change under the readers.
    for (uint32_t i = 1; i <= 100; ++i) {
        const uint32_t nKey = m_db.AdressAddRow(2, kAnna);
        ASSERT_NE(nKey, 0u) << m_db.sLastError();
        COCRTextePageBuilder page;
        page.Open();
        for (const char* szWord : {"Stadt", "Meier", "Miete"}) page.AddText(szWord, 5, 0, 0, 10, 10);
        // Written serializes the page through the lambda into a byte buffer for AddPageData.
        const Bytes record = Written([&](CSerializer& out) { return page.Write(out, false); });
        ASSERT_TRUE(m_index.AddPageData(i, record.data(), static_cast<uint32_t>(record.size())));
        if (i % 2 == 0) {
            ASSERT_TRUE(m_db.AdressDelete(nKey));
            ASSERT_TRUE(m_index.Remove(i));
        }
    }
    bStop = true;
    autofill.join();
    analysis.join();
    aborter.join();
    // Only the odd rounds keep their address: 50 of 100.
    EXPECT_EQ(m_db.AdressSearch(0, 0, 0, "", "", "", "", ""), 50);
}

}  // namespace

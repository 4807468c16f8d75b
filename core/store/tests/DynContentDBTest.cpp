/*
 * Tests CDynContentDB, which stores content items with a trigger, a priority, a count, a day
 * interval and an optional valid-until time, and saves them to one signed file. UpdateOrInsert
 * adds or changes items, Get offers at most one due item for a trigger as a malloc'd text of URL
 * followed by text, and IsShown marks an item done and resets the trigger's counter. The tests
 * work on a fault-injecting in-memory environment with a settable clock. This lets them pin the
 * file bytes, refuse damaged files and check that an interrupted Save leaves a loadable file.
 */
#include "core/store/DynContentDB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/foundation/testing/FaultEnv.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

constexpr char kDynContentDBPath[] = "/data/database/DynContentDB.dat";
constexpr int64_t kDay = 86400;

// Version, last update 0, last shown at the test clock's start, counters 0, one item (id 7,
// type 2, priority 5, trigger 1, count 3, days 0, URL 1, text 1, extra 9), signature, the URL
// list {"https://x.de/a" for 7} and the text list {"Neu: Ordner" for 7}; built with Python's struct.
const char kOneItem[] =
    "1127000000000000a535576900000000000000000000000001000000"
    "070000000200050001000300000000000100000001000000090000000000000044796e436f6e74656e7444425369676e61"
    "7475726531010000000e00000068747470733a2f2f782e64652f610100000007000000010000000b0000004e65753a204f"
    "72646e65720100000007000000";

class DynContentDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both directories must exist before Create. An error for one that is already there is
        // ignored.
        for (const char* szDir : {"/data", "/data/database"}) (void)m_env.CreateDir(szDir);
        m_db.SetBasePath("/data");
        ASSERT_TRUE(m_db.Create()) << m_db.sLastError();
    }
    // The offered item's id and text, 0 and "" when none.
    std::pair<uint32_t, std::string> Get(uint32_t nTrigger, CDynContentDB* pDb = nullptr) {
        ReturnDynContentItem item{};
        // Asks m_db unless another database is passed in, such as one loaded from the saved file.
        char* pText = (pDb ? *pDb : m_db).Get(nTrigger, item);
        if (pText == nullptr) return {0, ""};
        std::string s = pText;
        std::free(pText);
        return {item.nID, s};
    }
    void Insert(uint32_t nID, uint16_t nPriority, uint16_t nCount, uint16_t nDays, uint32_t tValid = 0) {
        // Every item gets type 2 and trigger 1, and a URL built from its id so the items can be
        // told apart.
        ASSERT_TRUE(m_db.UpdateOrInsert(nID, 2, nPriority, 1, nCount, nDays, ("https://x.de/" + std::to_string(nID)).c_str(),
                                        "Text", 0, tValid));
    }

    CFaultEnv m_env;
    CDynContentDB m_db{&m_env};
};

TEST_F(DynContentDBTest, FileLayoutByteForByte) {
    ASSERT_TRUE(m_db.UpdateOrInsert(7, 2, 5, 1, 3, 0, "https://x.de/a", "Neu: Ordner", 9, 0));
    ASSERT_TRUE(m_db.Save());
    Bytes file;
    ASSERT_EQ(m_env.ReadFileToBytes(kDynContentDBPath, &file), kEnvOk);
    EXPECT_EQ(file, FromHex(kOneItem));

    CDynContentDB loaded(&m_env);
    loaded.SetBasePath("/data");
    ASSERT_TRUE(loaded.Load()) << loaded.sLastError();
    EXPECT_EQ(loaded.nItems(), 1u);
    // The item's count is 3, so trigger 1 offers it only on the third Get.
    EXPECT_EQ(Get(1, &loaded), (std::pair<uint32_t, std::string>{0, ""}));  // count 1 of 3
    EXPECT_EQ(Get(1, &loaded), (std::pair<uint32_t, std::string>{0, ""}));
    ReturnDynContentItem item{};
    char* pText = loaded.Get(1, item);
    ASSERT_NE(pText, nullptr);
    EXPECT_STREQ(pText, "https://x.de/aNeu: Ordner");
    EXPECT_EQ(item.nID, 7u);
    EXPECT_EQ(item.nType, 2u);
    EXPECT_EQ(item.nURLLen, 14u);
    std::free(pText);
}

TEST_F(DynContentDBTest, LowestPriorityOfTheTriggerIsOfferedWhenDue) {
    Insert(1, 5, 0, 0);
    Insert(2, 2, 0, 0);
    // Item 3 has the lowest priority value but is valid only until 10 seconds after the start.
    Insert(3, 1, 0, 0, static_cast<uint32_t>(CMemEnv::kStartSeconds + 10));
    m_env.SetNowSeconds(CMemEnv::kStartSeconds + 20);  // item 3 is past its valid-until
    // With item 3 expired, item 2 (priority 2) beats item 1 (priority 5).
    EXPECT_EQ(Get(1).first, 2u);
    EXPECT_EQ(Get(2).first, 0u);
    EXPECT_EQ(Get(4).first, 0u);
    EXPECT_EQ(m_db.nLastError(), 8u);
    // The counter of triggers 1 and 2 each show the one Get call made for them.
    EXPECT_EQ(m_db.nCount(1), 1u);
    EXPECT_EQ(m_db.nCount(2), 1u);
}

TEST_F(DynContentDBTest, ShownItemsRestartCountersAndDaysAndStayDone) {
    Insert(1, 1, 0, 1);
    m_env.SetNowSeconds(CMemEnv::kStartSeconds + 2 * kDay);
    EXPECT_EQ(Get(1).first, 1u);
    // Marking the item shown resets trigger 1's counter to 0.
    ASSERT_TRUE(m_db.IsShown(1, 0));
    EXPECT_EQ(m_db.nCount(1), 0u);
    Insert(1, 1, 0, 0);  // already shown: nothing changes
    EXPECT_EQ(Get(1).first, 0u);
    Insert(2, 1, 0, 1);
    EXPECT_EQ(Get(1).first, 0u);  // shown today
    m_env.SetNowSeconds(CMemEnv::kStartSeconds - kDay);  // a clock set back is no day passed
    EXPECT_EQ(Get(1).first, 0u);
    m_env.SetNowSeconds(CMemEnv::kStartSeconds + 3 * kDay + 1);
    // More than a day after item 1 was shown, item 2, whose interval is 1 day, is due.
    EXPECT_EQ(Get(1).first, 2u);
    EXPECT_TRUE(m_db.IsShown(99, 0));  // the save went well; the error says the id was unknown
    EXPECT_EQ(m_db.nLastError(), 4u);
}

TEST_F(DynContentDBTest, UpdateTakesOverValuesAndExpiryFreesTheItem) {
    Insert(1, 1, 5, 0);
    ASSERT_TRUE(m_db.UpdateOrInsert(1, 3, 1, 1, 0, 0, "https://neu", "Anders", 0, 0));
    ReturnDynContentItem item{};
    char* pText = m_db.Get(1, item);
    ASSERT_NE(pText, nullptr);
    EXPECT_STREQ(pText, "https://neuAnders");
    EXPECT_EQ(item.nType, 3u);
    std::free(pText);
    ASSERT_TRUE(m_db.UpdateOrInsert(1, 3, 1, 1, 0, 0, "https://neu", "Anders", 0,
                                    static_cast<uint32_t>(CMemEnv::kStartSeconds - 1)));
    EXPECT_EQ(Get(1).first, 0u);
    // The expired item's record is free, so inserting id 5 takes its place instead of growing the
    // list.
    Insert(5, 1, 0, 0);  // reuses the free record
    EXPECT_EQ(m_db.nItems(), 1u);
}

TEST_F(DynContentDBTest, DamagedFilesAreRefused) {
    const Bytes good = FromHex(kOneItem);
    const std::vector<Bytes> bad = {
        Bytes(good.begin(), good.begin() + 20),
        [&] { Bytes b = good; b[24] = 0xFF; b[25] = 0xFF; b[26] = 0xFF; return b; }(),  // item count
        [&] { Bytes b = good; b[60] ^= 1; return b; }(),                                 // signature
        [&] { Bytes b = good; b[0] = 0x12; return b; }(),                                // version 10002
        Bytes(good.begin(), good.end() - 3),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        ASSERT_EQ(m_env.WriteBytesToFile(kDynContentDBPath, bad[i]), kEnvOk);
        CDynContentDB db(&m_env);
        db.SetBasePath("/data");
        EXPECT_FALSE(db.Load()) << i;
        EXPECT_EQ(db.nItems(), 0u) << i;
    }
}

TEST_F(DynContentDBTest, InterruptedSaveLeavesTheOldOrTheNewFile) {
    Insert(1, 1, 0, 0);
    ASSERT_TRUE(m_db.Save());
    // Kinds 0, 1 and 2 fail the nth write, sync or rename of one Save, for n from 1 to 4.
    for (int nKind = 0; nKind < 3; ++nKind) {
        for (int n = 1; n <= 4; ++n) {
            Insert(static_cast<uint32_t>(10 + n), 1, 0, 0);
            if (nKind == 0) m_env.FailNthWrite(n);
            if (nKind == 1) m_env.FailNthSync(n);
            if (nKind == 2) m_env.FailNthRename(n);
            (void)m_db.Save();
            // Drops what was not synced, as a crash would, before a fresh database loads the file.
            m_env.DropUnsyncedData();
            m_env.FailNthWrite(0), m_env.FailNthSync(0), m_env.FailNthRename(0);
            CDynContentDB after(&m_env);
            after.SetBasePath("/data");
            ASSERT_TRUE(after.Load()) << nKind << "/" << n << ": " << after.sLastError();
            // Item 1 was saved before any failure, so whichever file survives holds at least one
            // item.
            EXPECT_GE(after.nItems(), 1u);
            // A clean save makes the next round start from a complete file.
            ASSERT_TRUE(m_db.Save());
        }
    }
}

}  // namespace

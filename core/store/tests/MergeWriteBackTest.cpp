// Replaying single entries of another device's history onto the lists of a database.
#include <gtest/gtest.h>

#include "core/store/InQueue.h"
#include "core/store/UserDeviceList.h"
#include "core/store/tests/RowsFixture.h"

using namespace store_test;

namespace {

using H = CHistoryEntryData;
using C = CHistoryChangeEntryCol;
// Every replayed entry carries this creator, so seeing it in Creator or ChangedBy shows that the
// value came from the entry and not from local data.
constexpr uint32_t kOtherCreator = 0x20003;

// A row entry of the form AddRow writes: revision, date, type, subject, partner, tags, flags,
// amount, pages.
CHistoryEntry RowEntry(uint32_t nChange, uint32_t nKey, uint32_t nType = 5, uint32_t nPartner = 0,
                       uint32_t nAmount = 1000, const char* szTags = "") {
    CHistoryEntry e;
    // The row test expects Created to be 5000, taken from this entry.
    e.New(H::IndexData, nChange, nKey, 4, kOtherCreator, 5000);
    e.AddTabColumn(1, 0, 0, C::eInteger);
    e.AddTabColumn(2, 20260105, 0, C::eDate);
    e.AddTabColumn(3, nType, 0, C::eInteger);
    e.AddTabColumn(4, "Miete", "");
    e.AddTabColumn(5, nPartner, 0, C::eInteger);
    e.AddTabColumn(6, szTags, "");
    e.AddTabColumn(7, 2, 0, C::eInteger);
    // The amount goes in as an unsigned 32-bit value. The first test passes 0xFFFFFF9C and expects
    // Betrag -100, which shows the write-back sign-extends it.
    e.AddTabColumn(8, nAmount, 0, C::eAmount);
    e.AddTabColumn(9, 3, 0, C::eInteger);
    return e;
}

class MergeWriteBackTest : public RowsFixture {
protected:
    // Maps the other device's keys to local ones. AddNewObjectKey(object, foreign key, local key)
    // fills it. It stays empty unless a test adds to it.
    CHistory maps;  // the key maps of the merge
};

TEST_F(MergeWriteBackTest, RowAddTakesTheNextKeyAndSignExtendsTheAmount) {
    ASSERT_EQ(Add("Strom"), 1u);
    // Key 1 here is the other device's key. The add takes the next local key, 2, and writes it
    // back into the entry.
    CHistoryEntry e = RowEntry(H::Add, 1, 5, 0, 0xFFFFFF9C);  // -1.00
    ASSERT_TRUE(db.WriteIndexHistoryToDB(e, maps)) << db.sLastError();
    EXPECT_EQ(e.m_HistroyEntry.m_nAccessKey, 2u);
    const CMainData& row = Row(2);
    EXPECT_EQ(row.AccessKey, 2u);  // not 0: a row with key 0 counts as deleted
    EXPECT_EQ(row.Creator, kOtherCreator);
    EXPECT_EQ(row.Created, 5000u);
    EXPECT_EQ(row.Betrag, -100);
    EXPECT_EQ(row.Flags, 2u);
    EXPECT_EQ(row.Pages, 3u);
    EXPECT_EQ(Taken(db.GetSubject(2)), "Miete");
    EXPECT_EQ(db.nLastKey(), 2u);
}

TEST_F(MergeWriteBackTest, RowKeysOfOtherObjectsGoThroughTheKeyMaps) {
    ASSERT_EQ(Add("Strom"), 1u);
    ASSERT_GT(db.AddTag("Steuer", true), 0);
    // Foreign row 7 maps to local row 1, and foreign document type 12 maps to local type 3. So the
    // update lands on row 1 with type 3.
    maps.AddNewObjectKey(H::IndexData, 7, 1);
    maps.AddNewObjectKey(H::DokuTyp, 12, 3);
    CHistoryEntry e = RowEntry(H::Update, 7, 12, 0, 1000, "Steuer");
    ASSERT_TRUE(db.WriteIndexHistoryToDB(e, maps)) << db.sLastError();
    EXPECT_EQ(e.m_HistroyEntry.m_nAccessKey, 1u);
    EXPECT_EQ(Row(1).DokuTyp, 3u);
    EXPECT_EQ(Row(1).ChangedBy, kOtherCreator);
    EXPECT_NE(Row(1).TagValues, 0u);
    EXPECT_EQ(Taken(db.GetSubject(1)), "Miete");
}

TEST_F(MergeWriteBackTest, RefusedRowEntriesChangeNothing) {
    ASSERT_EQ(Add("Strom"), 1u);
    struct SCase {
        const char* szName;
        CHistoryEntry entry;
    };
    // A tenth column, beyond the nine that RowEntry writes, makes the whole entry invalid.
    CHistoryEntry badColumn = RowEntry(H::Update, 1);
    badColumn.AddTabColumn(10, 1, 0, C::eInteger);
    SCase cases[] = {
        {"update past the rows", RowEntry(H::Update, 2)},
        {"remove past the rows", RowEntry(H::Remove, 9)},
        {"update of key 0", RowEntry(H::Update, 0)},
        {"unknown column", badColumn},
        {"unknown document type", RowEntry(H::Update, 1, 40)},
        {"partner past the addresses", RowEntry(H::Add, 0, 5, 3)},
        {"unknown tag", RowEntry(H::Add, 0, 5, 0, 1000, "Nirgends")},
    };
    // A byte copy of row 1, to show that no refused entry changes it even in part.
    const Bytes before = RowBytes(1);
    for (SCase& c : cases) {
        EXPECT_FALSE(db.WriteIndexHistoryToDB(c.entry, maps)) << c.szName;
        EXPECT_NE(db.nLastError(), 0u) << c.szName;
        EXPECT_EQ(db.Content().rows.size(), 1u) << c.szName;
        EXPECT_EQ(RowBytes(1), before) << c.szName;
    }
}

TEST_F(MergeWriteBackTest, RowRemoveDeletesAndAnUpdateOfADeletedRowIsLeftAlone) {
    ASSERT_EQ(Add("Strom"), 1u);
    CHistoryEntry remove = RowEntry(H::Remove, 1);
    ASSERT_TRUE(db.WriteIndexHistoryToDB(remove, maps)) << db.sLastError();
    EXPECT_EQ(Row(1).AccessKey, 0u);
    EXPECT_EQ(Row(1).Betrag, CMainData::kDeletedAmount);
    CHistoryEntry update = RowEntry(H::Update, 1);
    // An update to a removed row reports success but leaves the row deleted, with key 0 and date
    // 0.
    EXPECT_TRUE(db.WriteIndexHistoryToDB(update, maps));
    EXPECT_EQ(Row(1).AccessKey, 0u);
    EXPECT_EQ(Row(1).Date, 0u);
}

CHistoryEntry NameEntry(uint32_t nObject, uint32_t nChange, uint32_t nKey, const char* szName) {
    CHistoryEntry e;
    e.New(nObject, nChange, nKey, 4, kOtherCreator, 5000);
    // A null name gives an entry without columns, which the write-back refuses.
    if (szName) e.AddTabColumn(1, szName, "");
    return e;
}

TEST_F(MergeWriteBackTest, TagAndDocumentTypeEntries) {
    struct SCase {
        const char* szName;
        CHistoryEntry entry;
        bool bResult;
        uint32_t nKeyAfter;
    };
    // The cases run in order on one database. "tag renamed" renames the tag that the first case
    // added, and "tag removed" then drops it, which is why GetTag("Steuern") is -1 at the end. On
    // success, nKeyAfter is the local key written back into the entry. On refusal, the entry's key
    // stays as it was.
    SCase cases[] = {
        {"new tag", NameEntry(H::Schlagwoerter, H::Add, 4, "Steuer"), true, 1},
        {"tag of an existing name keeps the existing one", NameEntry(H::Schlagwoerter, H::Add, 9, "STEUER"), true, 1},
        {"existing document type", NameEntry(H::DokuTyp, H::Add, 12, "Rechnung"), true, 5},
        {"new document type", NameEntry(H::DokuTyp, H::Add, 12, "Mahnung"), true, 9},
        {"tag renamed", NameEntry(H::Schlagwoerter, H::Update, 1, "Steuern"), true, 1},
        {"rename of an unknown tag", NameEntry(H::Schlagwoerter, H::Update, 5, "X"), false, 5},
        {"entry without columns", NameEntry(H::Schlagwoerter, H::Add, 3, nullptr), false, 3},
        {"unknown change type", NameEntry(H::DokuTyp, 7, 3, "Y"), false, 3},
        {"tag removed", NameEntry(H::Schlagwoerter, H::Remove, 1, "Steuern"), true, 1},
    };
    for (SCase& c : cases) {
        EXPECT_EQ(db.WriteTextListHistoryToDB(c.entry), c.bResult) << c.szName << ": " << db.sLastError();
        EXPECT_EQ(c.entry.m_HistroyEntry.m_nAccessKey, c.nKeyAfter) << c.szName;
    }
    int nCount = 0;
    EXPECT_STREQ(db.sGetDokuTyp(9, nCount), "Mahnung");
    EXPECT_EQ(db.GetTag("Steuern"), -1);
}

// A queue entry with one time column. Column 1 is accepted for an add and column 2 for an update;
// column 4 is refused.
CHistoryEntry QueueEntry(uint32_t nChange, uint32_t nKey, uint32_t nColumn = 1) {
    CHistoryEntry e;
    e.New(H::Queue, nChange, nKey, 4, kOtherCreator, 5000);
    e.AddTabColumn(nColumn, 777, 0, C::eTime);
    return e;
}

TEST(InQueueWriteBackTest, QueueEntries) {
    CInQueue queue;
    CHistory history;
    // Seeds local key 1, so the add below gets key 2 even though its entry names 5.
    queue.Add(0x10001, 100, history);  // key 1
    struct SCase {
        const char* szName;
        CHistoryEntry entry;
        bool bResult;
        uint32_t nSize;
    };
    // The cases share the queue in order. Removing key 1 works once; the second remove of the same
    // key fails and leaves the size at 1.
    SCase cases[] = {
        {"add", QueueEntry(H::Add, 5), true, 2},
        {"update opened", QueueEntry(H::Update, 2, 2), true, 2},
        {"update of an unknown key", QueueEntry(H::Update, 9, 2), false, 2},
        {"unknown column", QueueEntry(H::Update, 2, 4), false, 2},
        {"remove", QueueEntry(H::Remove, 1), true, 1},
        {"remove of an unknown key", QueueEntry(H::Remove, 1), false, 1},
    };
    for (SCase& c : cases) {
        EXPECT_EQ(queue.WriteHistoryToDB(c.entry), c.bResult) << c.szName;
        EXPECT_EQ(queue.GetSize(), c.nSize) << c.szName;
    }
    // The add's column 1 set Added to 777, and the later update's column 2 set Opened to 777.
    // Retry stays 0.
    const CInQueueEntry* pAdded = queue.Find(2);
    ASSERT_NE(pAdded, nullptr);
    EXPECT_EQ(pAdded->Creator, kOtherCreator);
    EXPECT_EQ(pAdded->Added, 777u);
    EXPECT_EQ(pAdded->Opened, 777u);
    EXPECT_EQ(pAdded->Retry, 0u);
}

TEST(UserDeviceWriteBackTest, OnlyAddsAreReplayed) {
    CUserDeviceList devices(H::Device);
    // PhoneA is key 1. Adding PhoneB gets key 2, and "phonea" resolves to the existing key 1, so
    // names match regardless of case.
    devices.AddOnDemand("PhoneA", 100, nullptr);
    CHistoryEntry add = NameEntry(H::Device, H::Add, 1, "PhoneB");
    ASSERT_TRUE(devices.WriteHistoryToDB(add, 200));
    EXPECT_EQ(add.m_HistroyEntry.m_nAccessKey, 2u);
    CHistoryEntry known = NameEntry(H::Device, H::Add, 7, "phonea");
    ASSERT_TRUE(devices.WriteHistoryToDB(known, 200));
    EXPECT_EQ(known.m_HistroyEntry.m_nAccessKey, 1u);
    CHistoryEntry update = NameEntry(H::Device, H::Update, 1, "X");
    CHistoryEntry empty = NameEntry(H::Device, H::Add, 1, nullptr);
    // Updates and entries without a name column are refused, and the list keeps its two devices.
    EXPECT_FALSE(devices.WriteHistoryToDB(update, 200));
    EXPECT_FALSE(devices.WriteHistoryToDB(empty, 200));
    EXPECT_EQ(devices.GetSize(), 2u);
}

}  // namespace

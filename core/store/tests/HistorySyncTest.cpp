// The history side of a merge on hand-built logs: sync points, key maps, ordering and writing the
// replayed entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/History.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

using H = CHistoryEntryData;
// Creator ids of this device and of another; the sync calls below receive kMe as the local
// creator.
constexpr uint32_t kMe = 0x10001;
constexpr uint32_t kOther = 0x10002;

// Brace order is time, object type, key, creator, sequence, then optional text and change type,
// which differs from the argument order of CHistoryEntry::New used in Built.
struct SEntry {
    uint32_t nTime, nObject, nKey, nCreator, nSequenz;
    std::string sText = "";  // one text column when set
    uint32_t nChange = H::Add;
};

// Passes the fields to New as object, change, key, sequence, creator, time. A text column at
// position 1 is added only for a non-empty sText, so plain rows get no column.
CHistoryEntry Built(const SEntry& e) {
    CHistoryEntry entry;
    entry.New(e.nObject, e.nChange, e.nKey, e.nSequenz, e.nCreator, e.nTime);
    if (!e.sText.empty()) entry.AddTabColumn(1, e.sText.c_str(), nullptr);
    return entry;
}

// A log holding the entries, given newest first.
void Fill(CHistory& log, const std::vector<SEntry>& newestFirst) {
    uint8_t* pBuffer = nullptr;
    uint32_t nSize = 0;
    // Append puts each new entry in front of the buffer, so walking the list from its oldest end
    // leaves the buffer newest first, as the list is given.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) ASSERT_TRUE(Built(*it).Append(&pBuffer, &nSize));
    Bytes block;
    // Block prefix that Load reads: a zero word, the entry count and the byte size of the entries,
    // followed by the entries themselves.
    PutU32(block, 0);
    PutU32(block, static_cast<uint32_t>(newestFirst.size()));
    PutU32(block, nSize);
    block.insert(block.end(), pBuffer, pBuffer + nSize);
    // The appended buffer is released with std::free once it has been copied into the block.
    std::free(pBuffer);
    // A fatal assertion here only leaves Fill, and the log's error text is printed with it.
    ASSERT_TRUE(ReadBack(block, [&](CSerializer& s) { return log.Load(s); })) << log.sLastError();
}

// (time, key, sequence) of each entry, newest first.
std::vector<std::vector<uint32_t>> Listed(const std::vector<CHistoryEntry>& entries) {
    std::vector<std::vector<uint32_t>> out;
    for (const CHistoryEntry& e : entries)
        out.push_back({e.m_HistroyEntry.m_nTime, e.m_HistroyEntry.m_nAccessKey, e.m_HistroyEntry.m_nAktSequenz});
    return out;
}
// Reads the stored log by index, unlike m_aHistoryEntries, which holds what a sync call collected.
std::vector<std::vector<uint32_t>> Listed(CHistory& log) {
    std::vector<CHistoryEntry> entries;
    for (uint32_t i = 0; i < log.nEntries(); ++i) entries.push_back(log.EntryAt(i));
    return Listed(entries);
}

// Against a row, a different sequence or text still compares equal, while time, key, creator and
// change type each make it unequal. For a tag the creator does not matter but the text does, both
// by size ("Steuern" is one byte longer) and by bytes ("Steuex").
TEST(HistorySyncTest, CompareUrladenIgnoresTheSequenceAndWeighsCreatorOrPayloadByType) {
    struct SCase {
        const char* szName;
        SEntry other;
        bool bEqual;
    };
    const SEntry row{100, H::IndexData, 3, kMe, 5, "a"};
    const SEntry tag{100, H::Schlagwoerter, 3, kMe, 5, "Steuer"};
    const SCase cases[] = {
        {"another sequence", {100, H::IndexData, 3, kMe, 9, "a"}, true},
        {"another time", {101, H::IndexData, 3, kMe, 5, "a"}, false},
        {"another key", {100, H::IndexData, 4, kMe, 5, "a"}, false},
        {"another creator of a row", {100, H::IndexData, 3, kOther, 5, "a"}, false},
        {"another payload of a row", {100, H::IndexData, 3, kMe, 5, "b"}, true},
        {"another change type", {100, H::IndexData, 3, kMe, 5, "a", H::Update}, false},
    };
    for (const SCase& c : cases) EXPECT_EQ(Built(row).CompareUrladen(Built(c.other)), c.bEqual) << c.szName;
    EXPECT_TRUE(Built(tag).CompareUrladen(Built({100, H::Schlagwoerter, 3, kOther, 5, "Steuer"}))) << "tag: creator";
    EXPECT_FALSE(Built(tag).CompareUrladen(Built({100, H::Schlagwoerter, 3, kMe, 5, "Steuern"}))) << "tag: size";
    EXPECT_FALSE(Built(tag).CompareUrladen(Built({100, H::Schlagwoerter, 3, kMe, 5, "Steuex"}))) << "tag: bytes";
}

// Pairs are kept per object type and the first pair of a key wins. Lookups do not follow chains,
// so 12 gives 15 even though 15 maps on to 18, and an unmapped key comes back unchanged.
TEST(HistorySyncTest, KeyMapsFollowTheFirstPairAndChainsDoNotTranslateTwice) {
    CHistory log;
    log.AddNewObjectKey(H::IndexData, 12, 15);
    log.AddNewObjectKey(H::IndexData, 15, 18);
    log.AddNewObjectKey(H::IndexData, 12, 99);  // a later pair of the same key is not used
    log.AddNewObjectKey(H::Adressstamm, 5, 6);
    EXPECT_EQ(log.GetNewObjectKey(H::IndexData, 12), 15u);
    EXPECT_EQ(log.GetNewObjectKey(H::IndexData, 15), 18u);
    EXPECT_EQ(log.GetNewObjectKey(H::IndexData, 7), 7u);
    EXPECT_EQ(log.GetNewObjectKey(H::Adressstamm, 12), 12u);
    EXPECT_EQ(log.GetNewObjectKey(H::Adressstamm, 5), 6u);
    EXPECT_EQ(log.GetNewObjectKey(H::NoObjectTypeLastEntry, 5), 5u);
    // ResetMergeData drops the pairs, so 12 maps to itself again.
    log.ResetMergeData();
    EXPECT_EQ(log.GetNewObjectKey(H::IndexData, 12), 12u);
}

// The common past of both logs: sequences 1 to 3.
const std::vector<SEntry> kShared = {{30, H::IndexData, 3, kMe, 3}, {20, H::IndexData, 2, kOther, 2},
                                     {10, H::IndexData, 1, kMe, 1}};

// Puts the newer entries in front of the older ones, keeping the newest-first order that Fill
// expects.
std::vector<SEntry> With(std::vector<SEntry> newer, const std::vector<SEntry>& older = kShared) {
    newer.insert(newer.end(), older.begin(), older.end());
    return newer;
}

// The local entries newer than sequence 4 go to m_aHistoryEntries, newest first, but only those of
// kMe. The Adressstamm entry at time 50 by kOther is left out although it has sequence 5.
TEST(HistorySyncTest, FindSyncPointTransfersThisDevicesNewerEntriesOnly) {
    CHistory local, cloud;
    // Since the sync at sequence 4: two entries of this device and one of another creator.
    Fill(local, With({{60, H::IndexData, 6, kMe, 5}, {50, H::Adressstamm, 1, kOther, 5}, {40, H::IndexData, 4, kMe, 4}}));
    // The cloud got two sequence groups of another device meanwhile.
    Fill(cloud, With({{55, H::IndexData, 5, kOther, 5}, {45, H::IndexData, 4, kOther, 4}, {44, H::Queue, 1, kOther, 4}}));
    // Starts true so the expectation shows that the call cleared it.
    bool bReplace = true;
    ASSERT_TRUE(cloud.FindSyncPoint(4, local, kMe, bReplace)) << cloud.sLastError();
    EXPECT_FALSE(bReplace);
    EXPECT_EQ(Listed(local.m_aHistoryEntries), (std::vector<std::vector<uint32_t>>{{60, 6, 5}, {40, 4, 4}}));
}

TEST(HistorySyncTest, FindSyncPointCases) {
    struct SCase {
        const char* szName;
        std::vector<SEntry> local, cloud;
        uint32_t nSync;
        bool bResult, bReplace;
        const char* szDetail;  // what the stored error text begins with
    };
    // Failing cases: sync 9 lies beyond the local sequences 1 to 3. In the cloud, a kMe entry of
    // sequence 4 with key 8 does not match the local key 4. The shared sequence 3 entry has key 9
    // in the cloud instead of 3. A cloud log with one entry of sequence 9 has nothing left at the
    // sync point.
    const SCase cases[] = {
        {"nothing local since the sync, the cloud reaches the same entry",
         kShared, With({{45, H::IndexData, 4, kOther, 4}}), 4, true, true, ""},
        {"nothing anywhere", kShared, kShared, 4, true, true, ""},
        {"the local log ends before the sync sequence", kShared, kShared, 9, false, false,
         "nSequenz: "},
        {"a cloud entry of this device differs from the local one", With({{40, H::IndexData, 4, kMe, 4}}),
         With({{46, H::IndexData, 8, kMe, 4}}), 4, false, false, "Cloud:4 "},
        {"the cloud's entry at the sync point differs", With({{40, H::IndexData, 4, kMe, 4}}),
         With({{46, H::IndexData, 4, kOther, 4}}, {{30, H::IndexData, 9, kMe, 3}, {20, H::IndexData, 2, kOther, 2}}),
         4, false, false, "Cloud:3 "},
        {"the cloud history ends before the sync entry", With({{40, H::IndexData, 4, kMe, 4}}),
         {{46, H::IndexData, 4, kOther, 9}}, 4, false, false, "nAnz:1, nRestCloudNewEntries:"},
    };
    for (const SCase& c : cases) {
        CHistory local, cloud;
        Fill(local, c.local);
        Fill(cloud, c.cloud);
        // Starts opposite to the expected value, so a call that leaves the flag untouched fails
        // the check.
        bool bReplace = !c.bReplace;
        EXPECT_EQ(cloud.FindSyncPoint(c.nSync, local, kMe, bReplace), c.bResult) << c.szName;
        EXPECT_EQ(bReplace, c.bReplace) << c.szName;
        if (!c.bResult) {
            EXPECT_EQ(cloud.nLastError(), 7u) << c.szName;
            // rfind at position 0 tests the prefix of the error text; an empty szDetail matches
            // any text.
            EXPECT_EQ(std::string(cloud.sLastError()).rfind(c.szDetail, 0), 0u) << c.szName << ": " << cloud.sLastError();
            // A failed search leaves nothing to transfer.
            EXPECT_TRUE(local.m_aHistoryEntries.empty()) << c.szName;
        }
    }
}

// Without a sync sequence the logs are matched by content. nSync starts at 77; after the call it
// holds the sequence of the oldest entry to transfer, or stays 77 when there is none.
TEST(HistorySyncTest, FindSyncPointWithoutSequenzComparesContent) {
    struct SCase {
        const char* szName;
        std::vector<SEntry> local, cloud;
        std::vector<std::vector<uint32_t>> transfer;
        bool bReplace;
    };
    // In the fourth case the cloud's two kOther tag entries of sequence 4 are passed over, so the
    // local kMe row still reaches the shared past. In the last case the local log's only news is
    // by kOther, so nothing is transferred, yet bReplace is still cleared.
    const SCase cases[] = {
        {"both sides added", With({{60, H::IndexData, 6, kMe, 7}, {40, H::IndexData, 4, kMe, 6}}),
         With({{45, H::IndexData, 4, kOther, 4}}), {{60, 6, 7}, {40, 4, 6}}, false},
        // The local log goes on where the cloud's ends: its newer entries are this device's news.
        {"the cloud is the older part of the local log", With({{40, H::IndexData, 4, kMe, 4}}), kShared, {{40, 4, 4}}, false},
        {"the same on both sides", kShared, kShared, {}, true},
        {"a cloud tag run passed over", With({{40, H::IndexData, 4, kMe, 4}}),
         With({{36, H::Schlagwoerter, 2, kOther, 4, "B"}, {35, H::Schlagwoerter, 1, kOther, 4, "A"}}), {{40, 4, 4}}, false},
        {"another device's entry only the local log has", With({{40, H::IndexData, 4, kOther, 4}}), kShared, {}, false},
    };
    for (const SCase& c : cases) {
        CHistory local, cloud;
        Fill(local, c.local);
        Fill(cloud, c.cloud);
        bool bReplace = !c.bReplace;
        uint32_t nSync = 77;
        ASSERT_TRUE(cloud.FindSyncPointWithoutSequenz(local, kMe, bReplace, 0, 0, nSync, false)) << c.szName;
        EXPECT_EQ(bReplace, c.bReplace) << c.szName;
        EXPECT_EQ(Listed(local.m_aHistoryEntries), c.transfer) << c.szName;
        // In the first case the transfer ends with {40, 4, 6}, so nSync becomes 6.
        EXPECT_EQ(nSync, c.transfer.empty() ? 77u : c.transfer.back()[2]) << c.szName;
    }
}

// With the last argument true, the call checks m_aHistoryEntries against the entry it would
// transfer. An emptied list fails with code 7, while the list rebuilt by GoBackToSequenz(4),
// holding the time 40 entry, passes.
TEST(HistorySyncTest, FindSyncPointWithoutSequenzCheckNeedsTheSameList) {
    CHistory local, cloud;
    Fill(local, With({{40, H::IndexData, 4, kMe, 4}}));
    Fill(cloud, kShared);
    bool bReplace = false;
    uint32_t nSync = 0;
    local.m_aHistoryEntries.clear();  // an empty check list against one entry to transfer
    EXPECT_FALSE(cloud.FindSyncPointWithoutSequenz(local, kMe, bReplace, 0, 0, nSync, true));
    EXPECT_EQ(cloud.nLastError(), 7u);
    ASSERT_TRUE(local.GoBackToSequenz(4));
    EXPECT_TRUE(cloud.FindSyncPointWithoutSequenz(local, kMe, bReplace, 0, 0, nSync, true)) << cloud.sLastError();
}

// After the two installations parted, each gave device id 3 to a device of its own, and each of
// those added row 4 in the same second: the copy's row carries this device's number but is
// another device's change.
TEST(HistorySyncTest, AnEntryOfAnotherDeviceUnderThisDevicesIdIsNotThisDevices) {
    // Both logs hold row 4 at time 40 under kNewHere. With device id 3 declared as clashing, the
    // cloud's copy is not taken for the local entry, so either search transfers both local entries
    // of sequence 4.
    constexpr uint32_t kNewHere = 0x10003;
    const std::vector<SEntry> local =
        With({{40, H::IndexData, 4, kNewHere, 4}, {38, H::Device, 3, kNewHere, 4, "Telefon"}});
    const std::vector<SEntry> cloud =
        With({{40, H::IndexData, 4, kNewHere, 5}, {38, H::Device, 3, kOther, 4, "Tablet"}});
    // Runs the sequence search and the content search, each on fresh logs.
    for (const bool bBySequence : {true, false}) {
        CHistory localLog, cloudLog;
        Fill(localLog, local);
        Fill(cloudLog, cloud);
        cloudLog.SetClashingCreatorIds({}, {3});
        bool bReplace = true;
        uint32_t nSync = 0;
        const bool bFound =
            bBySequence ? cloudLog.FindSyncPoint(4, localLog, kNewHere, bReplace)
                        : cloudLog.FindSyncPointWithoutSequenz(localLog, kNewHere, bReplace, 0, 0, nSync, false);
        ASSERT_TRUE(bFound) << bBySequence << ": " << cloudLog.sLastError();
        EXPECT_FALSE(bReplace) << bBySequence;
        EXPECT_EQ(Listed(localLog.m_aHistoryEntries), (std::vector<std::vector<uint32_t>>{{40, 4, 4}, {38, 3, 4}}))
            << bBySequence;
    }
}

// Within sequence 5, the DocuFile update at time 49 comes to stand ahead of the row at time 50 in
// the collected list. The update at time 39 has sequence 3, not the row's 4, so it stays in place.
TEST(HistorySyncTest, ReorgPutsTheRowBeforeTheFileEntryOfItsSequence) {
    CHistory local;
    Fill(local, {{50, H::IndexData, 7, kMe, 5},
                 {49, H::DocuFile, 7, kMe, 5, "", H::Update},
                 {40, H::IndexData, 6, kMe, 4},
                 {39, H::DocuFile, 6, kMe, 3, "", H::Update},  // another sequence: stays
                 {30, H::DocuFile, 5, kMe, 3}});
    // GoBackToSequenz(0) collects every entry into m_aHistoryEntries for the reorder to work on.
    ASSERT_TRUE(local.GoBackToSequenz(0));
    local.ReorgMergeSequenz();
    std::vector<uint32_t> order;
    for (const CHistoryEntry& e : local.m_aHistoryEntries) order.push_back(e.m_HistroyEntry.m_nTime);
    EXPECT_EQ(order, (std::vector<uint32_t>{49, 50, 40, 39, 30}));
}

// The cloud's newest group (times 300 and 290, sequence 3) is newer than the replayed entries at
// 200 and 210. Those are inserted by time below it with sequence 3, the newer group moves up to 4,
// and nSync reports 3.
TEST(HistorySyncTest, WriteNewEntriesGivesAGroupOneSequenceBelowNewerCloudEntries) {
    CHistory cloud;
    Fill(cloud, {{300, H::IndexData, 9, kOther, 3}, {290, H::Queue, 1, kOther, 3}, {100, H::IndexData, 1, kOther, 2}});
    // Two replayed entries of one local sequence (7), older than the cloud's newest group.
    for (const SEntry& e : {SEntry{200, H::IndexData, 10, kMe, 7}, SEntry{210, H::Adressstamm, 2, kMe, 7}})
        cloud.m_aNewEntries.push_back(CHistoryEntry::OwnedCopy(Built(e)));
    uint32_t nDBSequenz = 4, nSync = 7;
    ASSERT_TRUE(cloud.WriteNewEntries(nDBSequenz, 0x30003, nSync));
    EXPECT_EQ(Listed(cloud), (std::vector<std::vector<uint32_t>>{{300, 9, 4}, {290, 1, 4}, {210, 2, 3}, {200, 10, 3}, {100, 1, 2}}));
    // Index 2 is the time 210 entry; written entries take the passed creator id, not kMe.
    EXPECT_EQ(cloud.EntryAt(2).m_HistroyEntry.m_Creator, 0x30003u);
    EXPECT_EQ(nDBSequenz, 4u);  // the save raises it to one above the newest entry
    EXPECT_EQ(nSync, 3u);
    EXPECT_EQ(cloud.nEntries(), 5u);
}

// With no new entries the call still succeeds but records code 7, and the log keeps its 3 entries.
TEST(HistorySyncTest, WriteNewEntriesWithoutEntriesLeavesANote) {
    CHistory cloud;
    Fill(cloud, kShared);
    uint32_t nDBSequenz = 4, nSync = 4;
    EXPECT_TRUE(cloud.WriteNewEntries(nDBSequenz, kMe, nSync));
    EXPECT_EQ(cloud.nLastError(), 7u);
    EXPECT_EQ(cloud.nEntries(), 3u);
}

}  // namespace

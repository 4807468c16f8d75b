/*
 * Tests CMainDatabase against hand-built database files. Image assembles the byte layout of a
 * chosen version with CMainDBImage, Put writes it to kDbPath, and SDb loads it with its own
 * history log and device configuration. The tests cover byte-identical load and save, migration of
 * old versions, refusal of damaged files, device naming, the lock, the inbound queue, cloud upload
 * state, keys, sync cursors and crash consistency under CFaultEnv. Content drops the first 16
 * bytes of the file so that saved content can be compared with Image(...).Content().
 */
#include "core/store/MainDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/testing/FaultEnv.h"
#include "core/store/tests/MainDBImage.h"

using namespace store_test;

namespace {

constexpr char kBase[] = "/data";
constexpr char kDbPath[] = "/data/database/MainDB.dat";
// Written as two literals because a hex escape takes every following hex digit and would otherwise
// swallow the 2.
const std::string kPixel2 = "Pixel\xC2\xA7\xC2\xA7" "2";
// Saves stamp this time, so expected images after a save use kNow.
const uint32_t kNow = static_cast<uint32_t>(CMemEnv::kStartSeconds);

// A database of the given version as the documented tables describe it: five rows (3 and 5
// deleted), two subjects, one tag used by row 1, user anna, devices Pixel and Pixel§§2, one queue
// entry with key 7, one address, nine document types.
CMainDBImage Image(uint32_t nVersion, uint32_t nSaveTime = 1000, uint32_t nSequenz = 5) {
    CMainDBImage image(nVersion);
    // Header gets the save time, sequence, current device, user and 3, which reads back as
    // m_nSequenzUpdateCloud; the 5 that follows is the row count.
    image.Header(nSaveTime, nSequenz, kPixel2, "anna", 3).U32(5);
    // Only version 10005 and newer store the history block, with one entry for device kPixel2 and
    // one for user anna; older versions get a history rebuilt on load.
    if (nVersion >= 10005) {
        const Bytes device = CMainDBImage::HistoryEntry(200, 7, 2, 2, 2, kPixel2);
        const Bytes user = CMainDBImage::HistoryEntry(100, 6, 1, 0x10000, 1, "anna");
        image.U32(0).U32(2).U32(static_cast<uint32_t>(device.size() + user.size())).Raw(device).Raw(user);
    }
    // Creator 0x10001 reads back as user anna on device Pixel and 0x10002 as anna on the second
    // device, kPixel2. Deleted rows are all zero, with INT64_MIN in the last column.
    image.Row(0x10001, 1, 10, 20260101, 1, 1, 2, 12345, 1)
        .Row(0x10002, 2, 11, 20260102, 9, 2, 1, -700)
        .Row(0, 0, 0, 0, 0, 0, 0, INT64_MIN)
        .Row(0x10002, 4, 12, 20260103, 2, 0, 3, 0)
        .Row(0, 0, 0, 0, 0, 0, 0, INT64_MIN);
    // Signature(1) writes the Signature1 marker that the damage test alters.
    image.List({{"Miete", 1}, {"Strom", 2}}).List({{"Steuer", 1}}).Signature(1);
    image.U32(1).U32(1).U32(1).U32(1).U32(1);  // one combination {1} used by row 1
    image.UserList({"anna"}, kNow).UserList({"Pixel", kPixel2}, kNow);
    // Queue count 1, then one entry with creator 0x10001 and key 7, whose file InQueueOpen names
    // 7_10001.DAT.
    image.U32(1).U32(0x10001).U32(7).U32(300).U32(0).U32(0);
    image.Addresses().Signature(2);
    // Only version 10003 and newer store the nine type names; 10002 loads with eight.
    if (nVersion >= 10003)
        image.List({{"Brief", 1}, {"Lohn", 2}, {"Bank", 3}, {"Lieferschein", 4}, {"Rechnung", 5}, {"Vertrag", 6},
                    {"Urkunde", 7}, {"Sonstiges", 8}, {"Quittung", 9}});
    return image;
}

class MainDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { Prepare(m_env); }
    // Static so that other environments built inside tests, a fresh CMemEnv or a CFaultEnv, get
    // the same directories.
    static void Prepare(CMemEnv& env) {
        for (const char* szDir : {"/data", "/data/database", "/data/dokumentes", "/data/queueCloudUploadCache"})
            (void)env.CreateDir(szDir);
    }
    // ASSERT_EQ needs a function returning void, so Put returns nothing.
    void Put(const Bytes& file, CMemEnv& env) { ASSERT_EQ(env.WriteBytesToFile(kDbPath, file), kEnvOk); }
    void Put(const Bytes& file) { Put(file, m_env); }
    // A database object on env with its own history log and device configuration.
    struct SDb {
        // Members are built in declaration order, so config and history exist before db takes
        // their addresses; an empty device name means kPixel2.
        explicit SDb(CMemEnv& env, const std::string& sDevice = "") : config(&env), history(&env), db(&env, &history, &config) {
            db.SetBasePath(kBase, sDevice.empty() ? kPixel2.c_str() : sDevice.c_str(), "anna");
        }
        bool Load() { return db.Load(nullptr, nullptr, "", 5); }
        CDeviceConfigStorage config;
        CHistory history;
        CMainDatabase db;
    };
    // A missing or short file gives an empty result. The first 16 bytes are left out of every
    // comparison, and byte 0 of the remainder starts the version number.
    Bytes Content(CMemEnv& env) {
        Bytes file;
        (void)env.ReadFileToBytes(kDbPath, &file);
        return file.size() > 16 ? Bytes(file.begin() + 16, file.end()) : Bytes{};
    }
    CMemEnv m_env;
};

TEST_F(MainDatabaseTest, HandBuiltFileLoadsAndSavesBackIdentical) {
    Put(Image(10007).File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load()) << s.db.sLastError();
    // 0x10002 is user anna on the second device, kPixel2, the name given to SDb.
    EXPECT_EQ(s.db.nAktUserDevice(), 0x10002u);
    uint32_t nRows, nDeleted, nTypes, nTags, nAddresses, nPages;
    s.db.ReadDBStatistik(nRows, nDeleted, nTypes, nTags, nAddresses);
    EXPECT_EQ(std::vector<uint32_t>({nRows, nDeleted, nTypes, nTags, nAddresses}), std::vector<uint32_t>({5, 2, 9, 1, 1}));
    s.db.GetDocsPages(nRows, nPages);
    EXPECT_EQ(nPages, 6u);
    EXPECT_EQ(s.db.nLastKey(), 5u);
    // One live row each of types 1, 2 and 9.
    EXPECT_EQ(s.db.DokuTypCounts(), (std::vector<uint32_t>{1, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(s.history.nEntries(), 2u);

    ASSERT_TRUE(s.db.Save()) << s.db.sLastError();
    // Only the save time, now kNow, and the sequence, 5 becoming 6, differ from the loaded image.
    EXPECT_EQ(Content(m_env), Image(10007, kNow, 6).Content());
    // Saving keeps the previous file as .bak.
    EXPECT_TRUE(m_env.FileExists(std::string(kDbPath) + ".bak"));
}

TEST_F(MainDatabaseTest, VersionsAreReadAndOldOnesMigrated) {
    // 10008 is above the highest supported version 10007 and 9999 below the oldest known; both are
    // refused with eVersionTooNew.
    const struct {
        uint32_t nVersion;
        bool bLoads;
        uint32_t nCode;
        uint32_t nHistoryEntries;
        uint32_t nDokuTypes;
    } cases[] = {
        {10008, false, eVersionTooNew, 0, 0},
        {9999, false, eVersionTooNew, 0, 0},
        // History rebuilt: 1 user, 2 devices, type 9, 1 tag, 1 address, 5 rows as DocuFile + IndexData.
        {10004, true, 0, 16, 9},
        {10003, true, 0, 16, 9},
        {10002, true, 0, 15, 8},
        {10005, true, 0, 2, 9},
    };
    // Each version gets a fresh environment so nothing carries over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nVersion);
        CMemEnv env;
        Prepare(env);
        Put(Image(c.nVersion).File(), env);
        SDb s(env);
        EXPECT_EQ(s.Load(), c.bLoads) << s.db.sLastError();
        if (!c.bLoads) {
            EXPECT_EQ(s.db.nLastError(), c.nCode);
            EXPECT_EQ(s.db.Content().rows.size(), 0u) << "nothing of the refused file stays";
            if (c.nVersion == 10008) {
                EXPECT_STREQ(s.db.sLastError(), "Load DBVserion:10008 invalid MaxSuportet Version:10007");
            }
            continue;
        }
        EXPECT_EQ(s.history.nEntries(), c.nHistoryEntries);
        EXPECT_EQ(s.db.Content().dokuTypes.GetSize(), c.nDokuTypes);
        EXPECT_EQ(s.db.Content().adressStamm.nRows(), 1u);
        // Files of version 10004 and older are migrated: the cloud sequence becomes 3 negated as
        // uint32_t, and the file is rewritten as 10007 during Load.
        const bool bMigrated = c.nVersion <= 10004;
        EXPECT_EQ(s.db.Header().m_nSequenzUpdateCloud, bMigrated ? static_cast<uint32_t>(-3) : 3u);
        const Bytes content = Content(env);
        // Bytes 0 and 1 of the content are the low 16 bits of the version, little-endian: 10007
        // reads as 0x17 plus 0x27 shifted left by 8.
        EXPECT_EQ(content[0] | content[1] << 8, bMigrated ? 10007 : static_cast<int>(c.nVersion))
            << "old files are saved at once as 10007";

        // A second load shows that the migrated history, types and addresses were written to the
        // file, not only held in memory.
        SDb again(env);
        ASSERT_TRUE(again.Load()) << again.db.sLastError();
        EXPECT_EQ(again.history.nEntries(), c.nHistoryEntries);
        EXPECT_EQ(again.db.Content().dokuTypes.GetSize(), c.nDokuTypes);
        EXPECT_STREQ(again.db.Content().adressStamm.TextList(CAdressStamm::eName).GetText(1), "Anna");
    }
}

TEST_F(MainDatabaseTest, DamagedFilesFailCleanlyAndKeepTheLoadedDatabase) {
    Put(Image(10007).File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load());
    // good is the content the file was loaded from, without its 16-byte prefix.
    const Bytes good = Image(10007).Content();
    // Wraps changed content in a new version-10007 file so that only the content is damaged.
    auto withContent = [](Bytes content) {
        CMainDBImage wrapper(10007);
        wrapper.Raw(content);
        return wrapper.File();
    };
    // Offset of the row count. The first difference is zero because both contents come from the
    // same image; the rest adds the fixed header bytes and the stored names kPixel2 and anna, each
    // with one extra byte.
    const size_t nRowCount = good.size() - Image(10007).Content().size() + 44 + kPixel2.size() + 1 + 5 + 4 + 2;
    Bytes badSignature = good, hugeRows = good;
    const std::string sGood(good.begin(), good.end());
    // find gives the start of the Signature1 marker, and +9 is its last character, which turns the
    // marker into SignatureX.
    badSignature[sGood.find("Signature1") + 9] = 'X';
    // Byte 3 of the little-endian count is its top byte, so the count becomes at least 0x40000000
    // and is refused as eInvalidData.
    hugeRows[nRowCount + 3] = 0x40;
    struct SCase {
        std::string sName;
        Bytes file;
        uint32_t nCode;
    };
    std::vector<SCase> cases = {{"signature", withContent(badSignature), eFailed},
                                {"row count", withContent(hugeRows), eInvalidData}};
    // Truncations at several points; a code of 0 accepts any error.
    for (size_t nCut : {size_t{10}, size_t{44}, size_t{70}, good.size() / 2, good.size() - 12, good.size() - 1})
        cases.push_back({"cut at " + std::to_string(nCut), withContent(Bytes(good.begin(), good.begin() + nCut)), 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        Put(c.file);
        EXPECT_FALSE(s.Load());
        if (c.nCode) {
            EXPECT_EQ(s.db.nLastError(), c.nCode) << s.db.sLastError();
        }
        if (c.sName == "signature") {
            EXPECT_STREQ(s.db.sLastError(), "Signature ungueltig");
        }
        // Each failed load leaves the previously loaded rows, history and current user device
        // unchanged.
        EXPECT_EQ(s.db.Content().rows.size(), 5u);
        EXPECT_EQ(s.history.nEntries(), 2u);
        EXPECT_EQ(s.db.nAktUserDevice(), 0x10002u);
    }
}

TEST_F(MainDatabaseTest, CreateMakesUserAndUniqueDevice) {
    CMemEnv env;
    (void)env.CreateDir(kBase);
    // Device name D: Create adds D and a numbered copy and makes the copy current.
    SDb s(env, "D");
    ASSERT_TRUE(s.db.Create()) << s.db.sLastError();
    // The database directory is made private.
    EXPECT_EQ(env.DirMode("/data/database"), kPrivateDirMode);
    const SMainDBContent& c = s.db.Content();
    ASSERT_EQ(c.devices.GetSize(), 2u);
    EXPECT_EQ(c.devices[0].sName, "D");
    EXPECT_EQ(c.devices[1].sName, "D\xC2\xA7\xC2\xA7" "2");
    EXPECT_EQ(c.users[0].sName, "anna");
    EXPECT_EQ(s.db.nAktUserDevice(), 0x10002u);
    // A new database has eight document types, where the loaded version-10007 image has nine.
    EXPECT_EQ(c.dokuTypes.GetSize(), 8u);
    EXPECT_EQ(s.config.sDeviceName(), std::string("D\xC2\xA7\xC2\xA7" "2"));
    EXPECT_TRUE(env.FileExists("/data/ClientState.DAT"));

    SDb other(env, "D\xC2\xA7\xC2\xA7" "2");
    // Loading as ANNA finds user anna, so user names are matched regardless of case.
    ASSERT_TRUE(other.db.Load(nullptr, "ANNA", "", 5)) << other.db.sLastError();
    EXPECT_EQ(other.db.Content().users.GetSize(), 1u) << "a user name in other case is the same user";
}

TEST_F(MainDatabaseTest, UniqueDeviceNames) {
    const struct {
        const char* szName;
        uint32_t nDevices;
        const char* szResult;
        bool bNeedSave;
    } cases[] = {
        {"Pixel", 2, "Pixel\xC2\xA7\xC2\xA7" "3", true},
        {"Pixel\xC2\xA7\xC2\xA7" "3", 3, "Pixel\xC2\xA7\xC2\xA7" "3", false},
        {"Pixel\xC2\xA7\xC2\xA7" "5", 3, "Pixel\xC2\xA7\xC2\xA7" "4", true},
        {"\xC2\xA7\xC2\xA7" "1", 0, "\xC2\xA7\xC2\xA7" "1\xC2\xA7\xC2\xA7" "1", true},
    };
    // The suffix after the marker is the device count plus one. Pixel with 2 devices gets 3; a
    // name already ending in 3 with 3 devices is kept and needs no save; 5 with 3 devices becomes
    // 4; a name that is only the marker and 1, with no devices, has marker and 1 appended.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        SDb s(m_env, c.szName);
        for (uint32_t i = 0; i < c.nDevices; ++i)
            s.db.Content().devices.AddOnDemand(("d" + std::to_string(i)).c_str(), 1, nullptr);
        bool bNeedSave = false;
        ASSERT_TRUE(s.db.SetUniqueDeviceName(nullptr, c.nDevices, false, bNeedSave));
        EXPECT_EQ(s.db.sGeraet(), c.szResult);
        EXPECT_EQ(bNeedSave, c.bNeedSave);
    }
}

TEST_F(MainDatabaseTest, HostHoldingTheLockSavesOnItsThreadWhileOthersWait) {
    Put(Image(10007).File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load());
    // The host takes the lock as App.
    ASSERT_TRUE(s.db.LockDB("App"));
    EXPECT_TRUE(s.db.Save()) << "no deadlock on the holding thread";
    std::atomic<bool> bSaved{false};
    std::thread worker([&] {
        // The worker's history entry has to wait for the host, so it blocks until UnLockDB.
        s.history.New(CHistoryEntryData::DocuFile, CHistoryEntryData::Update, 1, 0);
        bSaved = true;
    });
    // 20 ms gives the worker time to finish if it were not blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(bSaved) << "the worker waits for the host";
    s.db.UnLockDB("App");
    worker.join();
    EXPECT_TRUE(bSaved);
}

TEST_F(MainDatabaseTest, InboundQueue) {
    Put(Image(10007).File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.db.InQueueAdd(), 8u) << "after the highest stored key 7";

    // The file name is key and creator: 7 and 0x10001.
    char* szName = s.db.InQueueOpen(7);
    EXPECT_STREQ(szName, "7_10001.DAT");
    ExternDataFree(szName);
    const CHistoryEntry opened = s.history.EntryAt(0);
    EXPECT_EQ(opened.m_HistroyEntry.m_ObjectType, CHistoryEntryData::Queue);
    // kNow is stored as four little-endian bytes, followed by the old value in four bytes.
    const Bytes record(opened.pPayload(), opened.pPayload() + opened.m_HistroyEntry.m_nSize);
    EXPECT_EQ(record, (Bytes{4, 2, uint8_t(kNow), uint8_t(kNow >> 8), uint8_t(kNow >> 16), uint8_t(kNow >> 24), 0, 0, 0, 0}))
        << "column 2, a time, with the previous opened time 0 as old value";
    // An unknown key gives an empty string, not null, and it must still be freed.
    char* szUnknown = s.db.InQueueOpen(99);
    ASSERT_NE(szUnknown, nullptr);
    EXPECT_STREQ(szUnknown, "");
    ExternDataFree(szUnknown);

    ReturnInQueueRow row{};
    // Index 1 is the first entry; user and device names come joined, and nUserLen 4 splits off
    // anna.
    char* szCreator = s.db.InQueueGet(1, &row);
    EXPECT_STREQ(szCreator, "annaPixel");
    EXPECT_EQ(row.AccessKey, 7u);
    EXPECT_EQ(row.nUserLen, 4);
    ExternDataFree(szCreator);

    // Removal writes a receipt that holds 42 as a little-endian uint32_t.
    ASSERT_TRUE(s.db.InQueueRemove(7, 42));
    Bytes receipt;
    ASSERT_EQ(m_env.ReadFileToBytes("/data/queueCloudUploadCache/7_10001.REO", &receipt), kEnvOk);
    EXPECT_EQ(receipt, (Bytes{42, 0, 0, 0}));
    // The image's entry plus the one added above make two; removing key 7 leaves one.
    EXPECT_EQ(s.db.Content().inQueue.GetSize(), 1u);
    // Key 7 is gone, so a second removal fails.
    EXPECT_FALSE(s.db.InQueueRemove(7, 42));

    CMemEnv fresh;
    Prepare(fresh);
    SDb created(fresh, "D");
    ASSERT_TRUE(created.db.Create());
    // On an empty queue the first key is 1.
    EXPECT_EQ(created.db.InQueueAdd(), 1u);
}

TEST_F(MainDatabaseTest, FailedQueueSavesTakeTheirChangeBack) {
    CFaultEnv env;
    Prepare(env);
    Put(Image(10007).File(), env);
    SDb s(env);
    ASSERT_TRUE(s.Load());
    const uint32_t nEntries = s.history.nEntries();
    // From here every rename fails, so every save fails.
    env.SetFaultsSticky(true);
    env.FailNthRename(1);
    // A failed save gives key 0 and leaves the queue and the history counts as they were.
    EXPECT_EQ(s.db.InQueueAdd(), 0u);
    EXPECT_EQ(s.db.Content().inQueue.GetSize(), 1u);
    EXPECT_EQ(s.history.nEntries() + s.history.nAnzNew(), nEntries);
    EXPECT_FALSE(s.db.InQueueRemove(7, 1));
    EXPECT_EQ(s.db.Content().inQueue.GetSize(), 1u);
    const uint32_t nSequenz = s.db.Header().m_nAktSequenz;
    EXPECT_FALSE(s.db.SetCloudUpload("a", "b", 5, 1));
    // When its save fails, SetCloudUpload takes back the sequence and keeps the stored cloud file
    // id fid.
    EXPECT_EQ(s.db.Header().m_nAktSequenz, nSequenz);
    EXPECT_EQ(s.db.Header().m_sCloudFileId.value_or(""), "fid");
    env.FailNthRename(0);
    env.SetFaultsSticky(false);
    // With faults cleared 8 comes out, so the failed add used up no key.
    EXPECT_EQ(s.db.InQueueAdd(), 8u);
}

TEST_F(MainDatabaseTest, CloudUploadState) {
    Put(Image(10007).File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load());
    // File id abc, text 1-x, time 777, provider 2.
    ASSERT_TRUE(s.db.SetCloudUpload("abc", "1-x", 777, 2));
    uint32_t nLen = 0, nTime = 0, nProvider = 0, nSaves = 9;
    char* szText = s.db.GetCloudUpload(&nLen, &nTime, &nProvider, &nSaves);
    // The two texts come joined; nLen 3 is the length of the first.
    EXPECT_STREQ(szText, "abc1-x");
    ExternDataFree(szText);
    // nSaves, preset to 9, comes back 0: the save count restarts with SetCloudUpload, and Save
    // then raises it to 1.
    EXPECT_EQ(std::vector<uint32_t>({nLen, nTime, nProvider, nSaves}), std::vector<uint32_t>({3, 777, 2, 0}));
    ASSERT_TRUE(s.db.Save());
    ExternDataFree(s.db.GetCloudUpload(&nLen, &nTime, &nProvider, &nSaves));
    EXPECT_EQ(nSaves, 1u);
}

TEST_F(MainDatabaseTest, InstallationIdentity) {
    Put(Image(10007).File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load());
    char* szKey = s.db.GetUniqueKey(4);
    ASSERT_NE(szKey, nullptr) << s.db.sLastError();
    // The unique key maps back to access key 4; a text that is no key gives a negative value.
    EXPECT_EQ(s.db.GetAccessKeyFromUniqueKey(szKey), 4);
    EXPECT_LT(s.db.GetAccessKeyFromUniqueKey("nonsense"), 0);
    ExternDataFree(szKey);
    char* szIdent = s.db.GetAnonymousIdent();
    ASSERT_NE(szIdent, nullptr) << s.db.sLastError();
    EXPECT_EQ(std::string(szIdent).size(), 28u);
    ExternDataFree(szIdent);
}

TEST_F(MainDatabaseTest, UploadAndDownloadCursors) {
    CMainDBImage image = Image(10007);
    Put(image.File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load());
    // Rows 1, 2 and 4 are live; 3 and 5 deleted. Files are named by key, creator and revision.
    for (const char* szName : {"1_10001_0_0.DAT", "2_10002_0_0.DAT", "4_10002_0_0.DAT"})
        ASSERT_EQ(m_env.WriteBytesToFile(std::string("/data/dokumentes/") + szName, Bytes{1}), kEnvOk);
    CDocSyncState& state = s.db.SyncState();
    // Upload cursor from 1 to 5.
    state.AktDocToUpload = 1;
    state.LastDocToUpload = 5;
    // 0 means documents are not kept locally, so handed-over files move from dokumentes to
    // cloudUploadCache.
    s.config.m_Configdata.DokumenteLocalApp = 0;
    std::vector<std::string> handed;
    while (char* szPath = s.db.NextDocToUpLoad()) {
        handed.push_back(szPath);
        ExternDataFree(szPath);
    }
    // Only rows 2 and 4 are handed over, deleted rows 3 and 5 never are, and the cursor ends at
    // the last key 5.
    EXPECT_EQ(handed, (std::vector<std::string>{"/data/cloudUploadCache/2_10002_0_0.DAT",
                                                "/data/cloudUploadCache/4_10002_0_0.DAT"}));
    EXPECT_TRUE(m_env.FileExists(handed[1]));
    EXPECT_FALSE(m_env.FileExists("/data/dokumentes/4_10002_0_0.DAT")) << "moved when not kept locally";
    EXPECT_EQ(state.AktDocToUpload, 5u);

    state.AktDocToLoad = 2;
    state.LastDocToLoad = 5;
    // Download cursor from 2 to 5, with a stamp image present for row 2.
    ASSERT_EQ(m_env.WriteBytesToFile("/data/docStamps/StampImage_2.dat", Bytes{1}), kEnvOk);
    uint32_t nKey = 0;
    // Row 4 is next, given with its stored file name.
    char* szName = s.db.GetNextDocToLoad(&nKey);
    EXPECT_STREQ(szName, "4_10002_0_0.DAT");
    EXPECT_EQ(nKey, 4u);
    ExternDataFree(szName);
    // 5 was not handed out and is refused. Confirming 4 moves the cursor to 5, which the reread
    // below finds in ClientState.DAT.
    EXPECT_FALSE(s.db.DocToLoadLoaded(5));
    EXPECT_TRUE(s.db.DocToLoadLoaded(4));

    CDocSyncState reread(&m_env);
    ASSERT_TRUE(reread.Load(kBase));
    EXPECT_EQ(reread.AktDocToLoad, 5u);
    // A 27-byte ClientState.DAT is too short, so Load fails and keeps the values read before.
    ASSERT_EQ(m_env.WriteBytesToFile("/data/ClientState.DAT", Bytes(27, 0)), kEnvOk);
    EXPECT_FALSE(reread.Load(kBase));
    EXPECT_EQ(reread.AktDocToLoad, 5u) << "a short file changes nothing";
}

// A save killed at any write, sync or rename (unsynced data lost) leaves the old or the new content.
TEST_F(MainDatabaseTest, KillDuringSaveLeavesOldOrNewContent) {
    enum { eWrite, eSync, eRename };
    const struct {
        const char* szName;
        std::function<bool(CMainDatabase&)> change;
    } ops[] = {
        {"Save after InQueueAdd", [](CMainDatabase& db) { return db.InQueueAdd() != 0; }},
        {"InQueueRemove", [](CMainDatabase& db) { return db.InQueueRemove(7, 42); }},
        {"CDocSyncState::Update", [](CMainDatabase& db) { return db.AktivateUpload(1, 0); }},
    };
    // Each change runs with the nth write, sync or rename failing, n from 1 to 8, and then
    // unsynced data is dropped as after a crash.
    for (const auto& op : ops)
        for (int nKind : {eWrite, eSync, eRename})
            for (int n = 1; n <= 8; ++n) {
                SCOPED_TRACE(std::string(op.szName) + " fault " + std::to_string(nKind) + "/" + std::to_string(n));
                CFaultEnv env;
                Prepare(env);
                Put(Image(10007).File(), env);
                {
                    SDb s(env);
                    ASSERT_TRUE(s.Load());
                    // The sync state is written once before a fault is armed, so a copy exists on
                    // disk for the later reload.
                    ASSERT_TRUE(s.db.SyncState().Update(0, 1));
                    if (nKind == eWrite) env.FailNthWrite(n);
                    if (nKind == eSync) env.FailNthSync(n);
                    if (nKind == eRename) env.FailNthRename(n);
                    op.change(s.db);
                    env.DropUnsyncedData();
                }
                // Faults are cleared so that only the change under test met a failure; the reload
                // must then succeed.
                env.FailNthWrite(0), env.FailNthSync(0), env.FailNthRename(0);
                SDb after(env);
                ASSERT_TRUE(after.Load()) << after.db.sLastError();
                const uint32_t nQueue = after.db.Content().inQueue.GetSize();
                // 2 only after InQueueAdd, 0 only after InQueueRemove, 1 for a queue left
                // unchanged.
                EXPECT_TRUE(nQueue == 1 || nQueue == 2 || nQueue == 0);
                EXPECT_EQ(after.db.Content().rows.size(), 5u);
                CDocSyncState state(&env);
                ASSERT_TRUE(state.Load(kBase));
                // The upload end is either the 0 written before or the value AktivateUpload
                // leaves, 5.
                EXPECT_TRUE(state.LastDocToUpload == 0 || state.LastDocToUpload == 5);
                // A queue without the entry requires the receipt on disk, so the receipt must be
                // durable before the removal is.
                if (std::string(op.szName) == "InQueueRemove" && nQueue == 0) {
                    EXPECT_TRUE(env.FileExists("/data/queueCloudUploadCache/7_10001.REO")) << "receipt before removal";
                }
            }
}

}  // namespace

namespace {

TEST(MainDatabaseGlobalTest, IsTheErrorPublisher) {
    // The global database is created first; the test then expects it to publish errors set on any
    // other CErrorHandler.
    MainDatabase();
    CErrorHandler other;
    // The message is formatted printf-style, from Fehler %d and 1.
    other.SetLastError(eInvalidData, "Fehler %d", 1);
    char szText[64];
    // ReadPublishedError copies the text into the buffer and returns the code.
    EXPECT_EQ(ErrorPublisher().ReadPublishedError(szText, sizeof szText), uint32_t{eInvalidData});
    EXPECT_STREQ(szText, "Fehler 1");
    EXPECT_STREQ(MainDatabase().sLastError(), "Fehler 1");
}

}  // namespace

namespace {

TEST_F(MainDatabaseTest, ReadableFilenamesOfRows) {
    Put(Image(10007).File());
    SDb s(m_env);
    ASSERT_TRUE(s.Load()) << s.db.sLastError();
    char szName[64];
    // With the date flag, the row date 20260101 is written as 01.01.2026 before the subject Miete.
    ASSERT_TRUE(s.db.GetReadableDocFilename(1, szName, sizeof szName, true));
    EXPECT_STREQ(szName, "01.01.2026 Miete");
    ASSERT_TRUE(s.db.GetReadableDocFilename(2, szName, sizeof szName, false));
    EXPECT_STREQ(szName, "Strom");
    ASSERT_TRUE(s.db.GetReadableDocFilename(4, szName, sizeof szName, false));  // no subject
    // A row without a subject gets the fixed text unkonwn.
    EXPECT_STREQ(szName, "unkonwn");
    // Key 6 is past the last key 5.
    EXPECT_FALSE(s.db.GetReadableDocFilename(6, szName, sizeof szName, true));
    EXPECT_EQ(s.db.nLastError(), 7u);
    // A 39-byte buffer is refused with the same code as a missing key.
    EXPECT_FALSE(s.db.GetReadableDocFilename(1, szName, 39, true));
    EXPECT_EQ(s.db.nLastError(), 7u);
}

}  // namespace

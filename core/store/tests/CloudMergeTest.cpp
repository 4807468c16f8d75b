// Merging a cloud copy into the local database: two data folders share one store; A uploads, B
// merges. Also the commit and rollback of a merge and the carrying out of its file plan.
#include <gtest/gtest.h>

#include "core/foundation/TextUtils.h"
#include "core/store/MergeFilePlan.h"
#include "core/store/tests/StoreFolderFixture.h"

using namespace store_test;

namespace {

// The land is given as two letters here, which AdressAddRow accepts.
const char* const kAdresse[CAdressStamm::kTexts] = {"Anna", "Meier", "", "DE", "10115", "Berlin", "Hauptstr. 1",
                                                    "", "", "", "", ""};

// Returns the merge state that MergeDB reports for the given image.
uint32_t Merge(CStoreFolder& folder, const std::vector<uint8_t>& image) {
    return folder.db().MergeDB(image.data(), static_cast<uint32_t>(image.size()), "fid", "r9", 1);
}

// Reads the file plan the merge leaves in the folder's database directory, so a test can check its
// lines after a commit.
std::string sPlan(CMemEnv& env, const std::string& sBase) {
    return env.sFileContent(sMergeFilePlanPath(sBase + "/database"));
}

// A made the store (11 documents, 4 addresses) and uploaded it; B restored from that upload.
struct STwoFolders {
    // A is created with 11 documents and four addresses, saved and uploaded as "r1"; B is restored
    // from that upload with ReadDBInfo, so both folders begin from the same store.
    STwoFolders() {
        a.Create(11);
        for (int i = 0; i < 4; ++i) EXPECT_NE(a.db().AdressAddRow(2, kAdresse), 0u);
        EXPECT_TRUE(a.db().Save());
        const std::vector<uint8_t> upload = a.Upload("r1");
        uint32_t nState = 0, n = 0;
        CMainDatabase::enNutzung eNutzung{};
        CMainDatabase::enDBState eDBState{};
        EXPECT_TRUE(b.db().ReadDBInfo(upload.data(), static_cast<uint32_t>(upload.size()), "", 1, nState, n, n, n, n,
                                      eNutzung, eDBState))
            << b.db().sLastError();
        // Only the low 16 bits of B's device number are kept; ExpectRowFiles is given this value.
        nDeviceB = b.db().nAktUserDevice() & 0xFFFF;
        // Moves the clock on, so that any change made after the setup carries a later time than
        // the upload.
        Tick();
    }
    void Tick() { env.SetNowSeconds(env.NowSeconds() + 10); }
    // Both add an address with key 5 and documents that point to it; A uploads. B's first new
    // document has key 12.
    std::vector<uint8_t> ChangeBoth() {
        // Both sides hold four addresses, so each new address gets key 5. A's three documents take
        // keys 12 to 14 and go into the upload "r2" before the clock ticks; B changes only after
        // that, so B has 12 documents and the copy has 14.
        EXPECT_EQ(a.db().AdressAddRow(2, kAdresse), 5u);
        for (int i = 0; i < 3; ++i) a.AddDocument("Rechnung A", 5);
        const std::vector<uint8_t> upload = a.Upload("r2");
        Tick();
        EXPECT_EQ(b.db().AdressAddRow(3, kAdresse), 5u);
        EXPECT_EQ(b.AddDocument("Rechnung B", 5), 12u);
        return upload;
    }

    // Shared by both folders; the fault tests make its nth write, sync or rename fail.
    CFaultEnv env;
    CStoreFolder a{env, "/A", "Pixel"};
    CStoreFolder b{env, "/B", "Tab"};
    uint32_t nDeviceB = 0;
};

class CloudMergeTest : public ::testing::Test {
protected:
    void Tick() { m_s.Tick(); }

    // Declared first, because the references and the copied device number below are initialised
    // from its members.
    STwoFolders m_s;
    CFaultEnv& m_env = m_s.env;
    CStoreFolder& m_a = m_s.a;
    CStoreFolder& m_b = m_s.b;
    uint32_t m_nDeviceB = m_s.nDeviceB;
};

// A merges its own unchanged upload: MergeDB reports no changes and stamps the sync time, and only
// ClientState.DAT changes, with a .bak copy made beside it, while the database file is left alone.
TEST_F(CloudMergeTest, UnchangedCopyOnlyStampsTheSyncTime) {
    const std::vector<uint8_t> upload = m_a.Upload("r2");
    const auto before = m_a.Snapshot();
    Tick();
    EXPECT_EQ(Merge(m_a, upload), CMainDatabase::eMergeStateNoChanges) << m_a.db().sLastError();
    EXPECT_EQ(m_a.db().SyncState().LastSync, m_env.NowSeconds());
    EXPECT_EQ(sChangedFiles(before, m_a.Snapshot()), "changed /A/ClientState.DAT\nnew /A/ClientState.DAT.bak\n");
}

// A has not changed since its upload, so the copy replaces A's file byte for byte and the reloaded
// content lists three devices. Reopening and loading from disk then checks that the stored file
// and the document files agree.
TEST_F(CloudMergeTest, UnchangedLocalDatabaseTakesTheCopy) {
    // B uploads what its restore made; A has not changed since its own upload.
    const std::vector<uint8_t> upload = m_b.Upload("r2");
    ASSERT_EQ(Merge(m_a, upload), CMainDatabase::eMergeStateReplace) << m_a.db().sLastError();
    EXPECT_TRUE(m_a.DbBytes() == upload);
    EXPECT_EQ(m_a.db().Content().devices.GetSize(), 3u) << "reloaded";
    m_a.Open();
    ASSERT_TRUE(m_a.Load()) << m_a.db().sLastError();
    m_a.ExpectRowFiles();
}

// Merging writes only the merged file and the file plan; CloseMergeDB(..., true) commits them.
// After the commit there are 15 rows: 11 from the start, three from A and B's one, which moves
// from key 12 to 15 while its address is replayed as 6, because A's address already holds key 5.
TEST_F(CloudMergeTest, BothChangedMergesAndCommitRenamesTheReKeyedDocument) {
    const std::vector<uint8_t> upload = m_s.ChangeBoth();
    const std::string sOldDoc = m_b.sDocPath(12);
    const auto before = m_b.Snapshot();

    ASSERT_EQ(Merge(m_b, upload), CMainDatabase::eMergeStateMerged) << m_b.db().sLastError();
    EXPECT_EQ(sChangedFiles(before, m_b.Snapshot()),
              "new /B/database/MainDB.dat.mrg\nnew /B/database/MergeMoveDataFiles.dat\n")
        << "nothing local changes before the commit";
    ASSERT_TRUE(m_b.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, true)) << m_b.db().sLastError();

    CMainDatabase& db = m_b.db();
    ASSERT_EQ(db.Content().rows.size(), 15u);
    // rows[14] is the 15th row, B's re-keyed document; rows[11] is A's document with key 12, which
    // keeps address 5.
    const CMainData& row = db.Content().rows[14];
    EXPECT_EQ(row.Partner, 6u) << "B's address was replayed as 6";
    EXPECT_EQ(db.Content().adressStamm.nRows(), 6u);
    EXPECT_EQ(db.Content().rows[11].Partner, 5u);
    const std::string sNewDoc = m_b.sDocPath(15);
    EXPECT_EQ(m_b.sFile(sNewDoc), "doc Rechnung B");
    EXPECT_FALSE(m_env.FileExists(sOldDoc));
    EXPECT_EQ(m_b.sFile(m_b.sStampPath(15)), "stamp Rechnung B");
    EXPECT_FALSE(m_env.FileExists(m_b.sStampPath(12)));
    // The plan line stores file names without their folders, so only the part after the last '/'
    // is compared.
    const std::string sName = sNewDoc.substr(sNewDoc.rfind('/') + 1);
    EXPECT_EQ(sPlan(m_env, "/B"), "0;12;15;" + sOldDoc.substr(sOldDoc.rfind('/') + 1) + ";" + sName + ";OK\r\n");
    EXPECT_TRUE(m_env.FileExists("/B/database/MainDB.dat.bak"));
    EXPECT_FALSE(m_env.FileExists("/B/database/MainDB.dat.mrg"));
    EXPECT_EQ(db.SyncState().LastDocToLoad, 15u) << "A's documents are downloaded";
    m_b.ExpectRowFiles(m_nDeviceB);
    m_b.Open();
    ASSERT_TRUE(m_b.Load()) << m_b.db().sLastError();
    EXPECT_EQ(m_b.db().Content().rows.size(), 15u);
}

// For each kind of fault, runs are repeated with the failure at the 1st, 2nd, ... operation on
// fresh folders, until a run where both merge and commit succeed. Every run must load afterwards
// with either the old 12 rows or the merged 15, with matching document files, and never a mix.
TEST(CloudMergeFaultTest, MergeAndCommitUnderFaultsLeaveTheOldOrTheMergedStore) {
    for (int nKind = 0; nKind < 3; ++nKind) {
        for (int n = 1;; ++n) {
            const std::string sWhen = "fault " + std::to_string(nKind) + "/" + std::to_string(n);
            STwoFolders s;
            const std::vector<uint8_t> upload = s.ChangeBoth();
            if (nKind == 0) s.env.FailNthWrite(n);
            if (nKind == 1) s.env.FailNthSync(n);
            if (nKind == 2) s.env.FailNthRename(n);
            const uint32_t nResult = Merge(s.b, upload);
            const bool bOk =
                nResult == CMainDatabase::eMergeStateMerged && s.b.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, true);
            // Faults are cleared before the reload, so Load itself never fails on a fault.
            s.env.FailNthWrite(0), s.env.FailNthSync(0), s.env.FailNthRename(0);
            s.b.Open();
            ASSERT_TRUE(s.b.Load()) << sWhen << ": " << s.b.db().sLastError();
            const size_t nRows = s.b.db().Content().rows.size();
            EXPECT_TRUE(nRows == 12 || nRows == 15) << sWhen << ": " << nRows;
            s.b.ExpectRowFiles(s.nDeviceB);
            if (bOk) {
                EXPECT_EQ(nRows, 15u) << sWhen;
                break;
            }
            // Stops the loop if no run ever succeeds.
            ASSERT_LT(n, 300);
        }
    }
}

// B is restored from A's database file as it stands (no upload recorded), then A opens again under
// its plain device name and so becomes a new device, whose id B's restore has already given to B.
// Both add a document with key 2 in the same second; merging B's copy into A keeps A's document,
// re-keyed, beside B's.
TEST(CloudMergeDeviceTest, LocalChangeIsKeptWhenAnotherDeviceHasTheSameId) {
    CFaultEnv env;
    CStoreFolder first(env, "/A", "Pixel");
    first.Create(1);
    CStoreFolder b(env, "/B", "Tab");
    const std::vector<uint8_t> copy = first.DbBytes();
    uint32_t nState = 0, n = 0;
    CMainDatabase::enNutzung eNutzung{};
    CMainDatabase::enDBState eDBState{};
    ASSERT_TRUE(b.db().ReadDBInfo(copy.data(), static_cast<uint32_t>(copy.size()), "", 1, nState, n, n, n, n, eNutzung,
                                  eDBState))
        << b.db().sLastError();
    // A second folder object on "/A" loads A's file from disk; the assert checks the precondition
    // that both folders now have the same device number.
    CStoreFolder a(env, "/A", "Pixel");
    ASSERT_TRUE(a.Load()) << a.db().sLastError();
    ASSERT_EQ(a.db().nAktUserDevice(), b.db().nAktUserDevice());
    EXPECT_EQ(b.AddDocument("Wasser"), 2u);
    const std::vector<uint8_t> image = b.DbBytes();
    // Same key 2 as B's document on the other side.
    EXPECT_EQ(a.AddDocument("Heizung"), 2u);

    ASSERT_EQ(Merge(a, image), CMainDatabase::eMergeStateMerged) << a.db().sLastError();
    ASSERT_TRUE(a.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, true)) << a.db().sLastError();
    EXPECT_EQ(a.db().SearchBezeichnung("Wasser"), 1);
    EXPECT_EQ(a.db().SearchBezeichnung("Heizung"), 1);
    // A's document is re-keyed to 3, and its file is renamed to that key.
    EXPECT_EQ(a.sFile(a.sDocPath(3)), "doc Heizung");
    EXPECT_NE(a.db().nAktUserDevice(), b.db().nAktUserDevice()) << "A's device took a number of its own";
}

// Rolling back with false after a successful merge leaves every file as before the merge, the
// merged file and plan included, and B keeps its 12 rows.
TEST_F(CloudMergeTest, RollbackLeavesEveryFileAsItWas) {
    ASSERT_EQ(m_a.db().AdressAddRow(2, kAdresse), 5u);
    m_a.AddDocument("Rechnung A", 5);
    const std::vector<uint8_t> upload = m_a.Upload("r2");
    Tick();
    m_b.AddDocument("Rechnung B", 0);
    const auto before = m_b.Snapshot();
    ASSERT_EQ(Merge(m_b, upload), CMainDatabase::eMergeStateMerged) << m_b.db().sLastError();
    ASSERT_TRUE(m_b.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, false)) << m_b.db().sLastError();
    EXPECT_EQ(sChangedFiles(before, m_b.Snapshot()), "");
    EXPECT_EQ(m_b.db().Content().rows.size(), 12u);
}

// CheckMergeDB returns a report that must be freed with ExternDataFree, together with a state (3
// for this copy); it counts 12 documents locally and 14 in the copy. For 40 junk bytes it returns
// a fixed error text and state 0. The history dump lists A's address add as tab-separated fields,
// and a junk image makes the dump fail.
TEST_F(CloudMergeTest, DiagnosticsOfACopy) {
    const std::vector<uint8_t> upload = m_s.ChangeBoth();
    uint32_t nState = 0;
    char* szReport = m_b.db().CheckMergeDB(upload.data(), static_cast<uint32_t>(upload.size()), "fid", "r2", 1, nState);
    ASSERT_NE(szReport, nullptr);
    const std::string sReport = szReport;
    ExternDataFree(szReport);
    EXPECT_EQ(nState, 3u);
    // rfind with start position 0 returns 0 only when the report begins with the text.
    EXPECT_EQ(sReport.rfind("AktDB\tDokumente:12\t", 0), 0u) << sReport;
    EXPECT_NE(sReport.find("CloudDB\tDokumente:14\t"), std::string::npos) << sReport;
    EXPECT_NE(sReport.find("\nDevices:\n1\tPixel\t"), std::string::npos) << sReport;
    EXPECT_NE(sReport.find("Device not Found, User:anna"), std::string::npos) << sReport;

    const std::vector<uint8_t> junk(40, 7);
    szReport = m_b.db().CheckMergeDB(junk.data(), static_cast<uint32_t>(junk.size()), "", "", 0, nState);
    EXPECT_STREQ(szReport, "MergeDB Cloud OpenReadEncrypted failed");
    ExternDataFree(szReport);
    EXPECT_EQ(nState, 0u);

    ASSERT_TRUE(m_b.db().DumpCloudHistoryToFile(upload.data(), static_cast<uint32_t>(upload.size()), "/B/dump.txt"))
        << m_b.db().sLastError();
    const std::string sDump = m_env.sFileContent("/B/dump.txt");
    EXPECT_NE(sDump.find("\tAdressstamm\tAdd\t5\t"), std::string::npos) << sDump;
    EXPECT_FALSE(m_b.db().DumpCloudHistoryToFile(junk.data(), static_cast<uint32_t>(junk.size()), "/B/dump2.txt"));

    ASSERT_TRUE(m_b.db().TestAndroidPath());
    EXPECT_EQ(m_env.sFileContent("/B/Android.txt"), "Hello Android\r\n/B");
}

// A copy that is too short, one cut in half and one with a newer version number must each fail
// with its own error text and change no file in B.
TEST_F(CloudMergeTest, BadCopiesChangeNothing) {
    m_b.AddDocument("Rechnung B", 0);
    const auto before = m_b.Snapshot();
    const std::vector<uint8_t> good = m_a.Upload("r2");
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> future = good;
    future[16] = 0x18;  // version 10008
    const struct {
        const char* szName;
        std::vector<uint8_t> image;
        const char* szError;
    } cases[] = {
        {"not a container", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, "MergeDB Cloud OpenReadEncrypted failed"},
        {"truncated", truncated, "MergeDB Cloud OpenReadEncrypted failed"},
        {"newer version", future, "ReadDBInfo DBVserion:10008 invalid MaxSuportet Version:10007"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Merge(m_b, c.image), CMainDatabase::eMergeStateFailed) << c.szName;
        EXPECT_STREQ(m_b.db().sLastError(), c.szError) << c.szName;
        EXPECT_EQ(sChangedFiles(before, m_b.Snapshot()), "") << c.szName;
    }
}

// The plan of a merge, carried out by the commit: a chain (12 -> 15 while 15 -> 18) and a cycle
// (3 <-> 4) never overwrite a live file; files of documents that are not on this device are left
// to the download.
struct SPlanFolder {
    // A store with no documents whose database bytes are copied to MainDB.dat.mrg, so CloseMergeDB
    // finds a merged database to commit along with the plan the test writes.
    SPlanFolder() {
        f.Create(0);
        EXPECT_EQ(env.WriteBytesToFile("/F/database/MainDB.dat.mrg", f.DbBytes()), kEnvOk);
    }
    void Put(const std::string& sName, const std::string& sText) { f.PutFile("/F/dokumentes/" + sName, sText); }
    void PutStamp(uint32_t nKey, const std::string& sText) { f.PutFile(f.sStampPath(nKey), sText); }
    std::string Doc(const std::string& sName) { return f.sFile("/F/dokumentes/" + sName); }
    void WritePlan(const std::vector<SMergeFileMove>& moves) {
        ASSERT_EQ(WriteMergeFilePlan(env, "/F/database/MergeMoveDataFiles.dat", moves), kEnvOk);
    }
    // In the chain, 15 has to move to 18 before 12 can take 15's file, and the cycle 3 <-> 4 swaps
    // two files that both exist. Move 7 -> 8 has no file in the folder, so after the commit 8 must
    // be missing rather than created.
    static std::vector<SMergeFileMove> Moves() {
        return {{false, 12, 15, "C_1_0_0.DAT", "F_1_0_0.DAT", false},
                {false, 15, 18, "F_1_0_0.DAT", "12_1_0_0.DAT", false},
                {false, 3, 4, "3_1_0_0.DAT", "4_1_0_0.DAT", false},
                {false, 4, 3, "4_1_0_0.DAT", "3_1_0_0.DAT", false},
                {false, 7, 8, "7_1_0_0.DAT", "8_1_0_0.DAT", false},
                {true, 2, 5, "2_10001.DAT", "5_10001.DAT", true}};
    }
    // Puts no document file for key 7 and stamps only for 12, 15 and 3, so the stamp of 4
    // afterwards is the old stamp of 3.
    void PutFiles() {
        Put("C_1_0_0.DAT", "doc 12");
        Put("F_1_0_0.DAT", "doc 15");
        Put("3_1_0_0.DAT", "doc 3");
        Put("4_1_0_0.DAT", "doc 4");
        PutStamp(12, "stamp 12");
        PutStamp(15, "stamp 15");
        PutStamp(3, "stamp 3");
    }
    // Besides the moved files, every plan entry must be marked done, and no file with "tmp" in its
    // path may remain.
    void ExpectRenamed(const std::string& sWhen) {
        EXPECT_EQ(Doc("F_1_0_0.DAT"), "doc 12") << sWhen;
        EXPECT_EQ(Doc("12_1_0_0.DAT"), "doc 15") << sWhen;
        EXPECT_EQ(Doc("C_1_0_0.DAT"), "<missing>") << sWhen;
        EXPECT_EQ(Doc("3_1_0_0.DAT"), "doc 4") << sWhen;
        EXPECT_EQ(Doc("4_1_0_0.DAT"), "doc 3") << sWhen;
        EXPECT_EQ(Doc("8_1_0_0.DAT"), "<missing>") << sWhen;
        EXPECT_EQ(f.sFile(f.sStampPath(15)), "stamp 12") << sWhen;
        EXPECT_EQ(f.sFile(f.sStampPath(18)), "stamp 15") << sWhen;
        EXPECT_EQ(f.sFile(f.sStampPath(4)), "stamp 3") << sWhen;
        EXPECT_EQ(f.sFile(f.sStampPath(12)), "<missing>") << sWhen;
        EXPECT_EQ(f.sFile(f.sStampPath(3)), "<missing>") << sWhen;
        std::vector<SMergeFileMove> moves;
        std::string sReason;
        ASSERT_EQ(ReadMergeFilePlan(env, "/F/database/MergeMoveDataFiles.dat", &moves, &sReason), kEnvOk) << sWhen;
        for (const SMergeFileMove& m : moves) EXPECT_TRUE(m.bDone) << m.nOldKey << " " << sWhen;
        for (const auto& [sPath, sText] : f.Snapshot())
            EXPECT_EQ(sPath.find("tmp"), std::string::npos) << sPath << " left behind " << sWhen;
    }

    CFaultEnv env;
    CStoreFolder f{env, "/F", "Pixel"};
};

TEST(FilePlanTest, CommitRenamesChainsAndCycles) {
    SPlanFolder p;
    p.PutFiles();
    p.WritePlan(SPlanFolder::Moves());
    ASSERT_TRUE(p.f.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, true)) << p.f.db().sLastError();
    p.ExpectRenamed("");
}

// The target B_1_0_0.DAT already exists and is not in the plan, so the commit fails with
// eAlreadyExists and leaves it alone. The merged database has still replaced the old one, and the
// next Load finishes the plan once the target is gone.
TEST(FilePlanTest, ExistingTargetIsNeverReplaced) {
    SPlanFolder p;
    p.Put("A_1_0_0.DAT", "doc 10");
    p.Put("B_1_0_0.DAT", "doc 11, not in the plan");
    p.WritePlan({{false, 10, 11, "A_1_0_0.DAT", "B_1_0_0.DAT", false}});
    EXPECT_FALSE(p.f.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, true));
    EXPECT_EQ(p.f.db().nLastError(), static_cast<uint32_t>(eAlreadyExists));
    EXPECT_EQ(p.Doc("B_1_0_0.DAT"), "doc 11, not in the plan");
    EXPECT_FALSE(p.env.FileExists("/F/database/MainDB.dat.mrg")) << "the database itself is committed";
    // Once the other file is out of the way, the next load finishes the plan.
    ASSERT_EQ(p.env.RemoveFile("/F/dokumentes/B_1_0_0.DAT"), kEnvOk);
    p.f.Open();
    ASSERT_TRUE(p.f.Load()) << p.f.db().sLastError();
    EXPECT_EQ(p.Doc("B_1_0_0.DAT"), "doc 10");
}

// Loading while a merged file waits leaves the plan undone and every file untouched; rolling back
// then deletes both the merged file and the plan, and the documents keep their old names.
TEST(FilePlanTest, RollbackAndUncommittedPlansAreNeverCarriedOut) {
    SPlanFolder p;
    p.PutFiles();
    p.WritePlan(SPlanFolder::Moves());
    const auto before = p.f.Snapshot();
    // A merge waiting for the host: loading leaves its plan alone.
    p.f.Open();
    ASSERT_TRUE(p.f.Load());
    EXPECT_EQ(sChangedFiles(before, p.f.Snapshot()), "");
    ASSERT_TRUE(p.f.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, false));
    EXPECT_FALSE(p.env.FileExists("/F/database/MainDB.dat.mrg"));
    EXPECT_FALSE(p.env.FileExists("/F/database/MergeMoveDataFiles.dat"));
    EXPECT_EQ(p.Doc("C_1_0_0.DAT"), "doc 12");
}

// A fault at each possible step of the commit in turn. Whether the database was committed is read
// from the merged file's absence: if committed, the next Load must finish every rename; if not,
// the documents keep their old names. Runs stop at the first commit that succeeds.
TEST(FilePlanTest, CommitUnderFaultsIsFinishedByTheNextLoad) {
    for (int nKind = 0; nKind < 3; ++nKind) {
        for (int n = 1;; ++n) {
            const std::string sWhen = "fault " + std::to_string(nKind) + "/" + std::to_string(n);
            SPlanFolder p;
            p.PutFiles();
            p.WritePlan(SPlanFolder::Moves());
            if (nKind == 0) p.env.FailNthWrite(n);
            if (nKind == 1) p.env.FailNthSync(n);
            if (nKind == 2) p.env.FailNthRename(n);
            const bool bOk = p.f.db().CloseMergeDB(CMainDatabase::eMergeStateMerged, true);
            p.env.FailNthWrite(0), p.env.FailNthSync(0), p.env.FailNthRename(0);
            const bool bCommitted = !p.env.FileExists("/F/database/MainDB.dat.mrg");
            p.f.Open();
            ASSERT_TRUE(p.f.Load()) << sWhen << ": " << p.f.db().sLastError();
            if (bCommitted) {
                p.ExpectRenamed(sWhen);
            } else {
                EXPECT_EQ(p.Doc("C_1_0_0.DAT"), "doc 12") << sWhen;
                EXPECT_EQ(p.Doc("3_1_0_0.DAT"), "doc 3") << sWhen;
            }
            if (bOk) break;
            // Stops the loop if the commit never succeeds.
            ASSERT_LT(n, 200);
        }
    }
}

}  // namespace

// Two installations A and B share one store through a cloud copy of the main database: A uploads
// its file, B merges the copy into its own changes on a temporary database object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/FaultEnv.h"
#include "core/store/MainDatabase.h"
#include "core/store/MergeFilePlan.h"
#include "core/store/tests/MainDBImage.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

const char* const kAddress[CAdressStamm::kTexts] = {"Firma", "", "", "DE", "10115", "Berlin", "Hauptstr. 1",
                                                   "", "", "", "", ""};

// One installation: its folder, device configuration, history log and database.
struct SInstallation {
    SInstallation(CMemEnv& env, const std::string& sBase, const char* szDevice)
        : sBase(sBase), config(&env), history(&env), db(&env, &history, &config) {
        for (const char* szSub : {"", "/database", "/dokumentes", "/docStamps"}) (void)env.CreateDir(sBase + szSub);
        db.SetBasePath(sBase.c_str(), szDevice, "anna");
    }
    std::string DbPath() const { return sBase + "/database/MainDB.dat"; }
    std::string sBase;
    CDeviceConfigStorage config;
    CHistory history;
    CMainDatabase db;
};

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.db.Create()) << a.db.sLastError();
        for (int i = 0; i < 4; ++i) ASSERT_EQ(a.db.AdressAddRow(2, kAddress), static_cast<uint32_t>(i + 1));
        for (int i = 0; i < 11; ++i) ASSERT_NE(AddRow(a, 0), 0u) << a.db.sLastError();
        ASSERT_TRUE(a.db.Save());
        const Bytes first = Upload(a, "rev1");
        // B joins the store with the copy A uploaded.
        ASSERT_EQ(env.WriteBytesToFile(b.DbPath(), first), kEnvOk);
        ASSERT_TRUE(b.db.Load(nullptr, nullptr, "", 5)) << b.db.sLastError();
        ASSERT_TRUE(b.db.Save());
    }

    // A stored document: its row, then its file's entry as the image engine writes it.
    static uint32_t AddRow(SInstallation& s, uint32_t nPartner, int64_t nAmount = 1250) {
        const uint32_t nKey = s.db.AddRow(nPartner, 20260105, 5, nAmount, false, "Rechnung", "", 1, false);
        if (nKey && s.history.New(CHistoryEntryData::DocuFile, CHistoryEntryData::Add, nKey, 0))
            s.history.AddDocuFileInfo(CHistoryChangeEntryDocuFile::SeiteHinzu, 1, 0);
        return nKey;
    }
    Bytes FileBytes(const std::string& sPath) {
        Bytes bytes;
        EXPECT_EQ(env.ReadFileToBytes(sPath, &bytes), kEnvOk) << sPath;
        return bytes;
    }
    // The upload: the cloud state recorded, then the file's bytes are the copy.
    Bytes Upload(SInstallation& s, const char* szRevision) {
        EXPECT_TRUE(s.db.SetCloudUpload("file-1", szRevision, static_cast<uint32_t>(env.NowSeconds()), 1));
        return FileBytes(s.DbPath());
    }
    // A minute apart each side adds its own document 12: A uploads its copy (returned), B does not
    // save yet.
    Bytes BothAddDocument12() {
        env.AdvanceMicros(60'000'000);
        EXPECT_EQ(AddRow(a, 0), 12u);
        const Bytes cloud = Upload(a, "rev2");
        env.AdvanceMicros(60'000'000);
        EXPECT_EQ(AddRow(b, 0), 12u);
        return cloud;
    }
    // The merge as the database runs it: a temporary object with a history of its own reads the copy.
    struct SMerge {
        SMerge(SInstallation& s, const Bytes& image)
            : history(s.db.pEnv()), db(s.db.pEnv(), &history, &s.config) {
            db.SetBasePath(s.sBase.c_str(), s.db.sGeraet().c_str(), "anna");
            bOpened = db.OpenReadEncrypted(CSerializer::eMainDB, "", 5, image.data(), static_cast<uint32_t>(image.size()));
        }
        CHistory history;
        CMainDatabase db;
        bool bOpened = false;
    };
    int Merge(SInstallation& s, const Bytes& image, std::unique_ptr<SMerge>* pMerge = nullptr) {
        auto merge = std::make_unique<SMerge>(s, image);
        EXPECT_TRUE(merge->bOpened) << merge->db.sLastError();
        const int nResult = merge->db.WriteHistoryToDB(s.db, s.db.nAktUserDevice(), s.db.Header().m_nSequenzUpdateCloud,
                                                       "file-1", "rev-merged", static_cast<uint32_t>(env.NowSeconds()));
        if (pMerge) *pMerge = std::move(merge);
        return nResult;
    }
    // The merged database as the commit will load it.
    std::unique_ptr<SInstallation> LoadMerged(const SInstallation& s) {
        auto check = std::make_unique<SInstallation>(env, "/check", s.db.sGeraet().c_str());
        EXPECT_EQ(env.WriteBytesToFile(check->DbPath(), FileBytes(s.DbPath() + ".mrg")), kEnvOk);
        EXPECT_TRUE(check->db.Load(nullptr, nullptr, "", 5)) << check->db.sLastError();
        return check;
    }
    std::string Plan(const SInstallation& s) {
        Bytes plan;
        if (env.ReadFileToBytes(s.sBase + "/database/MergeMoveDataFiles.dat", &plan) != kEnvOk) return "<none>";
        return std::string(plan.begin(), plan.end());
    }

    CFaultEnv env;
    SInstallation a{env, "/A", "PhoneA"};
    SInstallation b{env, "/B", "PhoneB"};
};

TEST_F(MergeTest, BothSidesChangedTheCopyTakesBsEntriesUnderNewKeys) {
    env.AdvanceMicros(60'000'000);
    ASSERT_EQ(a.db.AdressAddRow(2, kAddress), 5u);
    for (uint32_t nKey : {12u, 13u, 14u}) ASSERT_EQ(AddRow(a, 0), nKey);
    ASSERT_TRUE(a.db.Save());
    const Bytes cloud = Upload(a, "rev2");

    env.AdvanceMicros(60'000'000);
    ASSERT_EQ(b.db.AdressAddRow(3, kAddress), 5u);
    ASSERT_EQ(AddRow(b, 5, -100), 12u);
    ASSERT_TRUE(b.db.Save());
    char szOldName[64];
    bool bDeleted = false;
    ASSERT_TRUE(b.db.GetDocFilename(12, szOldName, sizeof szOldName, bDeleted));
    const Bytes bBefore = FileBytes(b.DbPath());
    const uint32_t nLocalEntries = b.history.nEntries();

    std::unique_ptr<SMerge> merge;
    ASSERT_EQ(Merge(b, cloud, &merge), CMainDatabase::eMergeMerged) << merge->db.sLastError();
    EXPECT_EQ(merge->db.nLastError(), 0u) << merge->db.sLastError();  // found by sequence, no fallback

    // The local store is untouched until the merge is committed.
    EXPECT_EQ(FileBytes(b.DbPath()), bBefore);
    EXPECT_EQ(b.history.nEntries(), nLocalEntries);

    auto merged = LoadMerged(b);
    CMainDatabase& m = merged->db;
    ASSERT_EQ(m.Content().rows.size(), 15u);
    const CMainData& row = m.Content().rows[14];
    EXPECT_EQ(row.AccessKey, 15u);
    EXPECT_EQ(row.Partner, 6u);  // B's address 5 became 6, and its document follows
    EXPECT_EQ(row.Betrag, -100);
    EXPECT_EQ(m.Content().adressStamm.nRows(), 6u);
    EXPECT_EQ(m.Content().adressStamm.Row(5).nType(), 3u);
    char szNewName[64];
    ASSERT_TRUE(m.GetDocFilename(15, szNewName, sizeof szNewName, bDeleted));
    EXPECT_EQ(Plan(b), std::string("0;12;15;") + szOldName + ";" + szNewName + ";\r\n");
    // The merged history holds A's entries and B's replayed ones; its sequences keep the database's.
    EXPECT_GT(merged->history.nEntries(), a.history.nEntries());
    EXPECT_EQ(m.Header().m_nAktSequenz, merged->history.GetLastSequenz() + 1);
}

TEST_F(MergeTest, NothingNewLocallyTheCopyReplacesTheDatabase) {
    env.AdvanceMicros(60'000'000);
    ASSERT_EQ(b.db.AdressAddRow(3, kAddress), 5u);
    ASSERT_TRUE(b.db.Save());
    const Bytes fromB = Upload(b, "rev2");
    // A has changed nothing since its upload; B's copy carries B's changes.
    ASSERT_EQ(Merge(a, fromB), CMainDatabase::eMergeReplace) << a.db.sLastError();
    EXPECT_FALSE(env.FileExists(a.DbPath() + ".mrg"));
}

TEST_F(MergeTest, MergedCopyUploadedAgainReplacesTheOtherSide) {
    const Bytes cloud = BothAddDocument12();
    ASSERT_TRUE(b.db.Save());
    ASSERT_EQ(Merge(b, cloud), CMainDatabase::eMergeMerged) << b.db.sLastError();
    // B commits and uploads the merged file; A, unchanged since rev2, takes it as it is.
    ASSERT_EQ(env.WriteBytesToFile(b.DbPath(), FileBytes(b.DbPath() + ".mrg")), kEnvOk);
    ASSERT_TRUE(b.db.Load(nullptr, nullptr, "", 5)) << b.db.sLastError();
    const Bytes fromB = Upload(b, "rev3");
    EXPECT_EQ(Merge(a, fromB), CMainDatabase::eMergeReplace) << a.db.sLastError();
}

TEST_F(MergeTest, LocalEntryNamingAKeyTheCopyLacksIsRefused) {
    const Bytes cloud = Upload(a, "rev2");
    env.AdvanceMicros(60'000'000);
    ASSERT_EQ(AddRow(b, 99), 12u);  // partner 99 exists nowhere
    ASSERT_TRUE(b.db.Save());
    const Bytes bBefore = FileBytes(b.DbPath());
    std::unique_ptr<SMerge> merge;
    EXPECT_EQ(Merge(b, cloud, &merge), 0);
    EXPECT_EQ(merge->db.nLastError(), 7u);
    EXPECT_NE(std::string(merge->db.sLastError()).find("Partner:99"), std::string::npos) << merge->db.sLastError();
    EXPECT_FALSE(env.FileExists(b.DbPath() + ".mrg"));
    EXPECT_EQ(Plan(b), "<none>");
    EXPECT_EQ(FileBytes(b.DbPath()), bBefore);
}

TEST_F(MergeTest, UnknownSyncSequenceMergesByContent) {
    const Bytes cloud = BothAddDocument12();
    // A history rebuilt by a migration marks the last upload as before it.
    b.db.Header().m_nSequenzUpdateCloud = static_cast<uint32_t>(-3);
    ASSERT_TRUE(b.db.Save());
    ASSERT_EQ(Merge(b, cloud), CMainDatabase::eMergeMerged);
    auto merged = LoadMerged(b);
    ASSERT_EQ(merged->db.Content().rows.size(), 13u);
    EXPECT_EQ(merged->db.Content().rows[12].Creator, merged->db.Content().rows[11].Creator + 1);
}

// A second installation under B's device name reached the store first: B's device is added
// under a new name, and B's changes carry B's new device, not the other installation's.
TEST_F(MergeTest, ADeviceOfTheSameNameInTheCopyMakesThisOneUnique) {
    SInstallation c{env, "/C", "PhoneB"};
    env.AdvanceMicros(10'000'000);
    ASSERT_EQ(env.WriteBytesToFile(c.DbPath(), FileBytes(a.DbPath())), kEnvOk);
    ASSERT_TRUE(c.db.Load(nullptr, nullptr, "", 5));
    ASSERT_EQ(c.db.sGeraet(), b.db.sGeraet());
    env.AdvanceMicros(60'000'000);
    ASSERT_EQ(AddRow(c, 0), 12u);
    const Bytes fromC = Upload(c, "rev2");
    env.AdvanceMicros(60'000'000);
    ASSERT_EQ(AddRow(b, 0), 12u);
    ASSERT_TRUE(b.db.Save());
    const std::string sBefore = b.db.sGeraet();
    std::unique_ptr<SMerge> merge;
    ASSERT_EQ(Merge(b, fromC, &merge), CMainDatabase::eMergeMerged) << merge->db.sLastError();
    EXPECT_NE(merge->db.sGeraet(), sBefore);
    EXPECT_STREQ(b.config.sDeviceName(), merge->db.sGeraet().c_str());
    auto merged = LoadMerged(b);
    const auto& devices = merged->db.Content().devices;
    const uint32_t nLast = devices.GetSize() - 1;
    EXPECT_EQ(devices[nLast - 1].sName, sBefore);  // the other installation's
    EXPECT_EQ(devices[nLast].sName, merge->db.sGeraet());
    EXPECT_EQ(merged->db.Content().rows[12].Creator & 0xFFFF, devices[nLast].nId);
}

// A copy written before histories existed: the merge object rebuilds the copy's history for
// itself, the local log stays as it is.
TEST_F(MergeTest, OldCopyWithoutHistoryGetsItsHistoryRebuiltInTheMerge) {
    CMainDBImage image(10004);
    image.Header(1000, 5, "PhoneX", "anna", 3).U32(2);
    image.Row(0x10001, 1, 10, 20260101, 1, 1, 0, 100).Row(0x10001, 2, 11, 20260102, 1, 1, 0, 200);
    image.List({{"Miete", 1}}).List({}).Signature(1).U32(0);
    image.UserList({"anna"}, 900).UserList({"PhoneX"}, 900);
    image.U32(0).Addresses().Signature(2);
    image.List({{"Brief", 1}, {"Lohn", 2}, {"Bank", 3}, {"Lieferschein", 4}, {"Rechnung", 5}, {"Vertrag", 6},
                {"Urkunde", 7}, {"Sonstiges", 8}});
    const uint32_t nLocalEntries = b.history.nEntries();
    ASSERT_EQ(Merge(b, image.File()), CMainDatabase::eMergeMerged);
    EXPECT_EQ(b.history.nEntries(), nLocalEntries);
    auto merged = LoadMerged(b);
    EXPECT_GE(merged->db.Content().rows.size(), 2u);
    EXPECT_GT(merged->history.nEntries(), 2u);
    EXPECT_EQ(merged->db.Header().m_nVersion, 10007u);
}

// Local keys 12 to 15 become 15 to 18: the update of local 15 reaches 18, not the row that local
// 12 became.
TEST_F(MergeTest, ReKeyedChainsTranslateEachKeyOnce) {
    env.AdvanceMicros(60'000'000);
    for (uint32_t nKey : {12u, 13u, 14u}) ASSERT_EQ(AddRow(a, 0), nKey);
    const Bytes cloud = Upload(a, "rev2");
    env.AdvanceMicros(60'000'000);
    for (uint32_t nKey : {12u, 13u, 14u, 15u}) ASSERT_EQ(AddRow(b, 0), nKey);
    ASSERT_TRUE(b.db.UpdateRow(false, 15, 0, 20260106, 5, 1250, false, "Neu", "", 1, false)) << b.db.sLastError();
    std::vector<std::string> oldNames;
    for (uint32_t nKey = 12; nKey <= 15; ++nKey) oldNames.push_back(Taken(b.db.GetDocFilename(nKey)));

    ASSERT_EQ(Merge(b, cloud), CMainDatabase::eMergeMerged);
    auto merged = LoadMerged(b);
    ASSERT_EQ(merged->db.Content().rows.size(), 18u);
    EXPECT_EQ(Taken(merged->db.GetSubject(15)), "Rechnung");
    EXPECT_EQ(Taken(merged->db.GetSubject(18)), "Neu");
    std::vector<SMergeFileMove> moves;
    std::string sReason;
    ASSERT_TRUE(ParseMergeFilePlan(Plan(b), &moves, &sReason)) << sReason;
    ASSERT_EQ(moves.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(moves[i].nOldKey, 12 + i);
        EXPECT_EQ(moves[i].nNewKey, 15 + i);
        EXPECT_EQ(moves[i].sOldName, oldNames[i]);
        EXPECT_EQ(moves[i].sNewName, Taken(merged->db.GetDocFilename(15 + i)));
        EXPECT_FALSE(moves[i].bDone);
    }
}

// Every write, sync and rename of the merge failing in turn: the local database stays byte-equal,
// and a merge that reports success left a ".mrg" that loads.
TEST_F(MergeTest, FaultsDuringTheMergeLeaveTheLocalStoreAsItWas) {
    const Bytes cloud = BothAddDocument12();
    ASSERT_TRUE(b.db.Save());
    const Bytes before = FileBytes(b.DbPath());
    for (int nKind = 0; nKind < 3; ++nKind) {
        for (int n = 1;; ++n) {
            (void)env.RemoveFile(b.DbPath() + ".mrg");
            (void)env.RemoveFile(b.sBase + "/database/MergeMoveDataFiles.dat");
            if (nKind == 0) env.FailNthWrite(n);
            else if (nKind == 1) env.FailNthSync(n);
            else env.FailNthRename(n);
            const int nResult = Merge(b, cloud);
            env.FailNthWrite(0);
            env.FailNthSync(0);
            env.FailNthRename(0);
            EXPECT_EQ(FileBytes(b.DbPath()), before) << nKind << "/" << n;
            if (nResult == CMainDatabase::eMergeMerged) {
                LoadMerged(b);
                break;
            }
            EXPECT_EQ(nResult, 0);
            EXPECT_FALSE(env.FileExists(b.DbPath() + ".mrg")) << nKind << "/" << n;
            EXPECT_EQ(Plan(b), "<none>") << nKind << "/" << n;
            ASSERT_LT(n, 50);
        }
    }
}

}  // namespace

// Reading a cloud copy's information and restoring the local store from it.
#include <gtest/gtest.h>

#include "core/foundation/ChunkCipher.h"
#include "core/foundation/Crypto.h"
#include "core/store/tests/MainDBImage.h"
#include "core/store/tests/StoreFolderFixture.h"

using namespace store_test;

namespace {

// Out values of ReadDBInfo; nState starts at 99 so that each test can see the call wrote it.
struct SInfo {
    bool bOk = false;
    uint32_t nState = 99, nRows = 0, nSaveTime = 0, nUsers = 0, nDevices = 0;
    CMainDatabase::enNutzung eNutzung{};
    CMainDatabase::enDBState eDBState{};
};

// nRestore 0 only reads the copy's information; 1 also replaces the local store with the copy, as
// RestoreMakesTheCopyTheStore shows.
SInfo ReadInfo(CMainDatabase& db, const std::vector<uint8_t>& image, const char* szPassword = "", uint32_t nRestore = 0) {
    SInfo i;
    i.bOk = db.ReadDBInfo(image.data(), static_cast<uint32_t>(image.size()), szPassword, nRestore, i.nState, i.nRows,
                          i.nSaveTime, i.nUsers, i.nDevices, i.eNutzung, i.eDBState);
    return i;
}

class RestoreTest : public ::testing::Test {
protected:
    CMemEnv m_env;
};

TEST_F(RestoreTest, InformationComparesTheFirstRows) {
    // Local rows and copy rows, created at the given times (0: no rows).
    const struct {
        int64_t nLocalCreated, nCopyCreated;
        CMainDatabase::enDBState eExpected;
    } cases[] = {
        {0, 0, CMainDatabase::eDBStateBothEmpty},      {100, 0, CMainDatabase::eDBStateCloudEmpty},
        {0, 100, CMainDatabase::eDBStateLocalEmpty},   {200, 100, CMainDatabase::eDBStateCloudOlder},
        {100, 200, CMainDatabase::eDBStateLocalOlder}, {100, 100, CMainDatabase::eDBStateSameStart},
    };
    // Each case gets its own file system, whose clock is set before each Create, so the rows of
    // the two stores carry the given creation times; Create(0) makes no rows, and the state then
    // tells which side is empty.
    for (const auto& c : cases) {
        CMemEnv env;
        CStoreFolder local(env, "/A", "Pixel"), copy(env, "/B", "Tab");
        env.SetNowSeconds(CMemEnv::kStartSeconds + c.nLocalCreated);
        local.Create(c.nLocalCreated ? 2 : 0);
        env.SetNowSeconds(CMemEnv::kStartSeconds + c.nCopyCreated);
        copy.Create(c.nCopyCreated ? 3 : 0);
        const SInfo info = ReadInfo(local.db(), copy.DbBytes());
        ASSERT_TRUE(info.bOk) << local.db().sLastError();
        EXPECT_EQ(info.eDBState, c.eExpected) << c.nLocalCreated << " " << c.nCopyCreated;
        EXPECT_EQ(info.nState, 0u);
        EXPECT_EQ(info.nRows, c.nCopyCreated ? 3u : 0u);
        // The two folders with their own device names make two devices and one user.
        EXPECT_EQ(info.nUsers, 1u);
        EXPECT_EQ(info.nDevices, 2u);
        EXPECT_EQ(info.eNutzung, CMainDatabase::eNutzungMultiDevices);
        EXPECT_EQ(info.nSaveTime, copy.db().Header().m_nLastUpdate);
    }
}

// A copy with one row by nCreator and one device.
std::vector<uint8_t> OneDeviceCopy(const std::string& sDevice, uint32_t nCreator) {
    CMainDBImage image(10007);
    // The save time 1000 in this header is what ReadDBInfo reports as nSaveTime.
    image.Header(1000, 1, sDevice, "anna").U32(1).U32(0).U32(0).U32(0);
    image.Row(nCreator, 1, 10, 20260101, 1, 1, 1, 100);
    image.List({{"Miete", 1}}).List({}).Signature(1).U32(0);
    image.UserList({"anna"}, 0).UserList({sDevice}, 0).U32(0);
    image.Addresses().Signature(2).List({{"Brief", 1}});
    return image.File();
}

TEST_F(RestoreTest, UsageAndRowsOfDeviceZero) {
    CStoreFolder local(m_env, "/A", "Pixel");
    local.Create(1);
    const std::string sOwn = local.db().sGeraet();
    const struct {
        std::string sDevice;
        uint32_t nCreator;
        CMainDatabase::enNutzung eNutzung;
        const char* szError;
    } cases[] = {
        {sOwn, 0x10001, CMainDatabase::eNutzungOneDevice, ""},
        {"Tab", 0x10001, CMainDatabase::eNutzungMultiDevices, ""},
        {sOwn, 0x10000, CMainDatabase::eNutzungOneDevice, "1 Daten mit Device 0 abgelegt"},
    };
    // A copy whose only device has the local device's name counts as one-device use, and any other
    // name as multi-device; a row with creator 0x10000 still reads, but leaves the message about
    // device 0.
    for (const auto& c : cases) {
        const SInfo info = ReadInfo(local.db(), OneDeviceCopy(c.sDevice, c.nCreator));
        ASSERT_TRUE(info.bOk) << local.db().sLastError();
        EXPECT_EQ(info.eNutzung, c.eNutzung) << c.sDevice;
        EXPECT_EQ(info.nDevices, 1u);
        EXPECT_EQ(info.nSaveTime, 1000u);
        EXPECT_STREQ(local.db().sLastError(), c.szError);
    }
}

TEST_F(RestoreTest, BadImagesChangeNothing) {
    CStoreFolder local(m_env, "/A", "Pixel");
    local.Create(2);
    const auto before = local.Snapshot();
    std::vector<uint8_t> good = local.DbBytes();
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> damaged = good;
    const std::string sGood(good.begin(), good.end());
    // Flips one byte inside the marker text "Signature2", so the image keeps its full length but
    // has wrong content.
    damaged[sGood.find("Signature2")] ^= 0xFF;
    const struct {
        const char* szName;
        std::vector<uint8_t> image;
        uint32_t nState;
    } cases[] = {
        {"not a container", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
        {"empty", {}, 0},
        {"truncated", truncated, 3},
        {"damaged content", damaged, 0},
    };
    // With and without restore, each bad image fails with an error, leaves every store file
    // unchanged and keeps the two local rows; only the truncated image reports state 3.
    for (const auto& c : cases) {
        for (uint32_t nRestore : {0u, 1u}) {
            const SInfo info = ReadInfo(local.db(), c.image, "", nRestore);
            EXPECT_FALSE(info.bOk) << c.szName;
            EXPECT_EQ(info.nState, c.nState) << c.szName;
            EXPECT_NE(local.db().nLastError(), 0u) << c.szName;
            EXPECT_EQ(sChangedFiles(before, local.Snapshot()), "") << c.szName << " restore " << nRestore;
            EXPECT_EQ(local.db().Content().rows.size(), 2u);
        }
    }
}

TEST_F(RestoreTest, EncryptedCopyNeedsItsPassword) {
    CCrypto crypto(&m_env);
    CStoreFolder copy(m_env, "/B", "Tab");
    ASSERT_TRUE(crypto.InitKeyStorage("anna", "/B", "Geheim#123", 0, false)) << crypto.sLastError();
    // The copy is created while the chunk cipher is set, so its image is encrypted; clearing the
    // cipher afterwards keeps the local store unencrypted.
    SetChunkCipher(&crypto);
    copy.Create(2);
    const std::vector<uint8_t> image = copy.DbBytes();
    SetChunkCipher(nullptr);

    CStoreFolder local(m_env, "/A", "Pixel");
    local.Create(0);
    // Without a cipher the copy reads with state 2, with a wrong password with state 3, and with
    // the right one with state 1 and its two rows.
    SInfo info = ReadInfo(local.db(), image, "");
    EXPECT_FALSE(info.bOk);
    EXPECT_EQ(info.nState, 2u);
    SetChunkCipher(&crypto);
    info = ReadInfo(local.db(), image, "Falsch#123");
    EXPECT_FALSE(info.bOk);
    EXPECT_EQ(info.nState, 3u);
    info = ReadInfo(local.db(), image, "Geheim#123");
    EXPECT_TRUE(info.bOk) << local.db().sLastError();
    EXPECT_EQ(info.nState, 1u);
    EXPECT_EQ(info.nRows, 2u);
    // Cleared again so that the cipher does not reach later tests.
    SetChunkCipher(nullptr);
}

TEST_F(RestoreTest, RestoreMakesTheCopyTheStore) {
    CStoreFolder copy(m_env, "/B", "Tab");
    copy.Create(3);
    const std::vector<uint8_t> image = copy.DbBytes();
    CStoreFolder local(m_env, "/A", "Pixel");
    local.Create(1);
    const SInfo info = ReadInfo(local.db(), image, "", 1);
    ASSERT_TRUE(info.bOk) << local.db().sLastError();
    // State 4 comes with a completed restore: the local store now holds the copy's three rows.
    EXPECT_EQ(info.nState, 4u);
    CMainDatabase& db = local.db();
    EXPECT_EQ(db.Content().rows.size(), 3u);
    // A new device of its own: the copy knows two devices.
    EXPECT_EQ(db.sGeraet(), "Pixel\xC2\xA7\xC2\xA7" "3");
    // The copy's two devices plus the new local one.
    EXPECT_EQ(db.Content().devices.GetSize(), 3u);
    // The three restored rows are counted as still to load, from 1 to 3, while both upload
    // positions stand at 3.
    EXPECT_EQ(db.SyncState().AktDocToLoad, 1u);
    EXPECT_EQ(db.SyncState().LastDocToLoad, 3u);
    EXPECT_EQ(db.SyncState().LastDocToUpload, 3u);
    EXPECT_EQ(db.SyncState().AktDocToUpload, 3u);
    // Reopening and loading from the files shows that the restore reached storage, not only
    // memory.
    local.Open();
    ASSERT_TRUE(local.Load()) << local.db().sLastError();
    EXPECT_EQ(local.db().Content().rows.size(), 3u);
}

TEST_F(RestoreTest, RestoreUnderFaultsLeavesOldOrRestoredStore) {
    CMemEnv source;
    CStoreFolder copy(source, "/B", "Tab");
    copy.Create(3);
    const std::vector<uint8_t> image = copy.DbBytes();
    // For each kind of fault (write, sync, rename), the nth such call fails, with n rising from 1
    // until a restore succeeds; every round starts from a new file system and a fresh one-row
    // store.
    for (int nKind = 0; nKind < 3; ++nKind) {
        for (int n = 1;; ++n) {
            CFaultEnv env;
            CStoreFolder local(env, "/A", "Pixel");
            local.Create(1);
            const std::vector<uint8_t> before = local.DbBytes();
            if (nKind == 0) env.FailNthWrite(n);
            if (nKind == 1) env.FailNthSync(n);
            if (nKind == 2) env.FailNthRename(n);
            const SInfo info = ReadInfo(local.db(), image, "", 1);
            // Faults are switched off before reloading, so the load sees the files exactly as the
            // failed restore left them.
            env.FailNthWrite(0), env.FailNthSync(0), env.FailNthRename(0);
            local.Open();
            ASSERT_TRUE(local.Load()) << "fault " << nKind << "/" << n << ": " << local.db().sLastError();
            const size_t nRows = local.db().Content().rows.size();
            // Either the restore completed or the store is exactly as before; no state in between
            // is accepted.
            if (info.bOk) {
                EXPECT_EQ(nRows, 3u);
            } else {
                // The copy's documents are downloaded later; the old store keeps its own.
                EXPECT_EQ(nRows, 1u) << "fault " << nKind << "/" << n;
                EXPECT_TRUE(local.DbBytes() == before) << "fault " << nKind << "/" << n;
                local.ExpectRowFiles();
            }
            if (info.bOk) break;
            // Bounds the loop in case the restore never succeeds.
            ASSERT_LT(n, 100);
        }
    }
}

TEST_F(RestoreTest, SyncAndPasswordOperations) {
    CStoreFolder local(m_env, "/A", "Pixel");
    local.Create(0);
    m_env.SetNowSeconds(CMemEnv::kStartSeconds + 500);
    ASSERT_TRUE(local.db().SetIsSync());
    // SetIsSync stamps the clock's current seconds as the last sync time.
    EXPECT_EQ(local.db().SyncState().LastSync, CMemEnv::kStartSeconds + 500);
    // With no crypto set on this store, changing the password fails.
    EXPECT_FALSE(local.db().ChangePassword("Alt#12345", "Neu#12345"));

    CCrypto crypto(&m_env);
    local.db().SetCrypto(&crypto);
    EXPECT_EQ(local.db().CheckPasswordStrength("Geheim#123"), crypto.CheckPasswordStrength("Geheim#123"));
    // Strength checks return the crypto object's result; a password of non-ASCII bytes scores -1.
    EXPECT_EQ(local.db().CheckPasswordStrength("\xE4\xB8\xAD"), -1);
}

TEST_F(RestoreTest, CurrentPasswordOpensTheEncryptedDatabase) {
    CCrypto crypto(&m_env);
    CStoreFolder local(m_env, "/A", "Pixel");
    ASSERT_TRUE(crypto.InitKeyStorage("anna", "/A", "Geheim#123", 0, false));
    SetChunkCipher(&crypto);
    local.Create(1);
    local.db().SetCrypto(&crypto);
    local.config().m_Configdata.PasswordStore = 0;
    EXPECT_TRUE(local.db().CheckAktPassword("Geheim#123")) << local.db().sLastError();
    EXPECT_FALSE(local.db().CheckAktPassword("Falsch#123"));
    EXPECT_FALSE(local.db().CheckAktPassword("\xE4\xB8\xAD"));
    // A non-ASCII password is refused with the password-rule error.
    EXPECT_EQ(local.db().nLastError(), static_cast<uint32_t>(ePasswordRule));
    SetChunkCipher(nullptr);
}

}  // namespace

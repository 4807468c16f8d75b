/*
 * Tests CNotificationDB, which stores one notification per document key (title, message and a
 * value) in a file that each change rewrites. The fixture creates an empty database on a
 * fault-injecting in-memory environment. Take turns each result into a comparable struct and frees
 * the text buffer that GetNotification and FetchNotification hand out. The tests check the exact
 * file layout, that rows can be replaced, deleted, reused and walked, that bad input is refused,
 * that damaged or newer files are rejected, and that an interrupted save still leaves a file that
 * loads.
 */
#include "core/store/NotificationDB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/foundation/testing/FaultEnv.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

constexpr char kNotificationDBPath[] = "/data/database/NotificationDB.dat";
constexpr size_t kHeaderSize = 44 + 6 + 5 + 1 + 1;  // record, "Pixel", "anna", empty cloud id and revision

// After the header: rows {12, 5, title 1, message 1} and {15, 7, title 2, message 1}, the
// signature, titles {"Miete": 12, "Strom": 15}, messages {"Bitte zahlen": 12, 15}; built with
// Python's struct.
const char kTwoRows[] =
    "020000000c0000000500000001000000010000000f0000000700000002000000010000004e6f74696669636174696f6e5369"
    "676e61747572653102000000050000004d69657465010000000c000000050000005374726f6d010000000f00000001000000"
    "0c0000004269747465207a61686c656e020000000c0000000f000000";

class NotificationDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* szDir : {"/data", "/data/database"}) (void)m_env.CreateDir(szDir);
        m_db.SetBasePath("/data", "Pixel", "anna");
        ASSERT_TRUE(m_db.Create()) << m_db.sLastError();
    }
    struct SGot {
        uint32_t nKey;
        uint32_t nValue;
        uint32_t nTitleLen;
        std::string sText;
        bool operator==(const SGot&) const = default;
    };
    // The returned text is the title followed directly by the message, and nTitleLen tells where
    // they split. A null pointer becomes an empty string, and the buffer is freed here so no test
    // leaks it.
    static SGot Take(char* pText, const ReturnNotification& out) {
        SGot got{out.nAccessKey, out.nValue, out.nTitleLen, pText ? pText : ""};
        std::free(pText);
        return got;
    }
    SGot Get(uint32_t nKey) {
        ReturnNotification out{};
        return Take(m_db.GetNotification(nKey, out), out);
    }

    CFaultEnv m_env;
    CNotificationDB m_db{&m_env};
};

TEST_F(NotificationDBTest, FileLayoutByteForByte) {
    ASSERT_EQ(m_db.WriteNotification(12, "Miete", "Bitte zahlen", 5), 12u);
    ASSERT_EQ(m_db.WriteNotification(15, "Strom", "Bitte zahlen", 7), 15u);
    Bytes file;
    ASSERT_EQ(m_env.ReadFileToBytes(kNotificationDBPath, &file), kEnvOk);
    ASSERT_GT(file.size(), kHeaderSize);
    // The file starts with these four bytes. The "newer version" case below changes byte 0, and
    // loading then fails with error 21.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x11, 0x27, 0, 0}));
    EXPECT_EQ(Bytes(file.begin() + kHeaderSize, file.end()), FromHex(kTwoRows));

    CNotificationDB loaded(&m_env);
    loaded.SetBasePath("/data", "Pixel", "anna");
    ASSERT_TRUE(loaded.Load(nullptr)) << loaded.sLastError();
    ReturnNotification out{};
    EXPECT_EQ(Take(loaded.GetNotification(15, out), out), (SGot{15, 7, 5, "StromBitte zahlen"}));
}

TEST_F(NotificationDBTest, RewriteReplacesDeleteFreesAndFetchWalksTheRows) {
    ASSERT_EQ(m_db.WriteNotification(12, "Miete", "alt", 1), 12u);
    // A second write to key 12 replaces its row instead of adding one. "März" is 5 bytes in UTF-8
    // but its title length is 4.
    ASSERT_EQ(m_db.WriteNotification(12, "M\xC3\xA4rz", "neu", 2), 12u);
    EXPECT_EQ(m_db.nRows(), 1u);
    EXPECT_EQ(Get(12), (SGot{12, 2, 4, "M\xC3\xA4rzneu"}));  // title length in characters
    ASSERT_EQ(m_db.WriteNotification(13, "Strom", "x", 3), 13u);
    ASSERT_EQ(m_db.WriteNotification(14, "Gas", "y", 4), 14u);
    ASSERT_TRUE(m_db.DeleteNotification(13));
    EXPECT_TRUE(m_db.DeleteNotification(99));  // nothing to delete is no failure
    EXPECT_EQ(Get(13).nKey, CNotificationDB::kNone);

    // FetchNotification returns the row at or after nPosition and moves past it, skipping deleted
    // row 13. Key 12 leaves the position at 1, and key 14 at position 2 leaves it at 3.
    uint32_t nPosition = 0;
    ReturnNotification out{};
    EXPECT_EQ(Take(m_db.FetchNotification(nPosition, out), out).nKey, 12u);
    EXPECT_EQ(nPosition, 1u);
    EXPECT_EQ(Take(m_db.FetchNotification(nPosition, out), out).nKey, 14u);
    EXPECT_EQ(nPosition, 3u);
    EXPECT_EQ(Take(m_db.FetchNotification(nPosition, out), out).nKey, CNotificationDB::kNone);

    // Key 15 reuses the slot freed by 13, so the rows stay at three.
    ASSERT_EQ(m_db.WriteNotification(15, "Neu", "z", 5), 15u);
    EXPECT_EQ(m_db.nRows(), 3u);  // the freed row is reused
}

TEST_F(NotificationDBTest, RefusedWritesChangeNothing) {
    ASSERT_EQ(m_db.WriteNotification(12, "Miete", "alt", 1), 12u);
    // A blank message refuses the update with error 7, and row 12 keeps its old title, message and
    // value.
    EXPECT_EQ(m_db.WriteNotification(12, "Neu", "  ", 9), 0u);  // update refused before it starts
    EXPECT_EQ(m_db.nLastError(), 7u);
    EXPECT_EQ(Get(12), (SGot{12, 1, 5, "Mietealt"}));
    EXPECT_EQ(m_db.WriteNotification(13, "", "text", 9), 0u);
    EXPECT_EQ(m_db.nRows(), 1u);
    // Key 0 means the current document. Without a provider this fails with error 4. Once the
    // provider returns 44, writing, getting and deleting key 0 all act on key 44.
    EXPECT_EQ(m_db.WriteNotification(0, "a", "b", 1), 0u);  // no open document
    EXPECT_EQ(m_db.nLastError(), 4u);
    m_db.SetCurrentDocumentKey([] { return 44u; });
    EXPECT_EQ(m_db.WriteNotification(0, "a", "b", 1), 44u);
    EXPECT_EQ(Get(0).nKey, 44u);
    EXPECT_TRUE(m_db.DeleteNotification(0));
    EXPECT_EQ(Get(44).nKey, CNotificationDB::kNone);
}

TEST_F(NotificationDBTest, DamagedOrNewerFilesAreRefused) {
    ASSERT_EQ(m_db.WriteNotification(12, "Miete", "Bitte zahlen", 5), 12u);
    Bytes good;
    ASSERT_EQ(m_env.ReadFileToBytes(kNotificationDBPath, &good), kEnvOk);
    // Each case damages one part of a good file. Load must fail and leave no rows behind.
    const std::pair<const char*, Bytes> cases[] = {
        {"newer version", [&] { Bytes b = good; b[0] = 0x12; return b; }()},
        {"row count beyond the data", [&] { Bytes b = good; b[kHeaderSize + 3] = 0x7F; return b; }()},
        {"signature", [&] { Bytes b = good; b[kHeaderSize + 4 + 16] ^= 1; return b; }()},
        {"cut short", Bytes(good.begin(), good.end() - 2)},
        {"header only", Bytes(good.begin(), good.begin() + 30)},
    };
    for (const auto& [szName, bytes] : cases) {
        ASSERT_EQ(m_env.WriteBytesToFile(kNotificationDBPath, bytes), kEnvOk);
        CNotificationDB db(&m_env);
        db.SetBasePath("/data", "Pixel", "anna");
        EXPECT_FALSE(db.Load(nullptr)) << szName;
        EXPECT_EQ(db.nRows(), 0u) << szName;
        if (std::string(szName) == "newer version") {
            EXPECT_EQ(db.nLastError(), 21u);
        }
    }
}

TEST_F(NotificationDBTest, InterruptedSaveLeavesTheOldOrTheNewFile) {
    ASSERT_EQ(m_db.WriteNotification(1, "Alt", "a", 1), 1u);
    for (int nKind = 0; nKind < 3; ++nKind) {
        for (int n = 1; n <= 4; ++n) {
            // A fresh key for each round, 10*nKind+n+1 (for example kind 1, n 3 gives 14), so each
            // new row can be looked up on its own.
            const uint32_t nKey = static_cast<uint32_t>(10 * nKind + n + 1);
            if (nKind == 0) m_env.FailNthWrite(n);
            if (nKind == 1) m_env.FailNthSync(n);
            if (nKind == 2) m_env.FailNthRename(n);
            const bool bSaved = m_db.WriteNotification(nKey, "Neu", "b", 2) == nKey;
            // Dropping unsynced data acts like a crash. Row 1 must survive every time, while the
            // new row is required only when the write reported success.
            m_env.DropUnsyncedData();
            m_env.FailNthWrite(0), m_env.FailNthSync(0), m_env.FailNthRename(0);
            CNotificationDB after(&m_env);
            after.SetBasePath("/data", "Pixel", "anna");
            ASSERT_TRUE(after.Load(nullptr)) << nKind << "/" << n << ": " << after.sLastError();
            ReturnNotification out{};
            EXPECT_EQ(Take(after.GetNotification(1, out), out).nKey, 1u);
            const uint32_t nFound = Take(after.GetNotification(nKey, out), out).nKey;
            if (bSaved) {
                EXPECT_EQ(nFound, nKey) << nKind << "/" << n;
            }
            // A clean save without faults, so the next round starts from a complete file.
            ASSERT_TRUE(m_db.Save());
        }
    }
}

}  // namespace

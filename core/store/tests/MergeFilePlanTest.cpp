/*
 * Tests the merge file plan: a list of document file moves that FormatMergeFilePlan writes as one
 * line per move and ParseMergeFilePlan reads back. Each line holds six semicolon-separated fields
 * ending in CRLF: 0 or 1 for queued, the old and new key, the old and new name, and "OK" or
 * nothing for done. WriteMergeFilePlan and ReadMergeFilePlan store the same text through an
 * environment, at the file that sMergeFilePlanPath names under a database folder. Any text the
 * parser refuses comes with a non-empty reason.
 */
#include "core/store/MergeFilePlan.h"

#include <gtest/gtest.h>

#include "core/foundation/testing/MemEnv.h"

namespace {

TEST(MergeFilePlanTest, LinesHaveTheFixedFormat) {
    const std::vector<SMergeFileMove> moves = {
        {true, 3, 4, "3_10001.DAT", "4_10001.DAT", true},
        {false, 12, 15, "C_10001_0_0.DAT", "F_10001_0_0.DAT", false},
        {false, 15, 18, "F_10001_0_0.DAT", "12_10001_0_0.DAT", true},
    };
    // The three moves cover both kinds and both done states; the pending second move still writes
    // its last separator and leaves the field empty.
    const std::string sText = FormatMergeFilePlan(moves);
    EXPECT_EQ(sText,
              "1;3;4;3_10001.DAT;4_10001.DAT;OK\r\n"
              "0;12;15;C_10001_0_0.DAT;F_10001_0_0.DAT;\r\n"
              "0;15;18;F_10001_0_0.DAT;12_10001_0_0.DAT;OK\r\n");

    std::vector<SMergeFileMove> parsed;
    std::string sReason;
    ASSERT_TRUE(ParseMergeFilePlan(sText, &parsed, &sReason)) << sReason;
    ASSERT_EQ(parsed.size(), 3u);
    // A round trip must return every field exactly as it was formatted.
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(parsed[i].bQueued, moves[i].bQueued);
        EXPECT_EQ(parsed[i].nOldKey, moves[i].nOldKey);
        EXPECT_EQ(parsed[i].nNewKey, moves[i].nNewKey);
        EXPECT_EQ(parsed[i].sOldName, moves[i].sOldName);
        EXPECT_EQ(parsed[i].sNewName, moves[i].sNewName);
        EXPECT_EQ(parsed[i].bDone, moves[i].bDone);
    }
}

TEST(MergeFilePlanTest, DamagedPlansAreRefused) {
    // Each string breaks exactly one rule. The parser must refuse it and say why in sReason.
    const char* const aszBad[] = {
        "0;12;15;a;b;OK",                // no line end
        "0;12;15;a;b\r\n",               // five fields
        "0;12;15;a;b;OK;x\r\n",          // seven fields
        "2;12;15;a;b;OK\r\n",            // unknown kind
        "0;-1;15;a;b;OK\r\n",            // key not a number
        "0;12;4294967296;a;b;OK\r\n",    // key beyond 32 bits
        "0;12;15;../x;b;OK\r\n",         // a folder in the name
        "0;12;15;a;;OK\r\n",             // empty name
        "0;12;15;a;b;KO\r\n",            // bad end
        "1;12;15;a;b;\r\n",              // a queued document is never pending
    };
    for (const char* szBad : aszBad) {
        std::vector<SMergeFileMove> parsed;
        std::string sReason;
        EXPECT_FALSE(ParseMergeFilePlan(szBad, &parsed, &sReason)) << szBad;
        EXPECT_FALSE(sReason.empty()) << szBad;
    }
}

TEST(MergeFilePlanTest, WriteAndReadThroughTheEnvironment) {
    CMemEnv env;
    const std::string sPath = sMergeFilePlanPath("/base/database");
    EXPECT_EQ(sPath, "/base/database/MergeMoveDataFiles.dat");
    ASSERT_EQ(env.CreateDir("/base"), kEnvOk);
    ASSERT_EQ(env.CreateDir("/base/database"), kEnvOk);

    std::vector<SMergeFileMove> moves = {{false, 12, 15, "a.DAT", "b.DAT", false}};
    ASSERT_EQ(WriteMergeFilePlan(env, sPath, moves), kEnvOk);
    std::vector<SMergeFileMove> read;
    std::string sReason;
    ASSERT_EQ(ReadMergeFilePlan(env, sPath, &read, &sReason), kEnvOk) << sReason;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].sNewName, "b.DAT");

    // A name holding the field separator could not be parsed back, so the write is refused with
    // EINVAL.
    moves[0].sNewName = "x;y";
    EXPECT_EQ(WriteMergeFilePlan(env, sPath, moves), EINVAL);
    // A plan under a folder that was never created reads as ENOENT.
    EXPECT_EQ(ReadMergeFilePlan(env, sMergeFilePlanPath("/none"), &read, &sReason), ENOENT);
}

}  // namespace

/*
 * Tests the lazily loaded master data tables against files written into an in-memory environment:
 * the BIC table of fixed 15-byte records, the keyed postcode table and the keyed bank-name table.
 * Helpers build the files byte by byte in the layout the loaders read, so each test controls every
 * count, key and offset. The tests check lookups by IBAN, postcode and BIC. They also check that a
 * broken keyed file loads as an empty table with a kept error, that a missing BIC file is tried
 * again, and that concurrent first lookups open the file once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/analysis/BankenStamm.h"
#include "core/analysis/BankenStamm2.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/PLZStamm.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

// Each table finds its file inside this folder, e.g. /data/Matcher2.Dat, which is where PutFile
// writes.
constexpr char kMasterDataFolder[] = "/data/";

// Appends n as four little-endian bytes, lowest first, the byte order the loaders and the
// shipped-table test decode.
void PutLE32(std::string& s, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(n >> (8 * i));
}

// A keyed table as the generator writes it; names stored in the given order.
std::string KeyedTable(const std::vector<std::pair<uint32_t, std::string>>& aRecords, uint32_t nReserved = 0) {
    // Layout: record count, all keys, one offset per record into the name block, the block's size,
    // the NUL-terminated names, then nReserved zero bytes per record. With the six towns the
    // header is 4 + 24 + 24 + 4 = 56 bytes before the names.
    std::string sBlock;
    std::string s;
    PutLE32(s, static_cast<uint32_t>(aRecords.size()));
    for (const auto& record : aRecords)
        PutLE32(s, record.first);
    for (const auto& record : aRecords) {
        PutLE32(s, static_cast<uint32_t>(sBlock.size()));
        sBlock += record.second + '\0';
    }
    // The block size follows the last offset, at byte 4 + 8 × count; BadFilesLoadAsEmptyTables
    // patches it there.
    PutLE32(s, static_cast<uint32_t>(sBlock.size()));
    return s + sBlock + std::string(aRecords.size() * nReserved, '\0');
}

// One BIC table record: the bank code in four bytes, then exactly 11 BIC characters with no
// terminator, 15 bytes in all.
std::string BICRecord(uint32_t nCode, const char* szBIC) {
    std::string s;
    PutLE32(s, nCode);
    return s + std::string(szBIC, 11);
}

// Counts file opens, so a test sees how often a table was loaded.
class CCountingEnv : public CMemEnv {
public:
    // Only read opens are counted, so the file creation in PutFile does not add to the total.
    EnvErrno OpenFile(const std::string& sPath, enOpenMode eMode, std::unique_ptr<CEnvFile>* pFile) override {
        if (eMode == enOpenMode::eRead)
            ++m_nReads;
        return CMemEnv::OpenFile(sPath, eMode, pFile);
    }
    // Atomic because the threads of the concurrent test may open through this environment at the
    // same time.
    std::atomic<int> m_nReads{0};
};

// Creates the file and appends the bytes. Since the ASSERTs sit in a void helper, a failure
// returns from the helper only and the calling test goes on.
void PutFile(CEnv& env, const std::string& sPath, const std::string& sBytes) {
    std::unique_ptr<CEnvFile> pFile;
    ASSERT_EQ(env.OpenFile(sPath, CEnv::enOpenMode::eCreate, &pFile), kEnvOk);
    ASSERT_EQ(pFile->Append(std::span(reinterpret_cast<const uint8_t*>(sBytes.data()), sBytes.size())), kEnvOk);
}

// Keys in ascending order, with three towns under 60311 so one postcode has several candidates;
// 1067 is stored without its leading zero.
const std::vector<std::pair<uint32_t, std::string>> kTowns = {
    {1067, "Dresden"},      {50447, "K\xC3\xB6ln"}, {60311, "Frankfurt am Main"},
    {60311, "Offenbach"},   {60311, "Hanau"},        {99998, "Weinbergen"},
};

TEST(CBankenStammTest, FindsTheBICOfTheBankCode) {
    CMemEnv env;
    // 31 bytes: two records and one stray byte.
    PutFile(env, "/data/Matcher.Dat", BICRecord(10000000, "MARKDEF1100") + BICRecord(37040044, "COBADEFFXXX") + "x");
    CBankenStamm table(&env, kMasterDataFolder);
    char szBIC[12];
    // The bank code is taken from the eight characters after country and check digits. Twelve
    // characters are therefore the least that works, and eleven fail.
    EXPECT_TRUE(table.FindBIC("DE89370400440532013000", szBIC));
    EXPECT_STREQ(szBIC, "COBADEFFXXX");
    EXPECT_EQ(table.nRows(), 2);
    EXPECT_TRUE(table.FindBIC("DE8937040044", szBIC));  // 12 characters hold the code
    EXPECT_FALSE(table.FindBIC("DE893704004", szBIC));
    EXPECT_TRUE(table.FindBIC("DE12100000000000000000", szBIC));
    EXPECT_STREQ(szBIC, "MARKDEF1100");
    // One digit off in the bank code, or a country other than DE, finds nothing; the check digits
    // themselves play no part, as the DE12 lookup shows.
    EXPECT_FALSE(table.FindBIC("DE89370400450532013000", szBIC));
    EXPECT_FALSE(table.FindBIC("AT89370400440532013000", szBIC));
    // FindBLZ needs all 11 BIC characters, so the 8-character form of the same BIC gives 0.
    EXPECT_EQ(table.FindBLZ("COBADEFFXXX"), 37040044u);
    EXPECT_EQ(table.FindBLZ("COBADEFF"), 0u);
    EXPECT_EQ(table.FindBLZ("DEUTDEFFXXX"), 0u);
}

// CBankenStamm records why a load failed and tries again on the next lookup. An empty folder gives
// error 2 and a missing file gives error 1. Once the file exists, the same object finds the BIC.
TEST(CBankenStammTest, RetriesAFailedLoad) {
    CMemEnv env;
    char szBIC[12];
    CBankenStamm noFolder(&env, "");
    EXPECT_FALSE(noFolder.FindBIC("DE89370400440532013000", szBIC));
    EXPECT_EQ(noFolder.nLastError(), 2u);
    EXPECT_STREQ(noFolder.sLastError(), "Load GetConstDataPath failed");

    CBankenStamm table(&env, kMasterDataFolder);
    EXPECT_FALSE(table.FindBIC("DE89370400440532013000", szBIC));
    EXPECT_EQ(table.nLastError(), 1u);
    EXPECT_NE(std::strstr(table.sLastError(), "OpenRead failed"), nullptr);
    PutFile(env, "/data/Matcher.Dat", BICRecord(37040044, "COBADEFFXXX"));
    EXPECT_TRUE(table.FindBIC("DE89370400440532013000", szBIC));
}

// The table loads on the first lookup, so nRows is -1 before it. FindPLZOrt compares the towns of
// the postcode with the given name and returns the one that fits, with its score.
TEST(CPLZStammTest, FindsTheTownThatFitsBest) {
    CMemEnv env;
    PutFile(env, "/data/Matcher2.Dat", KeyedTable(kTowns));
    CPLZStamm table(&env, kMasterDataFolder);
    EXPECT_EQ(table.nRows(), -1);
    int nScore = -1;
    EXPECT_STREQ(table.FindPLZOrt("60311", "Hanau", nScore), "Hanau");
    EXPECT_EQ(table.nRows(), 6);
    EXPECT_EQ(nScore, 100);  // the third town of the postcode
    const char* pEnd = nullptr;
    // When no town fits the name, the test expects the first town of the postcode and the score
    // nFindFuzzyMatch gives that town.
    const int nFirstScore = nFindFuzzyMatch("Frankfurt am Main", "Bad Vilbel", pEnd);
    EXPECT_STREQ(table.FindPLZOrt("60311", "Bad Vilbel", nScore), "Frankfurt am Main");
    EXPECT_EQ(nScore, nFirstScore);
    EXPECT_STREQ(table.FindPLZOrt("50447", "K\xC3\xB6ln", nScore), "K\xC3\xB6ln");
    EXPECT_EQ(nScore, 100);
    // Postcodes are compared as numbers, so 01067 finds key 1067, and reading stops at the blank
    // before the town.
    EXPECT_STREQ(table.FindPLZ("01067"), "Dresden");  // the leading zero is not stored
    EXPECT_STREQ(table.FindPLZ("60311 Frankfurt"), "Frankfurt am Main");

    // Not found covers several cases: a gap between keys, a number above the last key, seven
    // digits, and an empty or non-numeric text. It also covers numbers beyond 32 bits (4294967296
    // is 2^32, which cut to 32 bits is 0) and 0 itself. Each must return null and set nScore to 0.
    const char* const aNotFound[] = {"99999", "60310", "1000000", "", "K\xC3\xB6ln",
                                     "999999999999999999999999999999", "4294967296", "0"};
    for (const char* szPLZ : aNotFound) {
        SCOPED_TRACE(szPLZ);
        nScore = -1;
        EXPECT_EQ(table.FindPLZOrt(szPLZ, "Dresden", nScore), nullptr);
        EXPECT_EQ(nScore, 0);
        EXPECT_EQ(table.FindPLZ(szPLZ), nullptr);
    }
}

TEST(CPLZStammTest, BadFilesLoadAsEmptyTables) {
    const std::string sGood = KeyedTable(kTowns);
    // Byte position of the block size: 4 for the count plus six keys and six offsets of 4 bytes
    // each, 4 + 48 = 52.
    const size_t nBlockSizeAt = 4 + kTowns.size() * 8;
    auto Patched = [&](size_t nAt, uint32_t nValue) {
        std::string s = sGood;
        std::string sValue;
        PutLE32(sValue, nValue);
        s.replace(nAt, 4, sValue);
        return s;
    };
    struct Case {
        const char* szName;
        std::string sBytes;
    };
    // Offsets start at 4 + 6 × 4 = 28, so that patch moves the first name offset to 5000. Patching
    // byte 4 puts key 70000 before 50447. Every case must load as an empty table with error 10.
    const Case cases[] = {
        {"empty file", ""},
        {"count only", std::string("\x01\x00\x00\x00", 4)},
        {"huge count", Patched(0, 0xFFFFFFFF)},
        {"count beyond the file", Patched(0, 7)},
        {"block size beyond the file", Patched(nBlockSizeAt, 0x7FFFFFFF)},
        {"offset outside the block", Patched(4 + kTowns.size() * 4, 5000)},
        {"keys out of order", Patched(4, 70000)},
        {"block without its last NUL", sGood.substr(0, sGood.size() - 1) + "x"},
        {"cut short", sGood.substr(0, sGood.size() - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CMemEnv env;
        PutFile(env, "/data/Matcher2.Dat", c.sBytes);
        CPLZStamm table(&env, kMasterDataFolder);
        EXPECT_EQ(table.FindPLZ("1067"), nullptr);
        EXPECT_EQ(table.nRows(), 0);
        EXPECT_EQ(table.nLastError(), 10u);
        EXPECT_STREQ(table.sLastError(), "Load /data/Matcher2.Dat malloc failed");
        // The failure is kept: a good file later is not read.
        PutFile(env, "/data/Matcher2.Dat", sGood);
        EXPECT_EQ(table.FindPLZ("1067"), nullptr);
    }

    // A missing file gives error 1 and the OpenRead message instead of error 10.
    CMemEnv env;
    CPLZStamm missing(&env, kMasterDataFolder);
    EXPECT_EQ(missing.FindPLZ("1067"), nullptr);
    EXPECT_EQ(missing.nLastError(), 1u);
    EXPECT_STREQ(missing.sLastError(), "Load /data/Matcher2.Dat OpenRead failed");
}

// Eight threads make the first lookup at once. All must get the right town and score 100, and the
// counting environment must see exactly one read open.
TEST(CPLZStammTest, ConcurrentFirstLookupsLoadOnce) {
    CCountingEnv env;
    PutFile(env, "/data/Matcher2.Dat", KeyedTable(kTowns));
    CPLZStamm table(&env, kMasterDataFolder);
    std::atomic<int> nFound{0};
    std::vector<std::thread> aThreads;
    for (int i = 0; i < 8; ++i) {
        aThreads.emplace_back([&] {
            int nScore = 0;
            const char* szTown = table.FindPLZOrt("50447", "K\xC3\xB6ln", nScore);
            if (szTown && std::strcmp(szTown, "K\xC3\xB6ln") == 0 && nScore == 100)
                ++nFound;
        });
    }
    for (auto& thread : aThreads)
        thread.join();
    EXPECT_EQ(nFound.load(), 8);
    EXPECT_EQ(env.m_nReads.load(), 1);
}

// CBankenStamm2 reads the keyed format with 12 reserved bytes per record. FindBank returns the
// stored name for the bank code of an IBAN of at least 20 characters, without writing into the
// caller's text.
TEST(CBankenStamm2Test, FindsTheBankNameWithoutWritingTheText) {
    CMemEnv env;
    PutFile(env, "/data/Matcher3.Dat",
            KeyedTable({{10000000, "BUNDESBANK"}, {37040044, "COMMERZBANK"}, {50010517, "ING-DIBA"}}, 12));
    CBankenStamm2 table(&env, kMasterDataFolder);
    // A literal lives in read-only memory: a write into the text would crash here.
    EXPECT_STREQ(table.FindBank("DE89370400440532013000"), "COMMERZBANK");
    EXPECT_STREQ(table.FindBank("DE12500105170000000000"), "ING-DIBA");
    EXPECT_EQ(table.nRows(), 3);
    const char* const aNoBank[] = {"DE89370400440532013",  // 19: 20 characters are needed
                                   "AT89370400440532013000", "DE00000000000000000000", "DE89370400450532013000",
                                   "DE89999999990532013000"};
    for (const char* szIBAN : aNoBank) {
        SCOPED_TRACE(szIBAN);
        EXPECT_EQ(table.FindBank(szIBAN), nullptr);
    }
    // GetBLZ parses the bank code whether or not the table holds it, and returns 0xFFFFFFFF for a
    // text that is too short.
    EXPECT_EQ(table.GetBLZ("DE89370400450532013000"), 37040045u);
    EXPECT_EQ(table.GetBLZ("DE89370400450532013"), 0xFFFFFFFFu);
    EXPECT_FALSE(table.IsBank("DE89370400440532013000", nullptr));

    // The reserved records belong to the file: without them it is bad.
    CMemEnv shortEnv;
    // With 11 reserved bytes per record the file no longer fits the format, so the load fails with
    // error 10. GetBLZ then also gives 0xFFFFFFFF, even for a full IBAN.
    PutFile(shortEnv, "/data/Matcher3.Dat", KeyedTable({{37040044, "COMMERZBANK"}}, 11));
    CBankenStamm2 shortTable(&shortEnv, kMasterDataFolder);
    EXPECT_EQ(shortTable.FindBank("DE89370400440532013000"), nullptr);
    EXPECT_EQ(shortTable.nLastError(), 10u);
    EXPECT_EQ(shortTable.GetBLZ("DE89370400440532013000"), 0xFFFFFFFFu);
}

}  // namespace

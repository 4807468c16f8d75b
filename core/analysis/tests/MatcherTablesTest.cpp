// Spot checks of the shipped tables in resources/matcher, made by tools/matcher.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/analysis/BankenStamm.h"
#include "core/analysis/BankenStamm2.h"
#include "core/analysis/PLZStamm.h"
#include "core/foundation/Format.h"

namespace {

// The shipped tables are read from the resource folder through the real environment, not an
// in-memory one.
const std::string kShippedMatcherFolder = std::string(VELUNORA_RESOURCE_DIR) + "/matcher/";

TEST(MatcherTablesTest, EveryBankCodeGivesItsBIC) {
    std::ifstream file(kShippedMatcherFolder + "Matcher.Dat", std::ios::binary);
    const std::string sBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The BIC table must be a whole number of 15-byte records, 3530 of them.
    ASSERT_EQ(sBytes.size(), 3530u * 15);
    CBankenStamm table(CEnv::Default(), kShippedMatcherFolder.c_str());
    char szBIC[12];
    // Each record's little-endian code becomes an IBAN of DE00, the eight code digits and ten
    // zeros. FindBIC does not verify check digits, so every code must give back the record's own
    // 11 BIC characters.
    for (size_t i = 0; i < sBytes.size(); i += 15) {
        const auto* p = reinterpret_cast<const uint8_t*>(sBytes.data() + i);
        const uint32_t nCode = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        const std::string sIBAN = sFormatC("DE00%08u0000000000", nCode);
        ASSERT_TRUE(table.FindBIC(sIBAN.c_str(), szBIC)) << sIBAN;
        ASSERT_EQ(std::string(szBIC), sBytes.substr(i + 4, 11)) << sIBAN;
    }
    EXPECT_TRUE(table.FindBIC("DE89370400440532013000", szBIC));
    EXPECT_STREQ(szBIC, "COBADEFFXXX");
    EXPECT_TRUE(table.FindBIC("DE12100000000000000000", szBIC));
    EXPECT_STREQ(szBIC, "MARKDEF1100");
    EXPECT_FALSE(table.FindBIC("DE12999999990000000000", szBIC));
}

TEST(MatcherTablesTest, TownsAndBankNames) {
    CPLZStamm towns(CEnv::Default(), kShippedMatcherFolder.c_str());
    int nScore = 0;
    EXPECT_STREQ(towns.FindPLZOrt("50447", "K\xC3\xB6ln", nScore), "K\xC3\xB6ln");
    EXPECT_EQ(nScore, 100);
    EXPECT_STREQ(towns.FindPLZ("10591"), "Berlin");
    // A six-digit postcode finds nothing and sets the score to 0.
    EXPECT_EQ(towns.FindPLZOrt("100000", "Berlin", nScore), nullptr);
    EXPECT_EQ(nScore, 0);

    CBankenStamm2 banks(CEnv::Default(), kShippedMatcherFolder.c_str());
    EXPECT_STREQ(banks.FindBank("DE89370400440532013000"), "COMMERZBANK");
    EXPECT_STREQ(banks.FindBank("DE12100000000000000000"), "BUNDESBANK");
    EXPECT_EQ(banks.FindBank("DE12999999990000000000"), nullptr);
}

}  // namespace

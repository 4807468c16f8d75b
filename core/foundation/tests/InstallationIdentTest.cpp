/*
 * Checks CInstallationIdent, which holds two installation numbers and builds from them and an
 * access number a 32-digit hex key. Parsing gives the access number back only when both numbers
 * match its own, and otherwise a negative reason code. Load on an empty folder makes the numbers
 * and stores them in a 12-byte file that later loads read back; a damaged file fails Load and
 * stays as it is. The anonymous ident is a hash over the text and count from a caller-set
 * signature source.
 */
#include "core/foundation/InstallationIdent.h"

#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/tests/CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace crypto_test;

namespace {

constexpr std::uint32_t kNumberA = 0x04030201;
constexpr std::uint32_t kNumberB = 0xA0B0C0D0;

TEST(InstallationIdentTest, DocumentKeyLayout) {
  CInstallationIdent ident;
  ident.TEST_SetNumbers(kNumberA, kNumberB);
  // Numbers appear byte by byte, lowest first: 0x04030201 becomes 01020304 and access number 1
  // becomes 01000000.
  EXPECT_EQ(ident.GetUniqueKey(1),
            "FE"
            "01020304"
            "01000000"
            "37"
            "00"
            "D0C0B0A0"
            "00");
  // The largest access number still gives 32 hex digits, so the key length is fixed.
  EXPECT_EQ(ident.GetUniqueKey(0xFFFFFFFF).size(), 32u);
}

TEST(InstallationIdentTest, ParsesOwnKeysAndRefusesOthers) {
  CInstallationIdent ident;
  ident.TEST_SetNumbers(kNumberA, kNumberB);
  const std::string sKey = ident.GetUniqueKey(4711);

  CInstallationIdent other;
  other.TEST_SetNumbers(kNumberA + 1, kNumberB);
  CInstallationIdent otherB;
  otherB.TEST_SetNumbers(kNumberA, kNumberB + 1);

  std::string sLower = sKey;
  sLower[4] = 'a';
  struct Case {
    std::string sKey;
    std::int32_t nExpected;
  };
  // FF as first byte is taken like FE, FD is not a key, a key from another installation is told
  // apart by which number differs, and lower-case hex, 31 digits and the empty string all count as
  // not hex.
  const Case cases[] = {
      {sKey, 4711},
      {"FF" + sKey.substr(2), 4711},
      {"FD" + sKey.substr(2), CInstallationIdent::kNotAKey},
      {other.GetUniqueKey(4711), CInstallationIdent::kOtherInstallationA},
      {otherB.GetUniqueKey(4711), CInstallationIdent::kOtherInstallationB},
      {"fe" + sKey.substr(2), CInstallationIdent::kNotHex},
      {sKey.substr(0, 31), CInstallationIdent::kNotHex},
      {"", CInstallationIdent::kNotHex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sKey);
    EXPECT_EQ(ident.GetAccessKeyFromUniqueKey(c.sKey.c_str()), c.nExpected);
  }
  // A null key is refused like an empty one.
  EXPECT_EQ(ident.GetAccessKeyFromUniqueKey(nullptr), CInstallationIdent::kNotHex);
}

TEST(InstallationIdentTest, NumbersAreMadeOnceAndKept) {
  CMemEnv env;
  ASSERT_EQ(env.CreateDir("/data"), kEnvOk);
  CInstallationIdent first(&env);
  ASSERT_TRUE(first.Load("/data")) << first.sLastError();
  const std::string sKey = first.GetUniqueKey(9);
  const auto file = ReadAll(env, "/data/InstallIdent.DAT");
  ASSERT_EQ(file.size(), 12u);

  CInstallationIdent again(&env);
  ASSERT_TRUE(again.Load("/data")) << again.sLastError();
  // A second ident loading the same folder reads the stored numbers, so the earlier key still
  // yields 9 and the file is left byte for byte as it was.
  EXPECT_EQ(again.GetAccessKeyFromUniqueKey(sKey.c_str()), 9);
  EXPECT_EQ(ReadAll(env, "/data/InstallIdent.DAT"), file);

  // A damaged file is reported and kept: new numbers would disown every earlier document.
  for (const std::vector<std::uint8_t>& damaged :
       {std::vector<std::uint8_t>(file.begin(), file.end() - 1), std::vector<std::uint8_t>(12, 0)}) {
    WriteAll(env, "/data/InstallIdent.DAT", damaged);
    CInstallationIdent reader(&env);
    // A file one byte short and one of twelve zero bytes both fail with eInvalidData.
    EXPECT_FALSE(reader.Load("/data"));
    EXPECT_EQ(reader.nLastError(), eInvalidData);
    EXPECT_EQ(ReadAll(env, "/data/InstallIdent.DAT"), damaged);
  }
}

TEST(InstallationIdentTest, AnonymousIdentComesFromTheHistorySignature) {
  CInstallationIdent ident;
  // Without a signature source the ident is empty and the error is eNotFound.
  EXPECT_TRUE(ident.GetAnonymousIdent().empty());
  EXPECT_EQ(ident.nLastError(), eNotFound);

  ident.SetSignatureSource([](char* pBuffer, std::uint32_t nSize) {
    std::snprintf(pBuffer, nSize, "%s", "2024-03-01 Rechnung;2024-03-02 Vertrag");
    return 77u;
  });
  const std::string sIdent = ident.GetAnonymousIdent();
  EXPECT_EQ(sIdent.size(), 28u);
  // GenIdentHash over the text the source wrote and the count it returned, 28 characters long.
  EXPECT_EQ(sIdent, CCrypto().GenIdentHash("2024-03-01 Rechnung;2024-03-02 Vertrag", 77));
}

}  // namespace

/*
 * Tests CCrypto's password helpers and small utilities: strength scores and policy, character
 * classes, generated passwords, hash texts, key files, string encryption per provider, compression
 * and byte dumps. Each test uses the fixture's CCrypto on an in-memory environment, except
 * password generation, which runs on the default environment's random source. Failures are read
 * back through nLastError and sLastError, except for key files, which report through bOk and the
 * returned text.
 */
#include "core/foundation/Crypto.h"

#include "core/foundation/CryptoAlgorithms.h"
#include "core/foundation/Encoding.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/tests/CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace crypto_test;

namespace {

class PasswordsTest : public ::testing::Test {
 protected:
  CMemEnv env;
  CCrypto crypto{&env};
};

TEST_F(PasswordsTest, StrengthScores) {
  struct Case {
    const char* sPassword;
    std::int32_t nScore;
  };
  // Scores for passwords from the allowed set; -1 marks a character outside it, reported as
  // ePasswordRule.
  const Case cases[] = {
      {"", 0},
      {"Abcdef1!", 100},
      {"abcdefgh", 40},
      {"Abcdefgh1!", 125},
      {"AbcdefghIjklmnop", 60},
      {"Abcdefgh1", 80},        // over the minimum length with a penalty: 100 - 20
      {"K\xC3\xA4se123!", -1},  // ä converts, but is no allowed character
      {"Abc\xF0\x9F\x98\x80"
       "12!",
       -1},  // an emoji does not convert
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sPassword);
    EXPECT_EQ(crypto.CheckPasswordStrength(c.sPassword), c.nScore);
    if (c.nScore < 0) {
      EXPECT_EQ(crypto.nLastError(), ePasswordRule);
      // The error text must list every allowed special character, the same set that
      // ValidPasswordSpecChar returns.
      EXPECT_NE(std::string(crypto.sLastError()).find("!$%&/()=?+\\[]{};#*~'.><-:,_@\""), std::string::npos);
    }
  }
}

TEST_F(PasswordsTest, PolicyAcceptsSingleByteCharactersOnly) {
  // A UTF-8 ä converts to one byte and passes the policy, although the strength check refuses it
  // as not allowed; an emoji has no single-byte form.
  EXPECT_TRUE(crypto.CheckPasswordPolicy("K\xC3\xA4se"));
  EXPECT_FALSE(crypto.CheckPasswordPolicy("Abc\xF0\x9F\x98\x80"));
  EXPECT_EQ(crypto.nLastError(), ePasswordRule);
}

TEST_F(PasswordsTest, CharacterClasses) {
  // Classes: 0 upper case, 1 lower case, 2 digit, 3 the specials (the NUL character counts here
  // too), 4 anything else, such as space or the single-byte ä.
  const std::pair<char, int> cases[] = {{'Q', 0},  {'q', 1}, {'7', 2},   {'#', 3},
                                        {'\0', 3}, {' ', 4}, {'\xE4', 4}};
  for (const auto& [c, nClass] : cases) EXPECT_EQ(CCrypto::CharType(c), nClass) << int(c);
  EXPECT_EQ(CCrypto::ValidPasswordSpecChar(), "!$%&/()=?+\\[]{};#*~'.><-:,_@\"");
}

TEST_F(PasswordsTest, CreatedPasswordsMeetTheRules) {
  // The system's random source: a single draw misses a minimum about 3 times in 1000.
  CCrypto realCrypto(CEnv::Default());
  std::set<std::string> seen;
  for (int i = 0; i < 5000; ++i) {
    const auto sPassword = realCrypto.CreatePassword();
    ASSERT_TRUE(sPassword.has_value());
    SCOPED_TRACE(*sPassword);
    EXPECT_GE(sPassword->size(), 8u);
    EXPECT_LE(sPassword->size(), 17u);
    // Indexed by CharType, so the five slots match classes 0 to 4.
    int counts[5] = {};
    for (char c : *sPassword) ++counts[CCrypto::CharType(c)];
    EXPECT_EQ(counts[4], 0);
    EXPECT_GE(counts[0], 1);
    EXPECT_GE(counts[1], 1);
    EXPECT_GE(counts[2], 1);
    EXPECT_GE(counts[3], 1);
    seen.insert(*sPassword);
  }
  // All 5000 draws must be distinct.
  EXPECT_EQ(seen.size(), 5000u);
}

TEST_F(PasswordsTest, HashesHaveTheirFixedForms) {
  bool bOk = false;
  const auto sHash = crypto.GenHash("Sommer#2024", &bOk);
  ASSERT_TRUE(bOk);
  // 24 characters plus a trailing newline, the same each time for the same password on one
  // instance.
  EXPECT_EQ(sHash->size(), 25u);
  EXPECT_EQ(sHash->back(), '\n');
  EXPECT_EQ(crypto.GenHash("Sommer#2024", &bOk), sHash);
  EXPECT_FALSE(crypto.GenHash("Abc\xF0\x9F\x98\x80", &bOk).has_value());
  EXPECT_FALSE(bOk);

  char md5[33];
  // The MD5 text is 32 upper-case hex digits and needs a 33-byte buffer for the terminator.
  ASSERT_TRUE(crypto.GenMD5Hash("abc", md5, sizeof md5));
  EXPECT_STREQ(md5, "900150983CD24FB0D6963F7D28E17F72");
  char small[32];
  std::memset(small, 'x', sizeof small);
  // One byte short is refused with eTooLong, and nothing is written into the buffer.
  EXPECT_FALSE(crypto.GenMD5Hash("abc", small, sizeof small));
  EXPECT_EQ(crypto.nLastError(), eTooLong);
  EXPECT_EQ(small[0], 'x');

  const std::string sIdent = crypto.GenIdentHash("history", 4711);
  EXPECT_EQ(sIdent.size(), 28u);
  EXPECT_EQ(sIdent.find_first_of("=\n"), std::string::npos);
  // The first 22 characters change with the text and the last 6 with the number, as the three
  // comparisons check.
  EXPECT_EQ(crypto.GenIdentHash("other history", 4711).substr(22), sIdent.substr(22));
  EXPECT_NE(crypto.GenIdentHash("history", 4712).substr(22), sIdent.substr(22));
  EXPECT_NE(crypto.GenIdentHash("other history", 4711).substr(0, 22), sIdent.substr(0, 22));
}

TEST_F(PasswordsTest, KeyFilesRoundTrip) {
  ASSERT_EQ(env.CreateDir("/keys"), kEnvOk);
  ASSERT_TRUE(crypto.CreateKeyFile("/keys/a.key", "AAEC")) << crypto.sLastError();
  // The key file is a 4-byte little-endian length (3) followed by the decoded bytes; OpenKeyFile
  // returns the text again with a newline appended.
  EXPECT_EQ(ReadAll(env, "/keys/a.key"), (std::vector<std::uint8_t>{3, 0, 0, 0, 0, 1, 2}));
  bool bOk = false;
  EXPECT_EQ(crypto.OpenKeyFile("/keys/a.key", "ignored", &bOk), "AAEC\n");
  EXPECT_TRUE(bOk);

  // An empty key is refused with eInvalidState.
  EXPECT_FALSE(crypto.CreateKeyFile("/keys/b.key", ""));
  EXPECT_EQ(crypto.nLastError(), eInvalidState);

  crypto.ResetLastError();
  // Missing and damaged files return an error text in place of the key, with bOk false.
  EXPECT_EQ(crypto.OpenKeyFile("/keys/missing.key", nullptr, &bOk),
            "Die Schl\xFCsseldatei kann nicht ge\xF6"
            "ffnet werden");
  EXPECT_FALSE(bOk);
  // Damaged forms: an empty file, a zero length, a length of 5 over only two bytes, and a file
  // shorter than the length field.
  const std::vector<std::vector<std::uint8_t>> damaged = {{}, {0, 0, 0, 0}, {5, 0, 0, 0, 1, 2}, {1, 0}};
  for (const auto& bytes : damaged) {
    WriteAll(env, "/keys/bad.key", bytes);
    EXPECT_EQ(crypto.OpenKeyFile("/keys/bad.key", nullptr, &bOk), "Die Schl\xFCsseldatei ist defekt");
    EXPECT_FALSE(bOk);
  }
  // These failures go only through bOk and the returned text; nLastError stays 0 after
  // ResetLastError.
  EXPECT_EQ(crypto.nLastError(), 0u);
}

TEST_F(PasswordsTest, StringEncryptionUsesTheHostsProviderKeys) {
  // Provider 3 is unknown (eInvalidState); provider 1 is known but has no key yet (eNotFound).
  EXPECT_FALSE(crypto.EncryptString(3, "x").has_value());
  EXPECT_EQ(crypto.nLastError(), eInvalidState);
  EXPECT_FALSE(crypto.EncryptString(1, "x").has_value());
  EXPECT_EQ(crypto.nLastError(), eNotFound);

  std::vector<std::uint8_t> key(32);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 11);
  ASSERT_TRUE(crypto.SetStringKey(1, key));
  ASSERT_TRUE(crypto.SetStringKey(2, key));
  // Keys must be 32 bytes; 16 is refused.
  EXPECT_FALSE(crypto.SetStringKey(1, std::vector<std::uint8_t>(16)));

  const std::string sText(100, '?');  // '?' runs give '/' and '+' in the standard alphabet
  const auto sUrl = crypto.EncryptString(1, sText.c_str());
  ASSERT_TRUE(sUrl.has_value()) << crypto.sLastError();
  // Provider 1 writes base64 without '+', '/' or line breaks, which is why the text is made of '?'
  // runs.
  EXPECT_EQ(sUrl->find_first_of("+/\n"), std::string::npos);

  const auto sLine = crypto.EncryptString(2, sText.c_str());
  ASSERT_TRUE(sLine.has_value());
  const auto message = Base64Decode(*sLine);
  // Provider 2 writes standard base64 of a 12-byte nonce, the ciphertext and a 16-byte tag: 12 +
  // 100 + 16 = 128 bytes, opened here with AesGcmOpen.
  ASSERT_EQ(message.size(), 12 + sText.size() + 16);
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(CryptoAlgorithms::AesGcmOpen(key, std::span(message.data(), 12),
                                           std::span(message.data() + 12, message.size() - 12), plain));
  EXPECT_EQ(plain, Bytes(sText));
}

TEST_F(PasswordsTest, CompressionRoundTripsAndRefusesDamage) {
  std::string sText;
  for (int i = 0; i < 500; ++i) sText += "Rechnungsnummer " + std::to_string(i) + "\n";
  const auto* pText = reinterpret_cast<const std::uint8_t*>(sText.data());
  const auto nText = static_cast<std::uint32_t>(sText.size());

  // sCompressed holds the result of the last compression call; each call replaces it.
  ASSERT_TRUE(crypto.GZip(pText, nText));
  std::string sGzip = crypto.sCompressed();
  EXPECT_LT(sGzip.size(), sText.size());
  ASSERT_TRUE(crypto.GUnZip(reinterpret_cast<const std::uint8_t*>(sGzip.data()),
                            static_cast<std::uint32_t>(sGzip.size())))
      << crypto.sLastError();
  EXPECT_EQ(crypto.sCompressed(), sText);

  // Two gzip members in a row read as one text.
  const std::string sTwice = sGzip + sGzip;
  ASSERT_TRUE(crypto.GUnZip(reinterpret_cast<const std::uint8_t*>(sTwice.data()),
                            static_cast<std::uint32_t>(sTwice.size())));
  EXPECT_EQ(crypto.sCompressed(), sText + sText);

  ASSERT_TRUE(crypto.Compress(pText, nText));
  std::string sZlib = crypto.sCompressed();
  ASSERT_TRUE(crypto.Decompress(reinterpret_cast<const std::uint8_t*>(sZlib.data()),
                                static_cast<std::uint32_t>(sZlib.size())));
  EXPECT_EQ(crypto.sCompressed(), sText);

  sGzip[sGzip.size() / 2] ^= 0x20;
  sZlib[sZlib.size() / 2] ^= 0x20;
  EXPECT_FALSE(crypto.GUnZip(reinterpret_cast<const std::uint8_t*>(sGzip.data()),
                             static_cast<std::uint32_t>(sGzip.size())));
  EXPECT_EQ(crypto.nLastError(), eInvalidData);
  EXPECT_FALSE(crypto.Decompress(reinterpret_cast<const std::uint8_t*>(sZlib.data()),
                                 static_cast<std::uint32_t>(sZlib.size())));
  EXPECT_EQ(crypto.nLastError(), eInvalidData);
  // A failed call leaves sCompressed empty.
  EXPECT_TRUE(crypto.sCompressed().empty());
}

TEST_F(PasswordsTest, ByteDumpsAreTracedInTheirForms) {
  ASSERT_EQ(env.CreateDir("/t"), kEnvOk);
  {
    // The capture ends with this block, so the trace file is complete before it is read.
    CTraceCapture capture(env, "/t/trace.txt");
    const std::uint8_t bytes[] = {0x0A, 0xFF, 0x00};
    DumpByteArray(bytes, 3);
    DumpByteArray(bytes, 0);
    Base64(bytes, 3);
  }
  const auto trace = ReadAll(env, "/t/trace.txt");
  const std::string sTrace(trace.begin(), trace.end());
  // Bytes are dumped as lower-case hex without leading zeros, each followed by a comma; an empty
  // array is just "{};".
  EXPECT_NE(sTrace.find("{0xa,0xff,0x0,};"), std::string::npos) << sTrace;
  EXPECT_NE(sTrace.find("{};"), std::string::npos) << sTrace;
  EXPECT_NE(sTrace.find("Cv8A"), std::string::npos) << sTrace;
}

}  // namespace

// Key derivation, password hash, key block, encrypted chunk and anonymous identifier against
// answers computed independently by data/make_known_answers.py (hashlib and the cryptography
// package), so a wrong iteration count, salt or byte layout fails here.
#include "core/foundation/Crypto.h"

#include "core/foundation/InstallationIdent.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/tests/CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace crypto_test;

namespace {

// Output of data/make_known_answers.py.
constexpr char kKeyBlockHex[] =
    "0100000004000000616E6E611000101112131415161718191A1B1C1D1E1F1000A0A1A2A3A4A5A6A7A8A9AAABACADAEAF20000000"
    "19B2862C03F1E806DAEE1792F73BA0503019853373493458F3FF5E0A225EEA2E";
constexpr char kHashText[] = "Ky2mQKGCsJ4mQnob1ruZqA==\n";
constexpr char kChunkHex[] =
    "64000C00C0C1C2C3C4C5C6C7C8C9CACB1D000000A28E404B37F6015C834D4C06C78138509B19A8B13A3EB2305C6B3CFDE3";
// One GenIdentHash input, made of text and seed, with the identifier it must produce.
struct SIdentCase {
  const char* sText;
  std::int32_t nSeed;
  const char* sIdent;
};
// The empty text with seed -1 covers empty input and a negative seed. The first case also drives
// the installation identifier check below.
constexpr SIdentCase kIdentCases[] = {
    {"2024-03-01 Rechnung;2024-03-02 Vertrag", 77, "TJ5KQEP7IceRWR0UcUGTJATQAAAA"},
    {"history", 4711, "sP4HfBUEu6cOYrjpZtKisQZxIAAA"},
    {"", -1, "3/vcf62/DWv/tVKHUpX3aQ/////w"},
    {"Velunora", 305419897, "x4BWxSjJOdpl7MmNTkUs3AeVY0Eg"},
};
constexpr char kKnownAnswerPassword[] = "K\xC3\xA4se#2024";  // derived over its UTF-8 bytes

// Reads two hex digits per byte and stops at the terminator. The loop condition drops an odd
// trailing digit.
std::vector<std::uint8_t> HexBytes(const char* sHex) {
  std::vector<std::uint8_t> bytes;
  for (const char* p = sHex; p[0] != '\0' && p[1] != '\0'; p += 2) {
    unsigned nByte = 0;
    std::sscanf(p, "%2x", &nByte);
    bytes.push_back(static_cast<std::uint8_t>(nByte));
  }
  return bytes;
}

// nStore tells ReadKeys whether sPasswordOrHash is the password or the stored hash text. ReadKeys
// runs only if OpenRead succeeded.
bool ReadKeyBlock(CCrypto& crypto, CEnv& env, const char* sPasswordOrHash, std::uint8_t nStore) {
  CSerializer in("/keys.bin", false, &env);
  return in.OpenRead(nullptr, 0) && crypto.ReadKeys(in, sPasswordOrHash, nStore, false);
}

// Opening the block with the password must give its stored user and a hash text equal to GenHash
// of the same password. The chunk must then decrypt. A second instance opened with only that hash
// text must decrypt the same chunk.
TEST(CryptoKnownAnswersTest, PasswordOpensTheKeyBlockAndHashesToItsKey) {
  CMemEnv env;
  WriteAll(env, "/keys.bin", HexBytes(kKeyBlockHex));
  WriteAll(env, "/chunk.bin", HexBytes(kChunkHex));

  CCrypto crypto(&env);
  ASSERT_TRUE(ReadKeyBlock(crypto, env, kKnownAnswerPassword, ePasswordStorePassword)) << crypto.sLastError();
  EXPECT_EQ(crypto.GetUser(), "anna");
  // The hash text is the derived key over the block's salt.
  bool bOk = false;
  EXPECT_EQ(crypto.GenHash(kKnownAnswerPassword, &bOk), std::optional<std::string>(kHashText));
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(ReadChunk(crypto, env, "/chunk.bin", plain)) << crypto.sLastError();
  EXPECT_EQ(plain, Bytes("Rechnung 4711"));

  // A fresh instance, so nothing carries over from the password-opened one.
  CCrypto byHash(&env);
  ASSERT_TRUE(ReadKeyBlock(byHash, env, kHashText, ePasswordStoreHashText)) << byHash.sLastError();
  // ReadChunk clears plain first, so the earlier result cannot hide a failed decrypt.
  ASSERT_TRUE(ReadChunk(byHash, env, "/chunk.bin", plain));
  EXPECT_EQ(plain, Bytes("Rechnung 4711"));
}

TEST(CryptoKnownAnswersTest, AnonymousIdentifiers) {
  CCrypto crypto;
  for (const SIdentCase& c : kIdentCases) {
    SCOPED_TRACE(c.sText);
    EXPECT_EQ(crypto.GenIdentHash(c.sText, c.nSeed), c.sIdent);
  }
  // The identifier takes its text and seed from the signature source. Feeding it the first case's
  // pair must give that case's identifier, which ties GenInstallationIdent to GenIdentHash.
  CInstallationIdent ident;
  ident.SetSignatureSource([](char* pBuffer, std::uint32_t nSize) {
    // snprintf cuts the text to the buffer size given by the caller.
    std::snprintf(pBuffer, nSize, "%s", kIdentCases[0].sText);
    // The seed is returned unsigned; 77 keeps its value.
    return static_cast<std::uint32_t>(kIdentCases[0].nSeed);
  });
  EXPECT_EQ(ident.GetAnonymousIdent(), kIdentCases[0].sIdent);
}

}  // namespace

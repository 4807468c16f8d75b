/*
 * Tests CCrypto's key store and chunk cipher on an in-memory file environment. They check the byte
 * layouts of encrypted chunks, key blocks and the local store file, and how each one fails when
 * damaged. The fixture's helpers write through CSerializer into fixed files under kBase and read
 * them back, so tests overwrite kChunkFile and kBlockFile as they go. Two CCrypto instances share
 * a data key only after one has read the other's key block or local store, which ReadsChunkOf
 * checks by encrypting with one and decrypting with the other. A last test captures the trace file
 * and searches it for the secrets used.
 */
#include "core/foundation/Crypto.h"

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/tests/CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

using namespace crypto_test;

namespace {

constexpr char kBase[] = "/data";
constexpr char kChunkFile[] = "/data/chunk.bin";
constexpr char kBlockFile[] = "/data/keys.bin";
// Default password for InitEncrypted and the ReadKeyBlock callers; the trace test also requires
// that it never appears in the trace file.
constexpr char kKeyStorePassword[] = "Sommer#2024";

class KeyStoreTest : public ::testing::Test {
 protected:
  // Every test's files live under kBase, so the directory must exist before any CCrypto sets up
  // its storage there.
  void SetUp() override { ASSERT_EQ(env.CreateDir(kBase), kEnvOk); }
  // The main database test registers a fixture-owned CCrypto as the global chunk cipher; clearing
  // it here keeps later tests from reaching an instance that has already been destroyed.
  void TearDown() override { SetChunkCipher(nullptr); }

  // A key store with encryption on and a fresh data key.
  void InitEncrypted(CCrypto& crypto, const char* sPassword = kKeyStorePassword) {
    // ePasswordStorePassword with a trailing false turns encryption on without creating a local
    // key store file; the error text is streamed only when the assertion fails.
    ASSERT_TRUE(crypto.InitKeyStorage("anna", kBase, sPassword, ePasswordStorePassword, false))
        << crypto.sLastError();
  }

  // Encrypts content into kChunkFile and returns the file's bytes; a failed Encrypt is a non-fatal
  // expectation, so callers still get bytes to inspect.
  std::vector<std::uint8_t> WriteChunk(CCrypto& crypto, const std::vector<std::uint8_t>& content) {
    bool bOk = false;
    auto bytes = WriteFile(
        env, kChunkFile,
        [&](CSerializer& out) {
          return crypto.Encrypt(content.data(), static_cast<std::uint32_t>(content.size()), out);
        },
        &bOk);
    EXPECT_TRUE(bOk) << crypto.sLastError();
    return bytes;
  }

  // In plain mode WriteKeys succeeds and leaves kBlockFile empty, as
  // PlainModeWritesPlainChunksAndNoKeyBlock checks.
  std::vector<std::uint8_t> WriteKeyBlock(CCrypto& crypto) {
    bool bOk = false;
    auto bytes = WriteFile(
        env, kBlockFile, [&](CSerializer& out) { return crypto.WriteKeys(out, false); }, &bOk);
    EXPECT_TRUE(bOk) << crypto.sLastError();
    return bytes;
  }

  // The && keeps ReadKeys from running on a serializer that failed to open, so a missing file
  // fails without ReadKeys touching crypto's keys.
  bool ReadKeyBlock(CCrypto& crypto, const char* sPasswordOrHash, std::uint8_t nStore) {
    CSerializer in(kBlockFile, false, &env);
    return in.OpenRead(nullptr, 0) && crypto.ReadKeys(in, sPasswordOrHash, nStore, false);
  }

  // Whether crypto can read back the chunk another instance wrote, i.e. holds the same data key.
  bool ReadsChunkOf(CCrypto& writer, CCrypto& reader) {
    // Each call overwrites kChunkFile, so a chunk the caller wrote there earlier is gone after
    // this check.
    const auto content = Bytes("Rechnung 4711");
    WriteChunk(writer, content);
    std::vector<std::uint8_t> out;
    return ReadChunk(reader, env, kChunkFile, out) && out == content;
  }

  CMemEnv env;
};

TEST_F(KeyStoreTest, EncryptedChunkRoundTripsWithItsLayout) {
  CCrypto crypto(&env);
  InitEncrypted(crypto);
  const auto content = Bytes("Betrag 12,50 EUR");
  const auto bytes = WriteChunk(crypto, content);

  // Encrypted layout: 2-byte format, 2-byte IV length, 16-byte IV, 4-byte length of ciphertext
  // plus tag, the ciphertext, then a 16-byte tag; for this 16-byte content that is 2+2+16+4+16+16
  // = 56 bytes.
  ASSERT_EQ(bytes.size(), 2 + 2 + 16 + 4 + content.size() + 16);
  EXPECT_EQ(U16At(bytes, 0), 100);
  EXPECT_EQ(U16At(bytes, 2), 16);
  // The stored length counts the tag as well: 16 + 16 = 32 here.
  EXPECT_EQ(U32At(bytes, 20), content.size() + 16);
  // The plaintext must not appear anywhere in the file image.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), content.begin(), content.end()), bytes.end());

  std::vector<std::uint8_t> out;
  ASSERT_TRUE(ReadChunk(crypto, env, kChunkFile, out)) << crypto.sLastError();
  EXPECT_EQ(out, content);

  // Every chunk gets a new IV.
  const auto second = WriteChunk(crypto, content);
  // Bytes 4 to 19 hold the IV; two writes of the same content must differ there.
  EXPECT_NE(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 20),
            std::vector<std::uint8_t>(second.begin() + 4, second.begin() + 20));
}

TEST_F(KeyStoreTest, EncryptedChunkDecryptsFromMemory) {
  CCrypto crypto(&env);
  InitEncrypted(crypto);
  const auto content = Bytes("Seite 1 von 2");
  const auto bytes = WriteChunk(crypto, content);

  std::uint8_t* pOut = nullptr;
  std::uint32_t nLen = 0;
  // Decrypt takes a whole chunk image from memory and hands back a buffer that the caller owns and
  // releases with std::free.
  ASSERT_TRUE(crypto.Decrypt(&pOut, &nLen, bytes.data(), static_cast<std::uint32_t>(bytes.size())))
      << crypto.sLastError();
  EXPECT_EQ(std::vector<std::uint8_t>(pOut, pOut + nLen), content);
  std::free(pOut);

  // A length beyond the image and a plain chunk are refused without handing out bytes.
  for (const auto& image : {std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1),
                            std::vector<std::uint8_t>{0x9C, 0xFF, 1, 0, 0, 0, 'x'}}) {
    // Reset so the check below shows that Decrypt itself left the pointer null, not a stale value
    // from the first call.
    pOut = nullptr;
    EXPECT_FALSE(crypto.Decrypt(&pOut, &nLen, image.data(), static_cast<std::uint32_t>(image.size())));
    // A length field that runs past the image and a plain-format image both give eInvalidData,
    // even though ReadChunk from a file does accept plain chunks.
    EXPECT_EQ(crypto.nLastError(), eInvalidData);
    EXPECT_EQ(pOut, nullptr);
  }
}

TEST_F(KeyStoreTest, PlainModeWritesPlainChunksAndNoKeyBlock) {
  CCrypto crypto(&env);
  // Empty user and password with ePasswordStoreNone and false select plain mode with no store at
  // all.
  ASSERT_TRUE(crypto.InitKeyStorage("", kBase, "", ePasswordStoreNone, false));
  EXPECT_TRUE(crypto.IsEncryptionOff());
  EXPECT_TRUE(WriteKeyBlock(crypto).empty());

  const auto content = Bytes("abc");
  const auto bytes = WriteChunk(crypto, content);
  // A plain chunk is a 2-byte format marker, a 4-byte little-endian length (3 here) and the raw
  // bytes, with no IV or tag.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x9C, 0xFF, 3, 0, 0, 0, 'a', 'b', 'c'}));
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(ReadChunk(crypto, env, kChunkFile, out));
  EXPECT_EQ(out, content);
}

TEST_F(KeyStoreTest, ChunkFormatsAreChecked) {
  CCrypto plain(&env);
  ASSERT_TRUE(plain.InitKeyStorage("", kBase, "", ePasswordStoreNone, false));
  WriteChunk(plain, Bytes("xyz"));

  CCrypto encrypted(&env);
  InitEncrypted(encrypted);
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(ReadChunk(encrypted, env, kChunkFile, out)) << "a plain chunk is read while encryption is on";
  EXPECT_EQ(out, Bytes("xyz"));

  // Any format other than the two known ones, here 0, 99 and -99 written over the first two bytes,
  // is refused as invalid data.
  for (std::int16_t nFormat : {std::int16_t(0), std::int16_t(99), std::int16_t(-99)}) {
    SCOPED_TRACE(nFormat);
    auto bytes = ReadAll(env, kChunkFile);
    std::memcpy(bytes.data(), &nFormat, 2);
    WriteAll(env, kChunkFile, bytes);
    EXPECT_FALSE(ReadChunk(encrypted, env, kChunkFile, out));
    EXPECT_EQ(encrypted.nLastError(), eInvalidData);
  }

  // Encrypt refuses a zero length even with a valid pointer, and the write yields no bytes.
  EXPECT_FALSE(WriteFile(env, kChunkFile, [&](CSerializer& s) {
                 return encrypted.Encrypt(reinterpret_cast<const std::uint8_t*>("x"), 0, s);
               }).size());
  EXPECT_EQ(encrypted.nLastError(), eInvalidData);
}

TEST_F(KeyStoreTest, DamagedCiphertextOrTagIsDetected) {
  CCrypto crypto(&env);
  InitEncrypted(crypto);
  const auto content = Bytes("IBAN DE02120300000000202051");
  const auto original = WriteChunk(crypto, content);
  // Offset 24 = 2 format + 2 IV length + 16 IV + 4 length, where the ciphertext starts.
  const std::size_t nBody = 24;
  // IV, first and last ciphertext byte, first and last tag byte.
  for (std::size_t nOffset :
       {std::size_t(4), nBody, nBody + content.size() - 1, nBody + content.size(), original.size() - 1}) {
    SCOPED_TRACE(nOffset);
    auto bytes = original;
    bytes[nOffset] ^= 0x01;
    WriteAll(env, kChunkFile, bytes);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(ReadChunk(crypto, env, kChunkFile, out));
    // Any flipped bit in the IV, the ciphertext or the tag fails authentication with eException,
    // and out stays empty, so no unverified plaintext is handed out.
    EXPECT_EQ(crypto.nLastError(), eException);
    EXPECT_TRUE(out.empty());
  }
  // Dropping the last tag byte makes the stored length exceed the file, which also fails with
  // nothing read.
  auto cut = original;
  cut.resize(cut.size() - 1);
  WriteAll(env, kChunkFile, cut);
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(ReadChunk(crypto, env, kChunkFile, out));
  EXPECT_TRUE(out.empty());
}

TEST_F(KeyStoreTest, IvLengthMustLieBetween2And256) {
  CCrypto crypto(&env);
  InitEncrypted(crypto);
  struct Case {
    std::uint16_t nIvLen;
    std::uint32_t nExpectedCode;  // 10 refused length; 11 read, then the tag fails
  };
  for (const Case& c :
       {Case{1, eOutOfMemory}, Case{257, eOutOfMemory}, Case{2, eException}, Case{256, eException}}) {
    SCOPED_TRACE(c.nIvLen);
    // Hand-built chunk: format 100, the IV length little-endian, that many 0x42 bytes, a length of
    // 20 and 20 bytes of 0x17, so only the IV length varies between cases.
    std::vector<std::uint8_t> bytes = {100, 0};
    bytes.push_back(static_cast<std::uint8_t>(c.nIvLen));
    bytes.push_back(static_cast<std::uint8_t>(c.nIvLen >> 8));
    bytes.insert(bytes.end(), c.nIvLen, 0x42);
    bytes.insert(bytes.end(), {20, 0, 0, 0});
    bytes.insert(bytes.end(), 20, 0x17);
    WriteAll(env, kChunkFile, bytes);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(ReadChunk(crypto, env, kChunkFile, out));
    const std::string sError = crypto.sLastError();
    // For refused lengths only the error text is compared, not nLastError; 2 and 256 are the edge
    // values that must still be accepted.
    if (c.nExpectedCode == eOutOfMemory)
      EXPECT_EQ(sError, "Decrypt ReadAktIV failed");
    else
      EXPECT_EQ(crypto.nLastError(), eException) << sError;
  }

  // In a key block the refused length is invalid data, like every other damage of the block.
  const auto block = WriteKeyBlock(crypto);
  for (const std::uint16_t nIvLen : {1, 257}) {
    SCOPED_TRACE(nIvLen);
    auto damaged = block;
    // Offsets 30 and 31 hold the key block's IV length, little-endian, right after the 16-byte
    // salt.
    damaged[30] = static_cast<std::uint8_t>(nIvLen);
    damaged[31] = static_cast<std::uint8_t>(nIvLen >> 8);
    WriteAll(env, kBlockFile, damaged);
    // A fresh reader for each case, so no key left over from an earlier case can mask the failure.
    CCrypto reader(&env);
    EXPECT_FALSE(ReadKeyBlock(reader, kKeyStorePassword, ePasswordStorePassword));
    EXPECT_EQ(reader.nLastError(), eInvalidData) << reader.sLastError();
  }
}

TEST_F(KeyStoreTest, KeyBlockLayoutAndUnwrapWithThePassword) {
  CCrypto writer(&env);
  InitEncrypted(writer);
  const auto block = WriteKeyBlock(writer);
  // Key block: a 4-byte field holding 1, a 4-byte name length, the name, a 2-byte salt length, a
  // 16-byte salt, a 2-byte IV length, a 16-byte IV, a 4-byte length and 32 bytes;
  // 4+4+4+2+16+2+16+4+32 = 84.
  ASSERT_EQ(block.size(), 4 + 4 + 4 + 2 + 16 + 2 + 16 + 4 + 32);
  EXPECT_EQ(U32At(block, 0), 1u);
  EXPECT_EQ(U32At(block, 4), 4u);
  EXPECT_EQ(std::string(block.begin() + 8, block.begin() + 12), "anna");
  EXPECT_EQ(U16At(block, 12), 16);
  EXPECT_EQ(U16At(block, 30), 16);
  EXPECT_EQ(U32At(block, 48), 32u);

  CCrypto reader(&env);
  ASSERT_TRUE(ReadKeyBlock(reader, kKeyStorePassword, ePasswordStorePassword)) << reader.sLastError();
  EXPECT_FALSE(reader.IsEncryptionOff());
  EXPECT_EQ(reader.GetUser(), "anna");
  // reader holds writer's data key only because ReadKeys took it from the block.
  EXPECT_TRUE(ReadsChunkOf(writer, reader));

  // The hash text of the password unwraps the same key (any store value other than 0, 5, 255).
  bool bOk = false;
  const auto sHash = reader.GenHash(kKeyStorePassword, &bOk);
  ASSERT_TRUE(sHash.has_value());
  CCrypto byHash(&env);
  ASSERT_TRUE(ReadKeyBlock(byHash, sHash->c_str(), 1)) << byHash.sLastError();
  EXPECT_TRUE(ReadsChunkOf(writer, byHash));
}

TEST_F(KeyStoreTest, WrongPasswordFailsAndKeepsEveryKey) {
  CCrypto foreign(&env);
  InitEncrypted(foreign, "Fremd!123");
  WriteKeyBlock(foreign);

  CCrypto local(&env);
  InitEncrypted(local);
  CCrypto twin(&env);  // holds local's data key, to prove local still has it
  // local's block goes to kBlockFile first so twin can take local's data key from it; foreign's
  // block then replaces it.
  WriteFile(env, kBlockFile, [&](CSerializer& out) { return local.WriteKeys(out, false); });
  ASSERT_TRUE(ReadKeyBlock(twin, kKeyStorePassword, ePasswordStorePassword));
  WriteKeyBlock(foreign);

  // Reading foreign's block with local's password fails authentication, and local must keep its
  // user and data key; the chunk exchange in both directions proves this.
  EXPECT_FALSE(ReadKeyBlock(local, kKeyStorePassword, ePasswordStorePassword));
  EXPECT_EQ(local.nLastError(), eException);
  EXPECT_EQ(local.GetUser(), "anna");
  EXPECT_TRUE(ReadsChunkOf(local, twin));
  EXPECT_TRUE(ReadsChunkOf(twin, local));

  // A salt length other than 16 is refused before anything is derived.
  auto block = ReadAll(env, kBlockFile);
  // Offset 12 is the low byte of the salt length; 15 is refused even with the password the block
  // was made with.
  block[12] = 15;
  WriteAll(env, kBlockFile, block);
  EXPECT_FALSE(ReadKeyBlock(local, "Fremd!123", ePasswordStorePassword));
  EXPECT_STREQ(local.sLastError(), "ReadKeys 4");
}

TEST_F(KeyStoreTest, SaveAndRestoreKeepTheLocalKeysAcrossAForeignRead) {
  CCrypto foreign(&env);
  InitEncrypted(foreign, "Fremd!123");
  WriteKeyBlock(foreign);

  CCrypto local(&env);
  // Plain mode, with the trailing true creating a local key store file from the password.
  ASSERT_TRUE(local.InitKeyStorage("anna", kBase, kKeyStorePassword, ePasswordStoreNone, true));
  CCrypto twin(&env);
  // twin opening the store by password shows that the file local wrote is usable before local's
  // state is switched.
  ASSERT_TRUE(twin.OpenLocalKeyStorage("anna", kBase, kKeyStorePassword, true));

  // SaveState must come before ReadKeys, because reading foreign's block turns encryption on in
  // local; RestoreState brings back plain mode, the plain chunk format, the user and the local
  // store.
  local.SaveState();
  ASSERT_TRUE(ReadKeyBlock(local, "Fremd!123", ePasswordStorePassword));
  EXPECT_FALSE(local.IsEncryptionOff());
  local.RestoreState();

  EXPECT_TRUE(local.IsEncryptionOff());
  EXPECT_EQ(local.ChunkFormat(), ContainerFormat::kPlainChunk);
  EXPECT_EQ(local.GetUser(), "anna");
  EXPECT_TRUE(local.CheckPasswordLocalStorage(kKeyStorePassword)) << local.sLastError();
}

TEST_F(KeyStoreTest, LocalKeyStoreOpensByPasswordOrHashAndChecksPasswords) {
  CCrypto crypto(&env);
  ASSERT_TRUE(crypto.InitKeyStorage("anna", kBase, kKeyStorePassword, ePasswordStoreNone, true))
      << crypto.sLastError();
  bool bOk = false;
  // The hash text depends on the password and the salt; its first 22 characters are searched for
  // in the store below.
  const auto sHash = crypto.GenHash(kKeyStorePassword, &bOk);
  ASSERT_TRUE(bOk);

  // The store holds nothing from which the wrapping key follows without the password.
  const auto store = ReadAll(env, "/data/KeyStore.DAT");
  ASSERT_FALSE(store.empty());
  // No temporary file is left next to the store once it is written.
  EXPECT_FALSE(env.FileExists("/data/KeyStore.DAT.TMP"));
  const auto hashBytes = Bytes(sHash->substr(0, 22));
  EXPECT_EQ(std::search(store.begin(), store.end(), hashBytes.begin(), hashBytes.end()), store.end());

  CCrypto byPassword(&env);
  ASSERT_TRUE(byPassword.OpenLocalKeyStorage("anna", kBase, kKeyStorePassword, true)) << byPassword.sLastError();
  CCrypto byHash(&env);
  // The last argument tells whether the text is the password (true) or its hash text (false).
  ASSERT_TRUE(byHash.OpenLocalKeyStorage("anna", kBase, sHash->c_str(), false)) << byHash.sLastError();
  EXPECT_TRUE(byHash.IsEncryptionOff()) << "opening the store keeps the mode";
  CCrypto byWrongHash(&env);
  // A hash of a different password fails with eException.
  EXPECT_FALSE(byWrongHash.OpenLocalKeyStorage("anna", kBase, crypto.GenHash("other", &bOk)->c_str(), false));
  EXPECT_EQ(byWrongHash.nLastError(), eException);

  EXPECT_TRUE(crypto.CheckPasswordLocalStorage(kKeyStorePassword)) << crypto.sLastError();
  // The check is case-sensitive: only the first letter differs from the real password.
  EXPECT_FALSE(crypto.CheckPasswordLocalStorage("sommer#2024"));
  EXPECT_EQ(crypto.nLastError(), eException);
  // Checking passwords, right or wrong, leaves the store file unchanged byte for byte.
  EXPECT_EQ(ReadAll(env, "/data/KeyStore.DAT"), store);

  CCrypto encrypted(&env);
  InitEncrypted(encrypted);
  // An instance set up without a local store refuses the check with eInvalidData, even though
  // KeyStore.DAT still exists in env.
  EXPECT_FALSE(encrypted.CheckPasswordLocalStorage(kKeyStorePassword));
  EXPECT_EQ(encrypted.nLastError(), eInvalidData);
}

TEST_F(KeyStoreTest, TemporaryKeyDependsOnlyOnPasswordAndSalt) {
  CCrypto crypto(&env);
  InitEncrypted(crypto);
  bool bOk = false;
  const auto sFirst = crypto.GenHash(kKeyStorePassword, &bOk);
  // Re-initialising keeps the salt, so the same password still gives the same hash text.
  ASSERT_TRUE(crypto.InitKeyStorage("anna", kBase, kKeyStorePassword, ePasswordStorePassword, false));
  EXPECT_EQ(crypto.GenHash(kKeyStorePassword, &bOk), sFirst) << "the salt stays, the data key is new";
  EXPECT_NE(crypto.GenHash("Sommer#2025", &bOk), sFirst);

  // Each malformed input fails with its own code: ePasswordRule for a character that does not
  // convert and for the bare newline, eNullPointer for null, and eInvalidData for a text far
  // shorter than a real 25-character hash.
  EXPECT_FALSE(crypto.SetTempKey("Sommer\xF0\x9F\x98\x80"));
  EXPECT_EQ(crypto.nLastError(), ePasswordRule);
  EXPECT_FALSE(crypto.SetTempKey(nullptr));
  EXPECT_EQ(crypto.nLastError(), eNullPointer);
  EXPECT_FALSE(crypto.SetTempKeyHash("\n"));
  EXPECT_EQ(crypto.nLastError(), ePasswordRule);
  EXPECT_FALSE(crypto.SetTempKeyHash("YWJj\n"));
  EXPECT_EQ(crypto.nLastError(), eInvalidData);
}

TEST_F(KeyStoreTest, EncryptedMainDatabaseOpensOnlyWithItsPassword) {
  constexpr char kDatabase[] = "/data/MainDB.dat";
  CCrypto writer(&env);
  InitEncrypted(writer);
  // OpenWriteEncrypted encrypts through the cipher registered here; TearDown clears it.
  SetChunkCipher(&writer);
  const std::string sContent(5000, 'D');
  {
    CSerializer db(kDatabase, false, &env);
    ASSERT_TRUE(db.OpenWriteEncrypted(CSerializer::eMainDB)) << db.sLastError();
    ASSERT_TRUE(db.Write(sContent.data(), static_cast<std::uint32_t>(sContent.size())));
    ASSERT_TRUE(db.Close(false)) << db.sLastError();
  }
  const auto bytes = ReadAll(env, kDatabase);
  // The file holds a 10-byte header, the 84-byte key block, a 24-byte chunk head (format, IV
  // length, IV, length), the 5000 content bytes and more.
  ASSERT_GT(bytes.size(), 10u + 84 + 24 + sContent.size());
  EXPECT_EQ(U32At(bytes, 10), 1u) << "the key block follows the header";
  EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 22), "anna");
  // Offset 94 = 10 + 84, where the chunk's format field starts.
  EXPECT_EQ(U16At(bytes, 94), 100) << "the content is one encrypted chunk";
  EXPECT_EQ(bytes.end(), std::search(bytes.begin(), bytes.end(), sContent.begin(), sContent.begin() + 64));

  CCrypto reader(&env);
  // reader is registered so that OpenReadEncrypted places the data key from the container's block
  // into it.
  SetChunkCipher(&reader);
  // Returns the content read, or a text starting with "failed:" or "short"; for ePasswordCheck it
  // only opens the file and returns a string of zero bytes.
  auto open = [&](const char* sPassword, CSerializer::ContainerTyp typ) {
    CSerializer db(kDatabase, false, &env);
    if (!db.OpenReadEncrypted(typ, sPassword, ePasswordStorePassword))
      return std::string("failed: ") + db.sLastError();
    std::string sRead(sContent.size(), '\0');
    if (typ == CSerializer::eMainDB && !db.Read(sRead.data(), sRead.size())) return std::string("short");
    return sRead;
  };
  EXPECT_EQ(open(kKeyStorePassword, CSerializer::eMainDB), sContent);
  // A wrong password must not yield the content, and it leaves eException on the registered
  // cipher.
  EXPECT_NE(open("Sommer#2025", CSerializer::eMainDB), sContent);
  EXPECT_EQ(reader.nLastError(), eException);
  EXPECT_EQ(open("Sommer#2025", CSerializer::ePasswordCheck).substr(0, 7), "failed:");
  EXPECT_NE(open(kKeyStorePassword, CSerializer::ePasswordCheck).substr(0, 7), "failed:");
  EXPECT_TRUE(ReadsChunkOf(writer, reader)) << "failed attempts and checks left the unwrapped key in place";

  auto damaged = bytes;
  // 40 bytes from the end lies in the ciphertext, before the 16-byte tag, so opening the whole
  // container fails.
  damaged[damaged.size() - 40] ^= 0x80;
  WriteAll(env, kDatabase, damaged);
  EXPECT_EQ(open(kKeyStorePassword, CSerializer::eMainDB).substr(0, 7), "failed:");
  EXPECT_EQ(reader.nLastError(), eException);
}

}  // namespace

namespace {

// Every trace line of the key store at the most detailed level, with the password, its hash text
// and the data it protects kept out of the trace file.
TEST(KeyStoreTraceTest, SecretsNeverReachTheTrace) {
  CMemEnv env;
  ASSERT_EQ(env.CreateDir(kBase), kEnvOk);
  // Held in an optional so that reset() can end the capture before the trace file is read.
  std::optional<CTraceCapture> capture(std::in_place, env, "/data/trace.txt");

  CCrypto crypto(&env);
  bool bOk = false;
  ASSERT_TRUE(crypto.InitKeyStorage("anna", kBase, kKeyStorePassword, ePasswordStoreNone, true));
  const auto sHash = crypto.GenHash(kKeyStorePassword, &bOk);
  ASSERT_TRUE(crypto.OpenLocalKeyStorage("anna", kBase, sHash->c_str(), false));
  EXPECT_TRUE(crypto.CheckPasswordLocalStorage(kKeyStorePassword));
  EXPECT_FALSE(crypto.CheckPasswordLocalStorage("Sommer#2025"));
  ASSERT_TRUE(crypto.InitKeyStorage("anna", kBase, kKeyStorePassword, ePasswordStorePassword, false));
  const std::string sContent = "geheimer Inhalt";
  WriteFile(env, kChunkFile, [&](CSerializer& out) {
    return crypto.Encrypt(reinterpret_cast<const std::uint8_t*>(sContent.data()),
                          static_cast<std::uint32_t>(sContent.size()), out);
  });
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(ReadChunk(crypto, env, kChunkFile, out));
  // EncryptString needs a 32-byte key for provider 2 before it will run.
  ASSERT_TRUE(crypto.SetStringKey(2, std::vector<std::uint8_t>(32, 7)));
  EXPECT_TRUE(crypto.EncryptString(2, sContent.c_str()).has_value());

  capture.reset();

  const auto trace = ReadAll(env, "/data/trace.txt");
  const std::string sTrace(trace.begin(), trace.end());
  // Guards against an empty pass: a trace that was never written would contain no secret either.
  EXPECT_NE(sTrace.find("InitKeyStorage"), std::string::npos) << "the trace was written";
  for (const std::string& sSecret :
       {std::string(kKeyStorePassword), std::string("Sommer#2025"), sHash->substr(0, 22), sContent}) {
    EXPECT_EQ(sTrace.find(sSecret), std::string::npos) << sSecret;
  }
}

}  // namespace

// CCrypto: the core's key material and the cryptographic services built on it.
//
// - Key store and chunk encryption (KeyStore.cpp): a random 16-byte data key encrypts every chunk
//   of the core's container files with AES-128-GCM; it is stored wrapped (AES-128-GCM) under a
//   key derived from the user's password (PBKDF2-HMAC-SHA1, 1000 rounds, 16-byte salt). The key
//   block sits at the start of the main database and of the local key store "KeyStore.DAT".
// - Passwords, hashes, key files and encodings (Passwords.cpp, Compression.cpp).
// - The PDF standard security handler, revision 4 with AES-128 (PdfSecurity.cpp).
//
// One instance, CryptoFactory(), serves the core and is the serializer's chunk cipher; the PDF
// writer keeps a private instance for its security handler, and CheckPassword makes a short-lived
// one to test a password.
// No operation takes a lock: the owner runs key-store and chunk operations one at a time.
// Secrets (keys, passwords, password hashes) are never written to the trace.
// Every bool operation returns false after setting the last error, unless noted.
#pragma once

#include "core/foundation/ChunkCipher.h"
#include "core/foundation/ContainerFormat.h"
#include "core/foundation/ErrorHandler.h"
#include "core/foundation/SecretBytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CEnv;
class CSerializer;

// Password-store values (the device configuration's PasswordStore field).
enum enPasswordStore : std::uint8_t {
  ePasswordStorePassword = 0,    // encryption on; the argument is the password
  ePasswordStoreNone = 5,        // encryption off: the library's value
  ePasswordStoreHashText = 1,    // encryption on; the argument is a hash text from GenHash (as is
                                 // every value not named here)
  ePasswordStoreKeepMode = 255,  // keep the current mode and temporary key
};

class CCrypto : public CErrorHandler, public CChunkCipher {
 public:
  static constexpr std::size_t kKeySize = 16;
  static constexpr std::size_t kStringKeySize = 32;

  // pEnv supplies random bytes and file access; null means the real one. The new instance has no
  // usable mode until InitKeyStorage or ReadKeys has set it.
  explicit CCrypto(CEnv* pEnv = nullptr);
  ~CCrypto() override;
  CCrypto(const CCrypto&) = delete;
  CCrypto& operator=(const CCrypto&) = delete;

  // ---- Key store and chunk encryption -------------------------------------------------------

  // Sets user, key-store path (sBasePath + "/KeyStore.DAT") and the mode from nPasswordStore.
  // Value 5 without bLocalKeyStorage makes no key. Otherwise makes a new data key (and a salt when
  // none exists), derives the temporary key from sPassword and, with bLocalKeyStorage, writes
  // "KeyStore.DAT" through a safe save. Codes: 1 key-store file, 6/12 password, 11 cipher.
  bool InitKeyStorage(const char* sUser, const char* sBasePath, const char* sPassword,
                      std::uint8_t nPasswordStore, bool bLocalKeyStorage);

  // Reads the key block of "KeyStore.DAT" under sBasePath: sPasswordOrHash is the hash text of
  // GenHash, or with bFallBack the password itself. Keys change only on success.
  bool OpenLocalKeyStorage(const char* sUser, const char* sBasePath, const char* sPasswordOrHash,
                           bool bFallBack);

  // Checks a password against "KeyStore.DAT" (only while encryption is off, else code 7). A wrong
  // password fails with code 11 and leaves the keys unchanged; on success the store's keys are
  // loaded.
  bool CheckPasswordLocalStorage(const char* sPassword);

  // Writes the key block; writes nothing while encryption is off unless bForce is set. Code 1.
  bool WriteKeys(CSerializer& serializer, bool bForce) override;

  // Sets the mode from nPasswordStore (see enPasswordStore; with bLocalKeyStorage the mode stays
  // and the key block is always read), reads the key block and unwraps the data key. The user,
  // salt, temporary key and data key are replaced only when the data key unwraps: a wrong
  // password or damaged block (code 11) leaves every key as it was.
  bool ReadKeys(CSerializer& serializer, const char* sPasswordOrHash, std::uint8_t nPasswordStore,
                bool bLocalKeyStorage) override;

  // Whether the password (or hash text, as nPasswordStore says) unwraps the key block at the read
  // position, using a key store of its own: this instance's keys and mode stay untouched.
  bool CheckPassword(CSerializer& serializer, const char* sPasswordOrHash,
                     std::uint8_t nPasswordStore) override;

  // Writes one chunk of nLen > 0 bytes: plain (format -100) while encryption is off, else
  // AES-128-GCM under the data key with a new IV (format 100). Codes 7, 11.
  bool Encrypt(const std::uint8_t* pData, std::uint32_t nLen, CSerializer& serializer) override;

  // Reads one chunk (plain, or encrypted and verified) into a new buffer (malloc) of *pnLen bytes
  // that the caller frees. A tag mismatch (wrong key or damaged data) gives code 11 and never
  // yields bytes. Codes 7, 10, 11 or the serializer's.
  bool Decrypt(std::uint8_t** ppOut, std::uint32_t* pnLen, CSerializer& serializer) override;

  // Reads one encrypted chunk from memory; its format must be the current (encrypted) one.
  bool Decrypt(std::uint8_t** ppOut, std::uint32_t* pnLen, const std::uint8_t* pData, std::uint32_t nSize);

  const CErrorHandler& ErrorSource() const override { return *this; }

  // Derives the temporary key from a password (codes 6, 12, 11; a salt must exist, else 8).
  bool SetTempKey(const char* sPassword);
  // Takes the temporary key from a hash text of GenHash (code 12 when empty, 7 when shorter than
  // a key).
  bool SetTempKeyHash(const char* sHash);
  void FreeTempKey();
  // Makes sure a zeroed data-key buffer exists (the data key is then drawn or decrypted into it).
  void AllocKeyStorage() { m_pKeyStorage.Allocate(); }
  // Drops the initialisation vector of the last key or chunk, wiping it.
  void FreeAktIV();

  // Bracket reading a database image of another installation: RestoreState puts back the mode
  // and every key that ReadKeys may have replaced in between. One saved state, not a stack.
  void SaveState();
  void RestoreState();

  bool IsEncryptionOff() const { return bVerschuesselungDeaktiviert != 0; }
  std::int16_t ChunkFormat() const { return m_nChunkFormat; }

  // ---- Passwords, hashes, key files and encodings -------------------------------------------

  // True when the UTF-8 password converts to the core's single-byte set; else code 12.
  bool CheckPasswordPolicy(const char* sPassword);
  // Strength score (100 = meets every minimum at minimum length), or -1 with code 12 for a
  // character outside the allowed set.
  std::int32_t CheckPasswordStrength(const char* sPassword);
  // 0 upper-case, 1 lower-case, 2 digit, 3 allowed special character (or NUL), 4 anything else.
  static int CharType(char c);
  // The 29 allowed special characters.
  static std::string ValidPasswordSpecChar();
  // A random password of 8 to 17 characters meeting the class minima (code 10 / random source;
  // code 8 when no draw meets minima that cannot be met).
  std::optional<std::string> CreatePassword();
  // Base64 line form of the password-derived key (24 characters and a line feed), made with the
  // current salt (created when none exists). *pbOk tells success; none with code 12.
  std::optional<std::string> GenHash(const char* sPassword, bool* pbOk);
  // MD5 of the text as 32 upper-case hex digits and a NUL into pOut; code 3 when nSize < 33.
  bool GenMD5Hash(const char* sText, char* pOut, std::int32_t nSize);
  // Anonymous identifier of a text: 28 characters, the last 6 depending only on nSeed.
  std::string GenIdentHash(const char* sText, std::int32_t nSeed);
  // Writes u32 length and the decoded bytes of the Base64 text (code 8 when it decodes to
  // nothing, 1 for file errors), straight to the host's path.
  bool CreateKeyFile(const char* sPath, const char* sBase64);
  // The key file's content in Base64 line form with *pbOk true, or one of two cp1252 messages
  // ("cannot be opened", "damaged") with *pbOk false and no error set. sUnused has no effect.
  std::string OpenKeyFile(const char* sPath, const char* sUnused, bool* pbOk);
  // The key-store user name (empty before a key store was made or read).
  std::string GetUser();
  // Sets the 32-byte AES-256 key of provider 1 or 2 for EncryptString (host setting; code 8
  // for another provider or size).
  bool SetStringKey(std::int32_t nProvider, std::span<const std::uint8_t> key);
  // AES-256-GCM of the text under the provider's key: 12-byte IV, ciphertext, 16-byte tag,
  // Base64 URL form for provider 1, line form for provider 2. Code 8 for another provider, 4 when
  // the host has not set that provider's key, 11 for cipher failures.
  std::optional<std::string> EncryptString(std::int32_t nProvider, const char* sText);
  // Upper-case hex of the bytes (also traced at level 100; never pass secrets).
  std::string GetByteToHex(const std::uint8_t* pBytes, std::uint32_t nCount);

  // Compression into sCompressed(): gzip and zlib, deflate level 1. GUnZip and Decompress return
  // false with code 7 for damaged input.
  bool GZip(const std::uint8_t* pBytes, std::uint32_t nCount);
  bool GUnZip(const std::uint8_t* pBytes, std::uint32_t nCount);
  bool Compress(const std::uint8_t* pBytes, std::uint32_t nCount);
  bool Decompress(const std::uint8_t* pBytes, std::uint32_t nCount);
  const std::string& sCompressed() const { return m_sCompressed; }

  // ---- PDF standard security handler (revision 4, AESV2, 128-bit key) ----------------------
  // The writer writes the encryption dictionary itself: /Filter /Standard /V 4 /R 4 /Length 128
  // /P -4, /CF << /StdCF << /CFM /AESV2 >> >> for streams and strings, and the trailer's /ID.

  // Computes /O and /U for the password (first 32 bytes; user and owner password alike) and the
  // first document ID (32 upper-case hex digits), writing each as 64 upper-case hex digits and a
  // NUL into 65-byte buffers, and keeps the file key for the calls below. An ID that is not 32
  // upper-case hex digits is refused with code 7. Code 11 for cipher exceptions.
  bool GenPDFEncrypBlock(const char* sPassword, const char* sDocumentIdHex, char* pUserOut, char* pOwnerOut);

  // Encrypts a stream of object nObject (generation 0) with AES-128-CBC, PKCS#7 padding and a new
  // IV, and writes "<</Length n>>\r\nstream\r\n" (bOpenDictionary) or "/Length n\n>>\r\nstream\r\n",
  // then the IV and the ciphertext; n = ciphertext length + 16. The caller writes "endstream".
  // Code 8 before GenPDFEncrypBlock; a failed write copies the serializer's error.
  bool CryptPDFStream(std::int32_t nObject, const void* pData, std::int32_t nLen, CSerializer* pSerializer,
                      bool bOpenDictionary);

  // Encrypts a string of object nObject and writes it as "<" IV and ciphertext in upper-case hex ">".
  bool CryptPDFText(std::int32_t nObject, const char* sText, CSerializer* pSerializer);

 private:
  struct SSavedState {
    std::uint8_t bDeaktiviert = 0;
    std::int16_t nChunkFormat = 0;
    std::string sUser;
    std::uint32_t nKeyFlag = 0;
    CSecretBytes<kKeySize> keyStorage;
    CSecretBytes<kKeySize> tempKey;
    CSecretBytes<kKeySize> salt;
  };

  void SetMode(bool bEncryptionOff);
  bool RandomBytes(std::span<std::uint8_t> out, const char* sWhat);
  // A uniformly drawn index below nBound (at most 256).
  bool RandomIndex(std::size_t nBound, std::size_t& nIndex);
  // One draw of CreatePassword's algorithm, which can miss a class minimum.
  std::optional<std::string> DrawPassword();
  bool MeetsClassMinima(const std::string& sPassword) const;
  bool GenAndWriteIV(CSerializer& serializer);
  bool ReadAktIV(CSerializer& serializer);
  bool EncryptTempKey(std::span<const std::uint8_t> key, CSerializer& serializer);
  bool DecryptTempKey(CSecretBytes<kKeySize>& dataKey, const CSecretBytes<kKeySize>& tempKey,
                      CSerializer& serializer);
  bool ReadChunk(std::vector<std::uint8_t>& out, CSerializer& serializer);
  bool DecryptChunkBody(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> sealed);
  bool HandOut(std::vector<std::uint8_t>& bytes, std::uint8_t** ppOut, std::uint32_t* pnLen);
  bool ReadSized(CSerializer& serializer, std::vector<std::uint8_t>& out);
  bool DeriveKey(const char* sPassword, const CSecretBytes<kKeySize>& salt, CSecretBytes<kKeySize>& key);
  bool DecodeHashText(const char* sHash, CSecretBytes<kKeySize>& key);
  bool EnsureSalt(const char* sCaller);
  bool WriteLocalKeyStore(const char* sPassword);
  bool ComputeStoreCheck(const char* sPassword, std::string& sCheck);
  bool SinglebyteAllowed(const char* sPassword, std::string& sSingleByte);
  bool SetPasswordCharsetError();

  CEnv* m_pEnv;
  std::string m_sUser;
  std::string m_sCompressed;
  std::int16_t m_nChunkFormat = ContainerFormat::kEncryptedChunk;
  std::vector<std::uint8_t> m_pAktIvStorage;
  std::string m_sKeyStorePath;
  std::uint32_t m_nKeyFlag = 0;
  CSecretBytes<kKeySize> m_pKeyStorage;
  CSecretBytes<kKeySize> m_pTempKey;
  std::uint8_t bVerschuesselungDeaktiviert = 1;
  CSecretBytes<kKeySize> m_pSalt;
  std::uint32_t m_nMinLength = 8;
  std::uint32_t m_nMinSpecial = 1;
  std::uint32_t m_nMinDigits = 1;
  std::uint32_t m_nMinUpper = 1;
  std::uint32_t m_nMinLower = 1;
  SSavedState m_Saved;
  std::uint32_t m_nPDFKeyBits = 128;
  CSecretBytes<kKeySize> m_PDFFileKey;
  CSecretBytes<kStringKeySize> m_StringKeys[2];
};

// The core's key store, built on first use and never destroyed; registers itself as the
// serializer's chunk cipher.
CCrypto& CryptoFactory();

// Writes "checkCryptoClass %d" at trace level 1 when the global's class name is "CCrypto".
void checkCryptoClass(std::int32_t n);

// Writes the Base64 line form of the bytes as one trace line at level 41 (never pass secrets).
void Base64(const std::uint8_t* pBytes, std::int32_t nCount);

// Writes "{0x..,0x..,};" (lower-case hex without leading zeros) at trace level 41.
void DumpByteArray(const std::uint8_t* pBytes, std::int32_t nCount);

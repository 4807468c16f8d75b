// CCrypto's key store: key material, the key block, the local key store file and the encryption
// of container chunks.
#include "core/foundation/Crypto.h"

#include "core/foundation/CryptoAlgorithms.h"
#include "core/foundation/Encoding.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"

#include <cryptopp/cryptlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string.h>

namespace {

// The key store and container chunks are written with 16-byte IVs. ReadAktIV and the in-memory
// Decrypt accept any stored IV length from 2 to 256 bytes.
constexpr std::uint16_t kKeyStoreIvSize = 16;
constexpr std::uint16_t kMinIvSize = 2;
constexpr std::uint16_t kMaxIvSize = 256;
constexpr const char* kKeyStoreName = "/KeyStore.DAT";

// Separates the key store's password check from the wrapping key: both come from the password and
// the store's salt, but with different salts, so the stored check value reveals nothing of the key.
constexpr char kStoreCheckLabel[] = "KeyStore password check";

// Wipes a buffer that held key material when it goes out of scope.
class CWipeOnExit {
 public:
  // The guard holds only a reference, so the vector must outlive it. It zeroes the bytes in place
  // and leaves the vector's size unchanged.
  explicit CWipeOnExit(std::vector<std::uint8_t>& bytes) : m_Bytes(bytes) {}
  ~CWipeOnExit() {
    // explicit_bzero writes the zeros even though the buffer is never read again.
    if (!m_Bytes.empty()) explicit_bzero(m_Bytes.data(), m_Bytes.size());
  }
  CWipeOnExit(const CWipeOnExit&) = delete;
  CWipeOnExit& operator=(const CWipeOnExit&) = delete;

 private:
  std::vector<std::uint8_t>& m_Bytes;
};

}  // namespace

// The flag and the chunk format always change together. ReadChunk accepts only chunks in the
// current format or its negation.
void CCrypto::SetMode(bool bEncryptionOff) {
  bVerschuesselungDeaktiviert = bEncryptionOff ? 1 : 0;
  m_nChunkFormat = bEncryptionOff ? ContainerFormat::kPlainChunk : ContainerFormat::kEncryptedChunk;
}

bool CCrypto::InitKeyStorage(const char* sUser, const char* sBasePath, const char* sPassword,
                             std::uint8_t nPasswordStore, bool bLocalKeyStorage) {
  Tracer().Write(41, "CCrypto::InitKeyStorage 23e %d %d %s", nPasswordStore, bLocalKeyStorage ? 1 : 0,
                 sBasePath ? sBasePath : "");
  m_nKeyFlag = 1;
  m_sKeyStorePath = std::string(sBasePath ? sBasePath : "") + kKeyStoreName;
  m_sUser = sUser ? sUser : "";
  SetMode(nPasswordStore == ePasswordStoreNone);
  // With no password store and no local key storage, no key is made. Encryption stays off, and
  // WriteKeys will skip writing unless forced.
  if (nPasswordStore == ePasswordStoreNone && !bLocalKeyStorage) return true;

  // A fresh random data key. It encrypts the chunks and is itself stored only after being wrapped
  // with the password key.
  m_pKeyStorage.Allocate();
  if (!RandomBytes(m_pKeyStorage.MutableBytes(), "InitKeyStorage")) return false;
  Tracer().Write(41, "CCrypto::InitKeyStorage 31234 Size:%d %d %d", static_cast<int>(kKeySize),
                 nPasswordStore, bLocalKeyStorage ? 1 : 0);
  // The salt must come before SetTempKey, because DeriveKey refuses to run without one. An
  // existing salt is kept as it is.
  if (!EnsureSalt("CCrypto::InitKeyStorage 4432534")) return false;
  if (!SetTempKey(sPassword)) return false;
  if (bLocalKeyStorage) return WriteLocalKeyStore(sPassword);
  return true;
}

bool CCrypto::EnsureSalt(const char* sCaller) {
  if (m_pSalt.IsPresent()) return true;
  m_pSalt.Allocate();
  if (!RandomBytes(m_pSalt.MutableBytes(), "salt")) {
    m_pSalt.Clear();
    return false;
  }
  Tracer().Write(41, "%s Size:%d", sCaller, static_cast<int>(kKeySize));
  return true;
}

bool CCrypto::WriteLocalKeyStore(const char* sPassword) {
  // The key store file holds the key block, written even when encryption is off, followed by the
  // password check as one chunk. Encrypt seals the check with the data key, or stores it plain
  // when encryption is off. CheckPasswordLocalStorage reads them back in this order.
  std::string sCheck;
  if (!ComputeStoreCheck(sPassword, sCheck)) return false;
  CSerializer store(m_sKeyStorePath.c_str(), true, m_pEnv);
  if (!store.OpenWrite(0)) return SetLastError(eFailed, "InitKeyStorage Create KeystoreFile failed");
  if (!WriteKeys(store, true)) {
    store.Abort();
    return SetLastError(eFailed, "InitKeyStorage WriteKeys failed");
  }
  if (!Encrypt(reinterpret_cast<const std::uint8_t*>(sCheck.data()),
               static_cast<std::uint32_t>(sCheck.size()), store)) {
    store.Abort();
    return SetLastError(eFailed, "InitKeyStorage WriteHash failed");
  }
  if (!store.Close(false)) return SetLastError(eFailed, "InitKeyStorage Close KeystoreFile failed");
  return true;
}

bool CCrypto::ComputeStoreCheck(const char* sPassword, std::string& sCheck) {
  std::string sSingleByte;
  if (!SinglebyteAllowed(sPassword, sSingleByte)) return false;
  // The check salt is the store salt followed by the label's bytes without the terminator. It
  // therefore differs from the bare salt that the wrapping key is derived from.
  std::vector<std::uint8_t> salt(m_pSalt.Bytes().begin(), m_pSalt.Bytes().end());
  salt.insert(salt.end(), std::begin(kStoreCheckLabel), std::end(kStoreCheckLabel) - 1);
  std::vector<std::uint8_t> check(kKeySize);
  CWipeOnExit wipe(check);
  try {
    CryptoAlgorithms::DeriveKeyPbkdf2Sha1(
        std::span(reinterpret_cast<const std::uint8_t*>(sPassword), std::strlen(sPassword)), salt, check);
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "SetTempKey Exception %s", e.what());
  }
  // The check is kept as Base64 text. The raw bytes are wiped when check leaves scope.
  sCheck = sBase64Line(check);
  return true;
}

bool CCrypto::OpenLocalKeyStorage(const char* sUser, const char* sBasePath, const char* sPasswordOrHash,
                                  bool bFallBack) {
  m_nKeyFlag = 1;
  m_sKeyStorePath = std::string(sBasePath ? sBasePath : "") + kKeyStoreName;
  m_sUser = sUser ? sUser : "";
  CSerializer store(m_sKeyStorePath.c_str(), false, m_pEnv);
  if (!store.OpenRead(nullptr, 0))
    return SetLastError(eFailed, "OpenLocalKeyStorage Open KeystoreFile failed");
  // bFallBack chooses how the key block is opened: with the password through PBKDF2, or with a
  // Base64 hash text such as GenHash produces. Reading local storage leaves the encryption mode as
  // it is.
  if (!ReadKeys(store, sPasswordOrHash, bFallBack ? ePasswordStorePassword : ePasswordStoreHashText, true)) return false;
  if (!store.Close(false)) return SetLastError(eFailed, "ReadKeys Close KeystoreFile failed");
  Tracer().Write(21, "OpenLocalKeyStorage OK bVerschuesselungDeaktiviert:%d, bFallBack:%d",
                 bVerschuesselungDeaktiviert, bFallBack ? 1 : 0);
  return true;
}

bool CCrypto::CheckPasswordLocalStorage(const char* sPassword) {
  if (!bVerschuesselungDeaktiviert)
    return SetLastError(eInvalidData, "CheckPasswordLocalStorage VerschuesselungDeaktiviert:%d",
                        bVerschuesselungDeaktiviert);
  CSerializer store(m_sKeyStorePath.c_str(), false, m_pEnv);
  if (!store.OpenRead(nullptr, 0))
    return SetLastError(eFailed, "OpenLocalKeyStorage Open KeystoreFile failed");
  // ReadKeys already fails on a wrong password. It also takes over the file's salt, which
  // ComputeStoreCheck uses next, so these two calls must stay in this order.
  if (!ReadKeys(store, sPassword, ePasswordStorePassword, true)) return false;
  std::string sCheck;
  if (!ComputeStoreCheck(sPassword, sCheck)) return false;
  std::vector<std::uint8_t> stored;
  if (!ReadChunk(stored, store)) {
    store.Abort();
    return SetLastError(eFailed, "InitKeyStorage WriteHash failed");
  }
  if (!store.Close(false)) return SetLastError(eFailed, "ReadKeys Close KeystoreFile failed");
  // The stored check must equal the recomputed one in length and in every byte.
  if (stored.size() != sCheck.size()) return SetLastError(eFailed, "3256432");
  if (std::memcmp(stored.data(), sCheck.data(), sCheck.size()) != 0) return SetLastError(eFailed, "2362166");
  return true;
}

bool CCrypto::WriteKeys(CSerializer& serializer, bool bForce) {
  // With encryption off and no force, nothing is written and the call still reports success.
  if (!bForce && bVerschuesselungDeaktiviert) {
    Tracer().Write(41, "CCrypto::WriteKeys Exit keine Verschluesselung %d,%d", 1, 0);
    return true;
  }
  // ReadKeys reads exactly this layout. It is the key flag, then the user name as a 32-bit length
  // and its bytes, then a 16-bit salt length and the salt. The data key follows, wrapped as
  // EncryptTempKey writes it.
  if (!serializer.Write(m_nKeyFlag)) return SetLastError(eFailed, "WriteKeys 1");
  if (!serializer.Write(static_cast<std::uint32_t>(m_sUser.size())) ||
      !serializer.Write(m_sUser.data(), static_cast<std::uint32_t>(m_sUser.size())))
    return SetLastError(eFailed, "WriteKeys 2");
  if (!m_pSalt.IsPresent()) return SetLastError(eFailed, "WriteKeys 11");
  if (!serializer.Write(static_cast<std::uint16_t>(kKeySize))) return SetLastError(eFailed, "WriteKeys 3");
  if (!serializer.Write(m_pSalt.Data(), kKeySize)) return SetLastError(eFailed, "WriteKeys 4");
  if (!m_pKeyStorage.IsPresent()) return SetLastError(eFailed, "WriteKeys 12");
  if (!EncryptTempKey(m_pKeyStorage.Bytes(), serializer)) return SetLastError(eFailed, "WriteKeys 5");
  Tracer().Write(41, "CCrypto::WriteKeys OK Key1 Size:%d", static_cast<int>(kKeySize));
  return true;
}

// The IV written first is kept in m_pAktIvStorage and used for the seal, and it stays there until
// the next IV is made or read. The layout is a 16-bit IV length, the IV, a 32-bit wrapped length
// and the wrapped bytes.
bool CCrypto::EncryptTempKey(std::span<const std::uint8_t> key, CSerializer& serializer) {
  if (!m_pTempKey.IsPresent()) return SetLastError(eInvalidData, "EncryptTempKey no temporary key");
  if (!GenAndWriteIV(serializer)) return SetLastError(eInvalidData, "EncryptTempKey GenAndWriteIV failed");
  std::vector<std::uint8_t> wrapped;
  try {
    wrapped = CryptoAlgorithms::AesGcmSeal(m_pTempKey.Bytes(), m_pAktIvStorage, key);
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "EncryptTempKey nLen:%d Exception %s", static_cast<int>(key.size()),
                        e.what());
  }
  if (!serializer.Write(static_cast<std::uint32_t>(wrapped.size())) ||
      !serializer.Write(wrapped.data(), static_cast<std::uint32_t>(wrapped.size())))
    return SetLastError(serializer);
  Tracer().Write(41, "EncryptTempKey nLen:%d to %d", static_cast<int>(key.size()),
                 static_cast<int>(wrapped.size()));
  return true;
}

bool CCrypto::ReadKeys(CSerializer& serializer, const char* sPasswordOrHash, std::uint8_t nPasswordStore,
                       bool bLocalKeyStorage) {
  Tracer().Write(41, "CCrypto::ReadKeys PasswordStore:%d, bLocalKeyStorage:%d", nPasswordStore,
                 bLocalKeyStorage ? 1 : 0);
  bool bEncryptionOff = bVerschuesselungDeaktiviert != 0;
  // This branch handles a key block inside a container rather than local storage.
  // ePasswordStoreKeepMode keeps the current mode, and ePasswordStoreNone turns encryption off.
  // With encryption off the block is not read at all, so the stream stays where it was.
  if (!bLocalKeyStorage) {
    if (nPasswordStore != ePasswordStoreKeepMode) bEncryptionOff = nPasswordStore == ePasswordStoreNone;
    if (bEncryptionOff) {
      SetMode(true);
      Tracer().Write(41, "CCrypto::ReadKeys keine Verschluesselung");
      return true;
    }
  }

  // Everything is read into locals and taken over only when the data key unwraps, so a wrong
  // password or a damaged block leaves this installation's keys as they were.
  std::uint32_t nKeyFlag = 0;
  if (!serializer.Read(&nKeyFlag)) return SetLastError(eFailed, "ReadKeys 1");
  std::vector<std::uint8_t> userName;
  if (!ReadSized(serializer, userName)) return SetLastError(eFailed, "ReadKeys 2");
  std::uint16_t nSaltLen = 0;
  if (!serializer.Read(&nSaltLen)) return SetLastError(eFailed, "ReadKeys 3");
  CSecretBytes<kKeySize> salt;
  salt.Allocate();
  // Any salt length other than kKeySize is rejected before the salt bytes are read.
  if (nSaltLen != kKeySize || !serializer.Read(salt.Data(), kKeySize))
    return SetLastError(eFailed, "ReadKeys 4");

  CSecretBytes<kKeySize> tempKey;
  // KeepMode reuses the current password key. The password store derives the key from the password
  // and the file's salt. Any other store value decodes a Base64 hash text.
  if (nPasswordStore == ePasswordStoreKeepMode) {
    tempKey = m_pTempKey;
  } else if (nPasswordStore == ePasswordStorePassword) {
    if (!DeriveKey(sPasswordOrHash, salt, tempKey)) return SetLastError(eFailed, "ReadKeys 5");
  } else {
    if (sPasswordOrHash == nullptr) return SetLastError(eException, "21312");
    if (!DecodeHashText(sPasswordOrHash, tempKey)) return SetLastError(eFailed, "ReadKeys 7");
  }

  CSecretBytes<kKeySize> dataKey;
  if (!DecryptTempKey(dataKey, tempKey, serializer)) return false;

  m_nKeyFlag = nKeyFlag;
  m_sUser.assign(userName.begin(), userName.end());
  m_pSalt = salt;
  m_pTempKey = tempKey;
  m_pKeyStorage = dataKey;
  // Only container reads switch encryption on. Reading the local key store leaves the mode as it
  // was set.
  if (!bLocalKeyStorage) SetMode(false);
  return true;
}

bool CCrypto::ReadSized(CSerializer& serializer, std::vector<std::uint8_t>& out) {
  out.clear();
  std::uint8_t* pBuffer = nullptr;
  std::uint32_t nLen = 0;
  if (!serializer.ReadSizedBuffer(&pBuffer, &nLen)) return false;
  // The buffer from ReadSizedBuffer is released with free when owner leaves scope. That happens
  // after the bytes have been copied out and the buffer wiped.
  const std::unique_ptr<std::uint8_t, decltype(&std::free)> owner(pBuffer, &std::free);
  out.assign(pBuffer, pBuffer + nLen);
  if (nLen > 0) explicit_bzero(pBuffer, nLen);
  return true;
}

bool CCrypto::HandOut(std::vector<std::uint8_t>& bytes, std::uint8_t** ppOut, std::uint32_t* pnLen) {
  CWipeOnExit wipe(bytes);
  // At least one byte is allocated, so even an empty result yields a non-null buffer. The caller
  // owns it and releases it with free. The vector is wiped on return either way.
  auto* pBuffer = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (pBuffer == nullptr)
    return SetLastError(eOutOfMemory, "Decrypt malloc failed. Len:%d", static_cast<int>(bytes.size()));
  if (!bytes.empty()) std::memcpy(pBuffer, bytes.data(), bytes.size());
  *ppOut = pBuffer;
  *pnLen = static_cast<std::uint32_t>(bytes.size());
  return true;
}

bool CCrypto::DecryptTempKey(CSecretBytes<kKeySize>& dataKey, const CSecretBytes<kKeySize>& tempKey,
                             CSerializer& serializer) {
  // A damaged key block is invalid data, whatever ReadAktIV itself reports.
  if (!ReadAktIV(serializer)) {
    // The earlier error text is copied before SetLastError records the new error.
    const std::string sCause = sLastError();
    return SetLastError(eInvalidData, "DecryptTempKey %s", sCause.c_str());
  }
  std::vector<std::uint8_t> wrapped;
  if (!ReadSized(serializer, wrapped))
    return SetLastError(eTooLong, "DecryptTempKey ReadSizedBuffer nSizeRead:%d",
                        static_cast<int>(wrapped.size()));
  if (!tempKey.IsPresent()) return SetLastError(eException, "DecryptTempKey no temporary key");
  std::vector<std::uint8_t> plain;
  CWipeOnExit wipe(plain);
  try {
    // A false result means the authentication did not match: a wrong password key or a changed key
    // block.
    if (!CryptoAlgorithms::AesGcmOpen(tempKey.Bytes(), m_pAktIvStorage, wrapped, plain))
      return SetLastError(eException, "DecryptTempKey nSizeRead:%d Exception:%s",
                          static_cast<int>(wrapped.size()), "wrong password or damaged key block");
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "DecryptTempKey nSizeRead:%d Exception:%s",
                        static_cast<int>(wrapped.size()), e.what());
  }
  // Only a key of exactly kKeySize bytes is taken over. Any other length is rejected even though
  // it authenticated.
  if (plain.size() != kKeySize)
    return SetLastError(eException, "DecryptTempKey unguelitie Laenge %d", static_cast<int>(plain.size()));
  dataKey.Assign(std::span<const std::uint8_t, kKeySize>(plain.data(), kKeySize));
  Tracer().Write(41, "decrypt nLen:%d to %d", static_cast<int>(wrapped.size()),
                 static_cast<int>(plain.size()));
  return true;
}

bool CCrypto::DeriveKey(const char* sPassword, const CSecretBytes<kKeySize>& salt,
                        CSecretBytes<kKeySize>& key) {
  // The key is cleared first, so every failure leaves it absent rather than holding an older key.
  key.Clear();
  if (sPassword == nullptr) return SetLastError(eNullPointer, "SetTempKey sPassword==NULL");
  std::string sSingleByte;
  if (!SinglebyteAllowed(sPassword, sSingleByte)) return false;
  if (!salt.IsPresent()) return SetLastError(eInvalidState, "SetTempKey no salt");
  key.Allocate();
  try {
    CryptoAlgorithms::DeriveKeyPbkdf2Sha1(
        std::span(reinterpret_cast<const std::uint8_t*>(sPassword), std::strlen(sPassword)), salt.Bytes(),
        key.MutableBytes());
  } catch (const CryptoPP::Exception& e) {
    key.Clear();
    return SetLastError(eException, "SetTempKey Exception %s", e.what());
  }
  return true;
}

// Uses m_pSalt, so a salt must already exist from EnsureSalt or from a successful ReadKeys.
bool CCrypto::SetTempKey(const char* sPassword) {
  FreeTempKey();
  return DeriveKey(sPassword, m_pSalt, m_pTempKey);
}

bool CCrypto::DecodeHashText(const char* sHash, CSecretBytes<kKeySize>& key) {
  key.Clear();
  std::vector<std::uint8_t> decoded = Base64Decode(sHash ? sHash : "");
  CWipeOnExit wipe(decoded);
  if (decoded.empty()) return SetLastError(ePasswordRule, "Password ist leer");
  // From a longer decoded text, only the first kKeySize bytes are used; a shorter one is rejected.
  if (decoded.size() < kKeySize)
    return SetLastError(eInvalidData, "SetTempKeyHash Laenge %d ungueltig", static_cast<int>(decoded.size()));
  key.Assign(std::span<const std::uint8_t, kKeySize>(decoded.data(), kKeySize));
  return true;
}

bool CCrypto::SetTempKeyHash(const char* sHash) {
  FreeTempKey();
  return DecodeHashText(sHash, m_pTempKey);
}

void CCrypto::FreeTempKey() { m_pTempKey.Clear(); }

bool CCrypto::GenAndWriteIV(CSerializer& serializer) {
  // Makes 16 random bytes, writes them as a 16-bit length and the bytes, and keeps them for the
  // seal that follows.
  m_pAktIvStorage.assign(kKeyStoreIvSize, 0);
  if (!RandomBytes(m_pAktIvStorage, "GenAndWriteIV")) return false;
  if (!serializer.Write(kKeyStoreIvSize) || !serializer.Write(m_pAktIvStorage.data(), kKeyStoreIvSize))
    return SetLastError(serializer);
  return true;
}

bool CCrypto::ReadAktIV(CSerializer& serializer) {
  std::uint16_t nLen = 0;
  if (!serializer.Read(&nLen)) return SetLastError(serializer);
  // The length is checked before m_pAktIvStorage is sized, so a damaged length cannot ask for a
  // large buffer.
  if (nLen < kMinIvSize || nLen > kMaxIvSize)
    return SetLastError(eOutOfMemory, "ReadAktIV Len:%d ungueltig", nLen);
  m_pAktIvStorage.assign(nLen, 0);
  if (!serializer.Read(m_pAktIvStorage.data(), nLen)) return SetLastError(serializer);
  return true;
}

bool CCrypto::Encrypt(const std::uint8_t* pData, std::uint32_t nLen, CSerializer& serializer) {
  // Empty input is rejected, so a written chunk always has content.
  if (pData == nullptr || nLen == 0)
    return SetLastError(eInvalidData, "Encrypt pBuffer:%p, nLen:%d", pData, nLen);
  const std::span<const std::uint8_t> plain(pData, nLen);
  if (bVerschuesselungDeaktiviert) {
    // A plain chunk is the plain format, a 32-bit length and the bytes. An encrypted chunk is the
    // encrypted format, the IV block, a 32-bit sealed length and the sealed bytes.
    if (!serializer.Write(ContainerFormat::kPlainChunk) || !serializer.Write(nLen) || !serializer.Write(pData, nLen))
      return SetLastError(serializer);
    return true;
  }
  if (!m_pKeyStorage.IsPresent()) return SetLastError(eInvalidData, "Encrypt m_pKeyStorage==NULL");
  if (!serializer.Write(ContainerFormat::kEncryptedChunk)) return SetLastError(serializer);
  if (!GenAndWriteIV(serializer)) return SetLastError(eInvalidData, "Encrypt GenAndWriteIV failed");
  std::vector<std::uint8_t> sealed;
  try {
    sealed = CryptoAlgorithms::AesGcmSeal(m_pKeyStorage.Bytes(), m_pAktIvStorage, plain);
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "Encrypt nLen:%d Exception:%s", nLen, e.what());
  }
  const auto nSealed = static_cast<std::uint32_t>(sealed.size());
  if (!serializer.Write(nSealed) || !serializer.Write(sealed.data(), nSealed))
    return SetLastError(serializer);
  Tracer().Write(41, "Encrypt nLen:%d to %d", nLen, nSealed);
  return true;
}

bool CCrypto::Decrypt(std::uint8_t** ppOut, std::uint32_t* pnLen, CSerializer& serializer) {
  *ppOut = nullptr;
  *pnLen = 0;
  // The output pointer and length are reset first, so a failed read leaves null and 0.
  std::vector<std::uint8_t> content;
  return ReadChunk(content, serializer) && HandOut(content, ppOut, pnLen);
}

bool CCrypto::ReadChunk(std::vector<std::uint8_t>& out, CSerializer& serializer) {
  out.clear();
  std::int16_t nFormat = 0;
  if (!serializer.Read(&nFormat)) return SetLastError(serializer);
  // A chunk is accepted only in the current format or its negation. A negative format means a
  // sized buffer of raw bytes. Any other format means an IV block, then a sized buffer of sealed
  // bytes.
  if (nFormat != m_nChunkFormat && nFormat != -m_nChunkFormat)
    return SetLastError(eInvalidData, "Decrypt ungueltiges Format:%d", nFormat);
  if (nFormat < 0) {
    if (!ReadSized(serializer, out)) return SetLastError(serializer);
    return true;
  }
  if (!ReadAktIV(serializer)) return SetLastError(eInvalidData, "Decrypt ReadAktIV failed");
  if (!m_pKeyStorage.IsPresent()) return SetLastError(eException, "Decrypt m_pKeyStorage == NULL");
  std::vector<std::uint8_t> sealed;
  if (!ReadSized(serializer, sealed)) return SetLastError(serializer);
  return DecryptChunkBody(out, sealed);
}

bool CCrypto::DecryptChunkBody(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> sealed) {
  try {
    if (!CryptoAlgorithms::AesGcmOpen(m_pKeyStorage.Bytes(), m_pAktIvStorage, sealed, out))
      return SetLastError(eException, "Decrypt nSizeRead:%d Exception:%s", static_cast<int>(sealed.size()),
                          "wrong key or damaged data");
  } catch (const CryptoPP::Exception& e) {
    return SetLastError(eException, "Decrypt nSizeRead:%d Exception:%s", static_cast<int>(sealed.size()),
                        e.what());
  }
  Tracer().Write(41, "decrypt nLen:%d to %d", static_cast<int>(sealed.size()), static_cast<int>(out.size()));
  return true;
}

bool CCrypto::Decrypt(std::uint8_t** ppOut, std::uint32_t* pnLen, const std::uint8_t* pData,
                      std::uint32_t nSize) {
  *ppOut = nullptr;
  *pnLen = 0;
  if (pData == nullptr) return SetLastError(eNullPointer, "Decrypt pData==NULL");
  const std::span<const std::uint8_t> data(pData, nSize);
  std::size_t nOffset = 0;
  // take copies the next n bytes. It compares n with the bytes left, so the check cannot overflow.
  // When too few bytes remain it fails without moving the offset.
  auto take = [&](void* pDst, std::size_t n) {
    if (data.size() - nOffset < n) return false;
    std::memcpy(pDst, data.data() + nOffset, n);
    nOffset += n;
    return true;
  };
  std::int16_t nFormat = 0;
  // Only the encrypted format is accepted, and only while this object is in encrypted mode.
  // Integers are copied in host byte order.
  if (!take(&nFormat, sizeof nFormat) || nFormat != m_nChunkFormat || nFormat != ContainerFormat::kEncryptedChunk)
    return SetLastError(eInvalidData, "Decrypt ungueltiges Format:%d", nFormat);
  std::uint16_t nIvLen = 0;
  if (!take(&nIvLen, sizeof nIvLen) || nIvLen < kMinIvSize || nIvLen > kMaxIvSize)
    return SetLastError(eInvalidData, "Decrypt ReadAktIV failed");
  m_pAktIvStorage.assign(nIvLen, 0);
  if (!take(m_pAktIvStorage.data(), nIvLen)) return SetLastError(eInvalidData, "Decrypt ReadAktIV failed");
  if (!m_pKeyStorage.IsPresent()) return SetLastError(eException, "Decrypt m_pKeyStorage == NULL");
  std::uint32_t nSealed = 0;
  // The sealed length must fit in the bytes that are left. Any bytes after the sealed body are
  // ignored.
  if (!take(&nSealed, sizeof nSealed) || data.size() - nOffset < nSealed)
    return SetLastError(eInvalidData, "Decrypt chunk length %u exceeds %zu bytes left", nSealed,
                        data.size() - nOffset);
  std::vector<std::uint8_t> content;
  return DecryptChunkBody(content, data.subspan(nOffset, nSealed)) && HandOut(content, ppOut, pnLen);
}

bool CCrypto::CheckPassword(CSerializer& serializer, const char* sPasswordOrHash,
                            std::uint8_t nPasswordStore) {
  // A separate CCrypto reads the block, so this object's keys and mode are untouched whatever the
  // result. Only the probe's error is copied over.
  CCrypto probe(m_pEnv);
  if (!probe.ReadKeys(serializer, sPasswordOrHash, nPasswordStore, false)) return SetLastError(probe);
  return true;
}

// Only one snapshot is kept: a second SaveState replaces the first, and RestoreState can be called
// any number of times.
void CCrypto::SaveState() {
  m_Saved.bDeaktiviert = bVerschuesselungDeaktiviert;
  m_Saved.nChunkFormat = m_nChunkFormat;
  m_Saved.sUser = m_sUser;
  m_Saved.nKeyFlag = m_nKeyFlag;
  m_Saved.keyStorage = m_pKeyStorage;
  m_Saved.tempKey = m_pTempKey;
  m_Saved.salt = m_pSalt;
}

void CCrypto::RestoreState() {
  bVerschuesselungDeaktiviert = m_Saved.bDeaktiviert;
  m_nChunkFormat = m_Saved.nChunkFormat;
  m_sUser = m_Saved.sUser;
  m_nKeyFlag = m_Saved.nKeyFlag;
  m_pKeyStorage = m_Saved.keyStorage;
  m_pTempKey = m_Saved.tempKey;
  m_pSalt = m_Saved.salt;
}

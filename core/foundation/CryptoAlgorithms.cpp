/*
 * Wraps the library's PBKDF2, AES-GCM, AES-CBC, MD5 and RC4 so that callers pass spans and get
 * vectors or arrays back. Each call builds its own cipher or hash object on the stack and keeps no
 * state between calls.
 */
#include "core/foundation/CryptoAlgorithms.h"

// Crypto++ places MD5 and ARC4 in its Weak namespace, and this macro, set before the includes,
// makes that namespace usable.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/aes.h>
#include <cryptopp/arc4.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

#include <string.h>

namespace CryptoAlgorithms {

void DeriveKeyPbkdf2Sha1(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
                         std::span<std::uint8_t> out) {
  CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA1> pbkdf2;
  // The length of out sets how many bytes are derived, so a 16-byte span yields one AES-128 key.
  pbkdf2.DeriveKey(out.data(), out.size(), 0, secret.data(), secret.size(), salt.data(), salt.size(),
                   kKeyDerivationIterations);
}

std::vector<std::uint8_t> AesGcmSeal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                     std::span<const std::uint8_t> plain) {
  CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
  gcm.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
  // GCM ciphertext has the plaintext's length, so the tag starts at offset plain.size(). For
  // example, 100 plain bytes give a 116-byte result.
  std::vector<std::uint8_t> sealed(plain.size() + kGcmTagSize);
  // The IV is given again for the message, and no additional authenticated data is passed
  // (nullptr, 0), so only the ciphertext is covered by the tag.
  gcm.EncryptAndAuthenticate(sealed.data(), sealed.data() + plain.size(), kGcmTagSize, iv.data(),
                             static_cast<int>(iv.size()), nullptr, 0, plain.data(), plain.size());
  return sealed;
}

bool AesGcmOpen(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& out) {
  out.clear();
  // Input with fewer than 16 bytes cannot hold a tag and is refused before any key is set.
  if (sealed.size() < kGcmTagSize) return false;
  CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
  gcm.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
  const std::size_t nPlain = sealed.size() - kGcmTagSize;
  out.resize(nPlain);
  // DecryptAndVerify writes into out before it checks the tag. On a mismatch, the following lines
  // wipe those unverified bytes before clearing the vector.
  if (gcm.DecryptAndVerify(out.data(), sealed.data() + nPlain, kGcmTagSize, iv.data(),
                           static_cast<int>(iv.size()), nullptr, 0, sealed.data(), nPlain))
    return true;
  if (!out.empty()) explicit_bzero(out.data(), out.size());
  out.clear();
  return false;
}

std::vector<std::uint8_t> AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> plain) {
  CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cbc;
  cbc.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
  std::string sOut;
  CryptoPP::StringSource source(
      plain.data(), plain.size(), true,
      new CryptoPP::StreamTransformationFilter(cbc, new CryptoPP::StringSink(sOut),
                                               CryptoPP::BlockPaddingSchemeDef::PKCS_PADDING));
  // The StringSource pumps all input through the filter, which adds PKCS#7 padding. For example,
  // 20 bytes become 32, and exactly 16 bytes also become 32.
  return std::vector<std::uint8_t>(sOut.begin(), sOut.end());
}

std::array<std::uint8_t, 16> Md5(std::initializer_list<std::span<const std::uint8_t>> parts) {
  // Updating once per part hashes their concatenation, so {a, b} gives the same digest as a single
  // span holding a followed by b.
  CryptoPP::Weak::MD5 md5;
  for (const auto& part : parts) md5.Update(part.data(), part.size());
  std::array<std::uint8_t, 16> digest{};
  md5.Final(digest.data());
  return digest;
}

void Rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
  // RC4 XORs a keystream into the data, so the same call with the same key both encrypts and
  // decrypts.
  CryptoPP::Weak::ARC4 rc4(key.data(), key.size());
  rc4.ProcessString(data.data(), data.size());
}

}  // namespace CryptoAlgorithms

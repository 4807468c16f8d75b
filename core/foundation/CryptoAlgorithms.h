// Thin wrappers round the cryptography library for CCrypto: key derivation, AES-GCM, AES-CBC, MD5
// and RC4. Stateless; any thread may call. Functions that take key or IV lengths the library
// refuses throw the library's exception (CryptoPP::Exception), which callers catch at the call
// site and report as code 11; otherwise they do not throw.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace CryptoAlgorithms {

constexpr unsigned kKeyDerivationIterations = 1000;
constexpr std::size_t kGcmTagSize = 16;

// PBKDF2 with HMAC-SHA1, kKeyDerivationIterations rounds, out.size() bytes of output.
void DeriveKeyPbkdf2Sha1(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
                         std::span<std::uint8_t> out);

// AES-GCM (key of 16 or 32 bytes), no additional data: ciphertext followed by the 16-byte tag.
std::vector<std::uint8_t> AesGcmSeal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                     std::span<const std::uint8_t> plain);

// Reverses AesGcmSeal into out (resized to the plaintext length). False when the input is shorter
// than a tag or the tag does not verify (wrong key or damaged data); out is then wiped and empty.
bool AesGcmOpen(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& out);

// AES-128-CBC with PKCS#7 padding: 1 to 16 bytes longer than the input.
std::vector<std::uint8_t> AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> plain);

// MD5 over the concatenation of the parts.
std::array<std::uint8_t, 16> Md5(std::initializer_list<std::span<const std::uint8_t>> parts);

// RC4 of data in place under key.
void Rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

}  // namespace CryptoAlgorithms

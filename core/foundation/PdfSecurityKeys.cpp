/*
 * Computes the standard security handler values as pure functions over fixed-size arrays.
 * GenPDFEncrypBlock calls them in the order PadPassword, OwnerValue, FileKey, UserValue, because
 * each later value needs an earlier one. The encrypt methods call ObjectKey once per object. No
 * state is kept between calls.
 */
#include "core/foundation/PdfSecurityKeys.h"

#include "core/foundation/CryptoAlgorithms.h"

#include <algorithm>

namespace PdfSecurityKeys {
namespace {

constexpr Block32 kPadding = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

constexpr int kHashRounds = 50;
constexpr int kRc4Passes = 19;

// Hashes the digest 50 more times, feeding each 16-byte result back into MD5.
Block16 RepeatMd5(Block16 digest) {
  for (int i = 0; i < kHashRounds; ++i) digest = CryptoAlgorithms::Md5({digest});
  return digest;
}

// RC4 under the key, then passes 1..19 under the key with every byte XORed with the pass number.
void Rc4Passes(const Block16& key, std::span<std::uint8_t> data) {
  CryptoAlgorithms::Rc4(key, data);
  for (int nPass = 1; nPass <= kRc4Passes; ++nPass) {
    Block16 passKey = key;
    for (auto& b : passKey) b = static_cast<std::uint8_t>(b ^ nPass);
    CryptoAlgorithms::Rc4(passKey, data);
  }
}

}  // namespace

Block32 PadPassword(std::string_view password) {
  Block32 padded{};
  // Longer passwords are cut to 32 bytes; "abc" keeps its 3 bytes and takes the first 29 padding
  // bytes.
  const std::size_t nUsed = std::min<std::size_t>(password.size(), padded.size());
  std::copy_n(password.begin(), nUsed, padded.begin());
  std::copy_n(kPadding.begin(), padded.size() - nUsed, padded.begin() + nUsed);
  return padded;
}

Block32 OwnerValue(const Block32& paddedPassword) {
  const Block16 rc4Key = RepeatMd5(CryptoAlgorithms::Md5({paddedPassword}));
  // One password serves as both user and owner password, so the padded password itself is what
  // gets encrypted.
  Block32 owner = paddedPassword;
  Rc4Passes(rc4Key, owner);
  return owner;
}

Block16 FileKey(const Block32& paddedPassword, const Block32& ownerValue, const Block16& documentId) {
  // The order of the four inputs is part of the result; changing it gives a different key.
  return RepeatMd5(CryptoAlgorithms::Md5({paddedPassword, ownerValue, kPermissionBytes, documentId}));
}

Block32 UserValue(const Block16& fileKey, const Block16& documentId) {
  // /U is not derived from the password directly, only through the file key and the document ID.
  Block16 hash = CryptoAlgorithms::Md5({kPadding, documentId});
  Rc4Passes(fileKey, hash);
  Block32 user{};
  std::copy(hash.begin(), hash.end(), user.begin());
  std::copy_n(kPadding.begin(), 16, user.begin() + 16);
  return user;
}

Block16 ObjectKey(std::span<const std::uint8_t, 16> fileKey, std::int32_t nObject) {
  // Negative numbers wrap to large unsigned values. Only the low three bytes are used, so
  // 0x01020304 contributes 04 03 02.
  const auto nNumber = static_cast<std::uint32_t>(nObject);
  const std::array<std::uint8_t, 9> suffix = {static_cast<std::uint8_t>(nNumber),
                                              static_cast<std::uint8_t>(nNumber >> 8),
                                              static_cast<std::uint8_t>(nNumber >> 16),
                                              0,
                                              0,
                                              's',
                                              'A',
                                              'l',
                                              'T'};
  return CryptoAlgorithms::Md5({fileKey, suffix});
}

}  // namespace PdfSecurityKeys

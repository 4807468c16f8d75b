// Key computations of the PDF standard security handler, revision 4 with a 128-bit key, for the
// choices of this library: one password serves as user and owner password, every permission is
// granted (P = -4) and the metadata is encrypted too. CCrypto's PDF operations use them; they are
// stateless and any thread may call. The library functions they call do not throw for these fixed
// sizes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace PdfSecurityKeys {

using Block32 = std::array<std::uint8_t, 32>;
using Block16 = std::array<std::uint8_t, 16>;

// Permission value P = -4 as it enters the key computation (little-endian).
constexpr std::array<std::uint8_t, 4> kPermissionBytes = {0xFC, 0xFF, 0xFF, 0xFF};

// The first 32 bytes of the password, filled up with the standard padding string.
Block32 PadPassword(std::string_view password);

// /O from the padded password used as owner and as user password.
Block32 OwnerValue(const Block32& paddedPassword);

// The 16-byte file key from the padded password, /O and the first document ID.
Block16 FileKey(const Block32& paddedPassword, const Block32& ownerValue, const Block16& documentId);

// /U: the 16 bytes of the revision 3+ computation followed by the first 16 padding bytes.
Block32 UserValue(const Block16& fileKey, const Block16& documentId);

// Key of one object (generation 0) for the AESV2 crypt filter: MD5 of the file key, the low three
// bytes of the object number, two zero bytes and "sAlT".
Block16 ObjectKey(std::span<const std::uint8_t, 16> fileKey, std::int32_t nObject);

}  // namespace PdfSecurityKeys

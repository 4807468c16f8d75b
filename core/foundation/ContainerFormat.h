// Byte layout of the core's container files, shared by the serializer, the chunk cipher and
// the tests. All integers little-endian.
//
//   offset 0   6 bytes  magic: 0x00 'V' 'e' 'L' 'u' 0xFF
//   offset 6   u32      container type (CSerializer::ContainerTyp)
//   offset 10  key block, only for the main database while encryption is on
//   then       one or more chunks, read back in order and joined:
//     plain chunk:     i16 -100, u32 n, n content bytes
//     encrypted chunk: i16 100, u16 IV length, IV, u32 n (content + 16), ciphertext and tag
#pragma once

#include <cstdint>
#include <span>

namespace ContainerFormat {

constexpr uint8_t kMagic[6] = {0x00, 'V', 'e', 'L', 'u', 0xFF};
constexpr uint32_t kMagicSize = sizeof(kMagic);
constexpr uint32_t kHeaderSize = kMagicSize + 4;

constexpr int16_t kPlainChunk = -100;
constexpr int16_t kEncryptedChunk = 100;
// Format and length of a plain chunk.
constexpr uint32_t kPlainChunkHeaderSize = 2 + 4;

// Write buffer of a container: a whole database is normally one chunk.
constexpr uint32_t kBlockSize = 10 * 1024 * 1024;

// Whether the bytes are a whole container: header, key block where one is announced, and
// chunks that end exactly at the end of the data (a file cut short is not complete).
bool IsCompleteContainer(std::span<const uint8_t> data);

}  // namespace ContainerFormat

// The exported pointer to the six magic bytes; only the serializer writes and checks them.
extern const uint8_t* const sVelunoraFileHeader;

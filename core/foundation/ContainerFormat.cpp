/*
 * Checks that a byte buffer holds a whole container: the magic, a u32 type and, for type 0, an
 * optional key block, followed by chunks that must exactly fill the rest. Every value is
 * little-endian and read through a cursor that refuses any read past the end; only the structure
 * is checked, never the content.
 */
#include "core/foundation/ContainerFormat.h"

#include <cstring>

namespace ContainerFormat {

namespace {

// Cursor over the bytes with bounds checks: every length is checked against what remains.
class CByteCursor {
 public:
  explicit CByteCursor(std::span<const uint8_t> data) : m_data(data) {}
  size_t nLeft() const { return m_data.size() - m_nPos; }
  bool Skip(uint64_t n) {
    if (n > nLeft()) return false;
    m_nPos += static_cast<size_t>(n);
    return true;
  }
  bool ReadU16(uint16_t* pValue) {
    if (nLeft() < 2) return false;
    *pValue = static_cast<uint16_t>(m_data[m_nPos] | m_data[m_nPos + 1] << 8);
    m_nPos += 2;
    return true;
  }
  bool ReadU32(uint32_t* pValue) {
    if (nLeft() < 4) return false;
    *pValue = uint32_t{m_data[m_nPos]} | uint32_t{m_data[m_nPos + 1]} << 8 | uint32_t{m_data[m_nPos + 2]} << 16 |
              uint32_t{m_data[m_nPos + 3]} << 24;
    m_nPos += 4;
    return true;
  }

 private:
  std::span<const uint8_t> m_data;
  size_t m_nPos = 0;
};

bool SkipKeyBlock(CByteCursor& cursor) {
  uint32_t nFlag = 0;
  uint32_t nUserLen = 0;
  uint16_t nSaltLen = 0;
  uint16_t nIvLen = 0;
  uint32_t nWrappedLen = 0;
  // Key block layout: u32 flag, then a u32 user length, a u16 salt length, a u16 IV length and a
  // u32 wrapped length, each followed by that many bytes.
  return cursor.ReadU32(&nFlag) && cursor.ReadU32(&nUserLen) && cursor.Skip(nUserLen) && cursor.ReadU16(&nSaltLen) &&
         cursor.Skip(nSaltLen) && cursor.ReadU16(&nIvLen) && cursor.Skip(nIvLen) && cursor.ReadU32(&nWrappedLen) &&
         cursor.Skip(nWrappedLen);
}

bool SkipChunk(CByteCursor& cursor) {
  uint16_t nFormat = 0;
  if (!cursor.ReadU16(&nFormat)) return false;
  // An encrypted chunk carries a u16 IV length and the IV before its u32 length; any format other
  // than the two known ones fails.
  if (static_cast<int16_t>(nFormat) == kEncryptedChunk) {
    uint16_t nIvLen = 0;
    if (!cursor.ReadU16(&nIvLen) || !cursor.Skip(nIvLen)) return false;
  } else if (static_cast<int16_t>(nFormat) != kPlainChunk) {
    return false;
  }
  uint32_t nLen = 0;
  return cursor.ReadU32(&nLen) && cursor.Skip(nLen);
}

}  // namespace

bool IsCompleteContainer(std::span<const uint8_t> data) {
  if (data.size() < kHeaderSize || memcmp(data.data(), kMagic, kMagicSize) != 0) return false;
  CByteCursor cursor(data);
  uint32_t nTyp = 0;
  if (!cursor.Skip(kMagicSize) || !cursor.ReadU32(&nTyp)) return false;
  // The two bytes at kHeaderSize are only peeked: a plain chunk marker there means no key block. A
  // container with nothing after the header counts as complete.
  if (nTyp == 0 && cursor.nLeft() >= 2) {
    uint16_t nFirst = static_cast<uint16_t>(data[kHeaderSize] | data[kHeaderSize + 1] << 8);
    if (static_cast<int16_t>(nFirst) != kPlainChunk && !SkipKeyBlock(cursor)) return false;
  }
  // Trailing bytes that do not form a whole chunk make the container incomplete.
  while (cursor.nLeft() > 0) {
    if (!SkipChunk(cursor)) return false;
  }
  return true;
}

}  // namespace ContainerFormat

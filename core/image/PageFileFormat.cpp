/*
 * Converts _ImageScanedPageFileHeader to and from its stored little-endian bytes with explicit
 * byte shifts, so the struct's own memory layout and padding never reach the file. The current
 * 48-byte layout and the old 28-byte one share the field block written by PutFields and read by
 * GetFields; the current one adds the signature and corners in front of it.
 */
#include "core/image/PageFileFormat.h"

namespace {

// The low byte goes first, so 0x1234 is stored as 34 12.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The bytes are promoted to int before shifting, so the result fits before the cast back to 16
// bits.
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The 28 bytes from the file type onwards, shared by both layouts.
void PutFields(const _ImageScanedPageFileHeader& h, uint8_t* p) {
  p[0] = h.m_FileType;
  p[1] = h.nDirection;
  // Signed values go out as their 16-bit two's complement pattern and come back through the
  // int16_t cast in GetFields.
  PutU16(p + 2, static_cast<uint16_t>(h.m_ColorMode));
  PutU16(p + 4, h.nContrast);
  PutU16(p + 6, h.nBrightness);
  PutU16(p + 8, h.nWidth);
  PutU16(p + 10, h.nHeight);
  PutU16(p + 12, h.nDPIx);
  PutU16(p + 14, h.nDPIy);
  PutU32(p + 16, h.m_nSizePageData);
  PutU32(p + 20, h.m_nSizePageData2);
  // The reserved word is written 0 whatever nReserved holds.
  PutU32(p + 24, 0);
}

void GetFields(const uint8_t* p, _ImageScanedPageFileHeader& h) {
  h.m_FileType = p[0];
  h.nDirection = p[1];
  h.m_ColorMode = static_cast<int16_t>(GetU16(p + 2));
  h.nContrast = GetU16(p + 4);
  h.nBrightness = GetU16(p + 6);
  h.nWidth = GetU16(p + 8);
  h.nHeight = GetU16(p + 10);
  h.nDPIx = GetU16(p + 12);
  h.nDPIy = GetU16(p + 14);
  h.m_nSizePageData = GetU32(p + 16);
  h.m_nSizePageData2 = GetU32(p + 20);
  // The stored reserved bytes are not read.
  h.nReserved = 0;  // ignored on reading
}

}  // namespace

std::array<uint8_t, PageFileFormat::kHeaderSize> _ImageScanedPageFileHeader::ToBytes() const {
  std::array<uint8_t, PageFileFormat::kHeaderSize> bytes{};
  // The signature is written as kSignature regardless of the struct's nSignature.
  PutU32(bytes.data(), PageFileFormat::kSignature);
  for (int i = 0; i < 8; ++i)
    PutU16(bytes.data() + PageFileFormat::kCornerOffset + 2 * i, static_cast<uint16_t>(aCorners[i]));
  PutFields(*this, bytes.data() + PageFileFormat::kFieldsOffset);
  return bytes;
}

_ImageScanedPageFileHeader _ImageScanedPageFileHeader::FromBytes(
    std::span<const uint8_t, PageFileFormat::kHeaderSize> bytes) {
  _ImageScanedPageFileHeader h;
  // The stored signature is copied without being checked; ReadPageFile has already matched it.
  h.nSignature = GetU32(bytes.data());
  for (int i = 0; i < 8; ++i)
    h.aCorners[i] = static_cast<int16_t>(GetU16(bytes.data() + PageFileFormat::kCornerOffset + 2 * i));
  GetFields(bytes.data() + PageFileFormat::kFieldsOffset, h);
  return h;
}

_ImageScanedPageFileHeader _ImageScanedPageFileHeader::FromOldBytes(
    std::span<const uint8_t, PageFileFormat::kOldHeaderSize> bytes) {
  _ImageScanedPageFileHeader h;
  // The old layout begins directly with the field block, so signature and corners keep their zero
  // defaults.
  GetFields(bytes.data(), h);
  return h;
}

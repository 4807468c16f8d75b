// Layout of the page file "OrgCutImage_<n>.dat": a 48-byte header and up to two encoded versions
// of the page. Shared by the page-file container, its tests and every reader of page files.
// All integers little-endian.
//
//  off size field
//    0   4 signature, u32 256
//    4  16 corner points, eight i16 x1 y1 .. x4 y4 (0 when the page was not cut)
//   20   1 file type (enPageFileType)
//   21   1 direction, quarter turns 0..3
//   22   2 colour mode (i16) of the version written last
//   24   2 contrast (u16, 100 = unchanged)     26 2 brightness (u16)
//   28   2 width (u16)  30 2 height (u16) of the version written last
//   32   2 DPI x (u16)  34 2 DPI y (u16)
//   36   4 size of the original version (or of the native document)
//   40   4 size of the edited version, 0 = none
//   44   4 reserved, written 0
//   48     original version, then the edited version at 48 + size of the original
//
// The old layout has no signature and no corner points: its first 28 bytes are the fields of
// offsets 20..47. It is recognised by the first u32 not being 256.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace PageFileFormat {

inline constexpr uint32_t kSignature = 256;
inline constexpr uint32_t kHeaderSize = 48;
inline constexpr uint32_t kOldHeaderSize = 28;
inline constexpr uint32_t kCornerOffset = 4;
inline constexpr uint32_t kFieldsOffset = 20;  // file type onwards; the old layout starts here

}  // namespace PageFileFormat

enum enPageFileType : uint8_t {
  ePageFileScanned = 0,
  ePageFileFromContainer = 2,
  ePageFileNativePDF = 3,
  ePageFileNativeOther = 4,
};

struct _ImageScanedPageFileHeader {
  uint32_t nSignature = 0;
  int16_t aCorners[8] = {};
  uint8_t m_FileType = 0;
  uint8_t nDirection = 0;
  int16_t m_ColorMode = 0;
  uint16_t nContrast = 0;
  uint16_t nBrightness = 0;
  uint16_t nWidth = 0;
  uint16_t nHeight = 0;
  uint16_t nDPIx = 0;
  uint16_t nDPIy = 0;
  uint32_t m_nSizePageData = 0;
  uint32_t m_nSizePageData2 = 0;
  uint32_t nReserved = 0;

  // The 48 bytes as stored (signature forced to 256, reserved written 0).
  std::array<uint8_t, PageFileFormat::kHeaderSize> ToBytes() const;
  // From the 48 bytes of a current file.
  static _ImageScanedPageFileHeader FromBytes(std::span<const uint8_t, PageFileFormat::kHeaderSize> bytes);
  // The fields from the file type onwards, from the 28 bytes of an old file; signature and
  // corner points 0.
  static _ImageScanedPageFileHeader FromOldBytes(std::span<const uint8_t, PageFileFormat::kOldHeaderSize> bytes);
};

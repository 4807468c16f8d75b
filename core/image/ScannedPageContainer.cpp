// Reading page files: the header (with the migration of the old layout) and the page versions.
#include "core/image/ScannedPageContainer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/Tracer.h"
#include "core/image/ImageDecoder.h"
#include "core/image/ImageScaling.h"

namespace {

// Little-endian u32 from four bytes, the same order PageFileFormat.cpp writes.
uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// G4 pages are stored as little-endian TIFF; anything else is data the codec reads as it is.
bool IsTiff(std::span<const uint8_t> data) {
  // Checks the four little-endian TIFF magic bytes "II", 42, 0.
  return data.size() >= 4 && data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0;
}

// Hands a vector's bytes to the caller in a malloc'ed buffer.
bool HandOut(const std::vector<uint8_t>& data, uint8_t** ppOut, uint32_t* pnSize) {
  // An empty vector still gets a one-byte allocation, so a successful call always hands out a
  // non-null buffer with size 0; the caller frees it with free.
  uint8_t* p = static_cast<uint8_t*>(malloc(data.empty() ? 1 : data.size()));
  if (p == nullptr) return false;
  if (!data.empty()) std::memcpy(p, data.data(), data.size());
  *ppOut = p;
  *pnSize = static_cast<uint32_t>(data.size());
  return true;
}

}  // namespace

// The container passes itself as the CErrorHandler of the helpers it calls, such as
// ScaleEncodedToJPEG and ReportDecodeFailure.
CScannedPageContainer::CScannedPageContainer(CEnv* pEnv) : CSerializer(nullptr, true, pEnv) {
  SetClassName("CScannedPageContainer");
}

// On success the file stays open, positioned just after the 48-byte header, which ReadVersion
// relies on when called without a path.
bool CScannedPageContainer::ReadPageFile(const char* szPath) {
  SetFilePath(szPath);
  if (!OpenRead()) return false;
  std::array<uint8_t, PageFileFormat::kHeaderSize> bytes{};
  if (!Read(bytes.data(), 4)) return Abort();
  // The whole first value decides: a current file starts with the signature 256, an old one with
  // file type, direction and colour mode.
  if (LoadU32(bytes.data()) != PageFileFormat::kSignature) {
    // The migration rewrites the file in the current layout and closes it, so it is reopened and
    // its first four bytes are read again.
    if (!MigrateOldLayout(szPath)) return false;
    if (!OpenRead() || !Read(bytes.data(), 4)) return Abort();
  }
  if (!Read(bytes.data() + 4, PageFileFormat::kHeaderSize - 4)) return Abort();
  m_ImageScanedPageFileHeader = _ImageScanedPageFileHeader::FromBytes(bytes);
  const auto& h = m_ImageScanedPageFileHeader;
  // The sum is formed in 64 bits: two sizes near 4 GiB would wrap in 32 bits and could pass the
  // check.
  const uint64_t nNeeded = uint64_t{PageFileFormat::kHeaderSize} + h.m_nSizePageData + h.m_nSizePageData2;
  const uint32_t nFileSize = FileSize();
  if (nNeeded > nFileSize) {
    SetLastError(eInvalidData, "ReadPageFile File:%s beschaedigt. m_nSizePageData:%u, m_nSizePageData2:%u, Size:%u",
                 szPath, h.m_nSizePageData, h.m_nSizePageData2, nFileSize);
    return Abort();
  }
  return true;
}

// Reads the whole old file into memory, parses its 28-byte header, checks both sizes against the
// file length and writes the data after the header back to szPath through WriteWholeFile. Returns
// with the file closed.
bool CScannedPageContainer::MigrateOldLayout(const char* szPath) {
  Tracer().Write(41, "CScannedPageContainer::ReadPageFile Alte Version migriert");
  const uint32_t nFileSize = FileSize();
  if (nFileSize < PageFileFormat::kOldHeaderSize) {
    SetLastError(eInvalidData, "ReadPageFile alte Version zu kurz. nFileSize:%u", nFileSize);
    return Abort();
  }
  // The buffer holds the whole file, so a failed allocation is caught here instead of propagating.
  std::vector<uint8_t> content;
  try {
    content.resize(nFileSize);
  } catch (const std::bad_alloc&) {
    SetLastError(eFailed, "ReadPageFile alte Version malloc failed. nFileSize:%d", int(nFileSize));
    return Abort();
  }
  // Four bytes were already consumed by ReadPageFile, hence the seek back to 0.
  if (!Seek(0) || !Read(content.data(), nFileSize)) {
    SetLastError(eFailed, "ReadPageFile alte Version umkopieren failed. nFileSize:%d", int(nFileSize));
    return Abort();
  }
  Close();
  m_ImageScanedPageFileHeader = _ImageScanedPageFileHeader::FromOldBytes(
      std::span<const uint8_t, PageFileFormat::kOldHeaderSize>(content.data(), PageFileFormat::kOldHeaderSize));
  const auto& h = m_ImageScanedPageFileHeader;
  const uint64_t nNeeded = uint64_t{PageFileFormat::kOldHeaderSize} + h.m_nSizePageData + h.m_nSizePageData2;
  // The file was closed above, so this failure returns without Abort.
  if (nNeeded > nFileSize)
    return SetLastError(eInvalidData,
                        "ReadPageFile File:%s beschaedigt. m_nSizePageData:%u, m_nSizePageData2:%u, Size:%u", szPath,
                        h.m_nSizePageData, h.m_nSizePageData2, nFileSize);
  // The rest of the file follows the new header unchanged, so both sizes keep pointing at it.
  std::span<const uint8_t> rest(content.data() + PageFileFormat::kOldHeaderSize,
                                nFileSize - PageFileFormat::kOldHeaderSize);
  if (!WriteWholeFile(szPath, rest, {})) return false;
  // Points the container at szPath again before ReadPageFile reopens it.
  SetFilePath(szPath);
  return true;
}

// pCorners must have room for eight ints (x1 y1 .. x4 y4); the file is closed again after the
// header is read.
bool CScannedPageContainer::GetCornerPoints(const char* szPath, int* pCorners) {
  if (!ReadPageFile(szPath)) return false;
  Close();
  for (int i = 0; i < 8; ++i) pCorners[i] = m_ImageScanedPageFileHeader.aCorners[i];
  return true;
}

bool CScannedPageContainer::GetColorModeAktPage(ColorMode& mode) const {
  const auto& h = m_ImageScanedPageFileHeader;
  mode.nColorMode = h.m_ColorMode;
  mode.nContrast = h.nContrast;
  mode.nBrightness = h.nBrightness;
  mode.nDirection = static_cast<int8_t>(h.nDirection);
  return true;
}

// Types 0 and 2 count as scans, and the native types map by subtracting 2: native PDF 3 gives 1,
// other native 4 gives 2.
int CScannedPageContainer::GetAktDocFormat() const {
  const uint8_t nType = m_ImageScanedPageFileHeader.m_FileType;
  return nType < ePageFileNativePDF ? eDocumentTypeScan : nType - 2;
}

// Resets the page parameters to unedited defaults; signature and corner points are left as they
// are.
void CScannedPageContainer::ResetPagePara() {
  auto& h = m_ImageScanedPageFileHeader;
  h.m_FileType = ePageFileScanned;
  h.nDirection = 0;
  h.m_ColorMode = eColorModeOriginal;
  h.nContrast = 100;
  h.nBrightness = 100;
  h.nWidth = h.nHeight = h.nDPIx = h.nDPIy = 0;
  h.m_nSizePageData = h.m_nSizePageData2 = 0;
}

// Reads on the file left open by a preceding ReadPageFile; the native document is the original
// version.
bool CScannedPageContainer::ReadNativeDoc(uint8_t** ppOut, uint32_t* pnSize) {
  const auto& h = m_ImageScanedPageFileHeader;
  if (h.m_nSizePageData == 0) {
    SetLastError(eFailed, "ReadNativeDontAlloc keine Daten");
    return Abort();
  }
  if (h.m_FileType != ePageFileNativePDF) {
    SetLastError(eFailed, "ReadNativeDontAlloc PDF erwartet, %d erhalten", h.m_FileType);
    return Abort();
  }
  std::vector<uint8_t> data;
  bool bEdited = false;
  if (!ReadVersion(nullptr, true, data, &bEdited, "ReadNativeDoc")) return false;
  if (!HandOut(data, ppOut, pnSize))
    return SetLastError(eOutOfMemory, "ReadNativeDoc malloc failed. Size:%zu", data.size());
  return true;
}

// Reads one version into data: original at offset 48, edited at 48 plus the original's size, so
// with a 1000-byte original the edited version starts at 1048. Asking for the edited version when
// none exists yields the original with a trace note and *pbEdited false.
bool CScannedPageContainer::ReadVersion(const char* szPath, bool bOriginal, std::vector<uint8_t>& data, bool* pbEdited,
                                        const char* szOperation) {
  // Without a path the file opened by the last ReadPageFile is read on.
  if (szPath != nullptr && !ReadPageFile(szPath)) return false;
  const auto& h = m_ImageScanedPageFileHeader;
  const bool bEdited = !bOriginal && h.m_nSizePageData2 != 0;
  if (!bOriginal && !bEdited) Tracer().Write(21, "%s keine bearbeitete Version, Original gelesen", szOperation);
  const uint32_t nSize = bEdited ? h.m_nSizePageData2 : h.m_nSizePageData;
  // The offset is built in long, so adding two u32 sizes does not wrap in 32 bits where long is
  // wider.
  const long nOffset = long{PageFileFormat::kHeaderSize} + (bEdited ? long{h.m_nSizePageData} : 0);
  if (!Seek(nOffset)) {
    SetLastError(eFailed, "%s File:%s m_FileType:%d, m_nSizePageData:%d, m_nSizePageData2:%d", szOperation, sFilePath(),
                 h.m_FileType, int(h.m_nSizePageData), int(h.m_nSizePageData2));
    return Abort();
  }
  try {
    data.resize(nSize);
  } catch (const std::bad_alloc&) {
    SetLastError(eOutOfMemory, "%s malloc failed. Size:%u", szOperation, nSize);
    return Abort();
  }
  if (!Read(data.data(), nSize)) return Abort();
  // The data is complete; a failing close is worth a note, not the page.
  if (!Close()) SetLastError(eFailed, "%s File:%s Close failed", szOperation, sFilePath());
  *pbEdited = bEdited;
  return true;
}

bool CScannedPageContainer::ReadPage(const char* szPath, bool bOriginal, uint8_t** ppOut, uint32_t* pnSize,
                                     int* pnWidth, int* pnHeight, int nMaxWidth, int nMaxHeight, int16_t* pColorMode) {
  *ppOut = nullptr;
  *pnSize = 0;
  if (!ReadPageFile(szPath)) return false;
  const auto& h = m_ImageScanedPageFileHeader;
  // This branch runs only for an edited read with a colour mode given, and returns false without
  // recording an error. *pColorMode then reports the mode actually stored: the original mode when
  // there is no edited version, otherwise the header's mode.
  if (!bOriginal && pColorMode != nullptr) {
    // The caller wants the page in one colour mode; another stored mode is its task to convert.
    if (*pColorMode != h.m_ColorMode || h.m_nSizePageData2 == 0) {
      *pColorMode = h.m_nSizePageData2 == 0 ? int16_t{eColorModeOriginal} : h.m_ColorMode;
      Close();
      return false;
    }
  }
  *pnWidth = h.nWidth;
  *pnHeight = h.nHeight;
  std::vector<uint8_t> data;
  bool bEdited = false;
  if (!ReadVersion(nullptr, bOriginal, data, &bEdited, "ReadPage")) return false;
  std::vector<uint8_t> converted;
  const std::vector<uint8_t>* pResult = &data;
  // The header size decides whether to scale; ScaleEncodedToJPEG checks the decoded size again, so
  // the bytes can still pass through unchanged.
  if (NeedsScaling(h.nWidth, h.nHeight, nMaxWidth, nMaxHeight)) {
    int nCols = 0;
    int nRows = 0;
    if (!ScaleEncodedToJPEG(data, nMaxWidth, nMaxHeight, converted, &nCols, &nRows, *this)) return false;
    pResult = &converted;
  } else if (IsTiff(data)) {
    if (!TiffT6ToJPG(data, bEdited, converted)) return false;
    pResult = &converted;
  }
  if (!HandOut(*pResult, ppOut, pnSize))
    return SetLastError(eOutOfMemory, "ReadPage malloc failed. Size:%zu", pResult->size());
  return true;
}

// Decodes the chosen version into a cv::Mat with its channels as stored.
bool CScannedPageContainer::ReadPage(const char* szPath, bool bOriginal, cv::Mat& image) {
  std::vector<uint8_t> data;
  bool bEdited = false;
  if (!ReadVersion(szPath, bOriginal, data, &bEdited, "ReadPage")) return false;
  return DecodeUnchanged(data, bEdited, image, "ReadPage");
}

// Decodes data into image. The decoder's refusals go through ReportDecodeFailure, while
// undecodable data is recorded as eInvalidData.
bool CScannedPageContainer::DecodeUnchanged(std::span<const uint8_t> data, bool bEdited, cv::Mat& image,
                                            const char* szOperation) {
  // The header's size is that of the version written last: the edited one when there is one.
  const auto& h = m_ImageScanedPageFileHeader;
  // When an original is read while an edited version exists, the header size belongs to the edited
  // version, so no size is passed to the decoder.
  const cv::Size pageSize = bEdited || h.m_nSizePageData2 == 0 ? cv::Size(h.nWidth, h.nHeight) : cv::Size();
  SDecodeStatus status;
  const cv::Mat decoded = CImageDecoder::DecodePage(data, pageSize, status);
  if (decoded.empty() && !status.IsUndecodable()) {
    const std::string sWhat = std::string(szOperation) + " imdecode";
    return ReportDecodeFailure(*this, status, sWhat.c_str());
  }
  if (decoded.empty())
    return SetLastError(eInvalidData, "%s Math imdecode failed. Size: %d ColorMode: %d", szOperation, int(data.size()),
                        m_ImageScanedPageFileHeader.m_ColorMode);
  image = decoded;
  return true;
}

bool CScannedPageContainer::TiffT6ToMath(std::span<const uint8_t> data, bool bEdited, cv::Mat& image) {
  return DecodeUnchanged(data, bEdited, image, "TiffT6ToJPG");
}

bool CScannedPageContainer::TiffT6ToJPG(std::span<const uint8_t> data, bool bEdited, std::vector<uint8_t>& jpeg) {
  cv::Mat image;
  if (!TiffT6ToMath(data, bEdited, image)) return false;
  try {
    // Encodes at JPEG quality 100; a false result from imencode and a thrown exception are
    // recorded as different errors.
    if (!cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, 100}))
      return SetLastError(eInvalidData, "TiffT6ToJPG imencode failed");
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "TiffT6ToJPG imencode cv Exception %s", e.what());
  } catch (const std::bad_alloc& e) {
    return SetLastError(eFailed, "TiffT6ToJPG imencode bad_alloc Exception  %s", e.what());
  }
  return true;
}

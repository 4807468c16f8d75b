// CScannedPageContainer reads and writes the page file "OrgCutImage_<n>.dat" of a page (layout in
// PageFileFormat.h): the header with the cut corners and the colour record, the original version
// of the page and, once it was changed, the edited version. Versions are JPEG data, or G4 TIFF
// data for black-and-white pages; a page file may instead hold a native document.
//
// The container keeps the header of the page file it read or wrote last (m_ImageScanedPageFileHeader);
// a write of the edited version takes corner points, file type, direction, contrast and
// brightness from there, so a page is read before its edited version is written.
//
// Every rewrite goes through path + ".TMP", synced and renamed onto the page file: a crash leaves
// the old file or the new one, never a header pointing at missing data. Old-layout files are
// migrated the same way when they are first read.
//
// Used by one thread at a time (the image engine's member under its image lock; other callers
// build one per operation). Failures return false with the last error set (codes 1 file,
// 7 invalid data); buffers handed out come from malloc and belong to the caller.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

#include "core/foundation/Serializer.h"
#include "core/image/ColorMode.h"
#include "core/image/PDFPageWriter.h"
#include "core/image/PageFileFormat.h"

struct _DocumentContainerPageHeader;

class CScannedPageContainer : public CSerializer {
 public:
  // pEnv: file access (null: the real environment); must outlive the container.
  explicit CScannedPageContainer(CEnv* pEnv = nullptr);

  // Opens the page file, reads its header into the container (migrating an old-layout file first)
  // and leaves the file open at offset 48. A header whose data lies beyond the end of the file is
  // error 7 (damaged file).
  bool ReadPageFile(const char* szPath);
  // ReadPageFile, then the eight corner coordinates x1, y1 .. x4, y4 (pCorners holds 8).
  bool GetCornerPoints(const char* szPath, int* pCorners);
  // The colour record of the held header; no file access.
  bool GetColorModeAktPage(ColorMode& mode) const;
  // enDocumentType of the held header: 0 for file types below 3, else file type minus 2.
  int GetAktDocFormat() const;
  // Held header back to a fresh page: file type and direction 0, colour mode 3, contrast and
  // brightness 100, sizes, resolutions and data sizes 0; corner points stay.
  void ResetPagePara();

  // After ReadPageFile: the native PDF bytes in a new buffer; closes the file. Error 1 for a file
  // without data or that holds no PDF.
  bool ReadNativeDoc(uint8_t** ppOut, uint32_t* pnSize);

  // One version as encoded bytes. bOriginal false takes the edited version, or the original when
  // there is none. pColorMode (edited version only): when it differs from the stored mode, or no
  // edited version exists, the call returns false without an error and *pColorMode gets the
  // stored mode (3 without an edited version). Width and height are the header's. A limit (not 0)
  // below the stored size returns the page scaled into it as JPEG; a black-and-white version comes
  // back as JPEG (quality 100); any other version as stored.
  bool ReadPage(const char* szPath, bool bOriginal, uint8_t** ppOut, uint32_t* pnSize, int* pnWidth, int* pnHeight,
                int nMaxWidth, int nMaxHeight, int16_t* pColorMode);
  // One version decoded (channels and depth as stored; black-and-white data as one channel).
  bool ReadPage(const char* szPath, bool bOriginal, cv::Mat& image);

  // Encodes and stores image as the original of a new page file (bOriginal) or as the edited
  // version beside the stored original. nColorMode -1 keeps the held mode; mode 2 (or the edited
  // version of a page held in mode 2) is stored black-and-white through WritePageSW.
  bool WritePage(const char* szPath, bool bOriginal, const cv::Mat& image, int nColorMode, int nDPIx, int nDPIy);
  // Stores a one-channel 8-bit image as G4 TIFF data at nDPI x nDPI, colour mode 2.
  bool WritePageSW(const char* szPath, bool bOriginal, const cv::Mat& image, int nDPI);
  // Sets the corner points and writes image as the original of a new page file (200 dpi, mode 3).
  bool WritePageCut(const char* szPath, const cv::Mat& image, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                    int y4);
  // Stores a native document (file at szSource, or bytes) as the page's data.
  bool WriteNativeDocFile(const char* szPath, int nDocumentType, const char* szSource);
  bool WriteNativeDocFile(const char* szPath, int nDocumentType, std::span<const uint8_t> document);
  // Writes a page of a stored document as the original of a new page file (file type 2, colour
  // mode, size and resolution from the document's page header).
  bool WriteDocPage(const char* szPath, const _DocumentContainerPageHeader& page, std::span<const uint8_t> image);

  // Copies the native PDF held in a page file to szPdfPath; other file types are refused.
  bool WritePDF(const char* szPath, const char* szPdfPath);
  // Registers the page's image size (edited version if present) with the writer's size plan.
  bool AddSizeToPDF(int nPage, const char* szPath, CPDFPageWriter& writer);
  // Adds the page's image (edited version if present) with its text-layer record to the writer.
  // Native pages abandon the writer: colour mode 6 without an error text, 7 and above 8 with
  // error 7 "AddToPDF Format %d ungueltig".
  bool AddToPDF(const char* szPath, CPDFPageWriter& writer, const uint8_t* pText, uint32_t nTextSize);
  // Writes the page's image (edited version if present) as JPEG to szTarget (nNumber 0) or to
  // szTarget cut before its last "." plus "_<nNumber>.jpg". Native pages: error 7.
  bool AddToJPG(const char* szPath, const char* szTarget, int nNumber);

  // The header of the page file read or written last.
  _ImageScanedPageFileHeader m_ImageScanedPageFileHeader;

 private:
  // Reads the chosen version's bytes of the page file at szPath into data (closes the file);
  // *pbEdited tells which version it was.
  bool ReadVersion(const char* szPath, bool bOriginal, std::vector<uint8_t>& data, bool* pbEdited,
                   const char* szOperation);
  // Rewrites an old-layout file (already opened) in the current layout; reopens it.
  bool MigrateOldLayout(const char* szPath);
  // Writes header + original (+ edited) as the complete new page file through ".TMP".
  bool WriteWholeFile(const char* szPath, std::span<const uint8_t> original, std::span<const uint8_t> edited);
  // Stores encoded bytes as original or edited version with the held header's fields set by the
  // caller; for the edited version the stored original is kept.
  bool StoreVersion(const char* szPath, bool bOriginal, std::span<const uint8_t> encoded, const char* szOperation);
  // Decodes encoded page data (JPEG or G4 TIFF) as stored through CImageDecoder::DecodePage (G4
  // data of the version the header describes must have the header's size); error 7 for an empty
  // result, the decoder's refusals as ReportDecodeFailure records them.
  bool DecodeUnchanged(std::span<const uint8_t> data, bool bEdited, cv::Mat& image, const char* szOperation);
  // Decodes data and encodes it as JPEG of quality 100.
  // A black-and-white page's G4 data (or whatever the bytes hold) decoded into the matrix, in memory.
  bool TiffT6ToMath(std::span<const uint8_t> data, bool bEdited, cv::Mat& image);
  bool TiffT6ToJPG(std::span<const uint8_t> data, bool bEdited, std::vector<uint8_t>& jpeg);
};

// Handing page files on: the native PDF as a file, pages to the PDF writer, pages as JPEG files.
#include <cstring>
#include <new>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "core/image/ScannedPageContainer.h"

namespace {

// What the PDF writer is told about a page's image data: bits per pixel and compression, chosen
// from the colour mode by PDFEncodingOf.
struct SPDFEncoding {
  unsigned short nBits;
  CPDFPageWriter::enCompressionType compression;
};

// Target of a numbered JPEG: the file name cut before its last "." (dots of folders do not
// count), then "_<n>.jpg".
std::string sNumberedTarget(const std::string& sTarget, int nNumber) {
  if (nNumber == 0) return sTarget;
  const size_t nSlash = sTarget.find_last_of('/');
  const size_t nDot = sTarget.find_last_of('.');
  // Only '/' separates folders: "out/a.b/page.jpg" with 3 gives "out/a.b/page_3.jpg", and
  // "out/a.b/page" with 3 gives the same, since its last dot lies before the last slash.
  const bool bDotInName = nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash);
  return (bDotInName ? sTarget.substr(0, nDot) : sTarget) + "_" + std::to_string(nNumber) + ".jpg";
}

}  // namespace

bool CScannedPageContainer::WritePDF(const char* szPath, const char* szPdfPath) {
  // ReadPageFile loads the header and leaves the file open, so ReadVersion below is called without
  // a path.
  if (!ReadPageFile(szPath)) return false;
  if (m_ImageScanedPageFileHeader.m_FileType != ePageFileNativePDF) {
    SetLastError(eFailed, "WritePDF File:%s m_FileType:%d ist kein PDF", szPath,
                 m_ImageScanedPageFileHeader.m_FileType);
    return Abort();
  }
  std::vector<uint8_t> document;
  bool bEdited = false;
  // A native page's document is stored as its original version, so bOriginal true yields the PDF
  // bytes.
  if (!ReadVersion(nullptr, true, document, &bEdited, "WritePDF")) return false;
  // The PDF goes through a separate serializer in the same environment; a failed write aborts it
  // instead of closing it.
  CSerializer out(szPdfPath, false, pEnv());
  if (!out.OpenWrite(0)) return SetLastError(eFailed, "WritePDF OpenWrite %s failed", szPdfPath);
  if (!out.Write(document.data(), static_cast<uint32_t>(document.size()))) {
    out.Abort();
    return SetLastError(eFailed, "WritePDF File:%s m_FileType:%d AppendTo failed", szPath,
                        m_ImageScanedPageFileHeader.m_FileType);
  }
  if (!out.Close()) return SetLastError(eFailed, "WritePDF File:%s Close failed", szPdfPath);
  return true;
}

namespace {

// The writer's encoding of a page by its colour mode; false for pages that hold no image.
bool PDFEncodingOf(int nColorMode, SPDFEncoding& encoding) {
  switch (nColorMode) {
    case eColorModeBlackWhite:
      encoding = {1, CPDFPageWriter::eCompressionCCITTG4};
      return true;
    case eColorModeAuto:
    case eColorModeGray:
    case eColorModeOriginal:
    case eColorModeText:
    case eColorModeAuto2:
    case eColorModeIllustration:
    case eColorModePhoto:
      encoding = {24, CPDFPageWriter::eCompressionJPEG};
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CScannedPageContainer::AddSizeToPDF(int nPage, const char* szPath, CPDFPageWriter& writer) {
  // Only the header is needed, so the file is closed at once; a failed close records an error but
  // the size is still registered.
  if (!ReadPageFile(szPath)) return writer.Abort();
  if (!Close()) SetLastError(eFailed, "AddToPDF File:%s Close failed", szPath);
  const auto& h = m_ImageScanedPageFileHeader;
  SPDFEncoding encoding{};
  if (!PDFEncodingOf(h.m_ColorMode, encoding)) {
    // A native PDF page abandons the writer without an error text; any other mode without an
    // encoding is error 7.
    if (h.m_ColorMode != eColorModeNativePDF) SetLastError(eInvalidData, "AddToPDF Format %d ungueltig", h.m_ColorMode);
    return writer.Abort();
  }
  // The edited version's size when there is one: original 50000 bytes and edited 42000 give 42000,
  // edited 0 gives 50000.
  const uint32_t nSize = h.m_nSizePageData2 != 0 ? h.m_nSizePageData2 : h.m_nSizePageData;
  if (!writer.AddPageSize(nPage, nSize, h.nWidth, h.nHeight, h.nDPIx, h.nDPIy, encoding.nBits, encoding.compression))
    return SetLastError(eInvalidState, "AddSizeToPDF AddPageSize failed. Page:%d", nPage);
  return true;
}

bool CScannedPageContainer::AddToPDF(const char* szPath, CPDFPageWriter& writer, const uint8_t* pText,
                                     uint32_t nTextSize) {
  // Unlike AddSizeToPDF the file stays open here, so a refusal below aborts it before abandoning
  // the writer.
  if (!ReadPageFile(szPath)) return writer.Abort();
  const auto& h = m_ImageScanedPageFileHeader;
  SPDFEncoding encoding{};
  if (!PDFEncodingOf(h.m_ColorMode, encoding)) {
    if (h.m_ColorMode != eColorModeNativePDF) SetLastError(eInvalidData, "AddToPDF Format %d ungueltig", h.m_ColorMode);
    Abort();
    return writer.Abort();
  }
  std::vector<uint8_t> image;
  bool bEdited = false;
  // bOriginal false reads the edited version, or the original when none exists; the writer gets
  // the stored bytes unchanged, with the header's size and resolution.
  if (!ReadVersion(nullptr, false, image, &bEdited, "AddToPDF")) return writer.Abort();
  if (!writer.AddPage(image.data(), static_cast<uint32_t>(image.size()), h.nWidth, h.nHeight, h.nDPIx, h.nDPIy,
                      encoding.nBits, encoding.compression, pText, nTextSize))
    return SetLastError(eFailed, "AddToPDF AddPage failed. File:%s", szPath);
  return true;
}

bool CScannedPageContainer::AddToJPG(const char* szPath, const char* szTarget, int nNumber) {
  if (!ReadPageFile(szPath)) return false;
  // Scanned pages and pages from a stored document are converted; the higher file types, native
  // documents, are refused.
  if (m_ImageScanedPageFileHeader.m_FileType > ePageFileFromContainer) {
    SetLastError(eInvalidData, "AddToJPG PDF files not supported");
    return Abort();
  }
  std::vector<uint8_t> data;
  bool bEdited = false;
  if (!ReadVersion(nullptr, false, data, &bEdited, "AddToJPG")) return false;
  cv::Mat image;
  // Decoded and re-encoded, so black-and-white G4 data also comes out as JPEG, at OpenCV's default
  // quality.
  if (!DecodeUnchanged(data, bEdited, image, "AddToJPG")) return false;
  std::vector<uint8_t> jpeg;
  try {
    if (!cv::imencode(".jpg", image, jpeg)) return SetLastError(eFailed, "AddToJPG imencode failed");
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "AddToJPG imencode cv Exception %s", e.what());
  } catch (const std::bad_alloc& e) {
    return SetLastError(eFailed, "AddToJPG imencode bad_alloc Exception  %s", e.what());
  }
  const std::string sTarget = sNumberedTarget(szTarget ? szTarget : "", nNumber);
  const EnvErrno nErr = pEnv()->WriteBytesToFile(sTarget, jpeg);
  if (nErr != kEnvOk) return SetLastError(eFailed, "AddToJPG File:%s write failed. errno:%d", sTarget.c_str(), nErr);
  return true;
}

// A stored document written out: as PDF, as JPEG files, or unpacked into the page folder.
#include <new>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/DocumentContainer.h"
#include "core/image/ImageManager.h"
#include "core/image/PDFPageWriter.h"
#include "core/image/ScannedPageContainer.h"
#include "core/image/StoredDocumentLink.h"
#include "core/store/ByteOrder.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/image/ImageDecoder.h"

namespace {

// Resolution passed to the PDF writer when a page header stores 0 in either direction.
constexpr unsigned short kDefaultDPI = 200;

// A page's image as stored; black-and-white pages must have the size their page header gives.
cv::Mat DecodeUnchanged(const uint8_t* pData, const _DocumentContainerPageHeader& page, SDecodeStatus& status) {
  // The header's columns and rows go to the decoder as the expected size; an empty Mat means
  // failure, and status says whether the bytes were merely undecodable.
  return CImageDecoder::DecodePage({pData, page.m_nImageSize}, cv::Size(page.m_Cols, page.m_Rows), status);
}

// Native pages hold a foreign document's bytes rather than a picture, so the page-folder unpacking
// never decodes them.
bool IsNativeMode(int nColorMode) { return nColorMode == eColorModeNativePDF || nColorMode == eColorModeNativeOther; }

}  // namespace

// A native PDF document holds the whole PDF as page 1's image, so those bytes are written out
// unchanged; a password cannot be applied to them and is refused first.
bool CDocumentContainer::WriteNativePDF(const char* szPath, const char* szPassword) {
  if (szPassword != nullptr && *szPassword != '\0')
    return SetLastError(eInvalidState, "Password not valid for native PDF documents");
  const uint8_t* pImage = nullptr;
  uint32_t nSize = 0;
  if (!GetPage(1, &pImage, &nSize, nullptr, nullptr)) return false;
  std::unique_ptr<CEnvFile> file;
  if (m_pEnv->OpenFile(szPath, CEnv::enOpenMode::eCreate, &file) != kEnvOk)
    return SetLastError(eNotFound, "WritePDF OpenOutput File %s failed", szPath);
  // On an append failure the file is still closed, its result ignored, so the handle is released
  // before the error is reported.
  if (file->Append({pImage, nSize}) != kEnvOk) {
    (void)file->Close();
    return SetLastError(eNotFound, "WritePDF Write File %s failed", szPath);
  }
  if (file->Close() != kEnvOk) return SetLastError(eNotFound, "WritePDF Close File failed");
  return true;
}

bool CDocumentContainer::WritePDF(const char* szPath, const char* szPassword, CPDFPageWriter* pWriter) {
  // Native documents never reach the writer, which is why pWriter may be null for them.
  if (m_nDocType == eDocumentTypePDF) return WriteNativePDF(szPath, szPassword);
  Tracer().Write(41, "CDocumentContainer::WritePDF %s", szPath ? szPath : "");
  if (pWriter == nullptr) return SetLastError(eNullPointer, "WritePDF kein PDF Writer");
  CPDFPageWriter& writer = *pWriter;
  // From here on every error path aborts the writer the caller opened, so it is not left half
  // written.
  if (m_data.empty()) {
    writer.Abort();
    return SetLastError(eNotFound, "WritePDF: aktuelles Dokument ist leer");
  }
  for (uint32_t nPage = 1; nPage <= nPagesInContainer(); ++nPage) {
    const uint8_t* pImage = nullptr;
    const uint8_t* pText = nullptr;
    _DocumentContainerPageHeader page;
    GetPageData(nPage, &pImage, &pText, &page);
    // Defaults are 24-bit JPEG; only gray and black-and-white pages change them, and any mode not
    // listed aborts.
    unsigned short nBits = 24;
    CPDFPageWriter::enCompressionType compression = CPDFPageWriter::eCompressionJPEG;
    switch (page.nColorMode) {
      case eColorModeAuto: case eColorModeOriginal: case eColorModeText: case eColorModeAuto2:
      case eColorModeIllustration:
        break;
      // Gray pages are decoded only to count channels: a single-channel image gives 8 bits, a
      // three-channel one 24.
      case eColorModeGray: {
        SDecodeStatus status;
        const cv::Mat image = DecodeUnchanged(pImage, page, status);
        if (image.empty()) {
          writer.Abort();
          // Failures other than plain undecodable data are reported through ReportDecodeFailure.
          if (!status.IsUndecodable()) return ReportDecodeFailure(*this, status, "WritePDF GRAU_PAGE imdecode");
          return SetLastError(eInvalidData, "WritePDF GRAU_PAGE imdecode failed. Size: %d", page.m_nImageSize);
        }
        nBits = image.channels() == 1 ? 8 : 24;
        break;
      }
      case eColorModeBlackWhite:
        nBits = 1;
        compression = CPDFPageWriter::eCompressionCCITTG4;
        break;
      default:
        writer.Abort();
        return SetLastError(eInvalidData,
                            "WritePDF Seite %d Format %d ungueltig. pPageHeader.Page:%d, Pages:%d, nPagesInContainer:%d",
                            nPage, page.nColorMode, page.Page, m_nPages, nPagesInContainer());
    }
    // A page without image (damaged or text only) has nothing the writer could place.
    if (page.m_nImageSize == 0) {
      writer.Abort();
      return SetLastError(eInvalidData, "WritePDF Seite %d ohne Bild", nPage);
    }
    Tracer().Write(100, "pPageHeader->m_Cols:%d, pPageHeader->m_Rows:%d", page.m_Cols, page.m_Rows);
    Tracer().Write(100, "Bittiefe:%d ", nBits);
    // Text goes along only when the page has some, as a null pointer otherwise.
    writer.AddPage(pImage, page.m_nImageSize, page.m_Cols, page.m_Rows, page.m_DPIx ? page.m_DPIx : kDefaultDPI,
                   page.m_DPIy ? page.m_DPIy : kDefaultDPI, nBits, compression,
                   page.m_nTextSize ? pText : nullptr, page.m_nTextSize);
  }
  return writer.ClosePDF(true);
}

// Each page is decoded and re-encoded as JPEG whatever its stored format; PDF documents return
// false without setting an error.
bool CDocumentContainer::WriteJPG(const char* szPath) {
  if (m_nDocType == eDocumentTypePDF) {
    Tracer().Write(3, "CDocumentContainer::WriteJPG Document is PDF Write JPG not possible %s", szPath);
    return false;
  }
  if (m_data.empty()) return SetLastError(eNotFound, "WriteJPG: aktuelles Dokument ist leer");
  const std::string sPath = szPath ? szPath : "";
  // Only a dot in the file name starts an extension: "ex.port/sub/scan" has none.
  const size_t nSlash = sPath.find_last_of('/');
  const size_t nDot = sPath.find_last_of('.');
  const bool bDotInName = nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash);
  // For "out/scan.pdf" the stem is "out/scan", so three pages give out/scan_1.jpg to
  // out/scan_3.jpg; a single page goes to the path exactly as given.
  const std::string sStem = bDotInName ? sPath.substr(0, nDot) : sPath;
  for (uint32_t nPage = 1; nPage <= nPagesInContainer(); ++nPage) {
    const uint8_t* pImage = nullptr;
    _DocumentContainerPageHeader page;
    GetPageData(nPage, &pImage, nullptr, &page);
    SDecodeStatus status;
    const cv::Mat image = DecodeUnchanged(pImage, page, status);
    if (image.empty() && !status.IsUndecodable())
      return ReportDecodeFailure(*this, status, "CDocumentContainer::WriteJPG imdecode");
    if (image.empty()) return SetLastError(eInvalidData, "CDocumentContainer::WriteJPG imdecode failed %d", nPage);
    std::vector<uint8_t> jpeg;
    // imencode can throw OpenCV exceptions or bad_alloc; both become errors instead of leaving the
    // container.
    try {
      if (!cv::imencode(".jpg", image, jpeg)) return SetLastError(eFailed, "CDocumentContainer::WriteJPG imwrite failed %s", "");
    } catch (const cv::Exception& e) {
      return SetLastError(eFailed, "CDocumentContainer::WriteJPG imwrite failed %s", e.what());
    } catch (const std::bad_alloc& e) {
      return SetLastError(eOutOfMemory, "CDocumentContainer::WriteJPG imwrite bad_alloc Exception  %s", e.what());
    }
    const std::string sTarget = nPagesInContainer() == 1 ? sPath : sStem + "_" + std::to_string(nPage) + ".jpg";
    // A failed write stops at that page; files already written for earlier pages remain.
    if (m_pEnv->WriteBytesToFile(sTarget, jpeg) != kEnvOk)
      return SetLastError(eFailed, "CDocumentContainer::WriteJPG imwrite failed %s", sTarget.c_str());
  }
  return true;
}

// Pages without text write nothing and succeed; otherwise the stored text record is loaded into a
// page builder and written to the engine's text file name for the page.
bool CDocumentContainer::WritePageText(CImageManager& engine, uint32_t nPage) {
  const uint8_t* pText = nullptr;
  _DocumentContainerPageHeader page;
  GetPageData(nPage, nullptr, &pText, &page);
  if (page.m_nTextSize == 0) return true;
  COCRTextePageBuilder builder(m_pEnv);
  if (!builder.LoadDocumentPage(pText, page.m_nTextSize) ||
      !builder.WriteOCRFile(engine.sFilenameTextFile(nPage).c_str()))
    return SetLastError(builder);
  return true;
}

// Scanned pages become a page file plus a thumbnail decoded from the same bytes; native pages
// become a native document file only.
bool CDocumentContainer::WritePageFileForDir(CImageManager& engine, uint32_t nPage) {
  const uint8_t* pImage = nullptr;
  _DocumentContainerPageHeader page;
  GetPageData(nPage, &pImage, nullptr, &page);
  const std::span<const uint8_t> image(pImage, page.m_nImageSize);
  CScannedPageContainer pageFile(m_pEnv);
  // A native document keeps its own file type, so that the page folder is recognised as one again;
  // it has no picture to make a thumbnail of.
  if (IsNativeMode(page.nColorMode) || m_nDocType != eDocumentTypeScan) {
    // A native page without bytes, such as a text-only page, writes no file and still succeeds.
    if (image.empty()) return true;
    if (!pageFile.WriteNativeDocFile(engine.sFilenameOrgCutFile(nPage).c_str(), static_cast<int>(m_nDocType), image))
      return SetLastError(pageFile);
    return true;
  }
  // The page file is built from the header and the stored bytes without decoding them.
  if (!pageFile.WriteDocPage(engine.sFilenameOrgCutFile(nPage).c_str(), page, image)) {
    SetLastError(pageFile);
    // Page numbers in these messages count from 0.
    return SetLastError(eInvalidData, "ScannedPageContainer.WriteDocPage failed. Size: %d, nPage:%d von %d",
                        page.m_nImageSize, nPage - 1, m_nPages);
  }
  SDecodeStatus status;
  const cv::Mat decoded = DecodeUnchanged(pImage, page, status);
  if (decoded.empty() && !status.IsUndecodable()) return ReportDecodeFailure(*this, status, "StoreToDir imdecode");
  if (decoded.empty())
    return SetLastError(eInvalidData, "StoreToDir imdecode failed. Size: %d, nPage:%d von %d", page.m_nImageSize,
                        nPage - 1, m_nPages);
  // The thumbnail is made from the decoded picture and written under the page's stamp file name.
  if (!engine.WriteStamp(false, decoded, engine.sFilenameStampFile(nPage).c_str()))
    return SetLastError(eInvalidData, "StoreToDir WriteStamp failed. Size: %d, nPage:%d von %d", page.m_nImageSize,
                        nPage - 1, m_nPages);
  return true;
}

// Pages are unpacked in order and the first failure stops the loop, leaving earlier pages' files
// in the folder.
bool CDocumentContainer::StoreToDir(CImageManager& engine, bool bTextOnly) {
  if (m_data.empty())
    return SetLastErrorDetails(eNotFound, "StoreToDir: aktuelles Dokument ist leer", "AccessKey:%d", m_nAccessKey);
  for (uint32_t nPage = 1; nPage <= nPagesInContainer(); ++nPage) {
    if (!bTextOnly && !WritePageFileForDir(engine, nPage)) return false;
    if (!WritePageText(engine, nPage)) return false;
  }
  return true;
}

bool CDocumentContainer::ReplaceVolltextData(CStoredDocumentLink& link) {
  if (m_data.empty()) return SetLastError(eInvalidData, "ReplaceVolltextData m_data == NULL");
  // The key's words go before any page is read, so pages whose text is missing or under four bytes
  // are simply absent from the index afterwards.
  link.FulltextRemove(m_nAccessKey);
  uint32_t nWords = 0;
  for (uint32_t nPage = 1; nPage <= nPagesInContainer(); ++nPage) {
    const uint8_t* pText = nullptr;
    uint32_t nSize = 0;
    // GetPageText moves the cursor on each page; failures and short records are skipped, not
    // reported.
    if (!GetPageText(nPage, &pText, &nSize) || nSize < sizeof(uint32_t)) continue;
    // The first four bytes of an accepted record are read as a little-endian count and summed only
    // for the trace.
    if (link.FulltextAddPageData(m_nAccessKey, pText, nSize)) nWords += LoadLE32(pText);
  }
  // Needed because GetPageText left the cursor on the last page.
  if (nPagesInContainer() != 0) MoveCursor(1);
  // The index is saved even when no page added text, so the removal above takes effect.
  if (!link.FulltextSave()) return SetLastError(eInvalidData, "ReplaceVolltextData VolltextDB.Save failed");
  Tracer().Write(41, "ReplaceVolltextData m_nAccessKey:%d, Texte:%d hinzu gef\xFCgt", m_nAccessKey, nWords);
  return true;
}

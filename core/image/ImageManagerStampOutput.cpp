// Stamps of stored documents and of taken pages, the temporary thumbnail, stamps handed out as
// JPEG or RGBA, and the preview bitmaps of the current image.
#include <cerrno>
#include <memory>
#include <new>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/Format.h"
#include "core/foundation/HostCallbacks.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"
#include "core/image/ImageDecoder.h"

namespace {

// Up to 20 tries 100 ms apart, so GetStampJPG waits about two seconds at most for a missing stamp.
constexpr int kStampRetries = 20;
constexpr uint32_t kStampRetryMillis = 100;
// Length in pixels of the longer side of the temporary thumbnail.
constexpr double kThumbnailSide = 400.0;
constexpr int kThumbnailQuality = 90;
constexpr int kPlaceholderCols = 800;
constexpr int kPlaceholderRows = 600;

// Bits of nOrgFileMode in WritePageStamp. They combine; for example, 7 writes the stamp, the photo
// and the page file.
enum enPageStampBits : int { eBitStamp = 1, eBitPhoto = 2, eBitPageFile = 4, eBitInsert = 8 };

// A native document the host cannot render is shown as a black page with "PDF" on it.
cv::Mat PlaceholderPage() {
  cv::Mat page(kPlaceholderRows, kPlaceholderCols, CV_8UC3, cv::Scalar::all(0));
  int nBaseline = 0;
  const cv::Size text = cv::getTextSize("PDF", cv::FONT_HERSHEY_DUPLEX, 10, 4, &nBaseline);
  cv::putText(page, "PDF", cv::Point((kPlaceholderCols - text.width) / 2, (kPlaceholderRows + text.height) / 2),
              cv::FONT_HERSHEY_DUPLEX, 10, cv::Scalar(255, 255, 255), 4, cv::LINE_8);
  return page;
}

// IMREAD_UNCHANGED keeps the stored channel count, including alpha or a single grey channel, which
// GetStampEx converts later.
cv::Mat DecodeUnchanged(const uint8_t* pData, size_t nSize, SDecodeStatus& status) {
  return CImageDecoder::Decode({pData, nSize}, cv::IMREAD_UNCHANGED, status);
}

}  // namespace

// There is one stamp file per document access key in the docStamps folder. The path is built in a
// fixed buffer of kMaxPath characters.
std::string CImageManager::sFilenameDocStampFile(uint32_t nAccessKey) const {
  char szName[kMaxPath];
  FormatC(szName, sizeof szName, "%s%s/StampImage_%u.dat", sAppPath.c_str(), "/docStamps", nAccessKey);
  Tracer().Write(41, "sFilenameStampFile %s", szName);
  return szName;
}

// Makes the document stamp from page 1. A scan page is decoded directly, and any other format is
// rendered to JPEG through FirstPDFPageJPG. If that yields nothing, the placeholder page stands in
// so the document still gets a stamp.
bool CImageManager::WriteStamp(CDocumentContainer& document, uint32_t nAccessKey) {
  Tracer().Write(41, "WriteStamp m_AktDocument.AktDocFormat():%d", document.AktDocFormat());
  const uint8_t* pPage = nullptr;
  uint32_t nPageSize = 0;
  if (!document.GetPage(1, &pPage, &nPageSize, nullptr, nullptr)) return SetLastError(document);
  cv::Mat image;
  SDecodeStatus status;
  if (document.AktDocFormat() == eDocumentTypeScan) {
    image = DecodeUnchanged(pPage, nPageSize, status);
    if (image.empty() && !status.IsUndecodable()) return ReportDecodeFailure(*this, status, "BackgroudDocLoaded imdecode");
    if (image.empty()) {
      Tracer().Write(3, "BackgroudDocLoaded LoadFromMemory imdecode failed.Size: %d", int(nPageSize));
      return false;
    }
  } else {
    uint8_t* pJpeg = nullptr;
    int nJpeg = 0;
    FirstPDFPageJPG(pPage, static_cast<int>(nPageSize), &pJpeg, &nJpeg);
    if (pJpeg == nullptr || nJpeg <= 0) {
      Tracer().Write(3, "BackgroudDocLoaded != Image m_AktDocument.AktDocFormat():%d", document.AktDocFormat());
      try {
        image = PlaceholderPage();
      } catch (const std::bad_alloc& e) {
        return SetLastError(eOutOfMemory, "BackgroudDocLoaded FirstPDFPageJPG imdecode  bad_alloc Exception  %s",
                            e.what());
      }
    } else {
      image = DecodeUnchanged(pJpeg, static_cast<size_t>(nJpeg), status);
      if (image.empty() && !status.IsUndecodable())
        return ReportDecodeFailure(*this, status, "BackgroudDocLoaded FirstPDFPageJPG imdecode");
      if (image.empty()) {
        Tracer().Write(3, "BackgroudDocLoaded FirstPDFPageJPG imdecode failed.Size: %d", nJpeg);
        return false;
      }
    }
  }
  // The stamp is fitted into the unturned box and stored under the access key.
  const std::string sStamp = sFilenameDocStampFile(nAccessKey);
  if (!WriteStamp(false, image, sStamp.c_str()))
    return SetLastError(eFailed, "BackgroudDocLoaded WriteStamp to:%s failed. cols:%d, rows:%d, channels:%d",
                        sStamp.c_str(), image.cols, image.rows, image.channels());
  return true;
}

// Checks and decodes the page JPEG, then writes what the bits of nOrgFileMode ask for. With mode
// 0, only the decode check and the page count update happen. A null or empty buffer is accepted
// without doing anything.
bool CImageManager::WritePageStamp(const uint8_t* pJpeg, int nSize, uint32_t nPage, int nOrgFileMode) {
  Tracer().Write(41, "WritePageStamp Page:%d m_nPages:%d, bOrgFile:%d", nPage, m_nPages, nOrgFileMode);
  if (pJpeg == nullptr || nSize <= 0) return true;
  // With 3 pages, page numbers 1 to 4 are accepted and 5 is refused. Inserts skip this check,
  // since their number comes from the current page.
  const bool bInsert = (nOrgFileMode & eBitInsert) != 0;
  // A page beyond the one after the last would leave a gap in the stack.
  if (!bInsert && (nPage == 0 || nPage > m_nPages + 1))
    return SetLastError(eInvalidData, "WritePageStamp Page:%d ungueltig. Pages:%d", nPage, m_nPages);
  SDecodeStatus status;
  cv::Mat image = DecodeUnchanged(pJpeg, static_cast<size_t>(nSize), status);
  if (image.empty() && !status.IsUndecodable()) return ReportDecodeFailure(*this, status, "WritePageStamp imdecode");
  if (image.empty()) return SetLastError(eInvalidData, "WritePageStamp imdecode failed.");
  if (nOrgFileMode != 0) {
    std::string sPhoto;
    if (bInsert) {
      sPhoto = sNewFilenameOrgFile();
      if (sPhoto.empty()) return false;
      // With the insert bit, the page written is m_nAktPage, read after sNewFilenameOrgFile has
      // chosen the name.
      nPage = m_nAktPage;
    } else {
      sPhoto = sFilenameOrgFile(nPage);
    }
    // The photo file holds the JPEG bytes exactly as received, not the decoded image.
    if (nOrgFileMode & eBitPhoto) {
      CSerializer writer(sPhoto.c_str(), false, m_pEnv);
      if (!writer.OpenWrite(0)) return SetLastError(eFailed, "WritePageStamp OrgImage Open failed");
      if (!writer.Write(pJpeg, static_cast<uint32_t>(nSize))) {
        writer.Abort();
        return SetLastError(eFailed, "WritePageStamp OrgImage Write failed");
      }
      if (!writer.Close(false)) return SetLastError(eFailed, "WritePageStamp OrgImage Close failed");
    }
    if (nOrgFileMode & eBitPageFile) {
      CScannedPageContainer page(m_pEnv);
      if (!page.WritePage(sFilenameOrgCutFile(nPage).c_str(), true, image, eColorModeOriginal, 200, 200))
        return SetLastError(page);
    }
    // The document counts as changed once any file was written, even if the stamp below then
    // fails.
    m_bAktDocChanged = true;
    if ((nOrgFileMode & eBitStamp) && !WriteStamp(false, image, sFilenameStampFile(nPage).c_str())) return false;
  }
  // Writing page 4 of 3 raises the count to 4; writing an existing page leaves the count as it is.
  m_nPages = std::max(m_nPages, nPage);
  return true;
}

// Writes a JPEG thumbnail of the current image to the internal Temp folder, named after the
// current page. Returns false when no image is loaded.
bool CImageManager::WritePageStampSDK() {
  CImageLockGuard lock(*this, "WritePageStampSDK");
  if (m_Image.empty()) return false;
  const std::string sFile = sInternalAppPath + "/Temp/Thumbnail" + std::to_string(m_nAktPage) + ".jpg";
  std::vector<uint8_t> jpeg;
  try {
    // Scales so the longer side becomes 400. 4000 by 3000 gives a factor of 0.1 and 400 by 300,
    // while 200 by 100 gives 2 and is enlarged to 400 by 200.
    const double f = kThumbnailSide / std::max(m_Image.cols, m_Image.rows);
    cv::Mat thumbnail;
    cv::resize(m_Image, thumbnail, cv::Size(), f, f, cv::INTER_AREA);
    if (!cv::imencode(".jpg", thumbnail, jpeg, {cv::IMWRITE_JPEG_QUALITY, kThumbnailQuality})) return false;
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "WritePageStampSDK imwrite failed %s", e.what());
  }
  return m_pEnv->WriteBytesToFile(sFile, jpeg) == kEnvOk;
}

// Returns the stored stamp JPEG, decrypted, in a buffer from ExternDataAlloc that the caller then
// owns. Outputs are cleared first, so any failure leaves null and 0.
bool CImageManager::GetStampJPG(bool bPage, uint32_t nKey, uint8_t** ppOut, int* pnSize, bool bRetryText) {
  *ppOut = nullptr;
  *pnSize = 0;
  const std::string sStamp = bPage ? sFilenameStampFile(nKey) : sFilenameDocStampFile(nKey);
  CSerializer reader(sStamp.c_str(), false, m_pEnv);
  bool bMissing = false;
  bool bOpen = reader.OpenReadCheckExists(&bMissing);
  // A stamp may be on its way through its temporary file: wait for it a little.
  for (int nTry = 0; !bOpen && bMissing && nTry < kStampRetries; ++nTry) {
    m_pEnv->SleepMillis(kStampRetryMillis);
    bOpen = reader.OpenReadCheckExists(&bMissing);
  }
  // Open failures other than a missing file are not retried. A file still missing after all tries
  // is reported with ENOENT, and bRetryText chooses the message.
  if (!bOpen) {
    if (bMissing)
      return SetLastErrorDetails(eFailed, bRetryText ? "GetStampJPG Retrys \xFC" "berschritten" : "GetStampJPG failed",
                                 "AccessKey:%d, errno:%d", nKey, ENOENT);
    return SetLastErrorDetails(eFailed, "GetStampJPG File not Exists", "AccessKey:%d", nKey);
  }
  uint8_t* pBlob = nullptr;
  uint32_t nBlob = 0;
  if (!reader.ReadBlobEncrypted(&pBlob, &nBlob, CSerializer::eStampImage)) return SetLastError(reader);
  // The decrypted blob is released with free on every return from here on, after it has been
  // copied.
  std::unique_ptr<uint8_t, decltype(&free)> blob(pBlob, &free);
  uint8_t* pBuffer = static_cast<uint8_t*>(ExternDataAlloc(nBlob));
  if (pBuffer == nullptr) return SetLastError(eOutOfMemory, "GetStampJPG ExternDataAlloc %d failed", int(nBlob));
  std::memcpy(pBuffer, pBlob, nBlob);
  *ppOut = pBuffer;
  *pnSize = static_cast<int>(nBlob);
  return true;
}

// Copies the stamp as RGBA rows into pBuffer. Returns -1 on error and 0 when copied. Returns 1
// when *pnWidth and *pnHeight differ from the stamp, writing the real size back so the caller can
// call again with a fitting buffer.
int CImageManager::GetStampEx(bool bPage, uint32_t nKey, uint8_t* pBuffer, int* pnWidth, int* pnHeight,
                              int nRowBytes) {
  const std::string sStamp = bPage ? sFilenameStampFile(nKey) : sFilenameDocStampFile(nKey);
  CSerializer reader(sStamp.c_str(), false, m_pEnv);
  uint8_t* pBlob = nullptr;
  uint32_t nBlob = 0;
  if (!reader.OpenRead() || !reader.ReadBlobEncrypted(&pBlob, &nBlob, CSerializer::eStampImage)) {
    SetLastError(reader);
    return -1;
  }
  std::unique_ptr<uint8_t, decltype(&free)> blob(pBlob, &free);
  SDecodeStatus status;
  cv::Mat image = DecodeUnchanged(pBlob, nBlob, status);
  if (image.empty() && !status.IsUndecodable()) {
    ReportDecodeFailure(*this, status, "GetStampEx imdecode");
    return -1;
  }
  if (image.empty()) {
    SetLastError(eInvalidData, "GetStampEx imdecode failed. Size: %d %s", int(nBlob), sStamp.c_str());
    return -1;
  }
  Tracer().Write(41, "GetDocStampEx cols:%d, rows:%d, channels:%d", image.cols, image.rows, image.channels());
  if (image.cols != *pnWidth || image.rows != *pnHeight) {
    Tracer().Write(41, "GetDocStampEx Size passt nicht *pWidth%d, Image.cols:%d *pHeight:%d Image.rows:%d Image.channels():%d !=4",
                   *pnWidth, image.cols, *pnHeight, image.rows, image.channels());
    *pnWidth = image.cols;
    *pnHeight = image.rows;
    return 1;
  }
  // Three-channel and one-channel stamps become RGBA; a four-channel stamp is taken as it is.
  if (image.channels() == 3) cv::cvtColor(image, image, cv::COLOR_BGR2RGBA);
  else if (image.channels() == 1) cv::cvtColor(image, image, cv::COLOR_GRAY2RGBA);
  if (image.channels() != 4) {
    SetLastError(eInvalidData, "GetDocStampEx ungueltige Channels Format cols:%d, rows:%d, channels:%d !=4", image.cols,
                 image.rows, image.channels());
    return -1;
  }
  // nRowBytes must equal the width times 4 exactly, so padded rows are refused. For example, a
  // 120-wide stamp needs nRowBytes 480.
  if (image.cols * 4 != nRowBytes || pBuffer == nullptr) {
    SetLastError(eInvalidData, "GetDocStampEx ungueltiges Format line_size:%d != RowBytes:%d", image.cols * 4, nRowBytes);
    return -1;
  }
  for (int y = 0; y < image.rows; ++y) std::memcpy(pBuffer + size_t(y) * nRowBytes, image.ptr(y), nRowBytes);
  return 0;
}

// Moves page 1's stamp into place as the stamp of the document with that key. After success, the
// page stamp file is gone.
bool CImageManager::CopyPageStampToDoc(uint32_t nAccessKey, bool bRemoveOld) {
  const std::string sDocStamp = sFilenameDocStampFile(nAccessKey);
  const std::string sPageStamp = sFilenameStampFile(1);
  if (bRemoveOld) {
    const EnvErrno nErr = m_pEnv->RemoveFile(sDocStamp);
    if (nErr != kEnvOk) SetLastErrorDetails(eFailed, "CopyPageStampToDoc remove", "%s errno:%d", sDocStamp.c_str(), nErr);
  }
  EnvErrno nErr = m_pEnv->RenameFile(sPageStamp, sDocStamp);
  if (nErr == kEnvOk) return true;
  // Only EEXIST leads to a second try: the old document stamp is deleted and the rename is
  // repeated. eNotMovedIntoPlace is recorded first as the last error and stays there even when the
  // second rename succeeds.
  if (nErr != EEXIST)
    return SetLastErrorDetails(eFailed, "CopyPageStampToDoc rename", " %s-> %s errno:%d", sPageStamp.c_str(),
                               sDocStamp.c_str(), nErr);
  SetLastError(eNotMovedIntoPlace,
               "CopyPageStampToDoc %s kann nicht in %s umbenannt werden errno:%d. Alte Datei wird gel\xF6scht",
               sPageStamp.c_str(), sDocStamp.c_str(), nErr);
  nErr = m_pEnv->RemoveFile(sDocStamp);
  if (nErr != kEnvOk)
    return SetLastError(eFailed, "CopyPageStampToDoc DestFile %s kann nicht gel\xF6scht werden. errno:%d ",
                        sDocStamp.c_str(), nErr);
  nErr = m_pEnv->RenameFile(sPageStamp, sDocStamp);
  if (nErr != kEnvOk)
    return SetLastError(eFailed, "CopyPageStampToDoc File %s kann nicht nach L\xF6schen in %s umbenannt werden. errno:%d ",
                        sPageStamp.c_str(), sDocStamp.c_str(), nErr);
  return true;
}

// Calls MakeStampBitmaps and, if it fails, frees any bitmap it had already made.
bool CImageManager::Stamp(uint8_t** ppColour, int* pnColour, uint8_t** ppGrey, int* pnGrey, uint8_t** ppBlackWhite,
                          int* pnBlackWhite, int nWidth, int nHeight) {
  if (MakeStampBitmaps(ppColour, pnColour, ppGrey, pnGrey, ppBlackWhite, pnBlackWhite, nWidth, nHeight)) return true;
  // All three or none: the caller frees only what a successful call hands out.
  for (uint8_t** pp : {ppColour, ppGrey, ppBlackWhite}) {
    free(*pp);
    *pp = nullptr;
  }
  *pnColour = *pnGrey = *pnBlackWhite = 0;
  return false;
}

// Makes three bitmaps of the current image at exactly nWidth by nHeight, without keeping the
// aspect ratio: colour, grey and black-and-white, each at 32 bits per pixel. The image lock is
// held until all three are made.
bool CImageManager::MakeStampBitmaps(uint8_t** ppColour, int* pnColour, uint8_t** ppGrey, int* pnGrey,
                                     uint8_t** ppBlackWhite, int* pnBlackWhite, int nWidth, int nHeight) {
  CImageLockGuard lock(*this, "Stamp");
  *ppColour = *ppGrey = *ppBlackWhite = nullptr;
  *pnColour = *pnGrey = *pnBlackWhite = 0;
  if (m_Image.empty()) return SetLastError(eNotFound, "CImageManager::ToBitmap Image leer");
  cv::Mat scaled;
  cv::Mat grey;
  cv::Mat blackWhite;
  try {
    cv::resize(m_Image, scaled, cv::Size(nWidth, nHeight), 0, 0, cv::INTER_LINEAR);
    if (!ToBitmap(scaled, ppColour, pnColour, 32, false)) return false;
    cv::Mat oneChannel;
    // The grey image is expanded back to four channels, so ToBitmap gets the same layout as for
    // the colour bitmap.
    cv::cvtColor(scaled, oneChannel, scaled.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    cv::cvtColor(oneChannel, grey, cv::COLOR_GRAY2BGRA);
    if (!ToBitmap(grey, ppGrey, pnGrey, 32, false)) return false;
    // The image is blurred before the threshold at 127, so single noisy pixels do not turn into
    // isolated black or white dots.
    cv::GaussianBlur(grey, blackWhite, cv::Size(5, 5), 0, 0, cv::BORDER_REFLECT);
    cv::threshold(blackWhite, blackWhite, 127, 255, cv::THRESH_BINARY);
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "Stamp %s", e.what());
  }
  return ToBitmap(blackWhite, ppBlackWhite, pnBlackWhite, 32, false);
}

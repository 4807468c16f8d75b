// Page intake: camera pixels, encoded images and image files become pages with their photo file
// OrgImage_N.jpg; the file loads of the worker threads also write page file and thumbnail.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ColorMode.h"
#include "core/image/ImageDecoder.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

namespace {

// JPEG quality of every photo file, the top of the 0 to 100 scale.
constexpr int kPhotoQuality = 100;
// Resolution written for both axes of pages made from files.
constexpr int kPageDPI = 200;
// Longer side of the preview written by WritePreview, in pixels.
constexpr int kIntakePreviewSide = 400;
// The bit count of a bitmap's information header: a 16-bit word at byte 28.
constexpr int kBitCountOffset = 28;
// The buffer must reach past both bit-count bytes: 28 + 2 = 30 bytes.
constexpr int kBitmapHeaderMinSize = kBitCountOffset + 2;

// Runs one step on the image library; its exceptions become error 1 "<operation> <verb>  cv
// Exception ...", those of memory error 10 "<operation> <verb>  bad_alloc Exception  ...".
template <class Step>
bool GuardImageStep(CErrorHandler& handler, const char* szOperation, const char* szVerb, Step step) {
  try {
    step();
    return true;
  } catch (const cv::Exception& e) {
    return handler.SetLastError(eFailed, "%s %s  cv Exception %s", szOperation, szVerb, e.what());
  } catch (const std::bad_alloc& e) {
    return handler.SetLastError(eOutOfMemory, "%s %s  bad_alloc Exception  %s", szOperation, szVerb, e.what());
  } catch (...) {
    return handler.SetLastError(eFailed, "%s %s  Unknown Exception", szOperation, szVerb);
  }
}

// Photo files keep every detail: the highest JPEG quality and no other encoder parameter.
bool WriteJpeg100(CEnv& env, const std::string& sPath, const cv::Mat& image) {
  // The JPEG is encoded in memory and then written through the environment; a failed encode
  // returns false before any file is touched.
  std::vector<uint8_t> jpeg;
  if (!cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, kPhotoQuality})) return false;
  return env.WriteBytesToFile(sPath, jpeg) == kEnvOk;
}

// Wraps the caller's bytes without copying them. A null pointer or a size of zero or less gives an
// empty span, which the decoder sees as no data.
std::span<const uint8_t> Borrowed(const uchar* data, int size) {
  if (data == nullptr || size <= 0) return {};
  return {data, static_cast<size_t>(size)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Photos into the current page

bool CImageManager::LoadOrgJPEGCamera(uchar* data, int bytesPerRow, int width, int height, bool bSwappedDimensions,
                                      bool bReplace, int cropX, int cropY, int cropWidth, int cropHeight) {
  static constexpr const char* kOperation = "LoadOrgJPEGCamera";
  Tracer().Write(41, "LoadOrgJPEGCamera");
  // The document is marked changed, and the page being edited is saved before the lock is taken
  // and m_Image is replaced.
  m_bAktDocChanged = true;
  SaveDirtyPage();
  // The guard holds for the rest of the load, up to and including the photo write.
  CImageLockGuard lock(*this, kOperation);
  // A non-zero row stride selects the browser frame layout. Otherwise data is read as tightly
  // packed BGRA pixels, width by height.
  if (bytesPerRow != 0) {
    if (!ConvertBrowserStackImage(data, bytesPerRow, width, height)) return false;
  } else if (!GuardImageStep(*this, kOperation, "imdecode", [&] {
               // Released first, so a null buffer or a zero size leaves m_Image empty and the
               // check below reports it.
               m_Image.release();
               if (data != nullptr && width > 0 && height > 0)
                 cv::cvtColor(cv::Mat(height, width, CV_8UC4, data), m_Image, cv::COLOR_BGRA2BGR);
             })) {
    return false;
  }
  if (m_Image.empty()) return SetLastError(eInvalidData, "LoadOrgJPEGCamera imdecode failed. Size:%d", bytesPerRow);
  // The crop is cloned, so m_Image owns just the cut pixels. A rectangle outside the picture makes
  // the image library throw, which becomes an error; a zero width or height means no crop.
  if (cropWidth > 0 && cropHeight > 0 &&
      !GuardImageStep(*this, kOperation, "imdecode",
                      [&] { m_Image = m_Image(cv::Rect(cropX, cropY, cropWidth, cropHeight)).clone(); }))
    return false;
  // bReplace overwrites the photo of the current page; otherwise the photo goes to a new page.
  return StoreTakenPhoto(kOperation, "", bSwappedDimensions, bReplace);
}

// Turns a browser frame of 4-byte pixels, alpha first, with bytesPerRow bytes per row, into a
// 3-channel BGR picture in m_Image.
bool CImageManager::ConvertBrowserStackImage(uchar* data, int bytesPerRow, int width, int height) {
  static constexpr const char* kOperation = "ConvertBrowserStackImage";
  // Computed in 64 bits and clamped to the int range; the value is only used in traces and errors.
  const int nSize = static_cast<int>(std::clamp<int64_t>(int64_t{bytesPerRow} * height, INT32_MIN, INT32_MAX));
  Tracer().Write(41, "ConvertBrowserStackImage  BytesPerRow:%d, height:%d, nSize:%d", bytesPerRow, height, nSize);
  // Row padding is not part of the picture: only width pixels of each row are taken.
  const int nRowPixels = bytesPerRow / 4;
  // A width outside 1 to the row's pixel count falls back to the whole row. With bytesPerRow 4096
  // the row holds 1024 pixels, so width 1000 keeps 1000 columns, while 0 or 1100 takes 1024.
  const int nCols = width > 0 && width <= nRowPixels ? width : nRowPixels;
  if (!GuardImageStep(*this, kOperation, "imdecode", [&] {
        m_Image.release();
        if (data == nullptr || nCols <= 0 || height <= 0) return;
        // Wraps the caller's buffer with its row stride and copies nothing; mixChannels reads from
        // it directly.
        const cv::Mat argb(height, nCols, CV_8UC4, data, static_cast<size_t>(bytesPerRow));
        m_Image.create(height, nCols, CV_8UC3);
        // Source bytes alpha, red, green, blue; target blue, green, red.
        static constexpr int kFromTo[] = {3, 0, 2, 1, 1, 2};
        cv::mixChannels(&argb, 1, &m_Image, 1, kFromTo, 3);
      }))
    return false;
  if (m_Image.empty()) return SetLastError(eInvalidData, "ConvertBrowserStackImage imdecode failed. Size:%d", nSize);
  Tracer().Write(41, "ConvertBrowserStackImage converted cols:%d, rows:%d, channels:%d", m_Image.cols, m_Image.rows,
                 m_Image.channels());
  return true;
}

// Decodes with the channels as stored. A failure the decoder gives a reason for, other than
// undecodable, goes to ReportDecodeFailure; any other empty result is invalid data carrying the
// size.
bool CImageManager::DecodeEncodedImage(const char* szOperation, uchar* data, int size) {
  m_Image.release();
  SDecodeStatus status;
  m_Image = CImageDecoder::Decode(Borrowed(data, size), cv::IMREAD_UNCHANGED, status);
  if (m_Image.empty() && !status.IsUndecodable())
    return ReportDecodeFailure(*this, status, (std::string(szOperation) + " imdecode").c_str());
  if (m_Image.empty()) return SetLastError(eInvalidData, "%s imdecode failed. Size:%d", szOperation, size);
  return true;
}

// width and height are only traced. The decoded photo is cropped and then stored as a new page or
// over the current one.
bool CImageManager::LoadOrgJPEG(uchar* data, int size, int width, int height, bool bSwappedDimensions, int cropX,
                                int cropY, int cropWidth, int cropHeight, bool bReplace) {
  static constexpr const char* kOperation = "LoadOrgJPEG";
  Tracer().Write(41, "LoadOrgJPEG Size:%d, width:%d, height:%d", size, width, height);
  m_bAktDocChanged = true;
  SaveDirtyPage();
  CImageLockGuard lock(*this, kOperation);
  if (!DecodeEncodedImage(kOperation, data, size)) return false;
  // The crop works as in LoadOrgJPEGCamera: both sides must be at least 1, or nothing is cut.
  if (cropWidth >= 1 && cropHeight >= 1 &&
      !GuardImageStep(*this, kOperation, "imdecode",
                      [&] { m_Image = m_Image(cv::Rect(cropX, cropY, cropWidth, cropHeight)).clone(); }))
    return false;
  return StoreTakenPhoto(kOperation, " LoadOrgJPEG", bSwappedDimensions, bReplace);
}

// Always adds a new page: the photo is stored with bReplace false, then the preview is written for
// the current page number.
bool CImageManager::LoadOrgJPEGSDK(uchar* data, int size, int width, int height, bool bSwappedDimensions) {
  static constexpr const char* kOperation = "LoadOrgJPEGSDK";
  Tracer().Write(41, "LoadOrgJPEGSDK Size:%d, width:%d, height:%d", size, width, height);
  m_bAktDocChanged = true;
  SaveDirtyPage();
  CImageLockGuard lock(*this, kOperation);
  if (!DecodeEncodedImage(kOperation, data, size)) return false;
  // A page without its photo is of no use to the host, whatever the preview: both must be written.
  if (!StoreTakenPhoto(kOperation, " LoadOrgJPEG", bSwappedDimensions, false)) return false;
  return WritePreview(kOperation);
}

// Shared end of the photo loads. It turns m_Image if asked, picks the file name and writes the
// photo as JPEG.
bool CImageManager::StoreTakenPhoto(const char* szOperation, const char* szWriteTag, bool bSwappedDimensions,
                                    bool bReplace) {
  if (bSwappedDimensions) {
    Tracer().Write(41, "%s  bSwappedDimensions Mat cols:%d, rows:%d, channels:%d", szOperation, m_Image.cols,
                   m_Image.rows, m_Image.channels());
    // A clockwise turn swaps the sides: 3000 wide by 4000 high becomes 4000 by 3000.
    if (!GuardImageStep(*this, szOperation, "imdecode", [&] { cv::rotate(m_Image, m_Image, cv::ROTATE_90_CLOCKWISE); }))
      return false;
  }
  Tracer().Write(41, "%s Image Mat cols:%d, rows:%d, channels:%d", szOperation, m_Image.cols, m_Image.rows,
                 m_Image.channels());
  std::string sPhoto;
  if (!bReplace)
    sPhoto = sNewFilenameOrgFile();
  else if (m_nAktPage != 0)  // without a current page there is no photo to replace
    sPhoto = sFilenameOrgFile(m_nAktPage);
  // Reached when no new name is free, or when a replace is asked for with no current page.
  if (sPhoto.empty()) return SetLastError(eFailed, "%s failed, Seitenspeicher nicht konsistent", szOperation);
  // The page counts as stored and not dirty before the write, also when the write then fails.
  m_AktImageMode = eImageAsStored;
  bPageIsDiry = false;
  bool bWritten = false;
  try {
    bWritten = WriteJpeg100(*m_pEnv, sPhoto, m_Image);
  } catch (const std::exception& e) {
    // Only an exception leaves here with the write tag. A plain false write goes on below, is
    // recorded, is traced at level 3 and returns false.
    return SetLastError(eFailed, "%s%s sFilename:%s, %s", szOperation, szWriteTag, sPhoto.c_str(), e.what());
  }
  if (!bWritten)
    SetLastError(eFailed, "%s WriteOrgFile imwrite failed cols:%d, rows:%d, channels:%d %s", szOperation,
                 m_Image.cols, m_Image.rows, m_Image.channels(), sPhoto.c_str());
  Tracer().Write(bWritten ? 41 : 3, "%s StoreOriginal cols:%d, rows:%d, channels:%d rc:%d", szOperation, m_Image.cols,
                 m_Image.rows, m_Image.channels(), bWritten);
  return bWritten;
}

// The preview goes into the internal Temp folder and is named by the current page number.
bool CImageManager::WritePreview(const char* szOperation) {
  const std::string sPath = sInternalAppPath + "/Temp/Thumbnail" + std::to_string(m_nAktPage) + ".jpg";
  bool bWritten = false;
  try {
    // The longer side is scaled to 400 pixels: 4000 by 3000 gives factor 0.1 and a 400 by 300
    // preview, and smaller images are scaled up.
    const double dFactor = double(kIntakePreviewSide) / std::max(m_Image.rows, m_Image.cols);
    cv::Mat preview;
    cv::resize(m_Image, preview, cv::Size(), dFactor, dFactor, cv::INTER_AREA);
    bWritten = WriteJpeg100(*m_pEnv, sPath, preview);
  } catch (const std::exception& e) {
    // Exceptions are only traced; bWritten stays false, so the error below is set.
    Tracer().Write(3, "%s preview %s", szOperation, e.what());
  }
  if (!bWritten)
    return SetLastError(eFailed, "%s WriteOrgFile imwrite failed cols:%d, rows:%d, channels:%d %s", szOperation,
                        m_Image.cols, m_Image.rows, m_Image.channels(),
                        sFilenameOfKind(ePagePhoto, m_nAktPage).c_str());
  return true;
}

// ---------------------------------------------------------------------------------------------
// Image files in memory

bool CImageManager::DecodeImageFile(const char* szOperation, uchar* data, int size, bool bArmv7, int orientation,
                                    int maxSize) {
  // Decodes to three channels, caps the longer side at maxSize and, with bArmv7, turns the picture
  // by orientation. The resize comes before the turn.
  m_Image.release();
  // With bArmv7 the host turns the picture itself, by the orientation argument.
  const int nFlags = bArmv7 ? cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION : cv::IMREAD_COLOR;
  SDecodeStatus status;
  m_Image = CImageDecoder::Decode(Borrowed(data, size), nFlags, status);
  if (m_Image.empty() && !status.IsUndecodable())
    return ReportDecodeFailure(*this, status, (std::string(szOperation) + " imdecode").c_str());
  if (m_Image.empty()) return SetLastError(eInvalidData, "%s failed m_Image.data == NULL", szOperation);
  // A maxSize of zero or less means no limit.
  if (maxSize > 0 && (m_Image.rows > maxSize || m_Image.cols > maxSize)) {
    // Whole percent steps, as stored pages were always sized.
    const int64_t nFactor = int64_t{std::max(m_Image.rows, m_Image.cols)} * 100 / maxSize;
    // At least one pixel per side, so a very thin picture keeps a row or column.
    const cv::Size limited(static_cast<int>(std::max<int64_t>(1, m_Image.cols * int64_t{100} / nFactor)),
                           static_cast<int>(std::max<int64_t>(1, m_Image.rows * int64_t{100} / nFactor)));
    Tracer().Write(41, "%s Should Resized cols:%d, rows:%d to cols:%d, rows:%d Faktor:%d", szOperation, m_Image.cols,
                   m_Image.rows, limited.width, limited.height, static_cast<int>(nFactor));
    if (!GuardImageStep(*this, szOperation, "imdecode",
                        [&] { cv::resize(m_Image, m_Image, limited, 0, 0, cv::INTER_LINEAR); }))
      return false;
    Tracer().Write(41, "%s Resized to cols:%d, rows:%d, channels:%d", szOperation, m_Image.cols, m_Image.rows,
                   m_Image.channels());
  }
  // -1 means no turn. 1 turns 90 degrees clockwise, 2 turns 180 and 3 turns 90 counter-clockwise;
  // any other value leaves the picture as it is.
  if (bArmv7 && orientation != -1) {
    Tracer().Write(41, "%s armv7 rotate orientation:%d", szOperation, orientation);
    if (!GuardImageStep(*this, szOperation, "imdecode", [&] {
          if (orientation == 1) cv::rotate(m_Image, m_Image, cv::ROTATE_90_CLOCKWISE);
          if (orientation == 2) cv::rotate(m_Image, m_Image, cv::ROTATE_180);
          if (orientation == 3) cv::rotate(m_Image, m_Image, cv::ROTATE_90_COUNTERCLOCKWISE);
        }))
      return false;
  }
  return true;
}

// False comes back only when no new name is free or the write throws. A failed write returns true
// with *pbWritten false, so callers check both.
bool CImageManager::WriteNewPagePhoto(const char* szOperation, bool* pbWritten) {
  *pbWritten = false;
  Tracer().Write(41, "%s Image Mat cols:%d, rows:%d, channels:%d", szOperation, m_Image.cols, m_Image.rows,
                 m_Image.channels());
  const std::string sPhoto = sNewFilenameOrgFile();
  if (sPhoto.empty()) return SetLastError(eFailed, "%s failed, Seitenspeicher nicht konsistent", szOperation);
  m_AktImageMode = eImageAsStored;
  bPageIsDiry = false;
  try {
    *pbWritten = WriteJpeg100(*m_pEnv, sPhoto, m_Image);
  } catch (const std::exception& e) {
    return SetLastError(eFailed, "%s WriteOrgFile sFilename:%s  %s", szOperation, sPhoto.c_str(), e.what());
  }
  if (!*pbWritten)
    SetLastError(eFailed, "%s WriteOrgFile imwrite failed cols:%d, rows:%d, channels:%d %s", szOperation,
                 m_Image.cols, m_Image.rows, m_Image.channels(), sPhoto.c_str());
  Tracer().Write(*pbWritten ? 41 : 3, "%s StoreOriginal cols:%d, rows:%d, channels:%d rc:%d", szOperation,
                 m_Image.cols, m_Image.rows, m_Image.channels(), *pbWritten);
  return true;
}

// Loads an image file as a new page: photo, page file and stamp, then the store link is told.
bool CImageManager::LoadOrgJPEGFile(uchar* data, int size, bool bArmv7, int orientation, int maxSize) {
  static constexpr const char* kOperation = "LoadOrgJPEGFile";
  Tracer().Write(41, "LoadOrgJPEGFile Size:%d, orientation:%d, maxSize:%d, armv7:%d", size, orientation, maxSize,
                 bArmv7);
  m_bAktDocChanged = true;
  SaveDirtyPage();
  CImageLockGuard lock(*this, kOperation);
  if (!DecodeImageFile(kOperation, data, size, bArmv7, orientation, maxSize)) return false;
  bool bWritten = false;
  if (!WriteNewPagePhoto(kOperation, &bWritten)) return false;
  // A new page starts from a fresh header: no corners, no turn, no filter of the page before.
  m_ScannedAktPage.m_ImageScanedPageFileHeader = {};
  // The page file takes the full image in its original colours at 200 DPI on both axes.
  if (!m_ScannedAktPage.WritePage(sFilenameOrgCutFile(m_nAktPage).c_str(), true, m_Image, eColorModeOriginal, kPageDPI,
                                  kPageDPI))
    return SetLastError(m_ScannedAktPage);
  if (!WriteStamp(false, m_Image, nullptr))
    return SetLastError(eFailed, "LoadOrgJPEGFile WriteStamp failed. cols:%d, rows:%d, channels:%d", m_Image.cols,
                        m_Image.rows, m_Image.channels());
  Tracer().Write(41, "LoadOrgJPEGFile Exit rc:%d", bWritten);
  // Only here does a failed photo write end the load, after the page file and stamp were already
  // written.
  if (!bWritten) return false;
  // The store link hears of the page only when the photo and every later file were written.
  if (m_pStoreLink != nullptr) m_pStoreLink->AddDocuFileInfo(CImageStoreLink::eSeiteHinzu, m_nAktPage, 0);
  return true;
}

// Writes only the photo and the preview, and stops as soon as the photo was not written.
bool CImageManager::LoadOrgJPEGFileSDK(uchar* data, int size, bool bArmv7, int orientation, int maxSize) {
  static constexpr const char* kOperation = "LoadOrgJPEGFileSDK";
  Tracer().Write(41, "LoadOrgJPEGFileSDK Size:%d, orientation:%d, maxSize:%d", size, orientation, maxSize);
  m_bAktDocChanged = true;
  SaveDirtyPage();
  CImageLockGuard lock(*this, kOperation);
  if (!DecodeImageFile(kOperation, data, size, bArmv7, orientation, maxSize)) return false;
  bool bWritten = false;
  if (!WriteNewPagePhoto(kOperation, &bWritten) || !bWritten) return false;
  return WritePreview(kOperation);
}

// ---------------------------------------------------------------------------------------------
// Loads of the worker threads: own image, own page-file object, no lock

bool CImageManager::StoreLoadedPage(CErrorHandler& errors, const char* szOperation, const cv::Mat& image,
                                    uint32_t nPage, int nColorMode, int nDPIx, int nDPIy, bool* pbPhotoWritten) {
  *pbPhotoWritten = false;
  // Touches neither m_Image nor m_ScannedAktPage: the files are named by nPage, and the page file
  // goes through a local container, so worker threads share no page object.
  const std::string sPhoto = sFilenameOfKind(ePagePhoto, nPage);
  try {
    *pbPhotoWritten = WriteJpeg100(*m_pEnv, sPhoto, image);
  } catch (const std::exception& e) {
    return errors.SetLastError(eFailed, "%s WriteOrgFile %s", szOperation, e.what());
  }
  // A failed photo write is recorded, yet the page file and stamp are still written; the caller
  // reads *pbPhotoWritten.
  if (!*pbPhotoWritten) errors.SetLastError(eFailed, "%s WriteOrgFile imwrite failed %s", szOperation, sPhoto.c_str());
  Tracer().Write(*pbPhotoWritten ? 41 : 3, "%s StoreOriginal cols:%d, rows:%d, channels:%d rc:%d", szOperation,
                 image.cols, image.rows, image.channels(), *pbPhotoWritten);
  CScannedPageContainer page(m_pEnv);
  if (!page.WritePage(sFilenameOfKind(ePageFile, nPage).c_str(), true, image, nColorMode, nDPIx, nDPIy))
    return errors.SetLastError(page);
  // The stamp is given an explicit name for nPage, where the current-page loads pass null.
  const std::string sStamp = sFilenameOfKind(ePageStamp, nPage);
  if (!WriteStamp(false, image, sStamp.c_str()))
    return errors.SetLastError(eFailed, "%s WriteStamp %s failed", szOperation, sStamp.c_str());
  return true;
}

bool CImageManager::LoadFileAsync(const char* path, int page, CErrorHandler* pErrors) {
  static constexpr const char* kOperation = "LoadFileAsync";
  // A worker thread can pass its own handler; without one, errors land on this object.
  CErrorHandler& errors = pErrors ? *pErrors : *this;
  const char* szPath = path ? path : "";
  Tracer().Write(41, "LoadFileAsync Start Page:%d", page);
  m_bAktDocChanged = true;
  // Pages count from 1; 0 and negative numbers are refused before any file is read.
  if (page < 1) return errors.SetLastError(eInvalidData, "LoadFileAsync Page:%d ungueltig", page);
  cv::Mat image;
  SDecodeStatus status;
  std::vector<uint8_t> file;
  bool bRead = false;
  // The read runs under the guard, so an exception while reading becomes an error rather than
  // leaving the worker thread.
  if (!GuardImageStep(errors, kOperation, "imread",
                      [&] { bRead = path != nullptr && m_pEnv->ReadFileToBytes(path, &file) == kEnvOk; }))
    return false;
  // Every refusal is invalid data carrying the path and a reason.
  const auto refuse = [&errors, szPath](const char* szWhy) {
    return errors.SetLastError(eInvalidData, "LoadFileAsync imread failed. %s (%s)", szPath, szWhy);
  };
  if (!bRead) return refuse("the file cannot be read");
  if (file.empty()) return refuse("the file is empty");
  // IMREAD_COLOR gives three channels, whatever the file holds.
  image = CImageDecoder::Decode(file, cv::IMREAD_COLOR, status);
  if (image.empty() && !status.IsUndecodable()) return ReportDecodeFailure(errors, status, "LoadFileAsync imread");
  if (image.empty()) return refuse("no picture of a format we read");
  // A partial picture would pass for the page: the file is refused as damaged instead.
  if (status.bCutShort) return refuse("damaged: the file ends before its picture");
  Tracer().Write(41, "LoadFileAsync Page:%d cvtColor Mat cols:%d, rows:%d, channels:%d", page, image.cols, image.rows,
                 image.channels());
  bool bWritten = false;
  const bool bStored = StoreLoadedPage(errors, kOperation, image, static_cast<uint32_t>(page), eColorModeOriginal,
                                       kPageDPI, kPageDPI, &bWritten);
  Tracer().Write(41, "LoadFileAsync Exit Page:%d Store color rc:%d", page, bStored && bWritten);
  // Both results must hold before the store link is told of the page.
  if (!bStored || !bWritten) return false;
  if (m_pStoreLink != nullptr) m_pStoreLink->AddDocuFileInfo(CImageStoreLink::eSeiteHinzu, static_cast<uint32_t>(page), 0);
  return true;
}

// Stores an in-memory bitmap as page number page. 24-bit images are filtered when colorMode asks
// for automatic colour, and errors go to this object.
bool CImageManager::LoadOrgBitmapAsync(uchar* data, int size, int page, short colorMode, int dpiX, int dpiY) {
  static constexpr const char* kOperation = "LoadOrgBitmapAsync";
  Tracer().Write(41, "LoadOrgLoadOrgBitmapAsyncBitmap Start Page:%d", page);
  m_bAktDocChanged = true;
  if (page < 1) return SetLastError(eInvalidData, "LoadOrgBitmapAsync Page:%d ungueltig", page);
  // The header must be there before its bit count is read.
  if (data == nullptr || size < kBitmapHeaderMinSize)
    return SetLastError(eInvalidData, "LoadOrgBitmapAsync Size:%d zu klein", size);
  // Little-endian 16-bit word: the bytes 24 and 0 give 24, and 8 and 0 give 8.
  const int nBitCount = data[kBitCountOffset] | data[kBitCountOffset + 1] << 8;
  if (nBitCount != 1 && nBitCount != 8 && nBitCount != 24)
    return SetLastError(eInvalidData, "LoadOrgBitmapAsync biBitCount:%d not valid", nBitCount);
  SDecodeStatus status;
  // Decoded with the channels as stored, not forced to three.
  cv::Mat image = CImageDecoder::Decode(Borrowed(data, size), cv::IMREAD_UNCHANGED, status);
  if (image.empty() && !status.IsUndecodable()) return ReportDecodeFailure(*this, status, "LoadOrgBitmapAsync imdecode");
  if (image.empty()) return SetLastError(eInvalidData, "LoadOrgBitmapAsync imdecode failed.");
  Tracer().Write(41, "LoadOrgBitmapAsync Mat cols:%d, rows:%d, channels:%d", image.cols, image.rows, image.channels());
  // Only 24-bit images in automatic mode go through AutoFilterScannedPage, which is given the
  // local image; its failure ends the load.
  if (nBitCount == 24 && colorMode == eColorModeAuto && !AutoFilterScannedPage(image)) return false;
  Tracer().Write(41, "LoadOrgLoadOrgBitmapAsyncBitmap Page:%d cvtColor Mat cols:%d, rows:%d, channels:%d", page,
                 image.cols, image.rows, image.channels());
  bool bWritten = false;
  const bool bStored =
      StoreLoadedPage(*this, kOperation, image, static_cast<uint32_t>(page), colorMode, dpiX, dpiY, &bWritten);
  Tracer().Write(41, "LoadOrgBitmapAsync Exit Page:%d Store color rc:%d", page, bStored && bWritten);
  return bStored && bWritten;
}

// CImageManager: the image engine. Holds the one current image of the core, the stack of pages on
// disk (page folder of the edit mode, numbered 1..n without gaps), the stored document open for
// viewing or editing and the four edge detectors. One global instance (ImageManager()), built on
// first use and never destroyed; tests build their own on a CMemEnv.
//
// Threads: the host's threads and the scheduler's workers meet at the image lock, a plain mutex
// round m_Image, m_ScannedAktPage, the image mode and the dirty flag (LockCVImage). Operations that
// renumber page files (insert, remove, move, drop empty pages, folder scan, delete all) hold the
// page-number lock, which the writer of arriving page texts takes too, so that a text lands on
// its page even when the pages were renumbered since it was requested (WriteArrivedPageText).
// File names are built per call. Accessors take no lock.
//
// Failures return false (or 0, or an empty name) with the last error set; codes 1 file or folder
// operation, 3 path too long, 7 invalid argument or data, 8 invalid state or base, 19 a missing
// folder was made again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "core/detection/DocumentDetector.h"
#include "core/detection/DocumentDetectorBinarySegmentation.h"
#include "core/foundation/ErrorHandler.h"
#include "core/foundation/Rect.h"
#include "core/image/DocumentContainer.h"
#include "core/image/ImageAnnotator.h"
#include "core/image/ImageStoreLink.h"
#include "core/image/ScannedPageContainer.h"
#include "core/image/StoredDocumentLink.h"

class CEnv;
class CInstallationIdent;
class COCRTextePageBuilder;
struct StatusData;
class CVolltextDB;

class CImageManager : public CErrorHandler {
 public:
  enum enEditMode : int32_t {
    eEditScannedPages = 0,  // new scan stack in "/scannedPages"
    eEditAktDoc = 1,        // pages of a stored document unpacked into "/aktDokuPages"
    eViewAktDoc = 2,        // stored document shown from memory
  };
  enum enAktImageMode : int32_t {
    eImageAsStored = 0,  // the page as in its page file, or a fresh photo
    eImageOriginal = 1,  // the original photo, loaded for a new cut
    eImageInMemory = 2,  // a changed page not yet written
  };
  enum enBaseDir : int32_t {
    eBaseAppPath = 0,
    eBaseInternalAppPath = 1,
    eBaseAbsolute = 2,  // only CreateDir and CreateTempDirIfNotExists
  };
  // Kinds of the files of a page (RenamePage).
  enum enPageFileKind : int32_t {
    ePagePhoto = 0,  // OrgImage_N.jpg
    ePageFile = 1,   // OrgCutImage_N.dat
    ePageStamp = 2,  // StampImage_N.dat
    ePageText = 3,   // Text_N.dat
  };

  static constexpr size_t kMaxPath = 260;  // page-file names fit buffers of this size
  static constexpr uint32_t kParkingPage = 999999;
  static constexpr uint32_t kInsertFailed = 0xFFFFFFFF;
  static constexpr const char* kMarkerFile = "DontDelete.XAT";

  // pEnv: file system and clocks (null: the real environment); must outlive the engine.
  explicit CImageManager(CEnv* pEnv = nullptr);
  // Waits up to 5 s for a holder of the image lock to leave (error 2 after that); never locks.
  ~CImageManager() override;
  CImageManager(const CImageManager&) = delete;
  CImageManager& operator=(const CImageManager&) = delete;

  // ---- Paths (set before any page operation) ----
  // Sets the data folder and the folder of "/Temp"; the public path only when given non-empty.
  // A path too long for the 260-byte page-file names is refused (error 3) and nothing changes.
  bool SetAppPath(const char* szAppPath, const char* szInternalAppPath, const char* szPublicPath);
  const std::string& sAppPathValue() const { return sAppPath; }
  const std::string& sInternalAppPathValue() const { return sInternalAppPath; }
  // Malloc'ed copy of the image library's version (caller frees).
  char* Version() const;
  // True when the path exists; a missing path sets no error.
  bool FileExists(const char* szPath);
  void SetClipingModelPath(const char* szPath);
  void SetUseBinaryDocumentDetector(bool bUse) { m_bUseBinaryDocumentDetector = bUse; }
  bool bUseBinaryDocumentDetector() const { return m_bUseBinaryDocumentDetector; }
  void SetStoreLink(CImageStoreLink* pLink) { m_pStoreLink = pLink; }

  // ---- Image lock and modes ----
  bool LockCVImage(const char* szName);
  // Releases the lock when the calling thread holds it (whatever the name; a different name is
  // traced as unexpected); otherwise only traces. Always true.
  bool UnLockCVImage(const char* szName);
  // Leaving mode 2 releases m_Image; entering 2 with an empty image reads the current page
  // (error 1 "SetAktImageMode InMmemoryImage ReadAktPage failed").
  bool SetAktImageMode(enAktImageMode mode, bool bDontLock);
  bool SetAktImageModeToLoadOrg();
  enAktImageMode AktImageMode() const { return m_AktImageMode; }

  // ---- Current page ----
  // Writes a changed current page (page file and thumbnail), then image mode 0. Takes the lock.
  bool SaveDirtyPage();
  bool StoreAktToOrgCut() { return SaveDirtyPage(); }
  // Writes m_Image as the edited version of the current page and its thumbnail; caller holds the lock.
  bool WriteAktPage();
  // Reads the current page (original or edited version) into m_Image; the original is turned to
  // the stored direction (image mode 2).
  bool ReadAktPage(bool bOriginal, bool bDontLock);
  // Makes a page current and reads it; the same page (not 1) is not read again unless bForce.
  // Error 1 for 0 or a page above the count (edit mode 2: any number is taken).
  bool GotoPage(uint32_t nPage, bool bForce);
  // Loads the original photo of the current page for a new cut (image mode 1); a page unpacked
  // from a stored document gets its photo from the page file's original first.
  bool LoadOrg();
  // SaveDirtyPage, then releases m_Image. Always true.
  bool Free();

  uint32_t nAktPage() const;
  uint32_t nPages() const;
  uint32_t nAktAccessKey() const;
  int AktDocFormat() const { return m_AktDocument.AktDocFormat(); }
  uint32_t nAktPageCols() const;
  uint32_t nAktPageRows() const;
  // Rows in the high 32 bits, columns in the low 32 bits.
  uint64_t GetSizeAktImage() const;
  void ResetPagePara() { m_ScannedAktPage.ResetPagePara(); }
  enEditMode EditMode() const { return m_EditMode; }
  bool IsPageDirty() const { return bPageIsDiry; }
  void SetSize(int nWidth, int nHeight) { m_DisplaySize = cv::Size(nWidth, nHeight); }
  // m_DisplayImage = image turned a quarter clockwise and scaled to the display size.
  void SetToDisplay(const cv::Mat& image);

  // ---- Thumbnails ----
  // Writes the thumbnail of image (fitted into the configured box, or the turned box with
  // bTurnedBox) as a stamp container; szPath null: the current page's stamp.
  bool WriteStamp(bool bTurnedBox, const cv::Mat& image, const char* szPath);

  // ---- Names (built per call; none checks that the file exists) ----
  std::string sPageFolder() const;  // sAppPath + folder of the edit mode
  std::string sFilenameOrgFile(uint32_t nPage) const;
  std::string sFilenameOrgCutFile(uint32_t nPage) const;
  std::string sFilenameStampFile(uint32_t nPage) const;
  std::string sFilenameTextFile(uint32_t nPage) const;
  std::string sFilenameOfKind(enPageFileKind kind, uint32_t nPage) const;
  // "<internal app path>/Temp/$<name>".
  std::string sTempFilename(const char* szName) const;
  // Malloc'ed photo path of a page (-1: the current page); caller frees.
  char* GetAktDokuPagePath(int nPage) const;
  // Makes room for a new page (as InsertPageToStore) and returns its photo name; empty on failure.
  std::string sNewFilenameOrgFile();

  // ---- Data folder ----
  bool Install();
  bool IsNewInstalled();
  bool CheckInstall(const char* szPath, int* pnCount);
  bool CheckAndRecreateFolders(bool bCreateFileAlways);
  bool CreateTempDirIfNotExists(const char* szSubDir, bool bCreateFileAlways, enBaseDir base);
  bool CreateDir(const char* szSubDir, enBaseDir base, bool bWriteMarker);
  bool CreatePublicPathOnDemand(int nLocalPublic);
  bool EmptyDir(const char* szSubDir, enBaseDir base);
  bool EmptyTempDir() { return EmptyDir("/Temp", eBaseInternalAppPath); }
  bool CountDir(const char* szSubDir, uint16_t* pnCount, uint32_t* pnKB, bool bTraceFiles, bool bTraceDirs);
  // With nFlag set: the stored documents' and their thumbnails' file counts and sizes into
  // pStatus (the store fills its other fields). Always true.
  bool Status(StatusData* pStatus, int nFlag);
  bool CopyDir(const char* szSrcBase, const char* szDstBase, const char* szSubDir);

  // ---- Page stack ----
  void SetModeScannedPages(enEditMode mode);
  bool StartAufnahme(bool bEditPages);
  // Unpacks the open stored document into "/aktDokuPages" and edits it there (edit mode 1), on the
  // page that was shown; unless bNoHistory, opens its history entry through the store link.
  bool StartEditAktDoc(bool bNoHistory);
  bool CancelEditAktDoc();
  bool IsAktDocChanged();
  uint32_t LoadScannedImages(enEditMode mode);
  uint32_t nScannedPages();
  bool FreeAllScannedPages();

  // ---- Page list ----
  bool RenamePage(uint32_t nSrc, uint32_t nDest, enPageFileKind kind);
  uint32_t InsertPageToStore();
  bool RemovePage(uint32_t nPage);
  bool MovePage(uint32_t nSrc, uint32_t nDest);
  // 0 failure, 1 nothing removed, 2 pages removed.
  int RemoveEmptyPages();
  bool WaitForOCR(const std::string& sPath);
  bool bOCRActive() const;
  void SetOCRFunctional(bool bFunctional) { m_bOCRFunctional = bFunctional; }
  // The engine's two options, set at start-up: keeping page thumbnails in the page folders, and text
  // recognition (page texts for the PDF text layer and the analysis; bOCRActive needs it).
  void SetOptions(bool bKeepThumbnails, bool bOCR) {
    m_bKeepThumbnails = bKeepThumbnails;
    m_bOCROption = bOCR;
  }
  bool bKeepThumbnails() const { return m_bKeepThumbnails; }

  // ---- Arriving page texts ----
  // Stamp of the page numbering: hand it out with a page that goes to text recognition.
  uint64_t nPageGeneration();
  // Writes the recognised text of the page that was nPage when nGeneration was handed out, under
  // the number that page has now. A page removed since then takes no text (error 4).
  bool WriteArrivedPageText(uint32_t nPage, uint64_t nGeneration, COCRTextePageBuilder& builder);

  // ---- Export (the host's file names are bare names: no separators, no "..") ----
  // The pages of the scan stack (or of the open stored document in edit mode 2) as one PDF named
  // szName (or the document's name) in szFolder (empty: "/Temp"); unique name unless bOverwrite.
  // Malloc'ed copy of the written path; null on failure, nothing left at the path.
  char* WritePDF(uint32_t nAccessKey, const char* szFolder, const char* szName, bool bOverwrite,
                 uint32_t nPageFormat, uint32_t nUnused, const char* szUnused, bool bBranding,
                 const char* szPassword, uint32_t nOptimizerFlags, uint32_t nMaxSizeKB);
  bool ScannedPagesToPDF(const char* szPath, uint32_t nPageFormat, bool bBranding, const char* szPassword,
                         uint32_t nOptimizerFlags, uint32_t nMaxSizeKB);
  // The pages as JPEG files; malloc'ed copy of the base name used (no folder, counter, extension).
  char* WriteJPGs(uint32_t nAccessKey, const char* szFolder, const char* szName, bool bOverwrite);
  // One page to szPath, several as szPath before its extension plus "_<n>.jpg".
  bool ScannedPagesToJPG(const char* szPath);
  bool ScannedPageToJPG(int nPage, const char* szPath);
  // The recognised text of page nPage (-1: all pages) as "<name>.txt" in szFolder, overwritten;
  // malloc'ed copy of the path. The text is the page texts' reading-order rendering: of the open
  // stored document in edit mode 2 (GetTextDocument), else of the current page set (GetText).
  char* WriteTextFile(uint32_t nAccessKey, int nPage, const char* szFolder);
  // Where the text export takes its page texts; set once at start-up, not owned. Without it the
  // text export fails.
  void SetPageTextSource(CVolltextDB* pSource) { m_pPageTexts = pSource; }
  // "<folder>/<name>.<ext>" into szOut (256 bytes); unique: a name not handed out since the last
  // reset nor found in the folder when the list was first filled ("name(1).ext", ...).
  char* BuildUniqueFileName(char* szOut, const char* szFolder, const char* szName, const char* szExt, bool bUnique);
  void ResetBuildUniqueFileName() { m_UniqueFilenames.clear(); }
  // szPath (no extension) becomes the first of path.ext, path(1).ext .. path(998).ext not on disk.
  bool BuildUniqueFilename(char* szPath, size_t nSize, const char* szExt);
  // Malloc'ed photo path of page nPage in the current page folder, whether or not it exists.
  char* GetPageFilepath(uint32_t nPage) const;
  // The installation whose document key exported PDFs carry (not owned; null: no key).
  void SetInstallationIdent(const CInstallationIdent* pIdent) { m_pInstallationIdent = pIdent; }
  // The store's readable file name of a stored document; unset: stored documents have none.
  void SetReadableNameSource(std::function<bool(uint32_t nAccessKey, std::string& sName)> fnSource) {
    m_fnReadableName = std::move(fnSource);
  }
  // Exported PDFs claim PDF/A-1b (off by default; a password still turns the claim off).
  void SetExportPDFA(bool bPDFA) { m_bExportPDFA = bPDFA; }
  // Cuts a region of page nPage (widened in place by 30 pixels left and right, 10 up and down,
  // kept inside the image) as "<data>/Temp/Ausschnitt.jpg" and has the host recognise it; the
  // host's result (false without a host callback).
  bool OCRReadAusschnitt(uint32_t nPage, CRect& rect);

  // The current image and the page-file object; used under the image lock.
  cv::Mat m_Image;
  CScannedPageContainer m_ScannedAktPage;
  CDocumentContainer m_AktDocument;
  cv::Mat m_DisplayImage;

  DocumentDetectorBinarySegmentation m_BinaryDetectorLive;
  DocumentDetectorBinarySegmentation m_BinaryDetectorStill;
  DocumentDetector m_DetectorLive;
  DocumentDetector m_DetectorStill;

  // ---- Colour modes, rotation and filter previews ----
  // None writes a page file: changes stay in m_Image (image mode 2, page dirty) until the page is saved.
  // Applies colour mode nMode to the current page, from the unfiltered page unless bForce.
  bool Convert(int nMode, bool bForce);
  // The unfiltered original of page nPage filtered with nMode, as a malloc'ed JPEG (quality 100);
  // the original is cut again from the page's photo where that gives the same page (PhotoCutOfPage).
  bool Convert(uint32_t nPage, uint8_t** ppOut, int* pnSize, int nMode);
  // sample x contrast / 100 + (brightness - 100) on the unfiltered page, then its colour mode again.
  bool ChangeContBrightPara(uint16_t nContrast, uint16_t nBrightness);
  // Turns the current image by nDirection quarter turns clockwise (negative: counterclockwise); the
  // held direction stays 0..3. bRotateRestore turns a freshly read original to the held direction.
  bool Rotate(int16_t nDirection, bool bRotateRestore);
  bool GetColorModeAktPage(ColorMode& mode) const;
  // Re-applies a colour record (direction, colour mode, contrast, brightness) to the freshly read page.
  bool LoadAktPageColorMode(const ColorMode& mode);
  // Drops unsaved changes and reads the saved edited version again.
  bool CancelColorEdit();
  // Applies the illustration filter to image (not m_Image) under the image lock.
  bool AutoFilterScannedPage(cv::Mat& image);
  // Reads the current page afresh (unsaved changes are gone) and keeps a copy of at most 360 pixels.
  bool LoadPreviewImage();
  // Malloc'ed path of "<internal>/Temp/FilterPreview<mode>.jpg" showing the preview filtered with
  // nMode; an empty text on failure.
  char* GetFilterPreviewImage(uint32_t nMode);
  bool ReleasePreviewImage();

  // ---- Current-image output (buffers from malloc; the caller frees them) ----
  // The current page as JPEG fitted into the limits (0: no limit); width and height: the size
  // before scaling, or the stored size of a page read as stored, else 0.
  bool AktImageJPG(uint8_t** ppOut, int* pnSize, int* pnWidth, int* pnHeight, int nMaxWidth, int nMaxHeight);
  // pSource null: m_Image. Copies the source unchanged unless it exceeds a limit; then scales it by
  // the larger ratio (sides rounded up) into a JPEG of quality 100 and sets width and height.
  bool AktImageJPGScaled(const uint8_t* pSource, int nSourceSize, uint8_t** ppOut, int* pnSize, int* pnWidth,
                         int* pnHeight, int nMaxWidth, int nMaxHeight);
  // Page nPage of the open stored document as JPEG (black-and-white data converted).
  bool AktImageJPGSpecificPage(int nPage, uint8_t** ppOut, int* pnSize);
  bool AktImageRGBASize(int* pnWidth, int* pnHeight, int nMaxWidth);
  // Red, green, blue, alpha rows of nRowBytes into the caller's buffer, scaled to nWidth x nHeight.
  // The current image itself is not changed.
  bool AktImageRGBAEx(uint8_t* pBuffer, int nWidth, int nHeight, int nUnused, int nRowBytes);
  // Planar 4:2:0 of the current image, cut to even sides.
  bool AktImageYUV(uint8_t** ppOut, int* pnSize, int* pnWidth, int* pnHeight);
  // JPEG of a page file; pWantedMode (edited version only): another stored mode is converted anew.
  bool ImagePageJPG(uint32_t nPage, uint8_t** ppOut, int* pnSize, bool bOriginal, const int* pWantedMode);
  // The photo file of a page as taken.
  bool ScannedImagePageJPG(uint32_t nPage, uint8_t** ppOut, int* pnSize);
  bool WriteAktImageToLocalFile(const char* szPath);
  // Windows bitmap file: 24 bits for colour (a 4-channel image is turned to 3 channels in place),
  // 8 bits with a grey palette for one channel.
  bool ToBitmap(cv::Mat& image, const char* szPath);
  // Windows bitmap in memory: 32, 24 or 8 bits (32 asked of a 3-channel image gives 24); bMargins
  // draws a one-pixel black frame. 8 bits carry a grey palette.
  bool ToBitmap(const cv::Mat& image, uint8_t** ppOut, int* pnSize, int nBitsPerPixel, bool bMargins);
  // Text record of a page of the viewed document (0: its current page); pointer into the document.
  bool GetAktPageTextData(const uint8_t** ppText, uint32_t* pnSize, int nPage);
  bool PageSize(uint32_t nPage, int* pnWidth, int* pnHeight, int* pnResolution);

  // ---- Stamps ----
  // Stamp of a stored document from its page 1 (a placeholder for a native document the host
  // cannot render) as "/docStamps/StampImage_<key>.dat".
  bool WriteStamp(CDocumentContainer& document, uint32_t nAccessKey);
  // nOrgFileMode bits: 1 stamp, 2 photo, 4 page file, 8 insert as a new page behind the current one.
  bool WritePageStamp(const uint8_t* pJpeg, int nSize, uint32_t nPage, int nOrgFileMode);
  // "<internal>/Temp/Thumbnail<page>.jpg": the current image, longer side 400, quality 90.
  bool WritePageStampSDK();
  bool GetStampJPG(bool bPage, uint32_t nKey, uint8_t** ppOut, int* pnSize, bool bRetryText);
  // 0 copied, 1 size differs (stamp size written back), -1 format error.
  int GetStampEx(bool bPage, uint32_t nKey, uint8_t* pBuffer, int* pnWidth, int* pnHeight, int nRowBytes);
  // Moves the stamp of page 1 to the stamp of the stored document nAccessKey.
  bool CopyPageStampToDoc(uint32_t nAccessKey, bool bRemoveOld);
  // Colour, grey and black-and-white bitmaps of the current image at nWidth x nHeight.
  bool Stamp(uint8_t** ppColour, int* pnColour, uint8_t** ppGrey, int* pnGrey, uint8_t** ppBlackWhite,
             int* pnBlackWhite, int nWidth, int nHeight);
  std::string sFilenameDocStampFile(uint32_t nAccessKey) const;

  // ---- Native documents, memory images, arriving documents ----
  // Whether a name handed in names a file inside its folder (no separator, not "." or "..").
  static bool IsNameInsideDocumentFolder(const char* szName);
  // Diagnostics for developers: an image (unless bDontLock under the image lock) or bytes written
  // under a bare file name into the data folder; failures are only traced or recorded.
  void DumpImage(const char* szName, const cv::Mat& image, bool bDontLock);
  void DumpImage(const char* szName, const uint8_t* pData, int nSize);

  enum enBackgroundDocLoadedMode : int32_t {
    eDocLoadedSync = 0,      // fetched by the cloud synchronisation
    eDocLoadedStore = 1,     // stored and indexed
    eDocLoadedStampOnly = 2, // only the thumbnail is made
  };
  // A native document becomes page 1 of the stack; nPageCount pages.
  bool LoadNativeDocFile(const char* szPath, enDocumentType type, uint32_t nPageCount);
  bool LoadNativeDocFile(const uint8_t* pData, int nSize, enDocumentType type, uint32_t nPageCount);
  bool LoadFromMemory(const uint8_t* pData, int nSize);
  bool StoreToMemory(uint8_t** ppData, int* pnSize);
  // A camera frame of nWidth x nHeight (even) in 4:2:0 NV21 layout (the Y plane, then V and U
  // interleaved at half resolution) becomes the current image, converted into pixels of its own.
  bool LoadYuv420888(const uint8_t* pData, int nWidth, int nHeight);
  // Stores an arriving document under "/dokumentes/<szFileName>" (a bare name) and writes its stamp.
  bool BackgroudDocLoaded(const uint8_t* pData, uint32_t nSize, uint32_t nAccessKey, const char* szFileName,
                          enBackgroundDocLoadedMode mode);

  // ---- Pixel eraser ----
  // Malloc'ed name of the new step's file, or null.
  char* ErasePixels(const uint8_t* pMask, int nMaskSize, const char* szCacheFolder);
  char* UndoErasePixels() { return m_Annotator.UndoErase(); }
  char* RedoErasePixels() { return m_Annotator.RedoErase(); }
  bool CanUndoErasePixels() const { return m_Annotator.CanUndoErase(); }
  bool CanRedoErasePixels() const { return m_Annotator.CanRedoErase(); }
  void ReleaseEraser() { m_Annotator.Release(); }
  // The erased image becomes the page's edited version.
  bool SaveErasedImage();

  cv::Mat m_PreviewImage;
  CImageAnnotator m_Annotator;

 private:
  bool MakeStampBitmaps(uint8_t** ppColour, int* pnColour, uint8_t** ppGrey, int* pnGrey, uint8_t** ppBlackWhite,
                        int* pnBlackWhite, int nWidth, int nHeight);

 public:
  // ---- Page intake (ImageManagerIntake.cpp) ----
  // Every intake sets the changed flag of an edited document, takes its data as borrowed and
  // writes the page's photo OrgImage_N.jpg at JPEG quality 100. Undecodable data is error 7 and
  // adds no page; exceptions of the image library are error 1.
  // Camera pixels: bytesPerRow 0 means width x height BGRA pixels without padding; otherwise rows
  // of bytesPerRow bytes in alpha-red-green-blue order (ConvertBrowserStackImage). A crop with
  // width and height above 0 is applied first; bSwappedDimensions turns a quarter clockwise.
  // bReplace rewrites the current page's photo, else a new page is made current.
  bool LoadOrgJPEGCamera(uchar* data, int bytesPerRow, int width, int height, bool bSwappedDimensions, bool bReplace,
                         int cropX, int cropY, int cropWidth, int cropHeight);
  // m_Image from rows of bytesPerRow bytes, pixels alpha-red-green-blue; padding behind width
  // pixels is dropped (width 0 or too large: every whole pixel of the row).
  bool ConvertBrowserStackImage(uchar* data, int bytesPerRow, int width, int height);
  // Encoded image, channels kept, orientation tag ignored; width and height are only traced.
  bool LoadOrgJPEG(uchar* data, int size, int width, int height, bool bSwappedDimensions, int cropX, int cropY,
                   int cropWidth, int cropHeight, bool bReplace);
  // As LoadOrgJPEG as a new page, plus a preview "Temp/Thumbnail<N>.jpg" (longest side 400); true
  // when photo and preview were written. No page file.
  bool LoadOrgJPEGSDK(uchar* data, int size, int width, int height, bool bSwappedDimensions);
  // Image file in memory as a new three-channel page: longer side limited to maxSize (0: none);
  // bArmv7 ignores the file's orientation tag and turns by orientation (1 cw, 2 half, 3 ccw).
  // Writes photo, page file and thumbnail and logs the added page.
  bool LoadOrgJPEGFile(uchar* data, int size, bool bArmv7, int orientation, int maxSize);
  // As LoadOrgJPEGFile up to the photo, then the preview as in LoadOrgJPEGSDK.
  bool LoadOrgJPEGFileSDK(uchar* data, int size, bool bArmv7, int orientation, int maxSize);
  // Worker thread: reads an image file into the reserved page (photo, page file, thumbnail,
  // history). No lock; m_Image and the page numbers stay. A file that is no picture we read, one
  // over the pixel limit and a JPEG cut short (error 7, "damaged") are refused; the reason goes to
  // pErrors (null: the engine's own error), so that concurrent loads each keep theirs.
  bool LoadFileAsync(const char* path, int page, CErrorHandler* pErrors = nullptr);
  // Bitmap file (1, 8 or 24 bits per pixel) into the given page with its colour mode and DPI;
  // 24-bit pages of colour mode 0 are filtered first (briefly under the image lock, which the
  // caller must not hold). Otherwise no lock; m_Image stays.
  bool LoadOrgBitmapAsync(uchar* data, int size, int page, short colorMode, int dpiX, int dpiY);

  // ---- Page detection and cutting (ImageManagerDetection.cpp, ImageManagerCut.cpp) ----
  // Corners come back as x1,y1 .. x4,y4: top-right, bottom-right, bottom-left, top-left, in the
  // detector's work frame (312 x 416, or 416 x 312 for a wider image). The outputs are written
  // only when a page was found; not found and cancelled are false without an error.
  // Live frame, no lock: bBGRA width x height BGRA pixels (cropped, then turned upright when wider
  // than high), else an NV21 frame of width x height pixels.
  bool LoadAndCalcClipingColor(uchar* frame, int width, int height, int* x1, int* y1, int* x2, int* y2, int* x3,
                               int* y3, int* x4, int* y4, bool bBGRA, int cropX, int cropY, int cropWidth,
                               int cropHeight);
  // One-channel frame (height rows of width bytes), detected as a grey picture under the lock.
  bool LoadAndCalcCliping(uchar* frame, int width, int height, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3,
                          int* x4, int* y4);
  // The live detector (smoothed between frames) on image, which is released.
  bool CalcClipingImage(cv::Mat& image, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
  // The still detector on m_Image (no smoothing); m_Image stays.
  bool CalcClipingAktImage(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
  // Makes a running or the next live calculation return false; restarts the live smoothing count.
  void CancelCalcCliping();
  bool ShouldAbortCliping(int nPosition);
  // False with error 6 "<szName> Mat.data == NULL " for an empty image.
  bool CheckMat(const cv::Mat& image, const char* szName);
  // Sends the usage event of the corner statistics; returns the low counter.
  uint16_t SendRectStats();
  // Cuts the page out of m_Image along the corners (pixels of m_Image; all 0: the whole image),
  // written as a fresh page file with the corners as given. Takes the lock.
  bool Cut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // m_Image as the cut current page (colour mode 3, no edited version) and its thumbnail.
  bool WriteAktPageCut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // The page nPage cut again from its photo along the corners of its page file (all 0: the whole
  // photo), when that shows the same page as its stored unfiltered cut: the photo is kept at JPEG
  // quality 100, the page file at the device's quality (50 by default), which blurs small print
  // past reading. False (cut untouched) when the device's JPEG quality is 90 or more (the copy is
  // good enough), without a readable photo, or when the two differ (a page turned or retouched
  // since, or loaded otherwise). Takes no lock: it reads files only.
  bool PhotoCutOfPage(uint32_t nPage, const int16_t (&aCorners)[8], const cv::Mat& stored, cv::Mat& cut);
  // The corners given to the page's last cut (page 0xFFFFFFFF: the current page).
  bool ScannedPageGetCornerPoints(uint32_t nPage, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4,
                                  int* y4);
  // Whether contour a encloses a larger area than b (sorts the largest first).
  static bool comparator(const std::vector<cv::Point>& a, const std::vector<cv::Point>& b);

  // ---- Stored documents (ImageManagerStoredDocuments.cpp, ImageManagerStoredFiles.cpp) ----
  // A stored document is the page stack as one container file "%X_%X_%X_%X.DAT" belonging to a
  // row of the store, in "/dokumentes" (kept locally), "/cloudUploadCache" (for the upload) or
  // "/queueCloudUploadCache" (for the inbound queue of another device); the two cache folders are
  // made on first need. Without a registered link every operation that needs the store is error 8.
  enum enDocUpdateMode : int32_t {
    eDocNew = 0,          // a new document; its row was created before
    eDocNewRevision = 1,  // the document being edited gets a new revision
    eDocFromInQueue = 3,  // a document of the inbound queue; its entry is removed on success
  };
  void SetStoredDocumentLink(CStoredDocumentLink* pLink) { m_pDocLink = pLink; }
  // Turns the page stack (all pages: a page list must name them all) into the stored document of
  // nAccessKey, with its stored page-text file and index words, its thumbnail, history entry and
  // public PDF copy; the stack is empty afterwards. Files are complete before the store names
  // them: a new revision's file is written before its row takes the revision, and a failure before
  // the store commits removes what was written (modes 0 and 3 also the key's index words) and
  // leaves the page stack as it was.
  bool BuildDokument(const uint32_t* pPages, uint32_t nPages, uint32_t nAccessKey, bool bToQueue, int32_t nUpdateMode,
                     uint32_t nQueueEntry, bool bNoPublicCopy);
  // Removes the thumbnail, the local file and the cloud copy; unless only a local file existed
  // with synchronisation off, writes the delete marker for the upload side. The history entries
  // are started only once the files are gone.
  bool DeleteDocument(uint32_t nAccessKey);
  // The current image as "<app>/Documents/<n>.jpg" ("/Documents" made when missing); malloc'ed
  // path, or null.
  char* StoreFileLocalDocument(uint32_t n);
  // Opens a stored document for viewing (edit mode 2, page 1 current).
  bool LoadMemoryDocument(uint32_t nAccessKey, const uint8_t* pData, uint32_t nSize);
  bool LoadFileLocalDocument(uint32_t nAccessKey);
  // Stores a document file received from the host or another device as "/dokumentes/<szName>".
  // szName must have the stored-document form (four groups of 1 to 8 upper-case hex digits joined
  // by "_", then ".DAT"), else error 7. 1 already there, 0 written (through a temporary file and a
  // rename), -1 failed: callers reducing it to success treat 0 and 1 alike.
  int RestoreFileLocalDocument(const char* szName, const uint8_t* pData, uint32_t nSize);
  // Bits: 1 local file reads, 8 local file exists but does not; 2 / 16 the same for the cloud
  // copy; 4 / 32 for the document thumbnail.
  uint32_t ExistsFileLocalDocument(uint32_t nAccessKey);
  // Writes the open document under the row's new file name (local, and the cloud copy unless
  // synchronisation is off); the old file stays.
  bool CopyAndUploadOnly(uint32_t nAccessKey, const char* szOldName);
  // The page texts of stored documents are not restored: always null.
  char* RestoreTexteDocFile() { return nullptr; }
  // Copies the open document into target; takes the image lock unless the caller holds it.
  bool CopyAktDocument(CDocumentContainer& target, bool bLocked);
  // Malloc'ed subject of a document (0: the open one; the default title during a new scan).
  char* GetSubject(uint32_t nAccessKey);
  // Whether the PDF at szPath was written by this library and for which document: *pnAccessKey
  // becomes 0xFFFFFFFF (unreadable), 0 (not ours, or no key), the key, or the store's negative
  // code. Only the last 4096 bytes are read. Always null.
  char* ReadVelunoraPDFInfo(const char* szPath, uint32_t* pnAccessKey, uint32_t nUnused);
  // Paths of a document's files; empty when the store has no file name for the key.
  std::string sFilenameLocalStorage(uint32_t nAccessKey);
  std::string sFilenameCloudUploadCache(uint32_t nAccessKey);
  std::string sFilenameQueueCloudUploadCache(uint32_t nAccessKey);
  std::string sFilenameTextLocalStorage(uint32_t nAccessKey) const;

  // Test access to the state that the page operations keep.
  void TEST_SetPages(uint32_t nPages, uint32_t nAktPage) {
    m_nPages = nPages;
    m_nAktPage = nAktPage;
  }
  void TEST_SetDirty(bool bDirty) { bPageIsDiry = bDirty; }
  bool TEST_IsScanCacheInit() const { return bIsScanCacheInit; }

 private:
  // One renumbering of the page stack, kept so that late page texts find their page.
  struct SRenumbering {
    enum enKind { eInsert, eRemove, eMove } kind;
    uint32_t nA;  // insert: the new number; remove: the removed page; move: source
    uint32_t nB;  // move: target
  };

  std::string sFolderPath(const char* szSubDir, enBaseDir base) const;
  // The new page number under the current insert mode, pages shifted; kInsertFailed on failure.
  uint32_t MakeRoomForPage(const char* szTrace);
  // Moves every file of page nSrc to nDest in the given kind order; false at the first failure.
  bool ShiftPage(uint32_t nSrc, uint32_t nDest, const enPageFileKind* pOrder, int nKinds);
  bool RemoveFileOf(const std::string& sPath, EnvErrno* pnErr);
  void RecordRenumbering(SRenumbering::enKind kind, uint32_t nA, uint32_t nB);
  // Turns the freshly read original to the held direction (image mode 2); caller holds the lock.
  bool RestoreDirection();
  void LeaveInMemoryMode();
  bool IsFolder(const std::string& sPath);
  bool WriteMarker(const std::string& sFolder);
  uint32_t CleanUpPageFolder(bool bError, const std::string& sFolder);
  // Reads page 1's header and takes its document format; false when it cannot be read.
  bool ReadFirstPageFormat(const std::string& sPageFile);

  // ---- Stored-document helpers ----
  struct SBuildFiles;  // what a build has written so far, for its rollback
  bool AddPagesToContainer(CDocumentContainer& document, const std::vector<uint32_t>& pages);
  bool WriteStoredTexts(uint32_t nAccessKey, const std::vector<uint32_t>& pages, bool bReplaceWords,
                        SBuildFiles& files);
  void RollBackBuild(uint32_t nAccessKey, const SBuildFiles& files);
  void FreeBuiltPages(const std::vector<uint32_t>& pages, bool bNative, int32_t nUpdateMode, bool bToQueue);
  bool WritePublicCopy(uint32_t nAccessKey, CDocumentContainer& document);
  // Makes "<app><szSubDir>" when it is missing.
  bool CreateDirOnDemand(const char* szSubDir);
  std::string sDocumentPath(const char* szSubDir, const std::string& sName) const;
  bool RemoveIfExists(const std::string& sPath, const char* szMessage, bool* pbExisted);

  // The detectors' model path, copied under its guard.
  std::string ClipingModelPath();

  // ---- Page intake helpers ----
  // Turns, names and writes the photo taken into m_Image (steps shared by the camera and the
  // encoded-image intake); szWriteTag goes between operation and file name in exception texts.
  bool StoreTakenPhoto(const char* szOperation, const char* szWriteTag, bool bSwappedDimensions, bool bReplace);
  // Decodes encoded image bytes into m_Image with their own channels; the image lock is held.
  bool DecodeEncodedImage(const char* szOperation, uchar* data, int size);
  // Decodes an image file into m_Image as three channels, limits its size and turns it.
  bool DecodeImageFile(const char* szOperation, uchar* data, int size, bool bArmv7, int orientation, int maxSize);
  // Makes a new page and writes m_Image as its photo; *pbWritten tells whether the photo was written.
  bool WriteNewPagePhoto(const char* szOperation, bool* pbWritten);
  // Writes the preview "Temp/Thumbnail<N>.jpg" of m_Image for the current page.
  bool WritePreview(const char* szOperation);
  // Writes the photo, page file and thumbnail of an image loaded on a worker thread; failures to errors.
  bool StoreLoadedPage(CErrorHandler& errors, const char* szOperation, const cv::Mat& image, uint32_t nPage,
                       int nColorMode, int nDPIx, int nDPIy, bool* pbPhotoWritten);

  CEnv* m_pEnv;
  CImageStoreLink* m_pStoreLink = nullptr;
  CStoredDocumentLink* m_pDocLink = nullptr;

  std::string sInternalAppPath;
  std::string sAppPath;
  std::string sPublicPath;

  std::atomic<bool> m_bCancelCliping{false};
  // Set by page loads on several scheduler workers at once; read and cleared by the host's thread.
  std::atomic<bool> m_bAktDocChanged{false};
  bool m_bOCRFunctional = true;
  bool m_bKeepThumbnails = false;
  bool m_bOCROption = true;
  // Chosen by the host's thread while the capture thread detects.
  std::atomic<bool> m_bUseBinaryDocumentDetector{false};
  bool bIsScanCacheInit = false;
  uint32_t m_nAktPage = 0;
  uint32_t m_nPages = 0;
  enEditMode m_EditMode = eEditScannedPages;
  bool bPageIsDiry = false;
  enAktImageMode m_AktImageMode = eImageAsStored;
  int32_t m_nRectStatsHigh = 0;
  uint16_t m_nRectStatsLow = 0;
  cv::Size m_DisplaySize{0, 0};

  std::mutex m_CVImageMutex;  // the image lock
  std::mutex m_HolderMutex;   // guards the two fields below
  std::string MutextLockedBy;
  std::thread::id m_LockHolder;

  // Guards the field below: start-ups set it on their own threads while detectors run on the capture
  // thread; each detection copies it into its detector.
  std::mutex m_ModelPathMutex;
  std::string m_sClipingModelPath;

  std::mutex m_PageNumbersMutex;  // held while page files are renumbered; guards the journal
  std::vector<SRenumbering> m_Renumberings;
  std::atomic<int> m_nTextsWaiting{0};  // page texts waiting for the renumbering to finish

  // Export: names handed out by BuildUniqueFileName since the last reset; PDF settings.
  std::vector<std::string> m_UniqueFilenames;
  CVolltextDB* m_pPageTexts = nullptr;
  const CInstallationIdent* m_pInstallationIdent = nullptr;
  std::function<bool(uint32_t, std::string&)> m_fnReadableName;
  bool m_bExportPDFA = false;
  // The name of an export: szName, else the product word or the stored document's name.
  bool ChooseDocumentName(uint32_t nAccessKey, const char* szName, std::string& sName);
  // The open stored document (edit mode 2) as one PDF.
  bool AktDocumentToPDF(const char* szPath, uint32_t nPageFormat, bool bBranding, const char* szPassword,
                        uint32_t nOptimizerFlags, uint32_t nMaxSizeKB);
  // nDocumentKey (0: none) is the stored document whose key the file carries.
  bool DocumentToPDF(CDocumentContainer& document, uint32_t nDocumentKey, const char* szPath, uint32_t nPageFormat,
                     bool bBranding, const char* szPassword, uint32_t nOptimizerFlags, uint32_t nMaxSizeKB);
};

// The global image engine.
CImageManager& ImageManager();

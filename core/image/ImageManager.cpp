// The image engine's state: paths, the image lock, image modes, the current page and its names.
#include "core/image/ImageManager.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/Format.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageDecoder.h"

namespace {

// Room kept behind a base path for the longest name built under it ("/aktDokuPages/OrgCutImage_"
// with a ten-digit page number, or "/Temp/$" with a short name).
constexpr size_t kNameReserve = 64;
// Resolution handed to the page-file writer for both axes whenever WriteAktPage writes the current
// page back.
constexpr int kWriteDPI = 200;
// Together with the pause below, the destructor waits at most 10 x 500 ms = 5 s for a holder of
// the image lock.
constexpr int kDestructorPauses = 10;
constexpr uint32_t kDestructorPauseMillis = 500;
// Passed as both the width and the height limit when LoadOrg reads a page file's original to
// rebuild a missing photo.
constexpr int kMaxOriginalSide = 99999;

}  // namespace

// Built on first call; a function-local static initialises once even when threads race. The engine
// is never deleted, so its destructor does not run for the global instance at program exit.
CImageManager& ImageManager() {
  static CImageManager* pEngine = new CImageManager();
  return *pEngine;
}

// The page container, document and annotator receive pEnv unchanged, null included. Only m_pEnv
// falls back to the default environment, so the engine's own file calls never go through a null
// environment.
CImageManager::CImageManager(CEnv* pEnv)
    : m_ScannedAktPage(pEnv), m_AktDocument(pEnv), m_Annotator(pEnv), m_pEnv(pEnv ? pEnv : CEnv::Default()) {
  SetClassName("CImageManager");
}

// Only the holder's name is read, under m_HolderMutex. The image mutex itself is never touched, so
// destruction cannot block on it.
CImageManager::~CImageManager() {
  std::string sHolder;
  {
    std::lock_guard<std::mutex> guard(m_HolderMutex);
    sHolder = MutextLockedBy;
  }
  // Nobody holds the image lock: nothing to wait for.
  if (sHolder.empty()) return;
  Tracer().Write(21, "~CImageManager LockCVImage by %s", sHolder.c_str());
  // Polls the holder name after each 500 ms pause and returns as soon as it is empty. Each check
  // takes the holder guard again so the releasing thread can clear the name in between.
  for (int i = 0; i < kDestructorPauses; ++i) {
    m_pEnv->SleepMillis(kDestructorPauseMillis);
    std::lock_guard<std::mutex> guard(m_HolderMutex);
    sHolder = MutextLockedBy;
    if (sHolder.empty()) return;
  }
  // After about 5 s the error is recorded and destruction goes on while the image lock is still
  // held.
  SetLastError(eNotCompleted, "Timeout ~CImageManager LockCVImage by %s", sHolder.c_str());
}

// ---------------------------------------------------------------------------------------------
// Paths

bool CImageManager::SetAppPath(const char* szAppPath, const char* szInternalAppPath, const char* szPublicPath) {
  // The limit is 260 - 64 = 196 bytes. For example, a 196-byte app path plus
  // "/aktDokuPages/OrgCutImage_4294967295.dat" (40 bytes) gives 236 bytes, which still fits the
  // 260-byte name buffers.
  const size_t nLimit = kMaxPath - kNameReserve;
  const size_t nApp = VelunoraStrlen(szAppPath);
  const size_t nInternal = VelunoraStrlen(szInternalAppPath);
  const size_t nPublic = VelunoraStrlen(szPublicPath);
  // All three lengths are checked before any member is assigned, so a refused call leaves every
  // path as it was. The public path only has to fit kMaxPath, because no page names are built
  // under it.
  if (nApp > nLimit || nInternal > nLimit || nPublic >= kMaxPath)
    return SetLastError(eTooLong, "SetAppPath Pfad zu lang. App:%zu, Internal:%zu, Public:%zu, Max:%zu", nApp,
                        nInternal, nPublic, nLimit);
  // A second start-up names the running folders again while background jobs read them: only a path
  // that changed is written.
  const char* szApp = szAppPath ? szAppPath : "";
  const char* szInternal = szInternalAppPath ? szInternalAppPath : "";
  if (sAppPath != szApp) sAppPath = szApp;
  if (sInternalAppPath != szInternal) sInternalAppPath = szInternal;
  // An empty public path keeps the previous one rather than clearing it.
  if (nPublic != 0 && sPublicPath != szPublicPath) sPublicPath = szPublicPath;
  Tracer().Write(41, "SetAppPath sAppPath:%s, sInternalAppPath:%s, sPublicPath:%s", sAppPath.c_str(),
                 sInternalAppPath.c_str(), sPublicPath.c_str());
  Tracer().Write(41, "OpenCV Version: %s", CV_VERSION);
  return true;
}

char* CImageManager::Version() const { return CReturnTextGenerator(false).sTextOnly(CV_VERSION); }

// A null path is answered false without asking the environment.
bool CImageManager::FileExists(const char* szPath) { return szPath != nullptr && m_pEnv->FileExists(szPath); }

void CImageManager::SetClipingModelPath(const char* szPath) {
  std::lock_guard<std::mutex> guard(m_ModelPathMutex);
  // A null path is stored as the empty string, so ClipingModelPath never returns a copy of null.
  m_sClipingModelPath = szPath ? szPath : "";
}

std::string CImageManager::ClipingModelPath() {
  std::lock_guard<std::mutex> guard(m_ModelPathMutex);
  return m_sClipingModelPath;
}

// ---------------------------------------------------------------------------------------------
// Image lock

bool CImageManager::LockCVImage(const char* szName) {
  {
    // The holder's name is copied under its own guard: only the trace reads it before waiting.
    std::lock_guard<std::mutex> guard(m_HolderMutex);
    // The holder's name is only traced here; the wait itself happens below.
    if (!MutextLockedBy.empty())
      Tracer().Write(11, "LockCVImage by %s, wait for:%s", szName, MutextLockedBy.c_str());
    else
      Tracer().Write(21, "LockCVImage by %s", szName);
  }
  // Taken outside m_HolderMutex. If a thread waited here while holding the holder guard, the
  // current holder could not enter UnLockCVImage, which needs that guard before it can unlock.
  // Plain mutex: a thread that already holds the image lock must not call this again.
  m_CVImageMutex.lock();
  std::lock_guard<std::mutex> guard(m_HolderMutex);
  // The holder's name and thread are recorded only once the lock is owned; a null name is recorded
  // as empty.
  MutextLockedBy = szName ? szName : "";
  m_LockHolder = std::this_thread::get_id();
  return true;
}

bool CImageManager::UnLockCVImage(const char* szName) {
  Tracer().Write(21, "UnLockCVImage by %s", szName);
  std::lock_guard<std::mutex> guard(m_HolderMutex);
  // A name mismatch is only traced; it does not decide whether the lock is released.
  if (!VelunoraStringIsEqual(szName, MutextLockedBy.c_str())) {
    if (!MutextLockedBy.empty())
      Tracer().Write(11, "UnLockCVImage %s unerwartet. MutextLockedBy:%s", szName, MutextLockedBy.c_str());
    else
      Tracer().Write(11, "UnLockCVImage %s unerwartet. Nicht geloked", szName);
  }
  // Only the thread recorded as holder releases the lock, and only while a name is recorded. Any
  // other call is a traced no-op that still returns true.
  if (MutextLockedBy.empty() || m_LockHolder != std::this_thread::get_id()) return true;
  MutextLockedBy.clear();
  // The holder fields are cleared before the unlock, both under the holder guard. A waiter in
  // LockCVImage therefore writes its own name only after this thread's record is gone.
  m_LockHolder = std::thread::id();
  m_CVImageMutex.unlock();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Image modes

void CImageManager::LeaveInMemoryMode() {
  // Only mode 2 owns an unsaved image to drop. The mode field is left for the caller to set.
  if (m_AktImageMode != eImageInMemory) return;
  Tracer().Write(41,
                 "CImageManager::SetAktImageMode altes Image freigeben Cols:%d, Rows:%d, channels:%d "
                 "m_AktImageMode:%d Mode:%d",
                 m_Image.cols, m_Image.rows, m_Image.channels(), m_AktImageMode, eImageAsStored);
  m_Image.release();
}

bool CImageManager::SetAktImageMode(enAktImageMode mode, bool bDontLock) {
  Tracer().Write(41, "SetAktImageMode aktuell:%d, neu:%d, bDontLock:%d", m_AktImageMode, mode, bDontLock);
  // Any mode other than 2 drops an in-memory image and always succeeds.
  if (mode != eImageInMemory) {
    LeaveInMemoryMode();
    m_AktImageMode = mode;
    return true;
  }
  // The mode is set before the read. If the read fails, the mode stays 2 and m_Image may be empty.
  m_AktImageMode = mode;
  if (m_Image.empty()) {
    Tracer().Write(41, "CImageManager SetAktImageMode m_Image.data == NULL. aktuelle Seite laden");
    // bDontLock is passed through so a caller that already holds the image lock does not lock the
    // plain mutex a second time.
    if (!ReadAktPage(false, bDontLock))
      return SetLastError(eFailed, "SetAktImageMode InMmemoryImage ReadAktPage failed");
  }
  return true;
}

bool CImageManager::SetAktImageModeToLoadOrg() {
  LeaveInMemoryMode();
  m_AktImageMode = eImageOriginal;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Current page

bool CImageManager::SaveDirtyPage() {
  CImageLockGuard lock(*this, "SaveDirtyPage");
  bool bResult = true;
  if (bPageIsDiry) {
    Tracer().Write(21, "CImageManager::SaveDirtyPage bPageIsDiry %d, AktPage:%d", bPageIsDiry, m_nAktPage);
    // The document is flagged as changed before the write, so it counts as changed even if the
    // write fails.
    m_bAktDocChanged = true;
    bResult = WriteAktPage();
  } else {
    Tracer().Write(21, "CImageManager::SaveDirtyPage not Dirty bPageIsDiry %d, AktPage:%d", bPageIsDiry, m_nAktPage);
  }
  // Runs whether or not the write succeeded: an in-memory image is dropped and the mode always
  // ends at 0.
  LeaveInMemoryMode();
  m_AktImageMode = eImageAsStored;
  return bResult;
}

bool CImageManager::WriteAktPage() {
  Tracer().Write(21, "CImageManager::WriteAktPage bPageIsDiry %d, AktPage:%d, cols:%d, rows:%d, channels:%d",
                 bPageIsDiry, m_nAktPage, m_Image.cols, m_Image.rows, m_Image.channels());
  if (!m_ScannedAktPage.WritePage(sFilenameOrgCutFile(m_nAktPage).c_str(), false, m_Image, -1, kWriteDPI, kWriteDPI))
    return SetLastError(m_ScannedAktPage);
  // The page counts as clean once its page file is written. A later thumbnail failure returns
  // false with the page already clean.
  bPageIsDiry = false;
  if (!WriteStamp(false, m_Image, nullptr))
    return SetLastError(eFailed, "WriteAktPage WriteStamp failed. cols:%d, rows:%d, channels:%d", m_Image.cols,
                        m_Image.rows, m_Image.channels());
  return true;
}

bool CImageManager::RestoreDirection() {
  // Called with the lock already held, hence bDontLock. m_Image was just read, so it is normally
  // not empty and no second read happens. Mode 2 plus the dirty flag make SaveDirtyPage write the
  // turned image.
  SetAktImageMode(eImageInMemory, true);
  bPageIsDiry = true;
  if (m_Image.empty()) return SetLastError(eInvalidData, "Rotate m_Image.data == NULL, Cols:%d, Rows:%d", 0, 0);
  try {
    // Direction 1 turns a quarter clockwise, 2 a half turn, 3 a quarter counterclockwise. Any
    // other value leaves the image as read.
    switch (m_ScannedAktPage.m_ImageScanedPageFileHeader.nDirection) {
      case 1:
        cv::rotate(m_Image, m_Image, cv::ROTATE_90_CLOCKWISE);
        break;
      case 2:
        cv::rotate(m_Image, m_Image, cv::ROTATE_180);
        break;
      case 3:
        cv::rotate(m_Image, m_Image, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
      default:
        break;
    }
  } catch (const cv::Exception& e) {
    // Exceptions from the image library become an error result instead of leaving the function.
    return SetLastError(eException, "Rotate cv Exception %s", e.what());
  }
  return true;
}

bool CImageManager::ReadAktPage(bool bOriginal, bool bDontLock) {
  Tracer().Write(21, "CImageManager::ReadAktPage bOriginal:%d, bPageIsDiry %d, AktPage:%d, bDontLock:%d", bOriginal,
                 bPageIsDiry, m_nAktPage, bDontLock);
  // The last argument decides whether the guard takes the image lock; false when the caller
  // already holds it.
  CImageLockGuard lock(*this, "ReadAktPage", !bDontLock);
  if (!m_ScannedAktPage.ReadPage(sFilenameOrgCutFile(m_nAktPage).c_str(), bOriginal, m_Image))
    return SetLastError(m_ScannedAktPage);
  // Only an original with a non-zero stored direction is turned.
  if (bOriginal && m_ScannedAktPage.m_ImageScanedPageFileHeader.nDirection != 0 && !RestoreDirection()) return false;
  // Also clears the dirty flag that RestoreDirection set, so a freshly turned original counts as
  // unchanged while the image mode is 2.
  bPageIsDiry = false;
  Tracer().Write(21,
                 "CImageManager::ReadAktPage Exit bOriginal:%d, bPageIsDiry %d, AktPage:%d, cols:%d, rows:%d, "
                 "channels:%d",
                 bOriginal, bPageIsDiry, m_nAktPage, m_Image.cols, m_Image.rows, m_Image.channels());
  return true;
}

bool CImageManager::GotoPage(uint32_t nPage, bool bForce) {
  // Example: with page 3 current, GotoPage(3, false) returns at once without saving. GotoPage(1,
  // false) on page 1 still saves and reads page 1 again.
  if (!bForce && nPage != 1 && nPage == m_nAktPage) {
    Tracer().Write(41, "GotoPage: %d go to same page return", nPage);
    return true;
  }
  Tracer().Write(41, "GotoPage alt:%d nach %d, EditMode:%d", m_nAktPage, nPage, m_EditMode);
  // The save result is not checked; navigation goes on even if the old page could not be written.
  SaveDirtyPage();
  // In view mode the number is taken unchecked and nothing is read: the stored document supplies
  // its pages.
  if (m_EditMode == eViewAktDoc) {
    m_nAktPage = nPage;
    return true;
  }
  // Valid pages are 1..m_nPages. With m_nPages 0 every page fails this check, page 1 included.
  if (nPage > m_nPages) return SetLastError(eFailed, "GotoPage Page:%d > Max:%d", nPage, m_nPages);
  if (nPage == 0) return SetLastError(eFailed, "GotoPage Page:%d <= 0", nPage);
  m_nAktPage = nPage;
  // SaveDirtyPage has already released its lock, so ReadAktPage can take the plain mutex again
  // here.
  return ReadAktPage(false, false);
}

bool CImageManager::LoadOrg() {
  CImageLockGuard lock(*this, "LoadOrg");
  LeaveInMemoryMode();
  m_AktImageMode = eImageOriginal;
  const std::string sPhoto = sFilenameOrgFile(m_nAktPage);
  // In scan mode a missing photo is not rebuilt; the empty read below then fails.
  if (m_EditMode != eEditScannedPages && !m_pEnv->FileExists(sPhoto)) {
    // Pages unpacked from a stored document have no photo: the original of the page file serves.
    Tracer().Write(41, "LoadOrg FileNotFound %s, muss alte Seite sein", sPhoto.c_str());
    CScannedPageContainer page(m_pEnv);
    uint8_t* pData = nullptr;
    uint32_t nSize = 0;
    int nWidth = 0;
    int nHeight = 0;
    if (!page.ReadPage(sFilenameOrgCutFile(m_nAktPage).c_str(), true, &pData, &nSize, &nWidth, &nHeight,
                       kMaxOriginalSide, kMaxOriginalSide, nullptr))
      return SetLastError(page);
    // From here the buffer that ReadPage allocated is freed on every return path.
    std::unique_ptr<uint8_t, decltype(&free)> data(pData, &free);
    CSerializer writer(sPhoto.c_str(), true, m_pEnv);
    if (!writer.OpenWrite(0) || !writer.Write(data.get(), nSize)) {
      writer.Abort();
      return SetLastError(writer);
    }
    if (!writer.Close()) return SetLastError(eFailed, "LoadOrg Close failed");
    Tracer().Write(41, "LoadOrg neue Datei %s bereitgestellt.", sPhoto.c_str());
  }
  std::vector<uint8_t> photo;
  cv::Mat image;
  if (m_pEnv->ReadFileToBytes(sPhoto, &photo) == kEnvOk && !photo.empty()) {
    SDecodeStatus status;
    image = CImageDecoder::Decode(photo, cv::IMREAD_COLOR, status);
    // A real decoding failure is reported with its status. Undecodable data falls through to the
    // generic error below.
    if (image.empty() && !status.IsUndecodable()) {
      // Both failure paths release m_Image, so no previous page stays visible while the mode is
      // already 1.
      m_Image.release();
      return ReportDecodeFailure(*this, status, "LoadOrg imdecode");
    }
  }
  if (image.empty()) {
    m_Image.release();
    return SetLastError(eInvalidData, "LoadOrg failed ");
  }
  // cv::Mat assignment shares the decoded pixels; no copy is made.
  m_Image = image;
  Tracer().Write(41, "LoadOrg Exit cols:%d, rows:%d, channels:%d", m_Image.cols, m_Image.rows, m_Image.channels());
  return true;
}

bool CImageManager::Free() {
  // Saved before the guard below: SaveDirtyPage takes the same non-recursive lock and must have
  // released it by then.
  SaveDirtyPage();
  CImageLockGuard lock(*this, "Free");
  m_Image.release();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Accessors

uint32_t CImageManager::nAktPage() const { return m_EditMode == eViewAktDoc ? m_AktDocument.nAktPage() : m_nAktPage; }

uint32_t CImageManager::nPages() const { return m_EditMode == eViewAktDoc ? m_AktDocument.nPages() : m_nPages; }

uint32_t CImageManager::nAktAccessKey() const {
  // In scan mode there is no stored document: the key is 0 and the call is traced.
  if (m_EditMode == eEditScannedPages) {
    Tracer().Write(3, "CImageManager::nAktAccessKey EditMode:%d not valid", m_EditMode);
    return 0;
  }
  return m_AktDocument.nAccessKey();
}

// Outside view mode both page dimensions read as 0.
uint32_t CImageManager::nAktPageCols() const { return m_EditMode == eViewAktDoc ? m_AktDocument.nAktCols() : 0; }

uint32_t CImageManager::nAktPageRows() const { return m_EditMode == eViewAktDoc ? m_AktDocument.nAktRows() : 0; }

uint64_t CImageManager::GetSizeAktImage() const {
  // Example: 1200 rows and 800 columns give (0x4B0 << 32) | 0x320 = 0x000004B000000320. An empty
  // image gives 0.
  return uint64_t{static_cast<uint32_t>(m_Image.rows)} << 32 | static_cast<uint32_t>(m_Image.cols);
}

void CImageManager::SetToDisplay(const cv::Mat& image) {
  // No-op until SetSize has given a positive display size, and for an empty image.
  if (image.empty() || m_DisplaySize.width <= 0 || m_DisplaySize.height <= 0) return;
  cv::Mat turned;
  cv::transpose(image, turned);
  // Transposing and then flipping around the vertical axis turns the image a quarter clockwise.
  // For example, an 800 x 600 frame becomes 600 x 800 before it is scaled to the display size.
  cv::flip(turned, turned, 1);
  cv::resize(turned, m_DisplayImage, m_DisplaySize, 0, 0, cv::INTER_LINEAR);
}

// ---------------------------------------------------------------------------------------------
// Names

std::string CImageManager::sPageFolder() const {
  // Edit modes 1 and 2 share "/aktDokuPages"; only mode 0 uses "/scannedPages".
  return sAppPath + (m_EditMode == eEditScannedPages ? "/scannedPages" : "/aktDokuPages");
}

std::string CImageManager::sFilenameOfKind(enPageFileKind kind, uint32_t nPage) const {
  // Indexed by the kind's value, in the order of enPageFileKind.
  static constexpr const char* kPatterns[] = {"%s/OrgImage_%u.jpg", "%s/OrgCutImage_%u.dat", "%s/StampImage_%u.dat",
                                              "%s/Text_%u.dat"};
  char szName[kMaxPath];
  // The 64-byte reserve enforced by SetAppPath keeps folder plus name inside this buffer.
  FormatC(szName, sizeof szName, kPatterns[kind], sPageFolder().c_str(), nPage);
  return szName;
}

std::string CImageManager::sFilenameOrgFile(uint32_t nPage) const {
  // Each named accessor only picks its kind and traces the result.
  std::string sName = sFilenameOfKind(ePagePhoto, nPage);
  Tracer().Write(41, "FilenameOrgFile %s", sName.c_str());
  return sName;
}

std::string CImageManager::sFilenameOrgCutFile(uint32_t nPage) const {
  std::string sName = sFilenameOfKind(ePageFile, nPage);
  Tracer().Write(41, "sFilenameOrgCutFile %s", sName.c_str());
  return sName;
}

std::string CImageManager::sFilenameStampFile(uint32_t nPage) const {
  std::string sName = sFilenameOfKind(ePageStamp, nPage);
  Tracer().Write(41, "sFilenameStampFile %s", sName.c_str());
  return sName;
}

std::string CImageManager::sFilenameTextFile(uint32_t nPage) const {
  std::string sName = sFilenameOfKind(ePageText, nPage);
  Tracer().Write(41, "sFilenameTextFile %s", sName.c_str());
  return sName;
}

std::string CImageManager::sTempFilename(const char* szName) const {
  char szPath[kMaxPath];
  // Example: internal path "/data" and name "x" give "/data/Temp/$x"; a null name gives
  // "/data/Temp/$".
  FormatC(szPath, sizeof szPath, "%s%s/$%s", sInternalAppPath.c_str(), "/Temp", szName ? szName : "");
  return szPath;
}

char* CImageManager::GetAktDokuPagePath(int nPage) const {
  // -1 resolves through nAktPage(), so in view mode it is the stored document's current page.
  const uint32_t nResolved = nPage == -1 ? nAktPage() : static_cast<uint32_t>(nPage);
  return CReturnTextGenerator(false).sTextOnly(sFilenameOfKind(ePagePhoto, nResolved).c_str());
}

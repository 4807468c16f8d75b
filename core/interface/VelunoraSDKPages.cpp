// The page-stack, wait and export operations of the SDK object.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/VelunoraSDK.h"

namespace {
// Reserves the next page and loads the file into it, queued for recognition afterwards (feed hears
// of a load that fails). Without a scheduler the load runs here, on the caller's thread.
bool LoadOrgFile(CErrorHandler& sdk, const char* szPath, CIntQueue& feed) {
  // With a scheduler, the scheduler reserves the page and runs the load; a false result copies the
  // scheduler's last error into sdk, and SetLastError's result is returned.
  const SSchedulerService& scheduler = SchedulerService();
  if (scheduler.fnLoadOrgFile) return scheduler.fnLoadOrgFile(szPath, feed) || sdk.SetLastError(BackgroundScheduler());
  CImageManager& engine = ImageManager();
  // Without a scheduler, a page number is reserved first, so the load has a place to fill;
  // kInsertFailed means no page could be made.
  const uint32_t nPage = engine.InsertPageToStore();
  if (nPage == CImageManager::kInsertFailed) return sdk.SetLastError(engine);
  // sdk receives the load's error when it cannot be started.
  if (!engine.LoadFileAsync(szPath, static_cast<int>(nPage), &sdk)) {
    // The reserved page holds nothing: give its number back.
    engine.RemovePage(nPage);
    return false;
  }
  // The page is only handed to the feed once its load has started, so a failed start leaves no
  // entry behind.
  feed.Add(nPage);
  return true;
}

uint8_t* Writable(const uint8_t* p) { return const_cast<uint8_t*>(p); }  // the engine only reads it
}  // namespace

// Failures of StartAufnahme and FreeAllScannedPages are only traced: once CheckInit passes, the
// stack reset reports true.
bool CVelunoraSDK::InitScanStapel(bool bFreePages, bool bEditPages) {
  if (!CheckInit()) return false;
  CImageManager& engine = ImageManager();
  if (!engine.StartAufnahme(bEditPages)) Tracer().Write(11, "InitScanStapel StartAufnahme: %s", engine.sLastError());
  if (const auto& analyzer = DocumentAnalyzerService(); analyzer.fnFree) analyzer.fnFree();
  {
    std::lock_guard guard(m_jsonMutex);
    // Dropping both results frees any string an earlier AnalyzeDoc handed out, so the host must
    // not use it after this call.
    m_sAnalyzeResultJson.reset();
    m_sHandedOutJson.reset();
  }
  if (bFreePages) {
    // Queue and feed are emptied together with the pages, so no recognition entry or load failure
    // outlives the pages it named.
    m_OCRReaderQueue.Clear();
    m_loadFeed.Clear();
    if (!engine.FreeAllScannedPages()) Tracer().Write(11, "InitScanStapel FreeAllScannedPages: %s", engine.sLastError());
  }
  return true;
}

void CVelunoraSDK::AddPageToReadOCROnDemand() {
  // nAktPage is the page that the preceding LoadOrgJPEGFile or Cut has just made; it is queued
  // only when on-demand recognition is switched on.
  if (m_bReadOCROnDemand) m_OCRReaderQueue.Add(ImageManager().nAktPage());
}

bool CVelunoraSDK::LoadFile(const char* szPath) {
  // A null path becomes "", so the trace and the existence check always get a string.
  const char* szFile = szPath ? szPath : "";
  Tracer().Write(100, "CVelunoraSDK::LoadFile sPath:%s", szFile);
  // Loading a file starts a new stack: the old pages, queue and analysis results are freed first.
  if (!InitScanStapel(true, false)) return false;
  if (!ImageManager().FileExists(szFile)) return SetLastError(eNotFound, "Datei nicht gefunden: %s", szFile);
  return LoadOrgFile(*this, szFile, m_loadFeed);
}

bool CVelunoraSDK::LoadFile(const uint8_t* pData, int nSize, const char* szExtension, int nMaxSide) {
  Tracer().Write(100, "CVelunoraSDK::LoadFile size:%d, sExtension:%s", nSize, szExtension ? szExtension : "");
  if (!InitScanStapel(true, false)) return false;
  // The null extension keeps AddPage from tracing a second time, since this call already traced.
  return AddPage(pData, nSize, nullptr, nMaxSide);
}

bool CVelunoraSDK::AddPage(const char* szPath) {
  const char* szFile = szPath ? szPath : "";
  Tracer().Write(100, "CVelunoraSDK::AddPage sPath:%s", szFile);
  if (!CheckInit()) return false;
  // No existence check is made here: a path that cannot be read shows up later as the feed's
  // failure in WaitForFileLoads or WritePDF.
  return LoadOrgFile(*this, szFile, m_loadFeed);
}

bool CVelunoraSDK::AddPage(const uint8_t* pData, int nSize, const char* szExtension, int nMaxSide) {
  if (szExtension) Tracer().Write(100, "CVelunoraSDK::AddPage size:%d, sExtension:%s", nSize, szExtension);
  CImageManager& engine = ImageManager();
  if (pData == nullptr || nSize <= 0) return SetLastError(eInvalidData, "AddPage no image data (size %d)", nSize);
  if (!engine.LoadOrgJPEGFile(Writable(pData), nSize, false, -1, nMaxSide)) return SetLastError(engine);
  // Only a page that was made goes to recognition.
  AddPageToReadOCROnDemand();
  return true;
}

bool CVelunoraSDK::ImageManagerCut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  CImageManager& engine = ImageManager();
  if (!engine.Cut(x1, y1, x2, y2, x3, y3, x4, y4)) return SetLastError(engine);
  AddPageToReadOCROnDemand();
  return true;
}

bool CVelunoraSDK::WaitForFileLoads() {
  if (!CheckInit()) return false;
  const SSchedulerService& scheduler = SchedulerService();
  // A load is a scheduler job: once none runs or waits, every load has reported.
  if (scheduler.fnWaitToFinishedJob && !scheduler.fnWaitToFinishedJob(kFileLoadWaitMillis))
    return SetLastError(eNotFound, "WaitForFileLoads Timeout after %d ms", kFileLoadWaitMillis);
  return ReportFailedLoad();
}

bool CVelunoraSDK::ReportFailedLoad() {
  CFileLoadFeed::SFailedLoad failure;
  if (!m_loadFeed.FirstFailure(failure)) return true;
  // A failure recorded with eNoError is reported as eFailed, so a failed load never returns a
  // success code.
  const uint32_t nCode = failure.nCode != eNoError ? failure.nCode : uint32_t{eFailed};
  return SetLastError(nCode, "LoadFile %s could not be read: %s", failure.sPath.c_str(), failure.sReason.c_str());
}

char* CVelunoraSDK::WritePDF(const char* szFolder, const char* szName, bool bOverwrite, int nPageFormat,
                             int nMaxSizeKB) {
  if (!CheckInit()) return nullptr;
  Tracer().Write(100, "CVelunoraSDK::WritePDF WaitForBackgroudReady");
  // The result is only looked at after load failures are checked, so an unreadable file is
  // reported before stalled recognition.
  const bool bReady = WaitForBackgroudReady();
  Tracer().Write(100, "CVelunoraSDK::WritePDF nach WaitForBackgroudReady");
  // A page whose file could not be read holds nothing: the file and the reason, not its missing page file.
  if (!ReportFailedLoad()) return nullptr;
  // When the wait gave up but every page already has its text, the PDF is still written.
  if (!bReady && m_OCRReaderQueue.nCount() != 0) {
    // A PDF without these pages' text would report lost text as success.
    std::string sPages;
    // Page numbers are joined with ", ", e.g. pages 3 and 5 give "3, 5".
    for (uint32_t nPage : m_OCRReaderQueue.Pages()) sPages += (sPages.empty() ? "" : ", ") + std::to_string(nPage);
    SetLastError(eNotFound, "WritePDF no file written: no text yet on page %s (the text recognition stopped making progress)",
                 sPages.c_str());
    return nullptr;
  }
  std::string sName = szName ? szName : "";
  // A trailing ".pdf" in any case is cut off, e.g. "Scan.Pdf" gives "Scan"; the name ".pdf" alone
  // is longer than nothing left over, so it stays as it is.
  if (sName.size() > 4) {
    std::string sEnd = sName.substr(sName.size() - 4);
    for (char& c : sEnd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (sEnd == ".PDF") sName.resize(sName.size() - 4);
  }
  CImageManager& engine = ImageManager();
  char* szPath = engine.WritePDF(0, szFolder ? szFolder : "", sName.c_str(), bOverwrite,
                                 static_cast<uint32_t>(nPageFormat), 0, "", false, "", 1,
                                 static_cast<uint32_t>(nMaxSizeKB < 0 ? 0 : nMaxSizeKB));
  if (szPath == nullptr) SetLastError(engine);
  return szPath;
}

char* CVelunoraSDK::WriteImage(int nPage, const char* szPath) {
  if (!CheckInit()) return nullptr;
  CImageManager& engine = ImageManager();
  if (szPath == nullptr || !engine.ScannedPageToJPG(nPage, szPath)) {
    SetLastError(engine);
    return nullptr;
  }
  // The host gets its own copy of the path, allocated with malloc.
  return strdup(szPath);
}

bool CVelunoraSDK::GetImage(int nPage, uint8_t** ppJpeg, int* pnSize, int nSource) {
  if (!CheckInit()) return false;
  // Only sources 0, 1 and 2 are accepted.
  if (nSource < 0 || nSource > 2) return SetLastError(eInvalidState, "GetImage SourceType %d not supportet", nSource);
  if (ppJpeg == nullptr || pnSize == nullptr) return SetLastError(eNullPointer, "GetImage no output buffer");
  CImageManager& engine = ImageManager();
  const uint32_t nPageNumber = static_cast<uint32_t>(nPage);
  bool bResult;
  // Source 0 is the scanned image. Sources 1 and 2 first store the current cut and then render the
  // page; source 2 sets the renderer's flag.
  if (nSource == 0) {
    bResult = engine.ScannedImagePageJPG(nPageNumber, ppJpeg, pnSize);
  } else {
    bResult = engine.StoreAktToOrgCut() && engine.ImagePageJPG(nPageNumber, ppJpeg, pnSize, nSource == 2, nullptr);
  }
  return bResult || SetLastError(engine);
}

bool CVelunoraSDK::ReadDeviceConfig(DeviceConfig& config) {
  CDeviceConfigStorage& storage = DeviceConfigStorage();
  // The configuration is read from the data folder, which is "" before Init.
  return storage.ReadConfig(sDataPath().c_str(), &config) || SetLastError(storage);
}

bool CVelunoraSDK::SetScanConfig(uint16_t nJpegQuality, uint32_t nOCRColorMode) {
  DeviceConfig config;
  // Read first, so every field other than the two set here keeps its stored value.
  if (!ReadDeviceConfig(config)) return false;
  config.JPG_Quality = nJpegQuality;
  config.OCRColorMode = nOCRColorMode;
  CDeviceConfigStorage& storage = DeviceConfigStorage();
  return storage.WriteConfig(config) || SetLastError(storage);
}

// Flat functions: the page stack.
#include "core/image/ImageManager.h"
#include "core/interface/HostCallbackBridge.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/velunora.h"

using interface_guard::Call;
using interface_guard::CallVoid;

namespace {
uchar* EnginePageBytes(const uint8_t* p) { return const_cast<uchar*>(p); }  // the engine only reads it
// The conversion wraps negative numbers: page -1 reaches the engine as 4294967295.
uint32_t PageNumber(int nPage) { return static_cast<uint32_t>(nPage); }
}  // namespace

extern "C" {

bool libInitScanStapel(void) {
  // This and imageStartAufnahme both reset the page stack through InitScanStapel. This one passes
  // the fixed flags true and false; the other passes false and the host's edit flag.
  return Call("libInitScanStapel", false, [] { return VelunoraSDK().InitScanStapel(true, false); });
}

bool imageStartAufnahme(bool bEditPages) {
  return Call("imageStartAufnahme", false, [&] { return VelunoraSDK().InitScanStapel(false, bEditPages); });
}

bool libLoadFile(const char* szPath) {
  // The path goes to the SDK as given, null included.
  return Call("libLoadFile", false, [&] { return VelunoraSDK().LoadFile(szPath); });
}

bool libLoad(const uint8_t* pData, int nSize, const char* szExtension) {
  return Call("libLoad", false, [&] {
    // Pages loaded from memory are limited by kMaxLoadSide. The extension goes to the SDK
    // unchanged.
    return VelunoraSDK().LoadFile(pData, nSize, szExtension, CVelunoraSDK::kMaxLoadSide);
  });
}

bool libAddPageFile(const char* szPath) {
  return Call("libAddPageFile", false, [&] { return VelunoraSDK().AddPage(szPath); });
}

bool libWaitForFileLoads(void) {
  // This lets a host wait until pages queued by libAddPageFile have finished loading before it
  // reads the stack.
  return Call("libWaitForFileLoads", false, [] { return VelunoraSDK().WaitForFileLoads(); });
}

bool libAddPage(const uint8_t* pData, int nSize, const char* szExtension) {
  return Call("libAddPage", false, [&] {
    // A null extension is passed on as an empty text. Like libLoad, this uses the kMaxLoadSide
    // limit.
    return VelunoraSDK().AddPage(pData, nSize, szExtension ? szExtension : "", CVelunoraSDK::kMaxLoadSide);
  });
}

bool libLoadOrgJPEGFile(const uint8_t* pData, int nSize) {
  return Call("libLoadOrgJPEGFile", false, [&] {
    // The const_cast only removes const for the engine's signature. The fixed arguments false and
    // -1 and the kMaxLoadSide limit are passed alongside the host's bytes.
    return ImageManager().LoadOrgJPEGFile(EnginePageBytes(pData), nSize, false, -1, CVelunoraSDK::kMaxLoadSide);
  });
}

bool libLoadOrgJPEGCamera(const uint8_t* pBGRA, int nBytesPerRow, int nWidth, int nHeight, bool bSwappedDimensions,
                          bool bReplace) {
  return Call("libLoadOrgJPEGCamera", false, [&] {
    // The four trailing zeros are fixed; the host cannot set them through this entry.
    return ImageManager().LoadOrgJPEGCamera(EnginePageBytes(pBGRA), nBytesPerRow, nWidth, nHeight, bSwappedDimensions,
                                            bReplace, 0, 0, 0, 0);
  });
}

bool imageLoadOrgJPEG(const uint8_t* pJpeg, int nSize, int nWidth, int nHeight, bool bSwappedDimensions) {
  return Call("imageLoadOrgJPEG", false, [&] {
    return ImageManager().LoadOrgJPEG(EnginePageBytes(pJpeg), nSize, nWidth, nHeight, bSwappedDimensions, 0, 0, 0, 0, false);
  });
}

bool imageLoadOrgJPEGSDK(const uint8_t* pJpeg, int nSize, int nWidth, int nHeight, bool bSwappedDimensions) {
  return Call("imageLoadOrgJPEGSDK", false, [&] {
    return ImageManager().LoadOrgJPEGSDK(EnginePageBytes(pJpeg), nSize, nWidth, nHeight, bSwappedDimensions);
  });
}

bool imageLoadOrgJPEGFileSDK(const uint8_t* pData, int nSize, bool bIgnoreOrientationTag, int nOrientation,
                             int nMaxSize) {
  return Call("imageLoadOrgJPEGFileSDK", false, [&] {
    return ImageManager().LoadOrgJPEGFileSDK(EnginePageBytes(pData), nSize, bIgnoreOrientationTag, nOrientation, nMaxSize);
  });
}

bool imageLoadYuv420888(const uint8_t* pData, int nWidth, int nHeight) {
  // The YUV bytes are passed with their const intact, so EnginePageBytes is not needed here.
  return Call("imageLoadYuv420888", false, [&] { return ImageManager().LoadYuv420888(pData, nWidth, nHeight); });
}

bool imageLoadFromMemory(const uint8_t* pData, int nSize) {
  return Call("imageLoadFromMemory", false, [&] { return ImageManager().LoadFromMemory(pData, nSize); });
}

bool libLoadDocFile(const char* szPath, int nDocumentType, int nPageCount) {
  return Call("libLoadDocFile", false, [&] {
    // The host's integer is cast to enDocumentType without a range check. The page count is
    // reinterpreted as unsigned, so -1 becomes 4294967295.
    return ImageManager().LoadNativeDocFile(szPath, static_cast<enDocumentType>(nDocumentType),
                                            static_cast<uint32_t>(nPageCount));
  });
}

bool imageLoadDocFile(const char* szPath, int nDocumentType, int nPageCount) {
  // This delegates to libLoadDocFile, so its trace and errors carry that name and not
  // imageLoadDocFile.
  return libLoadDocFile(szPath, nDocumentType, nPageCount);
}

bool libLoadDocFileMemory(const uint8_t* pData, int nSize, int nDocumentType, int nPageCount) {
  return Call("libLoadDocFileMemory", false, [&] {
    return ImageManager().LoadNativeDocFile(pData, nSize, static_cast<enDocumentType>(nDocumentType),
                                            static_cast<uint32_t>(nPageCount));
  });
}

bool imageLoadDocFileMemory(const uint8_t* pData, int nSize, int nDocumentType, int nPageCount) {
  // This delegates like imageLoadDocFile, so it is traced as libLoadDocFileMemory.
  return libLoadDocFileMemory(pData, nSize, nDocumentType, nPageCount);
}

bool libGoToPage(int nPage, bool bForceReload) {
  return Call("libGoToPage", false, [&] { return ImageManager().GotoPage(PageNumber(nPage), bForceReload); });
}

int libNAktPage(void) {
  // The engine's unsigned page index is cast to int for the host. The fallback is 0.
  return Call("libNAktPage", 0, [] { return static_cast<int>(ImageManager().nAktPage()); });
}

int libNPages(void) {
  // The fallback 0 is also what an empty stack reports.
  return Call("libNPages", 0, [] { return static_cast<int>(ImageManager().nPages()); });
}

int imageNScannedPages(void) {
  return Call("imageNScannedPages", 0, [] { return static_cast<int>(ImageManager().nScannedPages()); });
}

bool libRemovePage(int nPage) {
  return Call("libRemovePage", false, [&] { return ImageManager().RemovePage(PageNumber(nPage)); });
}

bool libMovePage(int nFrom, int nTo) {
  return Call("libMovePage", false, [&] { return ImageManager().MovePage(PageNumber(nFrom), PageNumber(nTo)); });
}

bool libFreeAllScannedPages(void) {
  return Call("libFreeAllScannedPages", false, [] {
    // The cancel flag for OCR reading is raised before the pages are freed, so a running read is
    // asked to stop before its pages go.
    SetCancelReadOCR(true);
    return ImageManager().FreeAllScannedPages();
  });
}

int libLoadScannedImages(void) {
  return Call("libLoadScannedImages", 0, [] {
    // Scanned images are loaded in eEditScannedPages mode, and their count is returned as int.
    return static_cast<int>(ImageManager().LoadScannedImages(CImageManager::eEditScannedPages));
  });
}

bool libStoreAktToOrgCut(void) {
  return Call("libStoreAktToOrgCut", false, [] { return ImageManager().StoreAktToOrgCut(); });
}

bool imageFree(void) {
  return Call("imageFree", false, [] { return ImageManager().Free(); });
}

void libSetOCRFunctional(bool bFunctional) {
  CallVoid("libSetOCRFunctional", [&] { ImageManager().SetOCRFunctional(bFunctional); });
}

bool imageStartEditAktDoc(bool bNoHistory) {
  return Call("imageStartEditAktDoc", false, [&] { return ImageManager().StartEditAktDoc(bNoHistory); });
}

bool imageCancelEditAktDoc(void) {
  return Call("imageCancelEditAktDoc", false, [] {
    // As in libFreeAllScannedPages, OCR reading is cancelled first, and only then is the edit
    // discarded.
    SetCancelReadOCR(true);
    return ImageManager().CancelEditAktDoc();
  });
}

bool imageIsAktDocChanged(void) {
  return Call("imageIsAktDocChanged", false, [] { return ImageManager().IsAktDocChanged(); });
}

int imageAktDocFormat(void) {
  return Call("imageAktDocFormat", 0, [] { return ImageManager().AktDocFormat(); });
}

int imageAktDocAccessKey(void) {
  // The unsigned access key is cast to int, so keys above 2147483647 arrive negative.
  return Call("imageAktDocAccessKey", 0, [] { return static_cast<int>(ImageManager().nAktAccessKey()); });
}

}  // extern "C"

// Flat functions: the current image, corners, filters and thumbnails.
#include "core/image/ColorMode.h"
#include "core/image/ImageManager.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/velunora.h"

using interface_guard::Call;
using interface_guard::CallVoid;

namespace {
// Drops const only to fit the engine's uchar* parameter. The pointer itself is passed on
// unchanged.
uchar* EngineImageBytes(const uint8_t* p) { return const_cast<uchar*>(p); }  // the engine only reads it

// The eight corner outputs read 0 until a page is found.
void ClearCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
  // Each non-null output is set to 0 and null ones are skipped.
  for (int* p : {x1, y1, x2, y2, x3, y3, x4, y4})
    if (p) *p = 0;
}

// True only when all eight outputs are non-null. Each corner function below returns false early
// otherwise, leaving every output untouched.
bool AllCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
  for (int* p : {x1, y1, x2, y2, x3, y3, x4, y4})
    if (p == nullptr) return false;
  return true;
}
}  // namespace

extern "C" {

bool libLoadAndCalcClipingColor(const uint8_t* pFrame, int nWidth, int nHeight, int* x1, int* y1, int* x2, int* y2,
                                int* x3, int* y3, int* x4, int* y4, bool bBGRA) {
  return Call("libLoadAndCalcClipingColor", false, [&] {
    // Checking before clearing means a call with any null output changes none of the outputs.
    if (!AllCorners(x1, y1, x2, y2, x3, y3, x4, y4)) return false;
    ClearCorners(x1, y1, x2, y2, x3, y3, x4, y4);
    return ImageManager().LoadAndCalcClipingColor(EngineImageBytes(pFrame), nWidth, nHeight, x1, y1, x2, y2, x3, y3, x4, y4,
                                                  bBGRA, 0, 0, 0, 0);
  });
}

bool imageLoadAndCalcCliping(const uint8_t* pFrame, int nWidth, int nHeight, int* x1, int* y1, int* x2, int* y2,
                             int* x3, int* y3, int* x4, int* y4) {
  return Call("imageLoadAndCalcCliping", false, [&] {
    // The outputs are not cleared first, so whatever the engine does not write keeps the caller's
    // values.
    if (!AllCorners(x1, y1, x2, y2, x3, y3, x4, y4)) return false;
    return ImageManager().LoadAndCalcCliping(EngineImageBytes(pFrame), nWidth, nHeight, x1, y1, x2, y2, x3, y3, x4, y4);
  });
}

void libCancelCalcCliping(void) {
  CallVoid("libCancelCalcCliping", [] { ImageManager().CancelCalcCliping(); });
}

bool libCalcCliping(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
  return Call("libCalcCliping", false, [&] {
    if (!AllCorners(x1, y1, x2, y2, x3, y3, x4, y4)) return false;
    // Cleared only after the null check, as in libLoadAndCalcClipingColor.
    ClearCorners(x1, y1, x2, y2, x3, y3, x4, y4);
    return ImageManager().CalcClipingAktImage(x1, y1, x2, y2, x3, y3, x4, y4);
  });
}

bool libCut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  // Goes through the SDK object rather than calling the image engine directly.
  return Call("libCut", false, [&] { return VelunoraSDK().ImageManagerCut(x1, y1, x2, y2, x3, y3, x4, y4); });
}

bool libImageGetCornerPoints(int nPage, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
  return Call("libImageGetCornerPoints", false, [&] {
    if (!AllCorners(x1, y1, x2, y2, x3, y3, x4, y4)) return false;
    // The page is cast to unsigned, so -1 reaches the engine as 4294967295.
    return ImageManager().ScannedPageGetCornerPoints(static_cast<uint32_t>(nPage), x1, y1, x2, y2, x3, y3, x4, y4);
  });
}

bool libLoadOrg(void) {
  return Call("libLoadOrg", false, [] { return ImageManager().LoadOrg(); });
}

bool libSetAktImageModeToLoadOrg(void) {
  return Call("libSetAktImageModeToLoadOrg", false, [] { return ImageManager().SetAktImageModeToLoadOrg(); });
}

void libSetClipingModelPath(const char* szPath) {
  // A null path becomes an empty string for the engine.
  CallVoid("libSetClipingModelPath", [&] { ImageManager().SetClipingModelPath(szPath ? szPath : ""); });
}

bool libRotate(int nDirection) {
  // The direction is narrowed to 16 bits, so 65537 becomes 1.
  return Call("libRotate", false, [&] { return ImageManager().Rotate(static_cast<int16_t>(nDirection), false); });
}

bool libConvert(int nColorMode) {
  return Call("libConvert", false, [&] { return ImageManager().Convert(nColorMode, false); });
}

bool libGetColorModeAktPage(short* pnColorMode, uint8_t* pnDirection) {
  return Call("libGetColorModeAktPage", false, [&] {
    ColorMode mode;
    // The outputs are written only after the engine succeeds. The colour mode is copied as it is,
    // and the direction is narrowed to 8 bits.
    if (pnColorMode == nullptr || pnDirection == nullptr || !ImageManager().GetColorModeAktPage(mode)) return false;
    *pnColorMode = mode.nColorMode;
    *pnDirection = static_cast<uint8_t>(mode.nDirection);
    return true;
  });
}

bool libLoadAktPageColorMode(int nColorMode, int nDirection) {
  return Call("libLoadAktPageColorMode", false, [&] {
    ColorMode mode;
    // Only colour mode and direction come from the caller. Contrast and brightness are fixed at
    // 100 below. The direction is narrowed to int8_t, so 200 becomes -56.
    mode.nColorMode = static_cast<int16_t>(nColorMode);
    mode.nContrast = 100;
    mode.nBrightness = 100;
    mode.nDirection = static_cast<int8_t>(nDirection);
    return ImageManager().LoadAktPageColorMode(mode);
  });
}

bool imageChangeContBrightPara(int nContrast, int nBrightness) {
  return Call("imageChangeContBrightPara", false, [&] {
    // Both values are narrowed to uint16_t, so -1 becomes 65535.
    return ImageManager().ChangeContBrightPara(static_cast<uint16_t>(nContrast), static_cast<uint16_t>(nBrightness));
  });
}

bool imageCancelColorEdit(void) {
  return Call("imageCancelColorEdit", false, [] { return ImageManager().CancelColorEdit(); });
}

bool libLoadPreviewImage(void) {
  return Call("libLoadPreviewImage", false, [] { return ImageManager().LoadPreviewImage(); });
}

char* libGetFilterPreviewImage(int nColorMode) {
  // The colour mode is cast to unsigned before it reaches the engine.
  return Call("libGetFilterPreviewImage", static_cast<char*>(nullptr),
              [&] { return ImageManager().GetFilterPreviewImage(static_cast<uint32_t>(nColorMode)); });
}

bool libReleasePreviewImage(void) {
  return Call("libReleasePreviewImage", false, [] { return ImageManager().ReleasePreviewImage(); });
}

bool libAktImageJPG(uint8_t** ppJpeg, int* pnSize, int* pnWidth, int* pnHeight, int nMaxWidth, int nMaxHeight) {
  return Call("libAktImageJPG", false, [&] {
    // Width and height are zeroed before the null checks. A non-null one therefore reads 0 even
    // when another output is null and the call fails.
    if (pnWidth) *pnWidth = 0;
    if (pnHeight) *pnHeight = 0;
    if (!ppJpeg || !pnSize || !pnWidth || !pnHeight) return false;
    return ImageManager().AktImageJPG(ppJpeg, pnSize, pnWidth, pnHeight, nMaxWidth, nMaxHeight);
  });
}

bool imageAktImageJPGSpecificPage(int nPage, uint8_t** ppJpeg, int* pnSize) {
  return Call("imageAktImageJPGSpecificPage", false, [&] {
    // Short-circuit && fails on a null output without calling the engine.
    return ppJpeg && pnSize && ImageManager().AktImageJPGSpecificPage(nPage, ppJpeg, pnSize);
  });
}

bool imageImagePageJPG(int nPage, uint8_t** ppJpeg, int* pnSize, bool bOriginal) {
  return Call("imageImagePageJPG", false, [&] {
    return ppJpeg && pnSize &&
           ImageManager().ImagePageJPG(static_cast<uint32_t>(nPage), ppJpeg, pnSize, bOriginal, nullptr);
  });
}

bool imageAktImageYUV(uint8_t** ppYuv, int* pnSize, int* pnWidth, int* pnHeight) {
  return Call("imageAktImageYUV", false, [&] {
    // All four outputs must be non-null before the engine is asked for the image.
    return ppYuv && pnSize && pnWidth && pnHeight && ImageManager().AktImageYUV(ppYuv, pnSize, pnWidth, pnHeight);
  });
}

bool imageAktImageRGBASize(int* pnWidth, int* pnHeight, int nMaxWidth) {
  return Call("imageAktImageRGBASize", false, [&] {
    return pnWidth && pnHeight && ImageManager().AktImageRGBASize(pnWidth, pnHeight, nMaxWidth);
  });
}

bool imageAktImageRGBAEx(uint8_t* pBuffer, int nWidth, int nHeight, int nUnused, int nBytesPerRow) {
  return Call("imageAktImageRGBAEx", false, [&] {
    // nUnused is passed on to the engine unchanged. Only the buffer is checked for null.
    return pBuffer && ImageManager().AktImageRGBAEx(pBuffer, nWidth, nHeight, nUnused, nBytesPerRow);
  });
}

void libGetSizeAktImage(int* pnWidth, int* pnHeight) {
  CallVoid("libGetSizeAktImage", [&] {
    // The width sits in the low 32 bits and the height in the high 32 bits. For example,
    // 0x0000043800000780 gives width 0x780 = 1920 and height 0x438 = 1080.
    const uint64_t nSize = ImageManager().GetSizeAktImage();
    if (pnWidth) *pnWidth = static_cast<int>(nSize & 0xFFFFFFFFu);
    if (pnHeight) *pnHeight = static_cast<int>(nSize >> 32);
  });
}

char* libGetAktDokuPagePath(int nPage) {
  return Call("libGetAktDokuPagePath", static_cast<char*>(nullptr),
              [&] { return ImageManager().GetAktDokuPagePath(nPage); });
}

bool libGetStampJPG(int nPage, uint8_t** ppJpeg, int* pnSize) {
  return Call("libGetStampJPG", false, [&] {
    // A null output fails without calling the engine. The page is cast to unsigned.
    return ppJpeg && pnSize && ImageManager().GetStampJPG(true, static_cast<uint32_t>(nPage), ppJpeg, pnSize, false);
  });
}

bool imageStamp(uint8_t** ppColour, int* pnColour, uint8_t** ppGrey, int* pnGrey, uint8_t** ppBlackWhite,
                int* pnBlackWhite, int nWidth, int nHeight) {
  return Call("imageStamp", false, [&] {
    // All six outputs must be non-null. Otherwise none is written and the engine is not called.
    if (!ppColour || !pnColour || !ppGrey || !pnGrey || !ppBlackWhite || !pnBlackWhite) return false;
    return ImageManager().Stamp(ppColour, pnColour, ppGrey, pnGrey, ppBlackWhite, pnBlackWhite, nWidth, nHeight);
  });
}

bool imageGetStamp(bool bScanPage, int nKey, uint8_t* pBuffer, int* pnWidth, int* pnHeight, int nBytesPerRow) {
  return Call("imageGetStamp", false, [&] {
    if (!pBuffer || !pnWidth || !pnHeight) return false;
    // GetStampEx signals success with 0, so any nonzero result becomes false.
    return ImageManager().GetStampEx(bScanPage, static_cast<uint32_t>(nKey), pBuffer, pnWidth, pnHeight,
                                     nBytesPerRow) == 0;
  });
}

bool imageWritePageStamp(const uint8_t* pJpeg, int nSize, int nPage, int nOrgFileMode) {
  return Call("imageWritePageStamp", false, [&] {
    // The page is cast to unsigned, and the JPEG buffer and size go to the engine as given.
    return ImageManager().WritePageStamp(pJpeg, nSize, static_cast<uint32_t>(nPage), nOrgFileMode);
  });
}

bool imageWritePageStampSDK(void) {
  return Call("imageWritePageStampSDK", false, [] { return ImageManager().WritePageStampSDK(); });
}

// Page texts of a stored document are restored with the document itself; nothing is left to do.
char* imageRestoreTexteDocFile(void) { return nullptr; }

}  // extern "C"

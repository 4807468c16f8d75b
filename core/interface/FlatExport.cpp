// Flat functions: export of PDF files, images and texts.
#include <cstdlib>
#include <vector>

#include "core/image/ImageManager.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/velunora.h"
#include "core/pdf/eBonPDF.h"

using interface_guard::Call;
using interface_guard::CallVoid;

extern "C" {

// Only forwards to the SDK object; the returned text comes back unchanged.
char* libWritePDF(const char* szFolder, const char* szName, bool bOverwrite, int nPageFormat, int nMaxSizeKB) {
  return Call("libWritePDF", static_cast<char*>(nullptr), [&] {
    return VelunoraSDK().WritePDF(szFolder, szName, bOverwrite, nPageFormat, nMaxSizeKB);
  });
}

// The third argument exists only for the exported signature and is ignored.
char* libWriteImage(int nPage, const char* szPath, int /*nUnused*/) {
  return Call("libWriteImage", static_cast<char*>(nullptr), [&] { return VelunoraSDK().WriteImage(nPage, szPath); });
}

bool libGetImage(int nPage, uint8_t** ppJpeg, int* pnSize, int nSource) {
  return Call("libGetImage", false, [&] { return VelunoraSDK().GetImage(nPage, ppJpeg, pnSize, nSource); });
}

// A null folder or name becomes an empty string before it reaches the engine. The key is cast to
// unsigned, so -1 arrives as 4294967295.
char* imageWriteJPGs(int nAccessKey, const char* szFolder, const char* szName, bool bOverwrite) {
  return Call("imageWriteJPGs", static_cast<char*>(nullptr), [&] {
    return ImageManager().WriteJPGs(static_cast<uint32_t>(nAccessKey), szFolder ? szFolder : "", szName ? szName : "",
                                    bOverwrite);
  });
}

// A null folder becomes an empty string. The page number is passed on as a signed int.
char* imageWriteTextFile(int nAccessKey, int nPage, const char* szFolder) {
  return Call("imageWriteTextFile", static_cast<char*>(nullptr), [&] {
    return ImageManager().WriteTextFile(static_cast<uint32_t>(nAccessKey), nPage, szFolder ? szFolder : "");
  });
}

void imageResetBuildUniqueFileName(void) {
  CallVoid("imageResetBuildUniqueFileName", [] { ImageManager().ResetBuildUniqueFileName(); });
}

bool libOptimizeAndStorePDF(const uint8_t* pPdf, int nSize) {
  return Call("libOptimizeAndStorePDF", false, [&] {
    // A null buffer or a size of 0 or less fails before anything is copied.
    if (pPdf == nullptr || nSize <= 0) return false;
    // The optimiser works on its own copy: the host's buffer is only read.
    std::vector<unsigned char> pdf(pPdf, pPdf + nSize);
    CeBonPDF optimizer;
    // Because nSize was checked to be positive, it equals pdf.size() here.
    return optimizer.OptimizeAndStorePDF(pdf.data(), nSize);
  });
}

}  // extern "C"

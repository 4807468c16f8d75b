// Fuzz target of the stored-document reader: any bytes as a container file image from another
// device. A container that opens must hand out only bytes inside its blob, and every output
// (PDF pages, JPEG files, unpacking into the page folder) must fail cleanly or succeed.
#include <cstdint>
#include <cstdlib>

#include "core/foundation/testing/MemEnv.h"
#include "core/image/DocumentContainer.h"
#include "core/image/ImageManager.h"
#include "core/image/PDFPageWriter.h"

namespace {

// Touches every byte it is given, so that a read outside the blob shows under the sanitizers.
class CReadingPDFWriter : public CPDFPageWriter {
 public:
  bool AddPageSize(int, unsigned int, unsigned short, unsigned short, unsigned short, unsigned short, unsigned short,
                   enCompressionType) override {
    return true;
  }
  bool StartOptimize() override { return true; }
  bool AddPage(const unsigned char* pData, unsigned int nSize, unsigned short, unsigned short, unsigned short,
               unsigned short, unsigned short, enCompressionType, const unsigned char* pText,
               unsigned int nTextSize) override {
    for (unsigned int i = 0; i < nSize; ++i) m_nSum += pData[i];
    for (unsigned int i = 0; i < nTextSize; ++i) m_nSum += pText[i];
    return true;
  }
  bool ClosePDF(bool) override { return true; }
  bool Abort() override { return false; }
  uint32_t m_nSum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > (1u << 20)) return 0;
  CMemEnv env;
  CDocumentContainer doc(&env);
  if (!doc.OpenMemory(1, pData, static_cast<uint32_t>(nSize))) {
    // Refused containers are dropped; a sound one without pages is simply not opened.
    if (doc.nLastError() != 0 && !doc.IsEmpty()) std::abort();
    return 0;
  }
  const uint8_t* pBlobEnd = doc.Blob().data() + doc.Blob().size();
  for (uint32_t nPage = doc.nPagesInContainer(); nPage >= 1; --nPage) {
    const uint8_t* pImage = nullptr;
    const uint8_t* pText = nullptr;
    uint32_t nImage = 0;
    uint32_t nText = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nDPI = 0;
    if (!doc.GetPage(nPage, &pImage, &nImage, &nWidth, &nHeight) || !doc.GetPageText(nPage, &pText, &nText) ||
        !doc.GetPageSize(nPage, &nWidth, &nHeight, &nDPI))
      std::abort();
    if (pImage + nImage > pBlobEnd || pText + nText > pBlobEnd) std::abort();
  }
  CReadingPDFWriter writer;
  doc.WritePDF("/out.pdf", "", &writer);
  doc.WriteJPG("/out.jpg");
  CImageManager engine(&env);
  if (env.CreateDir("/data") == kEnvOk && engine.SetAppPath("/data", "/data", "") && engine.Install()) {
    engine.SetModeScannedPages(CImageManager::eEditAktDoc);
    doc.StoreToDir(engine, false);
  }
  return 0;
}

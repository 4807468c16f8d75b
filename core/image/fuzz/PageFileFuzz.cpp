// Fuzz target of the page file reader: any bytes as a page file, read as header, as either
// version decoded and encoded, and for the PDF writer. A file that reads must keep its data when
// its edited version is written again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/foundation/testing/MemEnv.h"
#include "core/image/ScannedPageContainer.h"

namespace {

constexpr const char* kPath = "/OrgCutImage_1.dat";

class CNullPDFWriter : public CPDFPageWriter {
 public:
  bool AddPageSize(int, unsigned int, unsigned short, unsigned short, unsigned short, unsigned short, unsigned short,
                   enCompressionType) override {
    return true;
  }
  bool StartOptimize() override { return true; }
  bool AddPage(const unsigned char*, unsigned int, unsigned short, unsigned short, unsigned short, unsigned short,
               unsigned short, enCompressionType, const unsigned char*, unsigned int) override {
    return true;
  }
  bool ClosePDF(bool) override { return true; }
  bool Abort() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  CMemEnv env;
  if (env.WriteBytesToFile(kPath, std::span<const uint8_t>(pData, nSize)) != kEnvOk) return 0;
  CScannedPageContainer page(&env);
  if (!page.ReadPageFile(kPath)) return 0;
  page.Close();
  for (bool bOriginal : {true, false}) {
    cv::Mat image;
    page.ReadPage(kPath, bOriginal, image);
    uint8_t* pOut = nullptr;
    uint32_t nOut = 0;
    int nWidth = 0;
    int nHeight = 0;
    page.ReadPage(kPath, bOriginal, &pOut, &nOut, &nWidth, &nHeight, 40, 40, nullptr);
    free(pOut);
  }
  CNullPDFWriter writer;
  page.AddSizeToPDF(1, kPath, writer);
  page.AddToPDF(kPath, writer, nullptr, 0);

  // Rewriting the edited version keeps the original's bytes.
  cv::Mat image;
  if (!page.ReadPage(kPath, true, image) || image.empty()) return 0;
  const uint32_t nOriginalSize = page.m_ImageScanedPageFileHeader.m_nSizePageData;
  const std::string before = env.sFileContent(kPath).substr(48, nOriginalSize);
  cv::Mat small(4, 4, CV_8UC3, cv::Scalar::all(128));
  if (page.WritePage(kPath, false, small, 3, 200, 200) && env.sFileContent(kPath).substr(48, nOriginalSize) != before)
    std::abort();
  return 0;
}

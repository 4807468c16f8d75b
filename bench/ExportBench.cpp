// Export of a stack of 10 full A4 pages at 200 dpi as one PDF, colour JPEG pages and
// black-and-white G4 pages, against img2pdf (Debian's command) writing the same page images.
// Counters: bytes of the written file; compare time and size per kind of page. img2pdf is
// skipped with a message when it is not installed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/image/ImageManager.h"
#include "core/image/TiffEncoderT6.h"

namespace {

constexpr int kPages = 10;
constexpr int kWidth = 1654;
constexpr int kHeight = 2339;
constexpr int kDpi = 200;

namespace fs = std::filesystem;

cv::Mat DrawnPage(int nSeed) {
  cv::Mat page(kHeight, kWidth, CV_8UC3, cv::Scalar(238, 240, 242));
  cv::RNG rng(nSeed);
  for (int y = 150; y < kHeight - 150; y += 45)
    for (int x = 120; x < kWidth - 300; x += 190)
      cv::putText(page, "Rechnung", cv::Point(x + rng.uniform(0, 15), y), cv::FONT_HERSHEY_SIMPLEX, 0.9,
                  cv::Scalar(40, 30, rng.uniform(20, 200)), 2);
  cv::rectangle(page, cv::Rect(120, 120, 400, 160), cv::Scalar(30, 120, 200), cv::FILLED);
  return page;
}

cv::Mat BlackWhite(const cv::Mat& page) {
  cv::Mat grey;
  cv::Mat bilevel;
  cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
  cv::threshold(grey, bilevel, 160, 255, cv::THRESH_BINARY);
  return bilevel;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A data folder with the page stack and the same page images as separate files for img2pdf.
class CExportFixture {
 public:
  explicit CExportFixture(bool bBlackWhite) : m_root(m_folder.Path()) {
    fs::create_directories(m_root / "data");
    fs::create_directories(m_root / "out");
    DeviceConfigStorage().m_Configdata.bOCRAktiv = 0;
    m_engine.SetAppPath((m_root / "data").c_str(), (m_root / "data").c_str(), "");
    m_engine.Install();
    for (int n = 1; n <= kPages; ++n) {
      const cv::Mat page = DrawnPage(n);
      CScannedPageContainer container;
      const std::string sPageFile = m_engine.sFilenameOrgCutFile(n);
      fs::path image = m_root / ("page_" + std::to_string(n) + (bBlackWhite ? ".tif" : ".jpg"));
      std::vector<uint8_t> bytes;
      if (bBlackWhite) {
        const cv::Mat bilevel = BlackWhite(page);
        container.WritePageSW(sPageFile.c_str(), true, bilevel, kDpi);
        TiffEncoderT6().EncodeToMemory(bilevel, kDpi, bytes);
      } else {
        container.WritePage(sPageFile.c_str(), true, page, -1, kDpi, kDpi);
        uint8_t* pData = nullptr;
        uint32_t nSize = 0;
        int nWidth = 0;
        int nHeight = 0;
        container.ReadPage(sPageFile.c_str(), true, &pData, &nSize, &nWidth, &nHeight, 0, 0, nullptr);
        bytes.assign(pData, pData + nSize);
        std::free(pData);
      }
      WriteFile(image, bytes);
      m_images += " '" + image.string() + "'";
      m_nImageBytes += bytes.size();
    }
    m_engine.TEST_SetPages(kPages, 1);
  }

  // Goes with everything in it once the engine is gone.
  CTempFolder m_folder{"velunora-export-bench"};
  CImageManager m_engine;
  fs::path m_root;
  std::string m_images;  // the page image files, quoted, for a command line
  size_t m_nImageBytes = 0;
};

void Report(benchmark::State& state, const fs::path& pdf, size_t nImageBytes) {
  state.counters["file_bytes"] = double(fs::file_size(pdf));
  state.counters["image_bytes"] = double(nImageBytes);
}

void BM_VelunoraExport(benchmark::State& state) {
  CExportFixture fixture(state.range(0) != 0);
  const fs::path pdf = fixture.m_root / "out" / "Velunora.pdf";
  for (auto _ : state) {
    if (!fixture.m_engine.ScannedPagesToPDF(pdf.c_str(), 0, false, "", 1, 0)) {
      state.SkipWithError(fixture.m_engine.sLastError());
      return;
    }
  }
  Report(state, pdf, fixture.m_nImageBytes);
}

void BM_Img2pdf(benchmark::State& state) {
  if (std::system("command -v img2pdf > /dev/null 2>&1") != 0) {
    state.SkipWithError("img2pdf is not installed (apt-get install img2pdf): no comparison");
    return;
  }
  CExportFixture fixture(state.range(0) != 0);
  const fs::path pdf = fixture.m_root / "out" / "img2pdf.pdf";
  const std::string sCommand = "img2pdf -o '" + pdf.string() + "'" + fixture.m_images;
  for (auto _ : state) {
    if (std::system(sCommand.c_str()) != 0) {
      state.SkipWithError("img2pdf failed");
      return;
    }
  }
  Report(state, pdf, fixture.m_nImageBytes);
}

// Argument: 0 colour JPEG pages, 1 black-and-white G4 pages.
BENCHMARK(BM_VelunoraExport)->ArgName("blackwhite")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Img2pdf)->ArgName("blackwhite")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

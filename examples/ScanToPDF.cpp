// A small host program: takes photos of pages, finds and cuts each page, applies the default
// filter and writes the stack as one PDF/A file.
//
//   ScanToPDF <photo folder> <work folder> [edge model]
//
// The engine keeps its data in "<work folder>/data"; the PDF goes to "<work folder>/Scan.pdf".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/InstallationIdent.h"
#include "core/image/ColorMode.h"
#include "core/image/ImageManager.h"

namespace fs = std::filesystem;

namespace {

// The filter new pages get unless the user picks another.
constexpr int kDefaultFilter = eColorModeIllustration;
// Corners come back in the detector's work frame: 312 x 416, turned for a wider image.
constexpr int kWorkShort = 312;
constexpr int kWorkLong = 416;

std::vector<fs::path> Photos(const fs::path& folder) {
  std::vector<fs::path> photos;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string sExt = entry.path().extension().string();
    std::transform(sExt.begin(), sExt.end(), sExt.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (entry.is_regular_file() && (sExt == ".jpg" || sExt == ".jpeg")) photos.push_back(entry.path());
  }
  std::sort(photos.begin(), photos.end());
  return photos;
}

std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds the page on the current photo and cuts it; the whole photo when no page is found.
bool CutPage(CImageManager& engine) {
  int c[8] = {};
  if (engine.CalcClipingAktImage(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) {
    const bool bWide = engine.m_Image.cols > engine.m_Image.rows;
    const double dScaleX = double(engine.m_Image.cols) / (bWide ? kWorkLong : kWorkShort);
    const double dScaleY = double(engine.m_Image.rows) / (bWide ? kWorkShort : kWorkLong);
    for (int i = 0; i < 8; i += 2) {
      c[i] = int(c[i] * dScaleX + 0.5);
      c[i + 1] = int(c[i + 1] * dScaleY + 0.5);
    }
  } else {
    std::printf("  no page edges found: keeping the whole photo\n");
    std::fill(std::begin(c), std::end(c), 0);
  }
  return engine.Cut(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

int Fail(CImageManager& engine, const char* szStep) {
  std::fprintf(stderr, "ScanToPDF: %s failed: %s\n", szStep, engine.sLastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <photo folder> <work folder> [edge model]\n", argv[0]);
    return 2;
  }
  const fs::path photoFolder = argv[1];
  const fs::path workFolder = fs::absolute(argv[2]);
  const fs::path dataFolder = workFolder / "data";
  std::error_code error;
  fs::create_directories(dataFolder, error);
  if (error) {
    std::fprintf(stderr, "ScanToPDF: cannot make %s: %s\n", dataFolder.c_str(), error.message().c_str());
    return 1;
  }

  // No text recognition runs in this program: pages carry no text layer.
  DeviceConfigStorage().m_Configdata.bOCRAktiv = 0;
  CImageManager& engine = ImageManager();
  if (!engine.SetAppPath(dataFolder.c_str(), dataFolder.c_str(), "") || !engine.Install())
    return Fail(engine, "setting up the data folder");
  if (argc > 3) engine.SetClipingModelPath(argv[3]);
  CInstallationIdent installation;
  if (installation.Load(dataFolder.c_str())) engine.SetInstallationIdent(&installation);

  // A fresh stack: pages of an earlier run go.
  if (!engine.FreeAllScannedPages()) return Fail(engine, "emptying the page stack");

  const std::vector<fs::path> photos = Photos(photoFolder);
  if (photos.empty()) {
    std::fprintf(stderr, "ScanToPDF: no JPEG photos in %s\n", photoFolder.c_str());
    return 1;
  }
  for (const fs::path& photo : photos) {
    std::printf("page %u: %s\n", engine.nPages() + 1, photo.filename().c_str());
    std::vector<unsigned char> data = ReadFile(photo);
    if (data.empty()) {
      std::fprintf(stderr, "ScanToPDF: cannot read %s\n", photo.c_str());
      return 1;
    }
    if (!engine.LoadOrgJPEGFile(data.data(), int(data.size()), false, 0, 0)) return Fail(engine, "taking the photo");
    if (!CutPage(engine)) return Fail(engine, "cutting the page");
    if (!engine.Convert(kDefaultFilter, false)) return Fail(engine, "filtering the page");
    if (!engine.SaveDirtyPage()) return Fail(engine, "saving the page");
  }

  engine.SetExportPDFA(true);
  char* szPath = engine.WritePDF(0, workFolder.c_str(), "Scan", true, 0, 0, "", false, "", 1, 0);
  if (szPath == nullptr) return Fail(engine, "writing the PDF");
  std::printf("PDF/A file of %u pages: %s\n", engine.nPages(), szPath);
  std::free(szPath);
  return 0;
}

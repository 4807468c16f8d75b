// A small host program: takes photos of pages, finds and cuts each page, applies the default
// filter, recognises its text and writes the stack as one searchable PDF/A file.
//
//   ScanToPDF [--image-size] [--languages deu+eng] [--jobs N] <photo folder> <work folder> [edge model]
//
// Photos are read in name order, in every format the engine takes in. A photo that cannot be read
// is reported and skipped; the good pages still make the file. Pages are written on A4 unless
// --image-size keeps each image's own size. Text is recognised on at most N threads (default: one per
// core), each started only when a cut page waits for one. The engine keeps its data in
// "<work folder>/data"; the PDF goes to "<work folder>/Scan.pdf". Exit status 0 when the PDF was
// written, 1 when not, 2 for a usage error.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/detection/EdgeModel.h"
#include "core/foundation/CoreShutdown.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/InstallationIdent.h"
#include "core/image/ColorMode.h"
#include "core/image/ImageManager.h"
#include "core/store/VolltextDB.h"
#include "examples/host/PageTextWorkers.h"
#include "examples/host/PhotoFolder.h"
#include "examples/host/StillPhotoPage.h"

namespace fs = std::filesystem;

namespace {

// The filter new pages get unless the user picks another.
constexpr int kDefaultFilter = eColorModeIllustration;
constexpr const char* kDefaultFilterName = "illustration";
// Page format of the PDF writer: 0 the image's own size, 1 A4 portrait (what a scanned letter is).
constexpr uint32_t kPageFormatImageSize = 0;
constexpr uint32_t kPageFormatA4 = 1;
// No phone photo comes near this; a larger file is not read into memory.
constexpr std::uintmax_t kMaxPhotoBytes = 256u << 20;

struct SOptions {
  bool bImageSize = false;
  std::string sLanguages = CTextRecognizer::kDefaultLanguages;
  unsigned nJobs = 0;  // one per core
  fs::path photoFolder;
  fs::path workFolder;
  std::string sModel;
};

bool ParseOptions(int argc, char** argv, SOptions& options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string sArg = argv[i];
    if (sArg == "--image-size")
      options.bImageSize = true;
    else if (sArg == "--languages" && i + 1 < argc)
      options.sLanguages = argv[++i];
    else if (sArg == "--jobs" && i + 1 < argc) {
      const int nJobs = std::atoi(argv[++i]);
      if (nJobs < 1 || nJobs > 256) return false;
      options.nJobs = unsigned(nJobs);
    }
    else if (sArg.starts_with("--"))
      return false;
    else
      positional.push_back(sArg);
  }
  if (positional.size() < 2 || positional.size() > 3) return false;
  options.photoFolder = positional[0];
  options.workFolder = fs::absolute(positional[1]);
  if (positional.size() == 3) options.sModel = positional[2];
  return true;
}

// Reads a whole file; false with sError for an unreadable, empty or oversized file.
bool ReadPhoto(const fs::path& path, std::vector<uint8_t>& data, std::string& sError) {
  std::error_code error;
  const std::uintmax_t nSize = fs::file_size(path, error);
  if (error) {
    sError = "cannot read it: " + error.message();
    return false;
  }
  if (nSize == 0) {
    sError = "the file is empty";
    return false;
  }
  if (nSize > kMaxPhotoBytes) {
    sError = "the file is larger than " + std::to_string(kMaxPhotoBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  data.resize(size_t(nSize));
  if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(nSize))) {
    sError = "cannot read it";
    return false;
  }
  return true;
}

// True when the edge model loads and runs; the detectors themselves only trace a failure.
bool EdgeModelLoads(const std::string& sModel) {
  std::error_code error;
  if (sModel.empty() || !fs::is_regular_file(sModel, error)) return false;
  CEdgeModel model;
  cv::Mat map;
  try {
    return model.ComputeMap(sModel, cv::Mat(64, 64, CV_8UC3, cv::Scalar::all(128)), 0, map);
  } catch (const cv::Exception&) {
    return false;
  }
}

std::string sMegabytes(std::uintmax_t nBytes) {
  char sText[32];
  std::snprintf(sText, sizeof sText, "%.1f MB", double(nBytes) / (1024.0 * 1024.0));
  return sText;
}

struct SSkipped {
  std::string sName;
  std::string sWhy;
};

// Takes one photo in as a new page, finds and cuts the page and filters it. On success the page
// is saved and its image handed out for recognition; sDone says what was done.
bool MakePage(CImageManager& engine, bool bFindPage, std::vector<uint8_t>& data, cv::Mat& page, std::string& sDone,
              std::string& sError) {
  if (!engine.LoadOrgJPEGFile(data.data(), int(data.size()), false, 0, 0)) {
    sError = "not an image the engine can read";
    return false;
  }
  const SStillPhotoPage found = bFindPage ? FindPageOnStillPhoto(engine) : SStillPhotoPage{};
  const std::array<int, 8> c = CutCorners(found);
  bool bCut = engine.Cut(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  if (!bFindPage)
    sDone = "whole photo kept (no edge model)";
  else if (found.finder == enPageFinder::eNone)
    sDone = "no page found: whole photo kept";
  else if (bCut)
    sDone = std::string("page found by the ") + sPageFinderName(found.finder);
  else {
    sDone = "the found page could not be cut: whole photo kept";
    bCut = engine.Cut(0, 0, 0, 0, 0, 0, 0, 0);
  }
  // The filtered image is the one the page file keeps: the words are found on it.
  const bool bMade = bCut && engine.Convert(kDefaultFilter, false) && !(page = engine.m_Image.clone()).empty() &&
                     engine.SaveDirtyPage();
  if (!bMade) {
    sError = std::string("cutting, filtering or saving the page failed (") + engine.sLastError() + ")";
    engine.RemovePage(engine.nPages());  // the stack keeps only finished pages
    return false;
  }
  sDone += std::string(", filter ") + kDefaultFilterName;
  return true;
}

int Run(const SOptions& options) {
  SPhotoFolder folder;
  std::string sError;
  if (!ListPhotoFolder(options.photoFolder, folder, sError)) {
    std::fprintf(stderr, "ScanToPDF: %s\n", sError.c_str());
    return 1;
  }
  std::vector<SSkipped> skipped;
  for (const fs::path& file : folder.ignored)
    skipped.push_back({file.filename().string(), "not an image format the engine reads"});
  if (folder.photos.empty()) {
    std::fprintf(stderr, "ScanToPDF: no photos (JPEG, PNG, TIFF, BMP, WebP or HEIC) in %s\n",
                 options.photoFolder.c_str());
    return 1;
  }

  const fs::path dataFolder = options.workFolder / "data";
  std::error_code error;
  fs::create_directories(dataFolder, error);
  if (error) {
    std::fprintf(stderr, "ScanToPDF: cannot make %s: %s\n", dataFolder.c_str(), error.message().c_str());
    return 1;
  }

  // Page texts are written by this program while the pages are made; the engine reads them only
  // when it exports.
  DeviceConfigStorage().m_Configdata.bOCRAktiv = 0;
  CImageManager& engine = ImageManager();
  if (!engine.SetAppPath(dataFolder.c_str(), dataFolder.c_str(), "") || !engine.Install()) {
    std::fprintf(stderr, "ScanToPDF: cannot set up the data folder %s: %s\n", dataFolder.c_str(), engine.sLastError());
    return 1;
  }
  VolltextDB().SetBasePath(dataFolder.c_str(), "", "");
  const bool bFindPage = EdgeModelLoads(options.sModel);
  if (!bFindPage)
    std::printf("edge model %s cannot be loaded: every photo is kept whole\n",
                options.sModel.empty() ? "(none given)" : options.sModel.c_str());
  engine.SetClipingModelPath(options.sModel.c_str());
  CInstallationIdent installation;
  if (installation.Load(dataFolder.c_str())) engine.SetInstallationIdent(&installation);

  // A fresh stack: pages of an earlier run go.
  if (!engine.FreeAllScannedPages()) {
    std::fprintf(stderr, "ScanToPDF: cannot empty the page stack: %s\n", engine.sLastError());
    return 1;
  }

  const size_t nPhotos = folder.photos.size();
  size_t nTexts = 0;
  bool bLanguagesMissingSaid = false;
  std::mutex namesMutex;  // the workers read the names while they report
  std::map<uint32_t, std::string> pageNames;
  // Each thread loads its own recognition engine, when pages wait for it: no more threads than photos.
  const unsigned nJobs = options.nJobs != 0 ? options.nJobs
                                            : unsigned(std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), nPhotos));
  CPageTextWorkers workers(VolltextDB(), options.sLanguages, nJobs, [&](const SPageTextResult& result) {
    std::string sName;
    {
      std::lock_guard guard(namesMutex);
      sName = pageNames[result.nPage];
    }
    if (result.bRead) {
      ++nTexts;
      std::printf("page %u (%s): %zu words recognised\n", result.nPage, sName.c_str(), result.nWords);
    } else if (result.nErrorCode == eNotFound) {
      if (!bLanguagesMissingSaid)
        std::printf("text recognition unavailable: %s; pages get no text layer\n", result.sError.c_str());
      bLanguagesMissingSaid = true;
    } else {
      std::printf("page %u (%s): text not recognised: %s\n", result.nPage, sName.c_str(), result.sError.c_str());
    }
    std::fflush(stdout);
  });

  for (size_t i = 0; i < nPhotos; ++i) {
    const fs::path& photo = folder.photos[i];
    const std::string sName = photo.filename().string();
    std::vector<uint8_t> data;
    cv::Mat page;
    std::string sDone;
    const bool bTruncated = ReadPhoto(photo, data, sError) && IsTruncatedJpeg(data);
    if (data.empty() || !MakePage(engine, bFindPage, data, page, sDone, sError)) {
      std::printf("[%zu/%zu] %s: skipped: %s\n", i + 1, nPhotos, sName.c_str(), sError.c_str());
      skipped.push_back({sName, sError});
      continue;
    }
    const uint32_t nPage = engine.nPages();
    std::printf("[%zu/%zu] %s: page %u, %s%s\n", i + 1, nPhotos, sName.c_str(), nPage, sDone.c_str(),
                bTruncated ? " (the file is cut short: part of the photo is missing)" : "");
    std::fflush(stdout);
    if (bTruncated) skipped.push_back({sName, "cut short: kept what could be read"});
    {
      std::lock_guard guard(namesMutex);
      pageNames[nPage] = sName;
    }
    workers.Add(nPage, std::move(page));
  }
  workers.Finish();

  const uint32_t nPages = engine.nPages();
  if (!skipped.empty()) {
    std::printf("not taken as they are:\n");
    for (const SSkipped& file : skipped) std::printf("  %s: %s\n", file.sName.c_str(), file.sWhy.c_str());
  }
  if (nPages == 0) {
    std::fprintf(stderr, "ScanToPDF: none of the %zu photos could be read: no PDF written\n", nPhotos);
    return 1;
  }

  DeviceConfigStorage().m_Configdata.bOCRAktiv = nTexts > 0 ? 1 : 0;
  engine.SetExportPDFA(true);
  std::unique_ptr<char, decltype(&std::free)> pPath(
      engine.WritePDF(0, options.workFolder.c_str(), "Scan", true,
                      options.bImageSize ? kPageFormatImageSize : kPageFormatA4, 0, "", false, "", 1, 0),
      &std::free);
  if (!pPath) {
    std::fprintf(stderr, "ScanToPDF: writing the PDF to %s failed: %s\n", options.workFolder.c_str(),
                 engine.sLastError());
    return 1;
  }
  std::printf("PDF/A file of %u pages (%zu with text), %s: %s\n", nPages, nTexts,
              sMegabytes(fs::file_size(pPath.get(), error)).c_str(), pPath.get());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--image-size] [--languages deu+eng] [--jobs N] <photo folder> <work folder> [edge model]\n",
                 argv[0]);
    return 2;
  }
  int nStatus = 1;
  try {
    nStatus = Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ScanToPDF: stopped: %s\n", e.what());
  }
  CoreShutdown();
  return nStatus;
}

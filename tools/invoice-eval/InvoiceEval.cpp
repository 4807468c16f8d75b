// invoice-eval: takes invoice images the way a payment host does, through the flat functions, and
// prints one JSON line per image for the scorer (tools/invoice-eval/evaluate.py):
//   load (libLoad), find the page on a photo (the still-photo finder) and cut it (libCut), filter it
//   (libConvert), take the page the core hands out for recognition (libNextOCRPageJPG), recognise it
//   with the platform's recogniser, feed its words (libFulltextOpenPage, libFulltextAddWord,
//   libFulltextWriteOCRFile) and wait for the analysis JSON (libAnalyzeConfig(15)). Regions the
//   analysis asks to read again are recognised on the spot.
//
//   invoice-eval [--photo] [--filter N] [--ocr-mode N] [--even-light] [--languages L] [--psm N] [--dpi N]
//                <library folder> <edge model> <image>...
//
// --even-light evens the light of the page handed out before it is recognised: an experiment on
// the image the recogniser gets, which the library itself does not make.
//
// Each line: {"file", "finder", "corners" (the page's corners found on a photo, top-left, top-right,
// bottom-right, bottom-left, or null), "pages", "ocr_ms" (wall) and "ocr_cpu_ms" (this thread's processor
// time), "analysis_ms" (from the last word to the JSON), "size": [w, h], "words": [[text,
// left, top, right, bottom], ...] in page pixels, "text": the recognised lines, "result": the
// analysis JSON or null, "error"}. Exit status 0 when every image was taken, 1 otherwise, 2 for a
// usage error. With INVOICE_EVAL_TRACE set the core traces everything into the library folder's
// trace file; with INVOICE_EVAL_KEEP set the last image's page and its text stay there; with
// INVOICE_EVAL_PAGES set to a folder, the page each image handed to the recogniser is written there
// as <image name>.jpg.
#include <time.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/String.h"
#include "core/image/ImageManager.h"
#include "core/interface/velunora.h"
#include "examples/host/StillPhotoPage.h"
#include "platform/recognition/TextRecognizer.h"

namespace {

using Clock = std::chrono::steady_clock;
// One page's analysis takes well under a second; a missing result is reported, not waited for.
constexpr auto kAnalysisTimeout = std::chrono::seconds(60);

struct SOptions {
  bool bPhoto = false;
  int nFilter = 8;     // the main job's default filter (illustration)
  int nOCRMode = -1;   // colour mode of the page handed out for recognition; -1: the filter's
  bool bEvenLight = false;
  SRecognitionSettings recognition;
  std::string sLibrary, sModel;
  std::vector<std::string> images;
};

std::string sJson(const std::string& sText) {
  CString escaped;
  escaped.ConvertToJsonEscaped(sText.c_str());
  return std::string("\"") + escaped.c_str() + "\"";
}

// The analysis JSON arrives on a core worker.
struct SResultBox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string sJson;
  bool bArrived = false;
  Clock::time_point at;
} g_result;

void OnAnalysisJson(const char* szJson) {
  {
    std::lock_guard lock(g_result.mutex);
    g_result.sJson = szJson ? szJson : "";
    g_result.bArrived = true;
    g_result.at = Clock::now();
  }
  ExternDataFree(const_cast<char*>(szJson));
  g_result.arrived.notify_all();
}

// Regions read again during the analysis: recognised here, on the analysis worker, while the main
// thread waits for the result.
CTextRecognizer* g_pRegionRecognizer = nullptr;

bool OnReadRegion(const char* szImagePath) {
  if (szImagePath == nullptr || g_pRegionRecognizer == nullptr) return false;
  const cv::Mat region = cv::imread(szImagePath, cv::IMREAD_COLOR);
  std::vector<SRecognisedLine> lines;
  if (region.empty() || !g_pRegionRecognizer->Recognize(region, lines)) return false;
  for (const SRecognisedLine& line : lines)
    for (const SRecognisedWord& word : line.words)
      libFulltextAddWord(word.sText.c_str(), word.box.x, word.box.y, word.box.br().x, word.box.br().y);
  return true;
}

bool ReadFile(const std::string& sPath, std::vector<uint8_t>& data) {
  std::ifstream in(sPath, std::ios::binary);
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof() ? !data.empty() : false;
}

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The recognition runs on this thread alone (the recogniser keeps its engine there), so its processor
// time is the work a page costs, whatever else the machine does meanwhile.
double ThreadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct SPageText {
  std::string sWords, sText;
  int nWidth = 0, nHeight = 0;
};

// Recognises the waiting pages and feeds their words; the page's words and text for the output.
// The page's grey divided by its background (closed over about a fortieth of the width, blurred):
// light that changes across the page, a hard shadow's step too, becomes an even white.
cv::Mat EvenLight(const cv::Mat& page) {
  cv::Mat grey, background, even;
  if (page.channels() == 3)
    cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
  else
    grey = page;
  const int nKernel = std::max(15, grey.cols / 40) | 1;
  cv::morphologyEx(grey, background, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {nKernel, nKernel}));
  cv::GaussianBlur(background, background, {0, 0}, nKernel / 2.0);
  cv::divide(grey, background, even, 255.0);
  return even;
}

int RecogniseWaitingPages(CTextRecognizer& recognizer, const std::string& sImage, bool bEvenLight, SPageText& out,
                          std::string& sError) {
  int nPages = 0;
  uint8_t* pJpeg = nullptr;
  int nPage = 0, nSize = 0;
  while (libNextOCRPageJPG(&pJpeg, &nPage, &nSize)) {
    ++nPages;
    // Grey, as the library's recognition worker decodes it.
    cv::Mat page = cv::imdecode(cv::Mat(1, nSize, CV_8U, pJpeg), cv::IMREAD_GRAYSCALE);
    if (const char* szFolder = std::getenv("INVOICE_EVAL_PAGES"))
      std::ofstream(std::filesystem::path(szFolder) / (std::filesystem::path(sImage).stem().string() + ".jpg"),
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(pJpeg), nSize);
    ExternDataFree(pJpeg);
    if (bEvenLight && !page.empty()) page = EvenLight(page);
    std::vector<SRecognisedLine> lines;
    // A whole page of low resolution is read enlarged, as the library's recognition worker reads it.
    if (!recognizer.Recognize(page, lines, CTextRecognizer::enLowResolution::eEnlarged)) sError = recognizer.sLastError();
    out = {};
    out.nWidth = page.cols;
    out.nHeight = page.rows;
    libFulltextOpenPage(nPage, page.cols, page.rows);
    for (const SRecognisedLine& line : lines) {
      out.sText += line.sText + "\n";
      for (const SRecognisedWord& w : line.words) {
        libFulltextAddWord(w.sText.c_str(), w.box.x, w.box.y, w.box.br().x, w.box.br().y);
        if (!out.sWords.empty()) out.sWords += ", ";
        out.sWords += "[" + sJson(w.sText) + ", " + std::to_string(w.box.x) + ", " + std::to_string(w.box.y) + ", " +
                      std::to_string(w.box.br().x) + ", " + std::to_string(w.box.br().y) + "]";
      }
    }
    if (!libFulltextWriteOCRFile(nPage)) sError = libGetLastError(nullptr);
  }
  return nPages;
}

bool TakeImage(const SOptions& options, const std::string& sFile, CTextRecognizer& recognizer) {
  std::string sError, sFinder = "none", sCorners = "null";
  std::vector<uint8_t> data;
  {
    std::lock_guard lock(g_result.mutex);
    g_result.bArrived = false;
    g_result.sJson.clear();
  }
  libAnalyzeConfig(15, "");
  libSetScanConfig(90, options.nOCRMode >= 0 ? options.nOCRMode : options.nFilter);
  bool bTaken = ReadFile(sFile, data) && libLoad(data.data(), int(data.size()), "jpg");
  if (bTaken && options.bPhoto) {
    const SStillPhotoPage found = FindPageOnStillPhoto(ImageManager());
    sFinder = sPageFinderName(found.finder);
    if (found.finder != enPageFinder::eNone) {
      sCorners.clear();
      for (const cv::Point2d& corner : found.corners)
        sCorners += (sCorners.empty() ? "[[" : ", [") + std::to_string(int(std::lround(corner.x))) + ", " +
                    std::to_string(int(std::lround(corner.y))) + "]";
      sCorners += "]";
    }
    const std::array<int, 8> c = CutCorners(found);
    bTaken = libCut(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  } else if (bTaken) {
    bTaken = libCut(0, 0, 0, 0, 0, 0, 0, 0);  // a scan is the page
  }
  bTaken = bTaken && libConvert(options.nFilter);
  if (!bTaken) sError = libGetLastError(nullptr);

  SPageText page;
  const Clock::time_point start = Clock::now();
  const double dCpuStart = ThreadCpuMillis();
  const int nPages = bTaken ? RecogniseWaitingPages(recognizer, sFile, options.bEvenLight, page, sError) : 0;
  const double dCpuMs = ThreadCpuMillis() - dCpuStart;
  const Clock::time_point recognised = Clock::now();
  std::string sResult = "null";
  double dAnalysisMs = -1;
  if (nPages > 0) {
    std::unique_lock lock(g_result.mutex);
    if (g_result.arrived.wait_for(lock, kAnalysisTimeout, [] { return g_result.bArrived; })) {
      dAnalysisMs = Millis(g_result.at - recognised);
      if (!g_result.sJson.empty()) sResult = g_result.sJson;
      // One line per image: the JSON's own line breaks stand between its tokens only.
      for (char& c : sResult)
        if (c == '\n' || c == '\r') c = ' ';
    } else {
      sError = "no analysis result";
    }
  }
  std::printf("{\"file\": %s, \"finder\": %s, \"corners\": %s, \"pages\": %d, \"ocr_ms\": %.1f, \"ocr_cpu_ms\": %.1f, \"analysis_ms\": %.1f, "
              "\"size\": [%d, %d], \"error\": %s, \"text\": %s, \"words\": [%s], \"result\": %s}\n",
              sJson(sFile).c_str(), sJson(sFinder).c_str(), sCorners.c_str(), nPages, Millis(recognised - start), dCpuMs, dAnalysisMs,
              page.nWidth, page.nHeight, sJson(sError).c_str(), sJson(page.sText).c_str(), page.sWords.c_str(),
              sResult.c_str());
  std::fflush(stdout);
  return bTaken && nPages > 0;
}

bool ParseOptions(int argc, char** argv, SOptions& options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string sArg = argv[i];
    const bool bValue = i + 1 < argc;
    if (sArg == "--photo")
      options.bPhoto = true;
    else if (sArg == "--filter" && bValue)
      options.nFilter = std::atoi(argv[++i]);
    else if (sArg == "--even-light")
      options.bEvenLight = true;
    else if (sArg == "--ocr-mode" && bValue)
      options.nOCRMode = std::atoi(argv[++i]);
    else if (sArg == "--languages" && bValue)
      options.recognition.sLanguages = argv[++i];
    else if (sArg == "--psm" && bValue)
      options.recognition.nPageSegMode = std::atoi(argv[++i]);
    else if (sArg == "--dpi" && bValue)
      options.recognition.nResolution = std::atoi(argv[++i]);
    else if (sArg.starts_with("--"))
      return false;
    else
      positional.push_back(sArg);
  }
  if (positional.size() < 3) return false;
  options.sLibrary = positional[0];
  options.sModel = positional[1];
  options.images.assign(positional.begin() + 2, positional.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--photo] [--filter N] [--ocr-mode N] [--even-light] [--languages L] [--psm N] [--dpi N] "
                 "<library folder> <edge model> <image>...\n",
                 argv[0]);
    return 2;
  }
  if (!libInitSDK(options.sLibrary.c_str(), 11000)) {
    std::fprintf(stderr, "invoice-eval: libInitSDK: %s\n", libGetLastError(nullptr));
    return 1;
  }
  // The bank and postcode tables, as the public layer copies them into the data folder.
  std::error_code error;
  for (const char* szTable : {"Matcher.Dat", "Matcher2.Dat", "Matcher3.Dat"})
    std::filesystem::copy_file(std::filesystem::path(VELUNORA_RESOURCE_DIR) / "matcher" / szTable,
                               std::filesystem::path(options.sLibrary) / "Velunora" / szTable,
                               std::filesystem::copy_options::skip_existing, error);
  if (std::getenv("INVOICE_EVAL_TRACE")) libSetLogLevel(6);
  libSetClipingModelPath(options.sModel.c_str());
  CTextRecognizer recognizer(options.recognition);
  CTextRecognizer regionRecognizer(options.recognition);
  g_pRegionRecognizer = &regionRecognizer;
  libDataAnalyzerReadyJson = OnAnalysisJson;
  libSetCallbackReadOCRAusschnitt(OnReadRegion);
  bool bAll = true;
  for (const std::string& sFile : options.images) bAll = TakeImage(options, sFile, recognizer) && bAll;
  if (!std::getenv("INVOICE_EVAL_KEEP")) libInitScanStapel();
  CoreShutdown();
  return bAll ? 0 : 1;
}

/*
 * Reads lines and words of text from a page image with Tesseract's LSTM engine. Recognize checks
 * the image, turns it into 8-bit grey and derives a resolution from its short side. It rescales
 * the image when the settings ask for a resolution or when a low-resolution page is to be
 * enlarged, then runs the engine, which StartEngine creates on first use and keeps. ReadLines
 * walks the result line by line and word by word and maps each box back to the caller's pixels.
 * Each failure empties the lines and records an error through SetLastError, and the caller's go-on
 * function can abandon a read.
 */
#include "platform/recognition/TextRecognizer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include <omp.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace {

// Tesseract sizes its letter search by the resolution; a page image carries none, so it is taken
// from the short side as if the page were A4 (210 mm), never below Tesseract's own fallback.
constexpr double kA4ShortSideInches = 210.0 / 25.4;
constexpr int kMinResolution = 70;

int ResolutionOf(const cv::Mat& page) {
  // A short side of 2480 pixels gives 2480 / 8.27, which rounds to 300. A 400-pixel side gives 48,
  // which is raised to 70.
  return std::max(kMinResolution, int(std::min(page.cols, page.rows) / kA4ShortSideInches + 0.5));
}

// A page within this share of the wanted resolution is read as it is: scaling would only blur it.
constexpr double kScaleTolerance = 0.05;

// The corners are scaled and not the sizes, so boxes that touch keep touching. For example, (10,
// 10, 5, 5) at 0.5 gives left 5 and right lround(7.5) = 8, so width 3.
cv::Rect ScaledToPage(const cv::Rect& box, double dFactor) {
  if (dFactor == 1.0) return box;
  const int nLeft = int(std::lround(box.x * dFactor)), nTop = int(std::lround(box.y * dFactor));
  return {nLeft, nTop, int(std::lround(box.br().x * dFactor)) - nLeft, int(std::lround(box.br().y * dFactor)) - nTop};
}

struct CTextDeleter {
  // Tesseract allocates the text from GetUTF8Text with new[].
  void operator()(char* p) const { delete[] p; }
};

cv::Rect BoxOf(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
  int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
  // When Tesseract has no box at this level, the result is an empty rect.
  if (!it.BoundingBox(level, &nLeft, &nTop, &nRight, &nBottom)) return {};
  return {nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

bool IsBlank(const std::string& sText) {
  // Only control bytes and spaces count as blank. UTF-8 lead and continuation bytes are 0x80 or
  // above and never do, and an empty string is blank.
  return std::all_of(sText.begin(), sText.end(), [](unsigned char c) { return c <= ' '; });
}

// The caller's go-on question as Tesseract's cancel hook, which the engine asks word by word.
struct SGoOnWatch {
  const std::function<bool()>& fnGoOn;
  bool bAbandoned = false;

  // Once abandoned, the watch stays abandoned without asking fnGoOn again. Returning true tells
  // Tesseract to cancel.
  static bool Cancel(void* pWatch, int /*nWords*/) {
    auto& watch = *static_cast<SGoOnWatch*>(pWatch);
    watch.bAbandoned = watch.bAbandoned || !watch.fnGoOn();
    return watch.bAbandoned;
  }
};

// Tesseract parallelises inside a page with OpenMP, whose thread limit comes from the environment once,
// when the process starts; left alone, every engine thread starts a team of its own and the teams fight
// over the cores. While an engine reads, its thread opens no parallel level, so the engine stays on the
// calling thread whatever the host's environment holds; the thread's own setting comes back afterwards
// (the setting belongs to the calling thread alone).
class CEngineOnCallingThread {
 public:
  // The destructor puts the saved setting back on every return and every exception out of
  // Recognize's try block.
  CEngineOnCallingThread() : m_nSavedLevels(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
  ~CEngineOnCallingThread() { omp_set_max_active_levels(m_nSavedLevels); }
  CEngineOnCallingThread(const CEngineOnCallingThread&) = delete;
  CEngineOnCallingThread& operator=(const CEngineOnCallingThread&) = delete;

 private:
  const int m_nSavedLevels;
};

}  // namespace

CTextRecognizer::CTextRecognizer(std::string sLanguages, std::string sDataPath)
    : CTextRecognizer(SRecognitionSettings{.sLanguages = std::move(sLanguages)}, std::move(sDataPath)) {}

CTextRecognizer::CTextRecognizer(SRecognitionSettings settings, std::string sDataPath)
    : m_settings(std::move(settings)), m_sDataPath(std::move(sDataPath)) {
  SetClassName("CTextRecognizer");
}

CTextRecognizer::~CTextRecognizer() = default;

bool CTextRecognizer::StartEngine() {
  // After the first successful Init the engine is reused. A failed Init leaves m_pEngine null, so
  // the next call tries again.
  if (m_pEngine) return true;
  auto pEngine = std::make_unique<tesseract::TessBaseAPI>();
  // An empty data path passes null, so Tesseract looks in its own default folder.
  if (pEngine->Init(m_sDataPath.empty() ? nullptr : m_sDataPath.c_str(), m_settings.sLanguages.c_str(),
                    tesseract::OEM_LSTM_ONLY) != 0)
    return SetLastError(eNotFound, "text recognition: languages %s cannot be loaded (traineddata missing in %s)",
                        m_settings.sLanguages.c_str(),
                        m_sDataPath.empty() ? "Tesseract's data folder" : m_sDataPath.c_str());
  pEngine->SetPageSegMode(static_cast<tesseract::PageSegMode>(m_settings.nPageSegMode));
  m_pEngine = std::move(pEngine);
  return true;
}

bool CTextRecognizer::Recognize(const cv::Mat& page, std::vector<SRecognisedLine>& lines,
                                enLowResolution lowResolution, const std::function<bool()>& fnGoOn) {
  lines.clear();
  // The lines are cleared first, so every early return leaves them empty. Only 8-bit images with
  // 1, 3 or 4 channels are accepted.
  if (page.empty() || page.depth() != CV_8U || (page.channels() != 1 && page.channels() != 3 && page.channels() != 4))
    return SetLastError(eInvalidData, "text recognition: page image empty or not 8-bit grey or colour (type %d)",
                        page.type());
  // Oversized pages are refused before any conversion allocates memory.
  if (page.cols > kMaxSide || page.rows > kMaxSide)
    return SetLastError(eInvalidData, "text recognition: page of %d x %d pixels exceeds %d", page.cols, page.rows,
                        kMaxSide);
  try {
    const CEngineOnCallingThread oneThread;
    if (!StartEngine()) return false;
    cv::Mat grey;
    // A grey page shares the caller's pixels without copying. Colour is read in OpenCV's BGR or
    // BGRA order.
    if (page.channels() == 1)
      grey = page;
    else
      cv::cvtColor(page, grey, page.channels() == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
    int nResolution = ResolutionOf(grey);
    double dToPage = 1.0;
    // A set resolution scales by wanted over derived, so a wanted 300 over a derived 150 gives
    // 2.0.
    double dScale = m_settings.nResolution > 0 ? double(m_settings.nResolution) / nResolution : 1.0;
    // Enlargement applies only when no resolution is set. The factor is capped by the enlarged
    // resolution and by the longest allowed side, and it is never below 1, so this branch never
    // shrinks the page.
    if (m_settings.nResolution == 0 && lowResolution == enLowResolution::eEnlarged && nResolution < kMinPageResolution)
      dScale = std::max(1.0, std::min(double(kEnlargedResolution) / nResolution,
                                      double(kMaxEnlargedSide) / std::max(grey.cols, grey.rows)));
    // A wanted 300 over a derived 290 gives about 1.034, which is within 0.05, so the page is read
    // unscaled.
    if (std::abs(dScale - 1.0) > kScaleTolerance) {
      cv::Mat scaled;
      // Area averaging is used for shrinking and cubic interpolation for enlarging.
      cv::resize(grey, scaled, cv::Size(), dScale, dScale, dScale < 1.0 ? cv::INTER_AREA : cv::INTER_CUBIC);
      if (scaled.cols > kMaxSide || scaled.rows > kMaxSide)
        return SetLastError(eInvalidData, "text recognition: page scaled to %d x %d pixels exceeds %d", scaled.cols,
                            scaled.rows, kMaxSide);
      // dToPage maps boxes in the scaled image back to the caller's page: 1000 columns enlarged to
      // 2000 give 0.5. The resolution is then derived again from the scaled image.
      dToPage = double(grey.cols) / scaled.cols;
      grey = scaled;
      nResolution = ResolutionOf(grey);
    }
    SGoOnWatch watch{fnGoOn};
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &SGoOnWatch::Cancel;
    monitor.cancel_this = &watch;
    // The go-on function is asked once before the engine starts, so a caller that has already
    // stopped skips the whole recognition.
    if (fnGoOn && SGoOnWatch::Cancel(&watch, 0))
      return SetLastError(eNotCompleted, "text recognition of a page of %d x %d pixels abandoned", page.cols, page.rows);
    // The row step is passed as the stride, so Mats whose rows are not contiguous are read
    // correctly.
    m_pEngine->SetImage(grey.data, grey.cols, grey.rows, 1, int(grey.step));
    m_pEngine->SetSourceResolution(nResolution);
    // The cancel monitor is passed only when a go-on function exists. Lines are read only when
    // Recognize returned 0.
    const bool bRead = m_pEngine->Recognize(fnGoOn ? &monitor : nullptr) == 0 && ReadLines(lines, dToPage);
    // Clear drops the image and results before any return, so the engine keeps no pointer into
    // grey, which goes out of scope here.
    m_pEngine->Clear();
    // Abandonment is checked before failure, so a cancelled run reports eNotCompleted even if
    // Recognize also failed.
    if (watch.bAbandoned) {
      lines.clear();
      return SetLastError(eNotCompleted, "text recognition of a page of %d x %d pixels abandoned", page.cols, page.rows);
    }
    if (!bRead) {
      lines.clear();
      return SetLastError(eFailed, "text recognition of a page of %d x %d pixels failed", page.cols, page.rows);
    }
    return true;
  } catch (const std::bad_alloc&) {
    lines.clear();
    return SetLastError(eOutOfMemory, "text recognition: out of memory for a page of %d x %d pixels", page.cols,
                        page.rows);
  } catch (const cv::Exception& e) {
    lines.clear();
    return SetLastError(eException, "text recognition: %s", e.what());
  }
}

bool CTextRecognizer::ReadLines(std::vector<SRecognisedLine>& lines, double dToPage) {
  std::unique_ptr<tesseract::ResultIterator> pIt(m_pEngine->GetIterator());
  // No iterator means the engine found nothing, which counts as success with no lines.
  if (!pIt) return true;  // nothing on the page
  tesseract::ResultIterator& it = *pIt;
  it.Begin();
  do {
    // In a do-while loop, continue jumps to the condition, which advances to the next line.
    if (it.Empty(tesseract::RIL_TEXTLINE)) continue;
    SRecognisedLine line;
    line.box = ScaledToPage(BoxOf(it, tesseract::RIL_TEXTLINE), dToPage);
    do {
      std::unique_ptr<char, CTextDeleter> pText(it.GetUTF8Text(tesseract::RIL_WORD));
      // Null or blank words are dropped, and the line's text is joined from the remaining words
      // with single spaces.
      if (pText && !IsBlank(pText.get())) {
        SRecognisedWord word;
        word.sText = pText.get();
        word.box = ScaledToPage(BoxOf(it, tesseract::RIL_WORD), dToPage);
        int nX1 = 0, nY1 = 0, nX2 = 0, nY2 = 0;
        // The word's baseline is the mean height of its two baseline ends, scaled to the page.
        // Without a baseline, the bottom of the word box is used.
        word.nBaseline = it.Baseline(tesseract::RIL_WORD, &nX1, &nY1, &nX2, &nY2)
                             ? int(std::lround((nY1 + nY2) / 2.0 * dToPage))
                             : word.box.br().y;
        if (!line.sText.empty()) line.sText += ' ';
        line.sText += word.sText;
        line.words.push_back(std::move(word));
      }
    } while (!it.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) && it.Next(tesseract::RIL_WORD));
    // A line whose words were all blank is not reported.
    if (!line.words.empty()) lines.push_back(std::move(line));
  } while (it.Next(tesseract::RIL_TEXTLINE));
  return true;
}

// CTextRecognizer: reads the text of a cut page with Tesseract 5 and returns its lines, each with
// its box and its words with their boxes, in the page image's own pixels (origin top left). The
// lines are what the host's recognition worker sends to the core; the words are what the word feed
// takes one at a time.
//
// One instance per thread: the engine is made on the first page and reused for every later page of
// that instance; calls on one instance must not overlap. Instances share nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/foundation/ErrorHandler.h"

namespace tesseract {
class TessBaseAPI;
}

struct SRecognisedWord {
  std::string sText;  // UTF-8, no blanks
  cv::Rect box;       // in page pixels
  int nBaseline = 0;  // y of the base line under the word's letters (descenders reach below it)
};

struct SRecognisedLine {
  std::string sText;  // the words joined by single blanks
  cv::Rect box;
  std::vector<SRecognisedWord> words;
};

// How a page is read. The defaults are what measured best on our invoice evaluation set
// (tools/invoice-eval/README.md).
struct SRecognitionSettings {
  // Tesseract language names joined by "+".
  std::string sLanguages = "deu+eng";
  // Tesseract's page segmentation mode (3: automatic, 4: one column, 6: one block, 11: sparse text).
  // Sparse text reads an info column standing beside the window address on its own; the other
  // modes join the two into lines and garble the smaller one.
  int nPageSegMode = 11;
  // The page is scaled to this resolution of an A4 page's short side before it is read; 0 reads it
  // as it comes (or enlarged when asked, see CTextRecognizer::kMinPageResolution). The boxes are
  // always in the page's own pixels.
  int nResolution = 0;
};

class CTextRecognizer : public CErrorHandler {
 public:
  static constexpr const char* kDefaultLanguages = "deu+eng";
  // Tesseract's hard limit on either side of an image; the word feed carries 16-bit coordinates.
  static constexpr int kMaxSide = 32767;
  // A whole page below kMinPageResolution (judged from its short side as above) may be read enlarged
  // to kEnlargedResolution: Tesseract misreads the small print of pages photographed at 120 to 170 dpi
  // (an IBAN's 5 as S, 2 as Z) and reads most of it right enlarged, while enlarging pages of 200 dpi
  // and more gains little for its time. No side grows beyond kMaxEnlargedSide (twice an A4 page's
  // long side at 300 dpi): a long receipt is read as it comes.
  static constexpr int kMinPageResolution = 200;
  static constexpr int kEnlargedResolution = 300;
  static constexpr int kMaxEnlargedSide = 7016;

  // What a page of low resolution is read at (SRecognitionSettings::nResolution, when set, decides
  // over both).
  enum class enLowResolution {
    eAsItComes,  // a cut-out of a page or a rendered page
    eEnlarged,   // a whole page, see kMinPageResolution
  };

  // sLanguages: Tesseract language names joined by "+"; sDataPath: the folder of the
  // "<language>.traineddata" files (empty: Tesseract's own default).
  explicit CTextRecognizer(std::string sLanguages = kDefaultLanguages, std::string sDataPath = "");
  explicit CTextRecognizer(SRecognitionSettings settings, std::string sDataPath = "");
  ~CTextRecognizer() override;
  CTextRecognizer(const CTextRecognizer&) = delete;
  CTextRecognizer& operator=(const CTextRecognizer&) = delete;

  // The lines of page (8-bit, 1, 3 or 4 channels, BGR(A)), top to bottom in reading order; none for
  // a page without text. False with no lines and the last error set: 7 for an empty, wrongly typed
  // or oversized page, 4 when the languages cannot be loaded (said again on every call), 1 when the
  // recognition fails, 10 when memory runs out, 2 when fnGoOn abandoned the page.
  // fnGoOn (optional) is asked when the reading starts and then word by word as it goes on (not while
  // the page's layout is found): the caller learns that the engine moves on; false abandons the page.
  bool Recognize(const cv::Mat& page, std::vector<SRecognisedLine>& lines,
                 enLowResolution lowResolution = enLowResolution::eAsItComes,
                 const std::function<bool()>& fnGoOn = {});

  const std::string& sLanguages() const { return m_settings.sLanguages; }
  const SRecognitionSettings& Settings() const { return m_settings; }

 private:
  bool StartEngine();
  bool ReadLines(std::vector<SRecognisedLine>& lines, double dToPage);

  SRecognitionSettings m_settings;
  std::string m_sDataPath;
  // Made on the first page, kept while it loads; reset when loading fails.
  std::unique_ptr<tesseract::TessBaseAPI> m_pEngine;
};

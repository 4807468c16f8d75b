#include "platform/recognition/TextRecognizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

namespace {

// A word as the page renderer drew it, with its ink box.
struct SDrawnWord {
  std::string sText;
  cv::Rect box;
};

// Renders the test page with known words (PIL) and reads back the image and the word boxes.
class CRenderedPage {
 public:
  CRenderedPage() {
    const std::string sPng = (std::filesystem::temp_directory_path() /
                              ("recognition-page-" + std::to_string(::getpid()) + ".png")).string();
    const std::string sCommand =
        std::string("/usr/bin/python3 ") + VELUNORA_TEST_SOURCE_DIR + "/render_text_page.py '" + sPng + "'";
    std::string sOut;
    if (FILE* pipe = ::popen(sCommand.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) sOut += buffer;
      ::pclose(pipe);
    }
    std::istringstream in(sOut);
    SDrawnWord word;
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    while (in >> word.sText >> nLeft >> nTop >> nRight >> nBottom) {
      word.box = cv::Rect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
      words.push_back(word);
    }
    image = cv::imread(sPng, cv::IMREAD_COLOR);
    std::filesystem::remove(sPng);
  }

  cv::Mat image;
  std::vector<SDrawnWord> words;
};

const CRenderedPage& Page() {
  static const CRenderedPage* pPage = new CRenderedPage;
  return *pPage;
}

std::vector<SRecognisedWord> AllWords(const std::vector<SRecognisedLine>& lines) {
  std::vector<SRecognisedWord> words;
  for (const SRecognisedLine& line : lines) words.insert(words.end(), line.words.begin(), line.words.end());
  return words;
}

// Every drawn word comes back with its text and a box within a few pixels of its ink.
void ExpectDrawnWords(const std::vector<SRecognisedLine>& lines) {
  const std::vector<SDrawnWord>& drawn = Page().words;
  const std::vector<SRecognisedWord> words = AllWords(lines);
  ASSERT_EQ(words.size(), drawn.size());
  constexpr int kTolerance = 4;
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(drawn[i].sText);
    EXPECT_EQ(words[i].sText, drawn[i].sText);
    EXPECT_NEAR(words[i].box.x, drawn[i].box.x, kTolerance);
    EXPECT_NEAR(words[i].box.y, drawn[i].box.y, kTolerance);
    EXPECT_NEAR(words[i].box.br().x, drawn[i].box.br().x, kTolerance);
    EXPECT_NEAR(words[i].box.br().y, drawn[i].box.br().y, kTolerance);
    EXPECT_GE(words[i].nBaseline, words[i].box.y);
    EXPECT_LE(words[i].nBaseline, words[i].box.br().y);
  }
}

TEST(CTextRecognizerTest, ReadsTheLinesAndWordBoxesOfAPrintedPage) {
  ASSERT_FALSE(Page().image.empty()) << "the test page could not be rendered";
  CTextRecognizer recognizer;
  EXPECT_EQ(recognizer.sLanguages(), "deu+eng");
  std::vector<SRecognisedLine> lines;
  ASSERT_TRUE(recognizer.Recognize(Page().image, lines)) << recognizer.sLastError();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].sText, "Rechnung Nummer 2026-0142");
  EXPECT_EQ(lines[1].sText, "Größe der Sendung: zwölf Kartons");
  EXPECT_EQ(lines[2].sText, "Total amount due 1234.56 EUR");
  for (const SRecognisedLine& line : lines)
    for (const SRecognisedWord& word : line.words) EXPECT_EQ(line.box & word.box, word.box) << word.sText;
  ExpectDrawnWords(lines);

  // The engine stays and reads the next page the same way; a grey page is taken as it is.
  cv::Mat grey;
  cv::cvtColor(Page().image, grey, cv::COLOR_BGR2GRAY);
  ASSERT_TRUE(recognizer.Recognize(grey, lines)) << recognizer.sLastError();
  ExpectDrawnWords(lines);
}

// A page read at twice its resolution still gives every box in the page's own pixels.
TEST(CTextRecognizerTest, PageScaledForReadingKeepsItsOwnPixels) {
  ASSERT_FALSE(Page().image.empty());
  SRecognitionSettings settings;
  settings.nResolution = 140;  // the test page counts as 70 dpi
  CTextRecognizer recognizer(settings);
  std::vector<SRecognisedLine> lines;
  ASSERT_TRUE(recognizer.Recognize(Page().image, lines)) << recognizer.sLastError();
  ExpectDrawnWords(lines);
}

TEST(CTextRecognizerTest, EachThreadReadsWithItsOwnEngine) {
  ASSERT_FALSE(Page().image.empty());
  std::vector<SRecognisedLine> results[2];
  bool bOk[2] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      CTextRecognizer recognizer("eng");
      bOk[i] = recognizer.Recognize(Page().image, results[i]);
    });
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(bOk[i]);
    ASSERT_EQ(results[i].size(), 3u);
    EXPECT_EQ(results[i][2].sText, "Total amount due 1234.56 EUR");
  }
}

// The caller hears word by word that the reading goes on, and can abandon the page; the engine reads
// the next page as ever.
TEST(CTextRecognizerTest, ReadingIsFollowedWordByWordAndCanBeAbandoned) {
  ASSERT_FALSE(Page().image.empty());
  CTextRecognizer recognizer;
  std::vector<SRecognisedLine> lines;
  int nAsked = 0;
  constexpr auto kAsItComes = CTextRecognizer::enLowResolution::eAsItComes;
  ASSERT_TRUE(recognizer.Recognize(Page().image, lines, kAsItComes, [&] { return ++nAsked, true; }))
      << recognizer.sLastError();
  ExpectDrawnWords(lines);
  EXPECT_GT(nAsked, 3);  // at the start, then word by word

  for (const int nGoOnFor : {0, 2}) {
    SCOPED_TRACE(nGoOnFor);
    nAsked = 0;
    EXPECT_FALSE(recognizer.Recognize(Page().image, lines, kAsItComes, [&] { return nAsked++ < nGoOnFor; }));
    EXPECT_EQ(recognizer.nLastError(), uint32_t(eNotCompleted));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(nAsked, nGoOnFor + 1);
  }
  ASSERT_TRUE(recognizer.Recognize(Page().image, lines)) << recognizer.sLastError();
  ExpectDrawnWords(lines);
}

// Threads of this process now (Linux lists one entry per thread).
size_t ThreadsOfThisProcess() {
  size_t nThreads = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++nThreads;
  return nThreads;
}

// Tesseract's engine parallelises inside a page with OpenMP, which reads its thread limit from the
// environment only when the process starts: an engine left to it starts threads of its own beside
// every engine thread. The recogniser keeps each engine on the thread that calls it, whatever the
// environment holds (this test runs without OMP_THREAD_LIMIT), also on a thread made after start-up.
TEST(CTextRecognizerTest, EngineReadsOnTheCallingThreadAlone) {
  ASSERT_FALSE(Page().image.empty());
  size_t nBefore = 0, nDuring = 0;
  bool bRead = false;
  std::thread reader([&] {
    CTextRecognizer recognizer;
    nBefore = ThreadsOfThisProcess();
    std::vector<SRecognisedLine> lines;
    bRead = recognizer.Recognize(Page().image, lines) && lines.size() == 3;
    // Threads an engine started stay parked for its thread's next page: counted here, before it ends.
    nDuring = ThreadsOfThisProcess();
  });
  reader.join();
  EXPECT_TRUE(bRead);
  EXPECT_EQ(nDuring, nBefore);
}

TEST(CTextRecognizerTest, BlankPageHasNoLines) {
  CTextRecognizer recognizer;
  std::vector<SRecognisedLine> lines(1);
  EXPECT_TRUE(recognizer.Recognize(cv::Mat(400, 300, CV_8UC3, cv::Scalar::all(250)), lines))
      << recognizer.sLastError();
  EXPECT_TRUE(lines.empty());
}

TEST(CTextRecognizerTest, PagesThatCannotBeReadAreRefusedWithoutWords) {
  const struct {
    const char* szName;
    cv::Mat page;
  } cases[] = {
      {"empty", cv::Mat()},
      {"16-bit", cv::Mat(100, 100, CV_16UC1, cv::Scalar(1000))},
      {"two channels", cv::Mat(100, 100, CV_8UC2, cv::Scalar::all(200))},
      {"too wide", cv::Mat(1, CTextRecognizer::kMaxSide + 1, CV_8UC1, cv::Scalar(255))},
  };
  CTextRecognizer recognizer;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.szName);
    std::vector<SRecognisedLine> lines(1);
    EXPECT_FALSE(recognizer.Recognize(test.page, lines));
    EXPECT_EQ(recognizer.nLastError(), uint32_t(eInvalidData));
    EXPECT_TRUE(lines.empty());
  }
}

TEST(CTextRecognizerTest, MissingLanguageIsAClearError) {
  CTextRecognizer recognizer("xx-missing");
  std::vector<SRecognisedLine> lines;
  for (int i = 0; i < 2; ++i) {  // said on every page, not only the first
    EXPECT_FALSE(recognizer.Recognize(cv::Mat(100, 100, CV_8UC1, cv::Scalar(255)), lines));
    EXPECT_EQ(recognizer.nLastError(), uint32_t(eNotFound));
    EXPECT_NE(std::string(recognizer.sLastError()).find("xx-missing"), std::string::npos) << recognizer.sLastError();
  }
}

}  // namespace

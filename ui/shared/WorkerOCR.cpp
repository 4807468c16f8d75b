#include "ui/shared/WorkerOCR.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <span>

#include "core/foundation/CoreShutdown.h"
#include "core/image/ImageDecoder.h"
#include "platform/coreapi/CoreApi.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/shared/ImageCodec.h"
#include "ui/shared/SdkError.h"

std::atomic<bool> WorkerOCR::isStarted{false};
std::atomic<bool> WorkerOCR::isRunning{false};

namespace {

std::atomic<bool> g_stopping{false};

// The engine of the calling thread: the page loop, the PDF renderer's thread and the core's analysis
// worker each get their own, made on first use.
thread_local std::unique_ptr<CTextRecognizer> t_engine;

CTextRecognizer& recognizer() {
  if (!t_engine) t_engine = std::make_unique<CTextRecognizer>();
  return *t_engine;
}

int16_t clamped16(int value) {
  return static_cast<int16_t>(std::clamp<int>(value, std::numeric_limits<int16_t>::min(),
                                              std::numeric_limits<int16_t>::max()));
}

// A coordinate as a floating-point number prints: with its fractional digit.
QString coordinateText(int value) { return QString::number(value) + ".0"; }

// Opens and writes the page with no words, so that it leaves the core's queue.
bool finishWithoutWords(CoreApi& core, uint32_t page, int width, int height) {
  if (!core.libFulltextOpenPage(static_cast<int>(page), width, height)) {
    SdkError::trace(QStringLiteral("WorkerOCR runDetection() libFulltextOpenPage page:%1 width:%2 height:%3 failed")
                        .arg(page)
                        .arg(width)
                        .arg(height));
    return false;
  }
  if (!core.libFulltextWriteOCRFile(static_cast<int>(page))) {
    SdkError::trace(QStringLiteral("WorkerOCR runDetection() libFulltextWriteOCRFile page:%1 failed").arg(page));
    return false;
  }
  return true;
}

}  // namespace

SerialQueue& WorkerOCR::queue() {
  static SerialQueue* queue = new SerialQueue(QStringLiteral("WorkerOCR"));  // lives as long as the process
  return *queue;
}

std::mutex& WorkerOCR::wordLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

void WorkerOCR::start() {
  if (isStarted.exchange(true)) return;
  g_stopping = false;
  RegisterShutdownStep(&WorkerOCR::stop);
  queue().async([] { doWork(); });
  CoreApi::current().libSetCallbackReadOCRAusschnitt(&WorkerOCR::readOCRAusschnitt);
}

bool WorkerOCR::stopping() { return g_stopping; }

void WorkerOCR::stop() {
  if (!isStarted) return;
  g_stopping = true;
  // The loop notices within one poll; the queue itself lives on, idle, without an engine (the queue's
  // thread outlives Tesseract's shared data at exit).
  queue().sync([] { t_engine.reset(); });
  CoreApi::current().libSetCallbackReadOCRAusschnitt(nullptr);
  isStarted = false;
}

void WorkerOCR::doWork() {
  if (isRunning.exchange(true)) {
    CoreApi::current().libWriteTrace(SdkError::kTraceLevelError, "WorkerOCR doWork() is already running");
    return;
  }
  int failedPage = 0;
  int failures = 0;
  while (!g_stopping) {
    CoreApi& core = CoreApi::current();
    CoreBytes jpeg;
    int page = 0;
    if (!core.libNextOCRPageJPG(&jpeg, &page)) {
      Clock::current().sleepFor(kPollMs);
      continue;
    }
    SDecodeStatus status;
    const cv::Mat image = CImageDecoder::Decode(jpeg.bytes(), cv::IMREAD_COLOR, status);
    jpeg = CoreBytes();  // the core's buffer goes as soon as it is decoded
    bool finished = false;
    if (image.empty())
      SdkError::trace(QStringLiteral("WorkerOCR doWork cgImage is nil"));
    else
      finished = runDetection(image, static_cast<uint32_t>(page));
    if (finished) {
      failures = 0;
      continue;
    }
    if (g_stopping) break;  // the page was abandoned: it stays queued, its text still to come
    failures = page == failedPage ? failures + 1 : 1;
    failedPage = page;
    if (failures < kMaxAttempts) {
      Clock::current().sleepFor(kPollMs);
      continue;
    }
    SdkError::trace(QStringLiteral("WorkerOCR doWork() page %1 finished without text after %2 failed attempts")
                        .arg(page)
                        .arg(failures));
    finishWithoutWords(core, static_cast<uint32_t>(page), image.cols, image.rows);
    failures = 0;
    // Should the core still keep it, the next pass must not come at once.
    Clock::current().sleepFor(kPollMs);
  }
  isRunning = false;
}

bool WorkerOCR::runDetection(const cv::Mat& image, uint32_t page) {
  CoreApi& core = CoreApi::current();
  if (image.cols > CTextRecognizer::kMaxSide || image.rows > CTextRecognizer::kMaxSide) {
    // The core's words carry 16-bit coordinates: such a page cannot be read into them.
    SdkError::trace(QStringLiteral("WorkerOCR runDetection() page %1 of %2 x %3 pixels is too large, finished without text")
                        .arg(page)
                        .arg(image.cols)
                        .arg(image.rows));
    return finishWithoutWords(core, page, image.cols, image.rows);
  }
  std::vector<SRecognisedLine> lines;
  CTextRecognizer& engine = recognizer();
  const auto goOn = [&core, page] {
    core.libFulltextReadingPage(static_cast<int>(page));
    return !g_stopping;
  };
  if (!engine.Recognize(image, lines, goOn)) {
    SdkError::trace(QStringLiteral("WorkerOCR runDetection() unable to perform request, error: ") +
                    QString::fromUtf8(engine.sLastError()));
    return false;
  }
  if (lines.empty())
    SdkError::trace(QStringLiteral("WorkerOCR runDetection() no recognized text available"));
  if (!core.libFulltextOpenPage(static_cast<int>(page), image.cols, image.rows)) {
    SdkError::trace(QStringLiteral("WorkerOCR runDetection() libFulltextOpenPage page:%1 width:%2 height:%3 failed")
                        .arg(page)
                        .arg(image.cols)
                        .arg(image.rows));
    return false;
  }
  addRecognizedWords(lines);
  if (!core.libFulltextWriteOCRFile(static_cast<int>(page))) {
    SdkError::trace(QStringLiteral("WorkerOCR runDetection() libFulltextWriteOCRFile page:%1 failed").arg(page));
    return false;
  }
  return true;
}

void WorkerOCR::readAusschnitt(const QString& path) {
  const cv::Mat image = ImageCodec::decodeFile(path);
  if (image.empty()) {
    SdkError::trace("WorkerOCR readAusschnitt() could not get image from " + path);
    return;
  }
  std::vector<SRecognisedLine> lines;
  CTextRecognizer& engine = recognizer();
  if (!engine.Recognize(image, lines, [] { return !g_stopping; })) {
    SdkError::trace(QStringLiteral("WorkerOCR readAusschnitt() unable to perform request, error: ") +
                    QString::fromUtf8(engine.sLastError()));
    return;
  }
  if (lines.empty()) {
    SdkError::trace(QStringLiteral("WorkerOCR readAusschnitt() no recognized text available"));
    return;
  }
  addRecognizedWords(lines);
}

bool WorkerOCR::readOCRAusschnitt(const char* path) {
  if (path) readAusschnitt(QString::fromUtf8(path));
  return true;
}

void WorkerOCR::addRecognizedWords(const std::vector<SRecognisedLine>& lines) {
  CoreApi& core = CoreApi::current();
  std::lock_guard lock(wordLock());
  for (const SRecognisedLine& line : lines) {
    if (line.sText.empty()) continue;
    const int16_t left = clamped16(line.box.x);
    const int16_t top = clamped16(line.box.y);
    const int16_t right = clamped16(line.box.x + line.box.width);
    const int16_t bottom = clamped16(line.box.y + line.box.height);
    if (!core.libFulltextAddWord(line.sText, left, top, right, bottom)) {
      SdkError::trace("WorkerOCR runDetection() libFulltextAddWord word:" + QString::fromStdString(line.sText) +
                      " left:" + coordinateText(left) + " top:" + coordinateText(top) +
                      " right:" + coordinateText(right) + " bottom:" + coordinateText(bottom) + " failed");
    }
  }
}

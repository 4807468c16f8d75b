#include "ui/shared/WorkerOCR.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/foundation/CoreShutdown.h"
#include "core/image/ImageDecoder.h"
#include "platform/coreapi/CoreApi.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/shared/ImageCodec.h"
#include "ui/shared/ReadingHeartbeat.h"
#include "ui/shared/SdkError.h"

std::atomic<bool> WorkerOCR::isStarted{false};
std::atomic<bool> WorkerOCR::isRunning{false};

namespace {

std::atomic<bool> g_stopping{false};

// Engines are lent to whoever recognises (the page loop, the PDF renderer's threads, the core's analysis
// worker for cut-outs) and kept between uses: starting one costs about a second of processor time and 40
// to 50 MiB, more than reading a cut-out, and the threads that ask come and go. Another engine is made
// only while every kept one is lent.
struct IdleEngines {
  std::mutex mutex;
  std::vector<std::unique_ptr<CTextRecognizer>> engines;
};

IdleEngines& idleEngines() {
  static IdleEngines* idle = new IdleEngines();  // lives as long as the process
  return *idle;
}

std::atomic<int> g_enginesMade{0};

class LentEngine {
 public:
  LentEngine() {
    {
      IdleEngines& idle = idleEngines();
      std::lock_guard lock(idle.mutex);
      if (!idle.engines.empty()) {
        m_engine = std::move(idle.engines.back());
        idle.engines.pop_back();
        return;
      }
    }
    m_engine = std::make_unique<CTextRecognizer>();  // its engine starts with its first page
    ++g_enginesMade;
    RegisterShutdownStep(&WorkerOCR::shutDown);  // a second registration is ignored
  }
  ~LentEngine() {
    IdleEngines& idle = idleEngines();
    std::lock_guard lock(idle.mutex);
    idle.engines.push_back(std::move(m_engine));
  }
  LentEngine(const LentEngine&) = delete;
  LentEngine& operator=(const LentEngine&) = delete;

  CTextRecognizer& operator*() const { return *m_engine; }

 private:
  std::unique_ptr<CTextRecognizer> m_engine;
};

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

// Held across the whole of a start and of a stop: a start that came while a stop waited for the loop
// would otherwise see the worker still started and return, and the stop would then leave it ended.
std::mutex& ocrWorkerLifecycleLock() {
  static std::mutex* lock = new std::mutex();  // lives as long as the process
  return *lock;
}

// Ends the worker; the stopping flag outlasts it only when the library ends.
void endOCRWorker(bool bLibraryEnds) {
  std::lock_guard lifecycle(ocrWorkerLifecycleLock());
  if (WorkerOCR::isStarted) {
    g_stopping = true;
    // The loop notices within one poll; the queue itself lives on, idle.
    WorkerOCR::queue().sync([] {});
    CoreApi::current().libSetCallbackReadOCRAusschnitt(nullptr);
    WorkerOCR::isStarted = false;
    if (!bLibraryEnds) g_stopping = false;
  }
  // The kept engines go now, also those of a process that recognised without the loop (the PDF
  // renderer): they must not outlive Tesseract's shared data at exit.
  IdleEngines& idle = idleEngines();
  std::lock_guard lock(idle.mutex);
  idle.engines.clear();
}

}  // namespace

int WorkerOCR::TEST_enginesMade() { return g_enginesMade; }

SerialQueue& WorkerOCR::queue() {
  static SerialQueue* queue = new SerialQueue(QStringLiteral("WorkerOCR"));  // lives as long as the process
  return *queue;
}

std::mutex& WorkerOCR::wordLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

void WorkerOCR::start() {
  std::lock_guard lifecycle(ocrWorkerLifecycleLock());
  if (isStarted.exchange(true)) return;
  g_stopping = false;
  RegisterShutdownStep(&WorkerOCR::shutDown);
  queue().async([] { doWork(); });
  CoreApi::current().libSetCallbackReadOCRAusschnitt(&WorkerOCR::readOCRAusschnitt);
}

bool WorkerOCR::stopping() { return g_stopping; }

void WorkerOCR::stop() { endOCRWorker(false); }

void WorkerOCR::shutDown() { endOCRWorker(true); }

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
    // The recogniser reads grey: the JPEG's brightness alone is decoded, without the colour planes.
    const cv::Mat image = CImageDecoder::Decode(jpeg.bytes(), cv::IMREAD_GRAYSCALE, status);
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
  const ReadingHeartbeat heartbeat([&core, page] { core.libFulltextReadingPage(static_cast<int>(page)); });
  std::vector<SRecognisedLine> lines;
  const LentEngine lent;
  CTextRecognizer& engine = *lent;
  const auto goOn = [&core, page] {
    core.libFulltextReadingPage(static_cast<int>(page));
    return !g_stopping;
  };
  if (!engine.Recognize(image, lines, CTextRecognizer::enLowResolution::eEnlarged, goOn)) {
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
  const LentEngine lent;
  CTextRecognizer& engine = *lent;
  if (!engine.Recognize(image, lines, CTextRecognizer::enLowResolution::eAsItComes, [] { return !g_stopping; })) {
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

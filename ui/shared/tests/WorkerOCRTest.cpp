#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ui/public/Document.h"
#include "ui/public/DocumentDataReader.h"
#include "core/foundation/Rect.h"
#include "core/foundation/String.h"
#include "core/store/VolltextDB.h"
#include "platform/runtime/Dispatch.h"
#include "ui/shared/WorkerOCR.h"
#include "ui/shared/tests/RecognitionFixture.h"

namespace {

using WorkerOCRTest = RecognitionTest;

bool contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int countPrefix(const std::vector<std::string>& calls, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

TEST_F(WorkerOCRTest, AnInvoicePageGetsItsTextThroughTheWorker) {
  const QImage page = textPage({"Rechnung Nr. 4711", "IBAN DE89 3704 0044 0532 0130 00", "Summe 12,50 EUR"});
  ASSERT_TRUE(Document::loadFile(png(page), "png"));
  ASSERT_TRUE(recognise(1));
  const std::vector<std::string> calls = log->calls();
  EXPECT_TRUE(contains(calls, "open 1 1240x1754"));
  EXPECT_TRUE(contains(calls, "write 1"));
  const QString text = DocumentDataReader::getText(1);
  EXPECT_TRUE(text.contains("Rechnung")) << text.toStdString();
  EXPECT_TRUE(text.contains("DE89 3704 0044 0532 0130 00") || text.contains("DE89370400440532013000"))
      << text.toStdString();
}

// A camera photo taken as the batch worker takes it (load, cut, the default filter), with the device
// configuration of a new installation (page files at JPEG quality 50, the automatic filter for the
// page handed out for recognition). The photo: the footer of a photographed invoice, cut at about
// 95 dpi (made with tools/invoice-eval, the rest of the page blanked), whose IBAN the recogniser read
// "DET! 5075 0098 0754 1823 65" from the page file's copy at its own size; it is read from the photo
// and enlarged.
TEST_F(WorkerOCRTest, TheSmallPrintOfALowResolutionPhotoIsReadRight) {
  ASSERT_TRUE(real->libSetScanConfig(50, 0));
  const cv::Mat footer =
      cv::imread(std::string(VELUNORA_RESOURCE_DIR) + "/../ui/shared/tests/data/invoice-footer-photo.jpg");
  ASSERT_FALSE(footer.empty());
  cv::Mat photo;
  cv::cvtColor(footer, photo, cv::COLOR_BGR2BGRA);
  CoreApi& core = CoreApi::current();
  ASSERT_TRUE(core.libLoadOrgJPEGCamera(photo.data, 0, photo.cols, photo.rows, false, false));
  ASSERT_TRUE(core.libCut(CoreCorners{}));
  ASSERT_TRUE(core.libConvert(8));
  ASSERT_TRUE(recognise(1));
  const QString text = DocumentDataReader::getText(1);
  EXPECT_TRUE(text.contains("IBAN DE71 5075 0094 9754 1823 65")) << text.toStdString();
}

TEST_F(WorkerOCRTest, ABlankPageIsFinishedWithoutWordsWithinASecond) {
  ASSERT_TRUE(Document::loadFile(png(textPage({})), "png"));
  ASSERT_TRUE(recognise(1, 10)) << "ten polls of 0.1 s";
  const std::vector<std::string> calls = log->calls();
  EXPECT_EQ(countPrefix(calls, "word "), 0);
  EXPECT_TRUE(contains(calls, "write 1"));
  EXPECT_EQ(DocumentDataReader::getText(1), "");
}

TEST_F(WorkerOCRTest, AnUndecodablePageIsTriedThreeTimesThenFinished) {
  log->breakPageImages(true);
  ASSERT_TRUE(Document::loadFile(png(textPage({"Rechnung"})), "png"));
  for (int n = 0; n < 10 && countPrefix(log->calls(), "trace 3 WorkerOCR doWork() page 1 finished") == 0;
       ++n) {
    pass();
  }
  log->breakPageImages(false);
  const std::vector<std::string> calls = log->calls();
  EXPECT_EQ(countPrefix(calls, "trace 3 WorkerOCR doWork cgImage is nil"), WorkerOCR::kMaxAttempts);
  EXPECT_TRUE(contains(calls, "trace 3 WorkerOCR doWork() page 1 finished without text after 3 failed attempts"));
  EXPECT_EQ(countPrefix(calls, "write 1"), 1);
  EXPECT_EQ(log->pagesWritten(), 1) << "the page left the queue";
  EXPECT_FALSE(recognise(1, 3)) << "and is not taken again";
}

// Stopping (the library ends, its window closes) abandons the page being read at once: it is not
// finished without its words but stays queued, and is read once the worker runs again.
TEST_F(WorkerOCRTest, StoppingAbandonsThePageBeingReadAndKeepsItQueued) {
  ASSERT_TRUE(Document::loadFile(png(textPage({"Rechnung Nr. 4711"})), "png"));
  log->holdReading();
  RecognitionLog* held = log.get();
  Dispatch::global([held] {
    if (held->waitUntilHeld()) WorkerOCR::stop();
  });
  clock().advance(WorkerOCR::kPollMs);  // the worker takes the page; the stop comes while it reads
  EXPECT_FALSE(WorkerOCR::isRunning);
  const std::vector<std::string> calls = log->calls();
  EXPECT_TRUE(contains(calls, "reading 1"));
  EXPECT_EQ(countPrefix(calls, "open 1"), 0);
  EXPECT_EQ(countPrefix(calls, "write 1"), 0);

  WorkerOCR::start();
  for (int n = 0; n < 30 && log->pagesWritten() == 0; ++n) pass();
  EXPECT_EQ(log->pagesWritten(), 1);
  EXPECT_TRUE(DocumentDataReader::getText(1).contains("Rechnung"));
}

// A start that comes while a stop still waits for the loop to end waits for the stop and then starts
// the worker as a first start would: a host stopping and starting again is left with a running worker.
TEST_F(WorkerOCRTest, AStartDuringAStopStartsTheWorkerAfterIt) {
  std::thread stop = beginStop();  // it cannot end before the clock moves
  std::atomic<bool> starting{false};
  std::thread start([&starting] {
    starting = true;
    WorkerOCR::start();
  });
  while (!starting) std::this_thread::yield();
  clock().advance(WorkerOCR::kPollMs);
  stop.join();
  start.join();
  ASSERT_TRUE(WorkerOCR::isStarted);
  EXPECT_FALSE(WorkerOCR::stopping());

  ASSERT_TRUE(clock().waitForSleepers(1, 120000)) << "the started loop polls";
  ASSERT_TRUE(Document::loadFile(png(textPage({"Rechnung Nr. 4711"})), "png"));
  ASSERT_TRUE(recognise(1));
  EXPECT_TRUE(DocumentDataReader::getText(1).contains("Rechnung"));
}

TEST_F(WorkerOCRTest, LinesGoToTheCoreWholeWithTheirBoxesClamped) {
  ASSERT_TRUE(real->libFulltextOpenPage(1, 1000, 1000));
  WorkerOCR::addRecognizedWords({{"12 34", cv::Rect(100, 50, 50, 10), {}},
                                 {"a  b", cv::Rect(0, 0, 40, 10), {}},
                                 {"weit", cv::Rect(-40000, 40000, 80000, 10), {}},
                                 {"", cv::Rect(1, 1, 1, 1), {}}});
  ASSERT_TRUE(real->libFulltextWriteOCRFile(1));
  EXPECT_EQ(log->calls(), (std::vector<std::string>{"word 12 34 100,50,150,60", "word a  b 0,0,40,10",
                                                    "word weit -32768,32767,32767,32767"}));
  const QStringList words = DocumentDataReader::getText(1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  EXPECT_TRUE(words.contains("12") && words.contains("34") && words.contains("b")) << words.join('|').toStdString();
}

TEST_F(WorkerOCRTest, AnOversizedPageIsFinishedWithoutWords) {
  EXPECT_TRUE(WorkerOCR::runDetection(cv::Mat(2, 40000, CV_8UC1, cv::Scalar(255)), 1));
  const std::vector<std::string> calls = log->calls();
  EXPECT_TRUE(contains(calls, "trace 3 WorkerOCR runDetection() page 1 of 40000 x 2 pixels is too large, finished "
                              "without text"));
  EXPECT_EQ(countPrefix(calls, "word "), 0);
  EXPECT_TRUE(contains(calls, "write 1"));
}

TEST_F(WorkerOCRTest, TheCutOutCallbackSendsTheCutOutsLinesWithoutAPage) {
  QTemporaryDir folder;
  const QString path = folder.filePath("cut.jpg");
  ASSERT_TRUE(textPage({"Rechnung 4711"}, 700, 250).save(path, "JPEG", 95));
  EXPECT_TRUE(WorkerOCR::readOCRAusschnitt(path.toUtf8().constData()));
  EXPECT_TRUE(WorkerOCR::readOCRAusschnitt(nullptr));
  EXPECT_TRUE(WorkerOCR::readOCRAusschnitt(folder.filePath("missing.jpg").toUtf8().constData()));
  const std::vector<std::string> calls = log->calls();
  EXPECT_EQ(countPrefix(calls, "open "), 0);
  EXPECT_EQ(countPrefix(calls, "word Rechnung 4711 "), 1) << testing::PrintToString(calls);
  EXPECT_TRUE(contains(calls, "trace 3 WorkerOCR readAusschnitt() could not get image from " +
                                  folder.filePath("missing.jpg").toStdString()));
}

// The core's analysis asks for cut-outs from whichever of its workers runs the page: an engine costs
// more to start than a cut-out to read, so a cut-out asked from a thread new to it takes a kept engine.
TEST_F(WorkerOCRTest, CutOutsFromThreadsOneAfterAnotherShareOneEngine) {
  QTemporaryDir folder;
  const QString path = folder.filePath("cut.jpg");
  ASSERT_TRUE(textPage({"Rechnung 4711"}, 700, 250).save(path, "JPEG", 95));
  const int before = WorkerOCR::TEST_enginesMade();
  for (int n = 0; n < 3; ++n) std::thread([&] { WorkerOCR::readOCRAusschnitt(path.toUtf8().constData()); }).join();
  EXPECT_LE(WorkerOCR::TEST_enginesMade() - before, 1);
  EXPECT_EQ(countPrefix(log->calls(), "word Rechnung 4711 "), 3);
}

TEST_F(WorkerOCRTest, TheCoresCutOutRequestIsAnsweredWithTheCutOutsText) {
  ASSERT_TRUE(Document::loadFile(png(textPage({"Rechnung Nr. 4711", "Summe 12,50 EUR"})), "png"));
  ASSERT_TRUE(recognise(1));
  CString text;
  ASSERT_TRUE(VolltextDB().ReReadOCR(text, 1, CRect{100, 100, 1000, 180}));
  EXPECT_EQ(std::string(text.c_str()), "Rechnung Nr. 4711");
}

TEST_F(WorkerOCRTest, ASecondStartChangesNothing) {
  const int before = Dispatch::busyWorkerTasks();
  WorkerOCR::start();
  EXPECT_EQ(Dispatch::busyWorkerTasks(), before);
  EXPECT_TRUE(WorkerOCR::isStarted);
  EXPECT_TRUE(WorkerOCR::isRunning);
  WorkerOCR::doWork();  // a second loop refuses at once
  EXPECT_TRUE(contains(log->calls(), "trace 3 WorkerOCR doWork() is already running"));
}

}  // namespace

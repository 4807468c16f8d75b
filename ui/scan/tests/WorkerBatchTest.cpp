#include <QFile>

#include <chrono>
#include <future>

#include <opencv2/imgcodecs.hpp>

#include "platform/runtime/Dispatch.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"

namespace {

using scan_test::pagePhoto;

// The core's current page: its size.
QSize currentPageSize(CoreApi& core) {
  int width = 0;
  int height = 0;
  core.libGetSizeAktImage(&width, &height);
  return QSize(width, height);
}

class WorkerBatchTest : public scan_test::LivePipelineTest {
 public:
  void SetUp() override {
    LivePipelineTest::SetUp();
    CurrentValues::currentScanFilter = 3;  // original colours: the filter's own cost is not the subject
    WorkerBatch::setErrorCount(0);
    WorkerBatch::start();
    runUntilIdle();  // the worker parked on this test's clock
  }
  void TearDown() override {
    WorkerBatch::requestClear();
    advance(WorkerBatch::kPassMs);
    LivePipelineTest::TearDown();
  }

  static void enqueuePhoto(const cv::Mat& photo, bool overwrite = false) {
    WorkerBatch::enqueue(BatchElement(photo, photo.rows, photo.cols, overwrite), WorkerBatch::LiveQuads());
  }
  // The page sizes in the core's stack, in page order.
  std::vector<QSize> pageSizes() {
    std::vector<QSize> sizes;
    for (int page = 1; page <= realCore().libNPages(); ++page) {
      realCore().libGoToPage(page, false);
      sizes.push_back(currentPageSize(realCore()));
    }
    return sizes;
  }
};

TEST_F(WorkerBatchTest, PhotosLandInCaptureOrderOnePerPass) {
  enqueuePhoto(pagePhoto(300, 400));
  enqueuePhoto(pagePhoto(330, 440));
  enqueuePhoto(pagePhoto(360, 480));
  EXPECT_EQ(WorkerBatch::pendingCount(), 3);
  advance(WorkerBatch::kPassMs);
  EXPECT_EQ(realCore().libNPages(), 1);
  EXPECT_EQ(WorkerBatch::pendingCount(), 2);
  advance(2 * WorkerBatch::kPassMs);
  EXPECT_EQ(WorkerBatch::pendingCount(), 0);
  EXPECT_EQ(WorkerBatch::errorCount(), 0);
  // No live quadrilateral was seen: each photo is stored whole.
  EXPECT_EQ(pageSizes(), (std::vector<QSize>{{300, 400}, {330, 440}, {360, 480}}));
}

TEST_F(WorkerBatchTest, PhotoIsCutAlongItsOwnDetectionWhenItAgreesWithTheLiveOne) {
  const cv::Mat photo = pagePhoto(600, 800);
  CoreCorners live;
  ASSERT_TRUE(realCore().libLoadAndCalcClipingColor(photo.data, photo.cols, photo.rows, &live, true));
  WorkerBatch::LiveQuads liveQuads;
  liveQuads[4] = CutRaute::fromCoreCorners(live);
  WorkerBatch::enqueue(BatchElement(photo, photo.rows, photo.cols, false), liveQuads);
  advance(WorkerBatch::kPassMs);
  ASSERT_EQ(realCore().libNPages(), 1);
  const QSize page = currentPageSize(realCore());
  // The sheet is 62 % of the photo's width, turned by 3 degrees.
  EXPECT_NEAR(page.width(), 0.62 * 600, 20);
  EXPECT_NEAR(page.height(), 0.62 * 1.414 * 600, 30);
  EXPECT_FALSE(ImageManager::cutRauteBatch().isEmpty());
}

TEST_F(WorkerBatchTest, FailedPhotoCountsOnceAndTheNextOneIsWorkedOn) {
  faulting().failCall("libLoadOrgJPEGCamera", 1);
  enqueuePhoto(pagePhoto(300, 400));
  enqueuePhoto(pagePhoto(300, 400));
  // A photo whose pixels do not match the size reported with it is refused before the core reads it.
  WorkerBatch::enqueue(BatchElement(pagePhoto(300, 400), 400, 320, false), WorkerBatch::LiveQuads());
  advance(3 * WorkerBatch::kPassMs);
  EXPECT_EQ(WorkerBatch::errorCount(), 2);
  EXPECT_EQ(realCore().libNPages(), 1);
  EXPECT_EQ(WorkerBatch::pendingCount(), 0);
}

TEST_F(WorkerBatchTest, LandscapePhotoIsTurnedUpright) {
  const cv::Mat landscape = pagePhoto(400, 300);
  enqueuePhoto(landscape);
  advance(WorkerBatch::kPassMs);
  ASSERT_EQ(realCore().libNPages(), 1);
  realCore().libLoadOrg();  // the photo as stored, before the cut
  const QSize stored = currentPageSize(realCore());
  EXPECT_EQ(stored, QSize(300, 400));
}

TEST_F(WorkerBatchTest, PaddedPhotoIsStoredAsItLooks) {
  // 300 x 400 pixels inside rows of 340: left half blue, right half red, the padding green.
  cv::Mat rows(400, 340, CV_8UC4, cv::Scalar(0, 255, 0, 255));
  cv::Mat photo = rows(cv::Rect(0, 0, 300, 400));
  photo.colRange(0, 150).setTo(cv::Scalar(255, 0, 0, 255));
  photo.colRange(150, 300).setTo(cv::Scalar(0, 0, 255, 255));
  enqueuePhoto(photo);
  advance(WorkerBatch::kPassMs);
  ASSERT_EQ(realCore().libNPages(), 1);
  CoreBytes jpeg;
  ASSERT_TRUE(realCore().libGetImage(1, &jpeg, 0));  // the photo as taken
  const cv::Mat stored = cv::imdecode(cv::Mat(1, int(jpeg.size()), CV_8UC1, const_cast<uint8_t*>(jpeg.data())),
                                      cv::IMREAD_COLOR);
  ASSERT_EQ(stored.size(), cv::Size(300, 400));
  for (int y : {5, 200, 395}) {
    SCOPED_TRACE(y);
    EXPECT_GT(stored.at<cv::Vec3b>(y, 20)[0], 200);   // blue
    EXPECT_GT(stored.at<cv::Vec3b>(y, 280)[2], 200);  // red
    EXPECT_LT(stored.at<cv::Vec3b>(y, 280)[1], 60);   // no padding read into the picture
  }
}

TEST_F(WorkerBatchTest, ClearDropsTheWaitingPhotosOnly) {
  faulting().blockCall("libConvert", 500);
  enqueuePhoto(pagePhoto(300, 400));
  enqueuePhoto(pagePhoto(300, 400));
  enqueuePhoto(pagePhoto(300, 400));
  advance(WorkerBatch::kPassMs);  // the first photo is being filtered until 600 ms
  WorkerBatch::requestClear();
  faulting().blockCall("libConvert", 0);
  advance(500);
  EXPECT_EQ(WorkerBatch::pendingCount(), 2);  // dropped at the next pass, not before
  advance(WorkerBatch::kPassMs);
  EXPECT_EQ(WorkerBatch::pendingCount(), 0);
  EXPECT_EQ(realCore().libNPages(), 1);
  EXPECT_EQ(WorkerBatch::errorCount(), 0);
}

TEST_F(WorkerBatchTest, EnqueueAndCountsAnswerWhileAPhotoIsWorkedOn) {
  faulting().blockCall("libLoadOrgJPEGCamera", 1000);
  enqueuePhoto(pagePhoto(300, 400));
  advance(WorkerBatch::kPassMs);  // the worker is now inside the core's load
  auto enqueued = std::async(std::launch::async, [] {
    enqueuePhoto(pagePhoto(300, 400));
    return WorkerBatch::pendingCount();
  });
  ASSERT_EQ(enqueued.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "enqueue waited for the worker";
  EXPECT_EQ(enqueued.get(), 2);
  faulting().blockCall("libLoadOrgJPEGCamera", 0);
  advance(1000);
  advance(WorkerBatch::kPassMs);
  EXPECT_EQ(realCore().libNPages(), 2);
}

TEST_F(WorkerBatchTest, WaitingUntilEmptyEndsAfterTheLastPhoto) {
  std::atomic<int> completions{0};
  WorkerBatch::waitUntilEmpty([&] { ++completions; });
  runUntilIdle();
  EXPECT_EQ(completions.load(), 1);  // nothing queued: at once

  enqueuePhoto(pagePhoto(300, 400));
  enqueuePhoto(pagePhoto(300, 400));
  WorkerBatch::waitUntilEmpty([&] { ++completions; });
  advance(WorkerBatch::kPassMs);
  EXPECT_EQ(completions.load(), 1);
  advance(WorkerBatch::kPassMs);  // the last photo is done; the waiter sees it at its next look
  advance(WorkerBatch::kPassMs);
  EXPECT_EQ(completions.load(), 2);
  EXPECT_EQ(realCore().libNPages(), 2);
}

TEST_F(WorkerBatchTest, OneLoopPerProcess) {
  WorkerBatch::start();
  WorkerBatch::doWork();  // returns at once with a trace line
  QFile trace(QString::fromStdString(realCore().libLoggerFilename()));
  ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
  EXPECT_TRUE(trace.readAll().contains("WorkerBatch doWork() is already running"));
  enqueuePhoto(pagePhoto(300, 400));
  advance(WorkerBatch::kPassMs);
  EXPECT_EQ(realCore().libNPages(), 1);
  EXPECT_EQ(WorkerBatch::pendingCount(), 0);
}

}  // namespace

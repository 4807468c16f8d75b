#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/camera/FrameSourceCamera.h"
#include "platform/camera/ImageFolderSource.h"
#include "platform/camera/ScriptedCamera.h"
#include "platform/camera/VideoCaptureSource.h"
#include "platform/testing/UiHarness.h"

namespace {

const QString kPhotoFolder = QString(VELUNORA_RESOURCE_DIR) + "/../examples/photos";

// Collects what a camera hands out on its frame thread.
struct FrameLog {
  std::mutex mutex;
  std::vector<cv::Mat> frames;
  std::vector<std::string> photoEvents;
  cv::Mat photo;

  CameraBackend::FrameHandler handler() {
    return [this](const cv::Mat& frame) {
      std::lock_guard lock(mutex);
      frames.push_back(frame);
    };
  }
  CameraBackend::PhotoCallbacks photoCallbacks() {
    return {[this] {
              std::lock_guard lock(mutex);
              photoEvents.push_back("will");
            },
            [this](const cv::Mat& image, const QString& error) {
              std::lock_guard lock(mutex);
              photoEvents.push_back(error.isEmpty() ? "photo" : "error: " + error.toStdString());
              photo = image;
            }};
  }
  size_t frameCount() {
    std::lock_guard lock(mutex);
    return frames.size();
  }
};

void expectPackedBgra(const cv::Mat& image, int width, int height) {
  EXPECT_EQ(image.type(), CV_8UC4);
  EXPECT_TRUE(image.isContinuous());
  EXPECT_EQ(image.cols, width);
  EXPECT_EQ(image.rows, height);
}

class CameraBackendTest : public UiHarness {
 public:
  // Starts camera and lets it deliver frames frames on the manual clock, interval ms apart.
  void runFrames(CameraBackend& camera, qint64 intervalMs, int frames) {
    camera.start();
    for (int i = 1; i < frames; ++i) {
      ASSERT_TRUE(clock().waitForSleepers(1));
      advance(intervalMs);
    }
    ASSERT_TRUE(clock().waitForSleepers(1));
  }
};

TEST_F(CameraBackendTest, FolderDeliversScaledFramesInNameOrderAndFullSizePhotos) {
  FrameSourceCamera camera(std::make_shared<ImageFolderSource>(kPhotoFolder, ImageFolderSource::Options{10, 1, 640}));
  FrameLog log;
  camera.setFrameHandler(log.handler());
  QString error;
  ASSERT_EQ(camera.setUp(&error), CameraBackend::SetupResult::Ready) << error.toStdString();
  runFrames(camera, 100, 7);
  ASSERT_EQ(log.frameCount(), 7u);
  expectPackedBgra(log.frames[0], 480, 640);  // page-1, portrait
  expectPackedBgra(log.frames[1], 640, 480);  // page-2, landscape
  EXPECT_EQ(cv::norm(log.frames[5], log.frames[0], cv::NORM_INF), 0);  // round again after page-5
  advance(99);
  EXPECT_EQ(log.frameCount(), 7u);  // nothing before the next beat

  camera.capturePhoto(log.photoCallbacks());  // served before the next frame: page-2, shown, in full
  advance(1);
  ASSERT_TRUE(clock().waitForSleepers(1));
  camera.stop();
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{"will", "photo"}));
  expectPackedBgra(log.photo, 4000, 3000);
  EXPECT_EQ(log.frameCount(), 8u);
}

TEST_F(CameraBackendTest, FolderSkipsDamagedPhotosWithoutKeepingThePreviousOneUp) {
  // Two frames a photo; b and d cannot be decoded. A damaged photo must take no frames of its own:
  // the camera going quiet would keep a's page in the pipeline until c shows.
  QTemporaryDir folder;
  const QDir dir(folder.path());
  ASSERT_TRUE(cv::imwrite(dir.filePath("a.png").toStdString(), cv::Mat(48, 64, CV_8UC3, cv::Scalar(200, 0, 0))));
  ASSERT_TRUE(cv::imwrite(dir.filePath("c.png").toStdString(), cv::Mat(64, 48, CV_8UC3, cv::Scalar(0, 200, 0))));
  for (const char* name : {"b.jpg", "d.png"}) {
    QFile damaged(dir.filePath(name));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(name[0] == 'b' ? "not a photo" : "\x89PNG\r\n\x1a\n and the rest is lost");
  }
  FrameSourceCamera camera(std::make_shared<ImageFolderSource>(folder.path(), ImageFolderSource::Options{10, 2, 640}));
  FrameLog log;
  camera.setFrameHandler(log.handler());
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);
  runFrames(camera, 100, 7);
  ASSERT_EQ(log.frameCount(), 7u);  // one every beat, none lost to b or d
  const std::vector<int> widths = {64, 64, 48, 48, 64, 64, 48};
  for (size_t i = 0; i < widths.size(); ++i) EXPECT_EQ(log.frames[i].cols, widths[i]) << "frame " << i;

  camera.capturePhoto(log.photoCallbacks());  // c is shown
  advance(100);
  ASSERT_TRUE(clock().waitForSleepers(1));
  camera.stop();
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{"will", "photo"}));
  expectPackedBgra(log.photo, 48, 64);
}

TEST_F(CameraBackendTest, FolderOfDamagedPhotosGivesNoFramesAndRefusesPhotos) {
  QTemporaryDir folder;
  QFile damaged(QDir(folder.path()).filePath("a.jpg"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("\xff\xd8\xff but nothing after the start marker");
  damaged.close();
  FrameSourceCamera camera(std::make_shared<ImageFolderSource>(folder.path(), ImageFolderSource::Options{10, 1, 640}));
  FrameLog log;
  camera.setFrameHandler(log.handler());
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);  // photos are read when shown
  runFrames(camera, 100, 3);
  camera.capturePhoto(log.photoCallbacks());
  advance(100);
  ASSERT_TRUE(clock().waitForSleepers(1));
  camera.stop();
  EXPECT_EQ(log.frameCount(), 0u);
  const std::string refused = "error: no photo in " + folder.path().toStdString() + " can be read";
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{"will", refused}));
  EXPECT_TRUE(log.photo.empty());
}

TEST_F(CameraBackendTest, VideoFileDeliversItsFramesAtItsRateAndLoops) {
  QTemporaryDir folder;
  const std::string path = QDir(folder.path()).filePath("pages.avi").toStdString();
  std::vector<cv::Mat> written;
  {
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 20, {320, 240});
    ASSERT_TRUE(writer.isOpened());
    for (const char* name : {"page-1.jpg", "page-3.jpg", "page-4.jpg"}) {
      cv::Mat photo = cv::imread((kPhotoFolder + "/" + name).toStdString(), cv::IMREAD_REDUCED_COLOR_8);
      cv::resize(photo, photo, {320, 240});
      writer.write(photo);
      written.push_back(photo);
    }
  }
  FrameSourceCamera camera(VideoCaptureSource::videoFile(QString::fromStdString(path)));
  FrameLog log;
  camera.setFrameHandler(log.handler());
  QString error;
  ASSERT_EQ(camera.setUp(&error), CameraBackend::SetupResult::Ready) << error.toStdString();
  runFrames(camera, 50, 4);  // 20 frames per second
  camera.stop();
  ASSERT_EQ(log.frameCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    expectPackedBgra(log.frames[i], 320, 240);
    cv::Mat bgr;
    cv::cvtColor(log.frames[i], bgr, cv::COLOR_BGRA2BGR);
    EXPECT_LT(cv::norm(bgr, written[i % 3], cv::NORM_L1) / bgr.total(), 12.0);  // JPEG in the video
  }
}

TEST_F(CameraBackendTest, WebcamDeliversBgraWhenTheMachineHasOne) {
  FrameSourceCamera camera(VideoCaptureSource::webcam(0));
  QString error;
  const CameraBackend::SetupResult result = camera.setUp(&error);
  if (result == CameraBackend::SetupResult::NoDevice) GTEST_SKIP() << "no webcam: " << error.toStdString();
  ASSERT_EQ(result, CameraBackend::SetupResult::Ready) << error.toStdString();
  std::mutex mutex;
  std::condition_variable delivered;
  cv::Mat frame;
  camera.setFrameHandler([&](const cv::Mat& f) {
    std::lock_guard lock(mutex);
    frame = f;
    delivered.notify_all();
  });
  camera.start();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(delivered.wait_for(lock, std::chrono::seconds(10), [&] { return !frame.empty(); }));
  lock.unlock();
  camera.stop();
  EXPECT_EQ(frame.type(), CV_8UC4);
  EXPECT_TRUE(frame.isContinuous());
}

TEST_F(CameraBackendTest, SourcesWithoutImagesAreNoDevice) {
  QTemporaryDir empty;
  const QString textFile = QDir(empty.path()).filePath("notes.avi");
  {
    QFile notes(textFile);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a video\n");
  }
  struct Case {
    const char* name;
    std::shared_ptr<FrameSource> source;
  };
  const std::vector<Case> cases = {
      {"missing folder", std::make_shared<ImageFolderSource>(empty.filePath("none"), ImageFolderSource::Options{})},
      {"folder without photos", std::make_shared<ImageFolderSource>(empty.path(), ImageFolderSource::Options{})},
      {"missing video", VideoCaptureSource::videoFile(empty.filePath("none.avi"))},
      {"text as video", VideoCaptureSource::videoFile(textFile)},
      {"webcam 63", VideoCaptureSource::webcam(63)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameSourceCamera camera(c.source);
    QString error;
    EXPECT_EQ(camera.setUp(&error), CameraBackend::SetupResult::NoDevice);
    EXPECT_FALSE(error.isEmpty());
    camera.start();
    EXPECT_FALSE(camera.isRunning());
  }
}

TEST_F(CameraBackendTest, StoppedCameraDeliversNothingAndAnswersPhotosWithAnError) {
  ScriptedCamera camera({cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 20, 30))}, 100);
  FrameLog log;
  camera.setFrameHandler(log.handler());
  camera.capturePhoto(log.photoCallbacks());  // not running: answered at once
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);
  runFrames(camera, 100, 2);
  camera.stop();
  camera.capturePhoto(log.photoCallbacks());
  advance(500);
  EXPECT_EQ(log.frameCount(), 2u);
  const std::string refused = "error: the camera is not running";
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{refused, refused}));

  // A new start after a stop runs again, from a new frame thread.
  camera.start();
  ASSERT_TRUE(clock().waitForSleepers(1));
  EXPECT_EQ(log.frameCount(), 3u);
  camera.stop();
}

TEST_F(CameraBackendTest, ScriptedCameraFollowsItsScript) {
  const cv::Mat page(40, 30, CV_8UC1, cv::Scalar(200));
  ScriptedCamera camera({page}, 50);
  camera.setSetupResult(CameraBackend::SetupResult::AccessDenied, "refused");
  QString error;
  EXPECT_EQ(camera.setUp(&error), CameraBackend::SetupResult::AccessDenied);
  EXPECT_EQ(error, "refused");
  camera.setSetupResult(CameraBackend::SetupResult::Ready);
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);

  FrameLog log;
  runFrames(camera, 50, 1);
  camera.failNextPhoto("busy sensor");
  camera.capturePhoto(log.photoCallbacks());
  camera.capturePhoto(log.photoCallbacks());  // the next one succeeds: the frame last delivered
  advance(50);
  ASSERT_TRUE(clock().waitForSleepers(1));
  camera.stop();
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{"will", "error: busy sensor", "will", "photo"}));
  expectPackedBgra(log.photo, 30, 40);
  EXPECT_EQ(camera.photosTaken(), 2);
  EXPECT_EQ(camera.framesDelivered(), 2);

  camera.scriptAdjusting(2, 1, 0);
  EXPECT_EQ((std::vector<bool>{camera.isAdjustingFocus(), camera.isAdjustingFocus(), camera.isAdjustingFocus()}),
            (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(camera.isAdjustingExposure());
  EXPECT_FALSE(camera.isAdjustingExposure());
  EXPECT_FALSE(camera.isAdjustingWhiteBalance());

  EXPECT_TRUE(camera.hasTorch());
  camera.failNextTorchLock("locked elsewhere");
  EXPECT_FALSE(camera.setTorchMode(CameraBackend::TorchMode::On, &error));
  EXPECT_EQ(error, "locked elsewhere");
  EXPECT_EQ(camera.torchMode(), CameraBackend::TorchMode::Off);
  EXPECT_TRUE(camera.setTorchMode(CameraBackend::TorchMode::On, &error));
  EXPECT_EQ(camera.torchMode(), CameraBackend::TorchMode::On);
  camera.setHasTorch(false);
  EXPECT_FALSE(camera.setTorchMode(CameraBackend::TorchMode::On, &error));
}

}  // namespace

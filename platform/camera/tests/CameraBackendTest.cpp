/*
 * Tests the camera backends on the harness's manual clock: a FrameSourceCamera fed by an image
 * folder, a video file or a webcam, and the ScriptedCamera. Each test installs a FrameLog as frame
 * handler and photo callbacks, then moves frames along by advancing the clock one interval at a
 * time. It checks the frames' size, format and content, the order of photo events, and the set-up
 * results of sources that have nothing to show.
 */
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

// The sample photos read by the folder and video tests; the first test expects page-1 to be 3000 x
// 4000 and page-2 to be landscape.
const QString kPhotoFolder = QString(VELUNORA_RESOURCE_DIR) + "/../examples/photos";

// Collects what a camera hands out on its frame thread.
struct FrameLog {
  // Guards the three records below, which the frame thread writes and the test reads after stop or
  // under this lock.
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
  // The first callback records that a photo is about to be taken, the second its outcome; the
  // image of the latest outcome is kept whether or not it failed.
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
  // CV_8UC4 and continuous is what packed BGRA means here: four bytes a pixel, with rows stored
  // without padding.
  EXPECT_EQ(image.type(), CV_8UC4);
  EXPECT_TRUE(image.isContinuous());
  EXPECT_EQ(image.cols, width);
  EXPECT_EQ(image.rows, height);
}

class CameraBackendTest : public UiHarness {
 public:
  // Starts camera and lets it deliver frames frames on the manual clock, interval ms apart.
  void runFrames(CameraBackend& camera, qint64 intervalMs, int frames) {
    // start delivers the first frame at once and each later frame needs one more interval, so the
    // clock is advanced frames - 1 times. Waiting for one sleeper on the clock lets the frame
    // thread finish each frame before the clock moves on.
    camera.start();
    for (int i = 1; i < frames; ++i) {
      ASSERT_TRUE(clock().waitForSleepers(1));
      advance(intervalMs);
    }
    ASSERT_TRUE(clock().waitForSleepers(1));
  }
};

TEST_F(CameraBackendTest, FolderDeliversScaledFramesAndFullSizePhotos) {
  // 10 frames per second (100 ms apart), one frame per photo, frames at most 640 on the longer
  // side, and no margin.
  FrameSourceCamera camera(std::make_shared<ImageFolderSource>(kPhotoFolder, ImageFolderSource::Options{10, 1, 640, 0}));
  FrameLog log;
  camera.setFrameHandler(log.handler());
  QString error;
  ASSERT_EQ(camera.setUp(&error), CameraBackend::SetupResult::Ready) << error.toStdString();
  runFrames(camera, 100, 2);
  camera.capturePhoto(log.photoCallbacks());  // served before the next frame: page-1, shown, in full
  advance(100);
  ASSERT_TRUE(clock().waitForSleepers(1));
  camera.stop();
  // Two frames from runFrames and one after the photo.
  ASSERT_EQ(log.frameCount(), 3u);
  // 3000 x 4000 scaled by 640 / 4000 = 0.16 gives 480 x 640.
  expectPackedBgra(log.frames[0], 480, 640);  // page-1, portrait
  expectPackedBgra(log.frames[2], 640, 480);  // page-2, landscape, laid once page-1 was taken
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{"will", "photo"}));
  expectPackedBgra(log.photo, 3000, 4000);
}

// A desk of colour desk, width x height, with a white page in its middle.
cv::Mat pageOnDesk(int width, int height, cv::Scalar desk) {
  // The page is half the width and height and starts a quarter in, so the middle pixel is white
  // and the corner shows the desk.
  cv::Mat photo(height, width, CV_8UC3, desk);
  cv::rectangle(photo, cv::Rect(width / 4, height / 4, width / 2, height / 2), cv::Scalar::all(255), cv::FILLED);
  return photo;
}

TEST_F(CameraBackendTest, FolderShowsEachPhotoUntilItsPageIsTakenThenTheEmptyTable) {
  // At least two frames a photo; b cannot be decoded and is passed over.
  QTemporaryDir folder;
  // The files sort in name order a, b, c, d; b cannot be decoded and is passed over between a and
  // c.
  const QDir dir(folder.path());
  const cv::Scalar red(0, 0, 200), green(0, 200, 0), blue(200, 0, 0);
  ASSERT_TRUE(cv::imwrite(dir.filePath("a.png").toStdString(), pageOnDesk(64, 48, red)));
  ASSERT_TRUE(cv::imwrite(dir.filePath("c.png").toStdString(), pageOnDesk(48, 64, green)));
  ASSERT_TRUE(cv::imwrite(dir.filePath("d.png").toStdString(), pageOnDesk(64, 48, blue)));
  QFile damaged(dir.filePath("b.jpg"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a photo");
  damaged.close();
  FrameSourceCamera camera(std::make_shared<ImageFolderSource>(folder.path(), ImageFolderSource::Options{10, 2, 640, 0}));
  FrameLog log;
  camera.setFrameHandler(log.handler());
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);
  // What each frame and photo shows: the page of a photo or the bare desk of the table, by colour.
  auto seen = [&](const cv::Mat& image) {
    // The middle pixel tells a page from the table, and the corner pixel tells the desk colour by
    // whichever channel is 200.
    const cv::Vec4b middle = image.at<cv::Vec4b>(image.rows / 2, image.cols / 2);
    const cv::Vec4b corner = image.at<cv::Vec4b>(0, 0);
    const std::string desk = corner[2] == 200 ? "red" : corner[1] == 200 ? "green" : corner[0] == 200 ? "blue" : "?";
    return (middle == cv::Vec4b(255, 255, 255, 255) ? "page on " : "table ") + desk;
  };
  std::vector<std::string> photos;
  auto takePhoto = [&] {
    camera.capturePhoto(log.photoCallbacks());  // served before the next frame
    advance(100);
    ASSERT_TRUE(clock().waitForSleepers(1));
    std::lock_guard lock(log.mutex);
    photos.push_back(log.photo.empty() ? "none" : seen(log.photo));
  };
  runFrames(camera, 100, 4);  // a stays while its page waits, beyond its two frames
  takePhoto();  // a; c follows at once, a's frames being over
  takePhoto();  // c; the table for the rest of c's two frames, then d
  advance(100);
  ASSERT_TRUE(clock().waitForSleepers(1));
  takePhoto();  // d, the last: the table stays
  advance(100);
  ASSERT_TRUE(clock().waitForSleepers(1));
  advance(100);
  ASSERT_TRUE(clock().waitForSleepers(1));
  takePhoto();  // the table itself
  camera.stop();
  std::vector<std::string> frames;
  for (const cv::Mat& frame : log.frames) frames.push_back(seen(frame));
  // Eleven frames: four of a while its page waits, then c at once, the table for c's second frame,
  // then d. After that comes the table for d's second frame and on, since d is the last photo.
  EXPECT_EQ(frames, (std::vector<std::string>{"page on red", "page on red", "page on red", "page on red",
                                              "page on green", "table green", "page on blue", "table blue",
                                              "table blue", "table blue", "table blue"}));
  EXPECT_EQ(photos, (std::vector<std::string>{"page on red", "page on green", "page on blue", "table blue"}));
  expectPackedBgra(log.photo, 64, 48);  // the table at the frame's size
}

TEST_F(CameraBackendTest, FolderShowsPhotosWithAMarginInFramesAndPhotosAlike) {
  // A page 2 px above the photo's bottom edge; a margin of a tenth of the longer side, 10 px.
  QTemporaryDir folder;
  // A 100 x 80 photo whose page runs from row 10 to row 78. The margin of 0.1 x 100 = 10 px on
  // each side makes it 120 x 100.
  cv::Mat photo(80, 100, CV_8UC3, cv::Scalar(40, 60, 80));
  cv::rectangle(photo, cv::Rect(20, 10, 60, 68), cv::Scalar::all(255), cv::FILLED);
  ASSERT_TRUE(cv::imwrite(QDir(folder.path()).filePath("a.png").toStdString(), photo));
  FrameSourceCamera camera(std::make_shared<ImageFolderSource>(folder.path(), ImageFolderSource::Options{10, 1, 60, 0.1}));
  FrameLog log;
  camera.setFrameHandler(log.handler());
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);
  runFrames(camera, 100, 1);
  camera.capturePhoto(log.photoCallbacks());
  advance(100);
  ASSERT_TRUE(clock().waitForSleepers(1));
  camera.stop();
  expectPackedBgra(log.frames.at(0), 60, 50);  // 120 x 100 scaled to 60 on the longer side
  expectPackedBgra(log.photo, 120, 100);
  cv::Mat expected;
  // The expected photo is built the same way, replicating the outer rows and columns 10 px
  // outward, so the largest difference must be exactly 0.
  cv::copyMakeBorder(photo, expected, 10, 10, 10, 10, cv::BORDER_REPLICATE);
  cv::cvtColor(expected, expected, cv::COLOR_BGR2BGRA);
  EXPECT_EQ(cv::norm(log.photo, expected, cv::NORM_INF), 0);  // the page's edge 12 px inside, the desk below it carried outward
}

TEST_F(CameraBackendTest, VideoFileDeliversItsFramesAtItsRateAndLoops) {
  QTemporaryDir folder;
  const std::string path = QDir(folder.path()).filePath("pages.avi").toStdString();
  std::vector<cv::Mat> written;
  {
    // Three 320 x 240 frames at 20 fps, so the source's interval is 1000 / 20 = 50 ms.
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 20, {320, 240});
    ASSERT_TRUE(writer.isOpened());
    for (const char* name : {"page-1.jpg", "page-3.jpg", "page-4.jpg"}) {
      // Read at an eighth of full size, then resized to the video's frame size.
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
  // Four frames from three written: the fourth, i = 3, must match the first again because the file
  // loops.
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    expectPackedBgra(log.frames[i], 320, 240);
    cv::Mat bgr;
    // Compared as BGR: the absolute differences summed over all channels, divided by the pixel
    // count, must stay below 12.
    cv::cvtColor(log.frames[i], bgr, cv::COLOR_BGRA2BGR);
    EXPECT_LT(cv::norm(bgr, written[i % 3], cv::NORM_L1) / bgr.total(), 12.0);  // JPEG in the video
  }
}

TEST_F(CameraBackendTest, WebcamDeliversBgraWhenTheMachineHasOne) {
  FrameSourceCamera camera(VideoCaptureSource::webcam(0));
  QString error;
  const CameraBackend::SetupResult result = camera.setUp(&error);
  // A machine without a camera skips the test rather than failing it; any result other than Ready
  // is a failure.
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
  // This wait uses real time, not the manual clock, because a webcam's reads wait for the device;
  // up to 10 s is allowed for the first frame.
  ASSERT_TRUE(delivered.wait_for(lock, std::chrono::seconds(10), [&] { return !frame.empty(); }));
  lock.unlock();
  camera.stop();
  EXPECT_EQ(frame.type(), CV_8UC4);
  EXPECT_TRUE(frame.isContinuous());
}

TEST_F(CameraBackendTest, SourcesWithoutImagesAreNoDevice) {
  QTemporaryDir empty;
  QTemporaryDir damagedFolder;
  {
    QFile damaged(QDir(damagedFolder.path()).filePath("a.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A file that begins with a start marker and holds nothing decodable after it.
    damaged.write("\xff\xd8\xff but nothing after the start marker");
  }
  const QString textFile = QDir(empty.path()).filePath("notes.avi");
  {
    QFile notes(textFile);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a video\n");
  }
  // A folder names why, as the desktop host's usage error; OpenCV's reasons for a video are its own.
  auto unreadable = [](const QString& folder) { return "no photo in " + folder + " can be read"; };
  struct Case {
    const char* name;
    std::shared_ptr<FrameSource> source;
    QString error;  // empty: any
  };
  // Every source must answer NoDevice with some error text, and the folder cases must also match
  // the exact text that names the folder. The webcam case expects that no /dev/video63 exists.
  const std::vector<Case> cases = {
      {"missing folder", std::make_shared<ImageFolderSource>(empty.filePath("none"), ImageFolderSource::Options{}),
       unreadable(empty.filePath("none"))},
      {"folder without photos", std::make_shared<ImageFolderSource>(empty.path(), ImageFolderSource::Options{}),
       unreadable(empty.path())},
      {"folder of damaged photos",
       std::make_shared<ImageFolderSource>(damagedFolder.path(), ImageFolderSource::Options{}),
       unreadable(damagedFolder.path())},
      {"missing video", VideoCaptureSource::videoFile(empty.filePath("none.avi")), {}},
      {"text as video", VideoCaptureSource::videoFile(textFile), {}},
      {"webcam 63", VideoCaptureSource::webcam(63), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameSourceCamera camera(c.source);
    QString error;
    EXPECT_EQ(camera.setUp(&error), CameraBackend::SetupResult::NoDevice);
    EXPECT_FALSE(error.isEmpty());
    if (!c.error.isEmpty()) {
      EXPECT_EQ(error, c.error);
    }
    // A camera whose set-up failed must not start.
    camera.start();
    EXPECT_FALSE(camera.isRunning());
  }
}

TEST_F(CameraBackendTest, StoppedCameraDeliversNothingAndAnswersPhotosWithAnError) {
  ScriptedCamera camera({cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 20, 30))}, 100);
  FrameLog log;
  camera.setFrameHandler(log.handler());
  // Photos are refused at once, with the same error, both before set-up and after stop.
  camera.capturePhoto(log.photoCallbacks());  // not running: answered at once
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);
  runFrames(camera, 100, 2);
  camera.stop();
  camera.capturePhoto(log.photoCallbacks());
  // Half a second on the clock after stop brings no more frames: the count stays at the two from
  // runFrames.
  advance(500);
  EXPECT_EQ(log.frameCount(), 2u);
  const std::string refused = "error: the camera is not running";
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{refused, refused}));

  // A new start after a stop runs again, from a new frame thread.
  camera.start();
  ASSERT_TRUE(clock().waitForSleepers(1));
  // The restart delivers its first frame at once, the third frame in all.
  EXPECT_EQ(log.frameCount(), 3u);
  camera.stop();
}

TEST_F(CameraBackendTest, ScriptedCameraFollowsItsScript) {
  const cv::Mat page(40, 30, CV_8UC1, cv::Scalar(200));
  ScriptedCamera camera({page}, 50);
  // The scripted set-up result holds until it is changed, and its error text comes back through
  // setUp.
  camera.setSetupResult(CameraBackend::SetupResult::AccessDenied, "refused");
  QString error;
  EXPECT_EQ(camera.setUp(&error), CameraBackend::SetupResult::AccessDenied);
  EXPECT_EQ(error, "refused");
  camera.setSetupResult(CameraBackend::SetupResult::Ready);
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);

  FrameLog log;
  runFrames(camera, 50, 1);
  camera.failNextPhoto("busy sensor");
  // Both photos are requested before the next frame: the first spends the scripted failure, the
  // second gets the frame last delivered.
  camera.capturePhoto(log.photoCallbacks());
  camera.capturePhoto(log.photoCallbacks());  // the next one succeeds: the frame last delivered
  advance(50);
  ASSERT_TRUE(clock().waitForSleepers(1));
  camera.stop();
  EXPECT_EQ(log.photoEvents, (std::vector<std::string>{"will", "error: busy sensor", "will", "photo"}));
  // The 40 x 30 grey page comes back as packed BGRA, 30 wide and 40 high.
  expectPackedBgra(log.photo, 30, 40);
  // Both photos count, the failed one too; the two frames are the one from runFrames and the one
  // after advance(50).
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
  // The lock failure leaves the torch as it was, Off, and only that one change fails.
  EXPECT_FALSE(camera.setTorchMode(CameraBackend::TorchMode::On, &error));
  EXPECT_EQ(error, "locked elsewhere");
  EXPECT_EQ(camera.torchMode(), CameraBackend::TorchMode::Off);
  EXPECT_TRUE(camera.setTorchMode(CameraBackend::TorchMode::On, &error));
  EXPECT_EQ(camera.torchMode(), CameraBackend::TorchMode::On);
  camera.setHasTorch(false);
  // Once the camera has no torch, the change is refused.
  EXPECT_FALSE(camera.setTorchMode(CameraBackend::TorchMode::On, &error));
}

}  // namespace

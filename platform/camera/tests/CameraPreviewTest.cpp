#include <QImage>

#include <opencv2/imgproc.hpp>

#include <thread>

#include "platform/camera/BgraFrame.h"
#include "platform/camera/CameraPreview.h"
#include "platform/testing/UiHarness.h"

namespace {

using CameraPreviewTest = UiHarness;

// width x height: left half red, right half blue.
cv::Mat twoColourFrame(int width, int height) {
  cv::Mat frame(height, width, CV_8UC4, cv::Scalar(0, 0, 255, 255));
  frame(cv::Rect(width / 2, 0, width - width / 2, height)).setTo(cv::Scalar(255, 0, 0, 255));
  return frame;
}

TEST_F(CameraPreviewTest, PaintsTheLatestFrameAspectFilledAndKeepsItsOverlayOverIt) {
  CameraPreview preview(window());
  preview.setGeometry(0, 0, 100, 100);
  preview.show();
  auto* overlay = new QWidget;
  preview.setOverlay(overlay);
  std::thread([&] { preview.setFrame(twoColourFrame(100, 200)); }).join();  // as from the frame thread
  runUntilIdle();

  // Filled by width: the 100 x 200 frame is drawn 200 high from y = -50, its middle shows.
  EXPECT_EQ(preview.frameRect({100, 200}), QRectF(0, -50, 100, 200));
  const QImage shown = preview.grab().toImage();
  EXPECT_EQ(shown.pixelColor(10, 50), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(90, 50), QColor(0, 0, 255));

  preview.resize(300, 120);
  EXPECT_EQ(overlay->geometry(), QRect(0, 0, 300, 120));
  EXPECT_EQ(overlay->parentWidget(), &preview);

  preview.setFrameOpacity(0);
  EXPECT_EQ(preview.grab().toImage().pixelColor(10, 50), QColor(0, 0, 0));
}

TEST_F(CameraPreviewTest, FrameWiderThanHighIsShownTurnedClockwiseAsTheLiveDetectionSeesIt) {
  // The detection turns such a frame a quarter clockwise and the overlay draws in that upright frame;
  // unturned, the outline of a page would lie beside the page shown.
  CameraPreview preview(window());
  preview.setGeometry(0, 0, 100, 100);
  preview.show();
  preview.setFrame(twoColourFrame(200, 100));
  runUntilIdle();
  EXPECT_EQ(preview.frameRect({200, 100}), QRectF(0, -50, 100, 200));
  const QImage shown = preview.grab().toImage();
  // The left half on top, across the whole width.
  for (const QPoint& point : {QPoint(10, 10), QPoint(90, 10)}) EXPECT_EQ(shown.pixelColor(point), QColor(255, 0, 0));
  for (const QPoint& point : {QPoint(10, 90), QPoint(90, 90)}) EXPECT_EQ(shown.pixelColor(point), QColor(0, 0, 255));
}

TEST_F(CameraPreviewTest, AspectFitShowsTheWholeFrameWithBlackBarsBesideIt) {
  CameraPreview preview(window());
  preview.setGeometry(0, 0, 100, 100);
  preview.setGravity(CameraPreview::Gravity::AspectFit);
  preview.show();
  // Upright and turned alike: 50 wide, the whole height, centred.
  for (const QSize frame : {QSize(100, 200), QSize(200, 100)}) {
    SCOPED_TRACE(frame.width());
    preview.setFrame(twoColourFrame(frame.width(), frame.height()));
    runUntilIdle();
    EXPECT_EQ(preview.frameRect(frame), QRectF(25, 0, 50, 100));
    const QImage shown = preview.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 50), QColor(0, 0, 0));
    EXPECT_EQ(shown.pixelColor(90, 50), QColor(0, 0, 0));
  }
  // The upright frame's halves side by side in the middle.
  preview.setFrame(twoColourFrame(100, 200));
  runUntilIdle();
  const QImage shown = preview.grab().toImage();
  EXPECT_EQ(shown.pixelColor(35, 50), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(65, 50), QColor(0, 0, 255));
}

TEST_F(CameraPreviewTest, ImagesAreHandedOnAsPackedBgra) {
  cv::Mat wide(4, 6, CV_8UC4, cv::Scalar(1, 2, 3, 255));
  const cv::Mat padded = wide(cv::Rect(1, 1, 4, 2));  // rows keep the parent's length
  const cv::Mat bgr(2, 4, CV_8UC3, cv::Scalar(1, 2, 3));
  const cv::Mat grey(2, 4, CV_8UC1, cv::Scalar(7));
  struct Case {
    const char* name;
    cv::Mat image;
    cv::Scalar expected;
  };
  for (const Case& c : {Case{"padded BGRA", padded, {1, 2, 3, 255}}, Case{"BGR", bgr, {1, 2, 3, 255}},
                        Case{"grey", grey, {7, 7, 7, 255}}}) {
    SCOPED_TRACE(c.name);
    const cv::Mat packed = asPackedBgra(c.image);
    EXPECT_EQ(packed.type(), CV_8UC4);
    EXPECT_TRUE(packed.isContinuous());
    EXPECT_EQ(packed.size(), cv::Size(4, 2));
    EXPECT_EQ(cv::mean(packed), c.expected);
  }
  const cv::Mat already(2, 4, CV_8UC4);
  EXPECT_EQ(asPackedBgra(already).data, already.data);  // no copy
  EXPECT_TRUE(packedBgra(cv::Mat(2, 2, CV_16UC3)).empty());
}

}  // namespace

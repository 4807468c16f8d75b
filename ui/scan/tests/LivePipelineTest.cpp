#include <QPointer>

#include <atomic>
#include <thread>

#include "platform/camera/CameraPreview.h"
#include "platform/camera/ScriptedCamera.h"
#include "platform/runtime/Dispatch.h"
#include "ui/scan/CameraDataOutputDelegate.h"
#include "ui/scan/ViewDetectionRect.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"

namespace {

// The scan screen's part of the pipeline: each analysed frame asks the overlay, on the main queue, to
// start its refresh cycle if it has not.
class OverlayStarter : public CalcClipingImageDelegate {
 public:
  explicit OverlayStarter(ViewDetectionRect* overlay) : m_overlay(overlay), m_context(overlay) {}
  void didCalcClipingImage() override {
    Dispatch::main(m_context, [overlay = m_overlay] { overlay->start(false); });
  }
  void paymentCodeFound(const QString&, bool) override {}

 private:
  ViewDetectionRect* const m_overlay;
  const Dispatch::Context m_context;
};

using LivePipelineTest = scan_test::LivePipelineTest;

TEST_F(LivePipelineTest, SteadyPageInTheCameraIsDueForCaptureAtTheSeventhRefresh) {
  // A phone's preview, 3:4 under the top of the window, showing the reference frame exactly.
  auto* preview = new CameraPreview(window());
  preview->setGeometry(0, 47, 390, 520);
  preview->show();
  auto* overlay = new ViewDetectionRect();
  preview->setOverlay(overlay);
  LivePipeline::setPreviewMapping({390 / 312.0, 520 / 416.0, QPointF(0, 0)});

  OverlayStarter screen(overlay);
  CameraDataOutputDelegate delegate(&screen);
  ScriptedCamera camera({scan_test::pagePhoto(720, 960)}, 33);
  camera.setFrameHandler([&](const cv::Mat& frame) {
    preview->setFrame(frame);
    delegate.captureOutput(frame);
  });
  ASSERT_EQ(camera.setUp(nullptr), CameraBackend::SetupResult::Ready);
  camera.start();
  runUntilIdle();
  ASSERT_TRUE(overlay->isStarted());

  // Refreshes at 0, 200, ... ms: five fill the window, the sixth finds it steady, the seventh is due.
  qint64 elapsed = 0;
  while (LivePipeline::captureProgress != 5 && elapsed < 3000) {
    advance(10);
    elapsed += 10;
  }
  EXPECT_EQ(LivePipeline::captureProgress.load(), 5);
  EXPECT_EQ(elapsed, 6 * ViewDetectionRect::kAnimationMs);
  EXPECT_EQ(LivePipeline::stabilizerState.load(), 3);
  EXPECT_EQ(LivePipeline::detectionCode.load(), 2);
  // About one frame in four reached the core: one at a time, 100 ms apart after each.
  EXPECT_GT(camera.framesDelivered(), 30);
  const CutRaute page = ImageManager::cutRaute();
  EXPECT_EQ(overlay->corners()[0], QPointF(page.ap[0].x * 390 / 312.0, page.ap[0].y * 390 / 312.0));
  shot("live-preview-steady-page");
  camera.stop();
}

// The layout sets the mapping on the main thread while the overlay reads it on the frame thread: a
// reader gets one layout's whole set, never one layout's scale beside another's offset.
TEST(PreviewMappingTest, ReaderGetsOneWholeSetWhileTheLayoutChangesIt) {
  const LivePipeline::PreviewMapping phone{390 / 312.0, 390 / 312.0, QPointF(0, 0)};
  const LivePipeline::PreviewMapping desktop{2.5, 1.5, QPointF(120, -40)};
  auto same = [](const LivePipeline::PreviewMapping& a, const LivePipeline::PreviewMapping& b) {
    return a.previewScale == b.previewScale && a.previewVerticalScale == b.previewVerticalScale &&
           a.previewOffset == b.previewOffset;
  };
  LivePipeline::setPreviewMapping(phone);
  std::atomic<bool> done{false};
  std::thread layout([&] {
    for (int i = 0; i < 20000; ++i) LivePipeline::setPreviewMapping(i % 2 ? desktop : phone);
    done = true;
  });
  int mixed = 0;
  while (!done) {
    const LivePipeline::PreviewMapping read = LivePipeline::previewMapping();
    mixed += !same(read, phone) && !same(read, desktop);
  }
  layout.join();
  EXPECT_EQ(mixed, 0);
  LivePipeline::resetForTest();
  EXPECT_TRUE(same(LivePipeline::previewMapping(), LivePipeline::PreviewMapping()));
}

}  // namespace

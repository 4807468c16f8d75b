/*
 * Each frame passes an atomic gate, then an optional payment-code read, then corner detection
 * under a process-wide lock. The gate reopens at once when a frame ends early, or on the main
 * queue after the delay.
 */
#include "ui/scan/CameraDataOutputDelegate.h"

#include <algorithm>

#include "platform/camera/BgraFrame.h"
#include "platform/coreapi/CoreApi.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"

namespace {

constexpr uint8_t kFoundCorners = 2;
constexpr uint8_t kFoundNoCorners = 3;
constexpr uint8_t kLastTrackingProgress = 5;

}  // namespace

CameraDataOutputDelegate::CameraDataOutputDelegate(CalcClipingImageDelegate* delegate, PaymentCodeReader reader)
    : clipingDelegate(delegate), m_paymentCodeReader(std::move(reader)), m_self(this) {}

std::mutex& CameraDataOutputDelegate::calcClipingLock() {
  static std::mutex* lock = new std::mutex();  // never destroyed: frame threads may outlive statics
  return *lock;
}

void CameraDataOutputDelegate::captureOutput(const cv::Mat& frame) {
  if (paused) return;
  bool idle = false;
  // The gate is taken only when it is still false, so a frame that arrives while another is in
  // progress or within the delay is dropped here.
  if (!pauseCalcCliping.compare_exchange_strong(idle, true)) return;
  if (processFrame(frame)) {
    rearmFrameDetection();
  } else {
    // An empty frame or a failed pack gives no delay, so the next frame is looked at straight
    // away.
    pauseCalcCliping = false;
  }
}

bool CameraDataOutputDelegate::processFrame(const cv::Mat& frame) {
  if (frame.empty() || frame.data == nullptr) return false;
  if (CurrentValues::isPhotoPaymentMode() && !paused && m_paymentCodeReader) {
    if (const std::optional<QString> json = m_paymentCodeReader(frame, m_codeFrames.next())) {
      clipingDelegate->paymentCodeFound(*json, true);
      return true;
    }
  }
  const cv::Mat packed = asPackedBgra(frame);
  if (packed.empty()) return false;
  // Pausing that happens during the payment read or packing still counts as a processed frame, so
  // the delay applies.
  if (paused) return true;
  bool found = false;
  {
    std::lock_guard lock(calcClipingLock());
    found = CoreApi::current().libLoadAndCalcClipingColor(packed.data, packed.cols, packed.rows, &m_cells, true);
  }
  // Once captureProgress passes 5, corners are no longer published, but the frame still returns
  // true and keeps the delay.
  if (LivePipeline::captureProgress > kLastTrackingProgress) return true;
  ImageManager::setCutRaute(CutRaute::fromCoreCorners(m_cells));
  LivePipeline::detectionCode = found ? kFoundCorners : kFoundNoCorners;
  clipingDelegate->didCalcClipingImage();
  return true;
}

void CameraDataOutputDelegate::rearmFrameDetection() {
  // The delay counts from the frame's end even when the main queue takes the request later.
  const qint64 dueMs = Clock::current().nowMs() + kRearmDelayMs;
  // Example: if the main queue runs this 30 ms after the frame ended, the timer is set to 70 ms.
  // If it runs after more than 100 ms, the timer is 0.
  Dispatch::main(m_self, [this, dueMs] {
    const qint64 delay = std::max<qint64>(0, dueMs - Clock::current().nowMs());
    Dispatch::after(delay, this, [this] { pauseCalcCliping = false; });
  });
}

// The start of the live pipeline: takes the camera's frames, searches them for a QR payment code in
// photo-payment mode, lets the core detect the page corners in at most one frame at a time, stores the
// quadrilateral as ImageManager::cutRaute and tells the scan screen. After each processed frame the
// next is taken no sooner than 0.1 s later (on the clock); frames arriving meanwhile are dropped
// without being looked at. Made and destroyed on the main thread; captureOutput runs on the camera's
// frame thread, and frames must stop before the delegate is destroyed.
#pragma once

#include <QObject>
#include <QPointer>

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/barcode/QrFrameStream.h"
#include "platform/coreapi/CoreApi.h"
#include "ui/scan/CalcClipingImageDelegate.h"

class CameraDataOutputDelegate : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kRearmDelayMs = 100;

  // Reads a QR payment code in a frame (packed or padded BGRA) with the given pass: the payment JSON,
  // or nothing.
  using PaymentCodeReader = std::function<std::optional<QString>(const cv::Mat& frame, QrCodeReader::Passes passes)>;

  // clipingDelegate (the scan screen) must outlive the delegate. In photo-payment mode every frame is
  // first read for a payment code by paymentCodeReader (the scan screen gives the QR reader), with the
  // one pass the frame stream gives it; without a reader no code is searched.
  explicit CameraDataOutputDelegate(CalcClipingImageDelegate* clipingDelegate,
                                    PaymentCodeReader paymentCodeReader = PaymentCodeReader());

  // The frame procedure for one frame (32-bit BGRA; a frame with padded rows is packed before the core
  // sees it, so padding never counts as image columns). The camera backend's frame handler.
  void captureOutput(const cv::Mat& frame);

  // Held around every live detection in the core, by all frame delegates.
  static std::mutex& calcClipingLock();

  // Set by the scan screen while frames must be ignored.
  std::atomic<bool> paused{false};
  // True while a frame is processed and until 0.1 s after it.
  std::atomic<bool> pauseCalcCliping{false};
  CalcClipingImageDelegate* const clipingDelegate;

 private:
  // The frame's part after the gate; false when it ended early (the gate opens at once then).
  bool processFrame(const cv::Mat& frame);
  // Opens the gate on the main queue kRearmDelayMs after now.
  void rearmFrameDetection();

  const PaymentCodeReader m_paymentCodeReader;
  // The pass of each frame read for a code. Frame thread only.
  QrFrameStream m_codeFrames;
  // Out-parameters of the core's live detection (pX1, pY1 .. pX4, pY4). Frame thread only.
  CoreCorners m_cells;
  const QPointer<QObject> m_self;
};

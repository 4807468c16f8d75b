// Where a FrameSourceCamera takes its images from: a device, a file, a folder or a test script. The
// camera calls open, readFrame and readStill on its frame thread, one at a time; the torch and
// adjustment queries may come from any thread.
#pragma once

#include <QString>
#include <QtGlobal>

#include <opencv2/core/mat.hpp>

#include "platform/camera/CameraBackend.h"

class FrameSource {
 public:
  virtual ~FrameSource() = default;

  virtual CameraBackend::SetupResult open(QString* error) = 0;
  // The next live frame as packed BGRA; false when the source has none now (the frame is skipped).
  virtual bool readFrame(cv::Mat& bgra) = 0;
  // A photo as packed BGRA at the source's full resolution; false with *error when it cannot be taken.
  virtual bool readStill(cv::Mat& bgra, QString* error) = 0;
  // Milliseconds between frames on the clock; 0 when readFrame itself waits for the next frame.
  virtual qint64 frameIntervalMs() const = 0;

  virtual bool hasTorch() const { return false; }
  virtual CameraBackend::TorchMode torchMode() const { return CameraBackend::TorchMode::Off; }
  virtual bool setTorchMode(CameraBackend::TorchMode mode, QString* error);
  virtual bool isAdjustingFocus() const { return false; }
  virtual bool isAdjustingExposure() const { return false; }
  virtual bool isAdjustingWhiteBalance() const { return false; }
};

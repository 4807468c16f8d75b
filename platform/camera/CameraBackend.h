// A camera as the scan screen sees it: set up once, started and stopped with the screen, delivering
// live frames as packed 32-bit BGRA (four bytes per pixel, rows without padding) on the backend's own
// frame thread, and taking photos on request. A delivered frame is never written again by the backend,
// so a receiver may keep it (cv::Mat shares the pixels). Every function may be called from any thread
// except the frame thread itself (the frame handler must not call stop or setFrameHandler).
#pragma once

#include <QString>

#include <opencv2/core/mat.hpp>

#include <functional>

class CameraBackend {
 public:
  enum class SetupResult { Ready, NoDevice, AccessDenied };
  enum class TorchMode { Off, On, Auto };

  // Called on the frame thread for every live frame while the camera runs.
  using FrameHandler = std::function<void(const cv::Mat& bgra)>;
  // A photo request's callbacks, both on the frame thread: willCapture just before the photo is taken,
  // then didFinish with the packed BGRA photo, or with an empty photo and the error's description.
  struct PhotoCallbacks {
    std::function<void()> willCapture;
    std::function<void(const cv::Mat& photo, const QString& error)> didFinish;
  };

  virtual ~CameraBackend() = default;

  // Opens the device or the source; NoDevice or AccessDenied (with *error describing it) when no camera
  // can be used. Needed once before start.
  virtual SetupResult setUp(QString* error) = 0;
  // Starts delivering frames; nothing when already running or not set up.
  virtual void start() = 0;
  // Stops delivering frames: once it returns, the frame handler is not called again and unserved photo
  // requests have been answered with an error.
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;
  virtual void setFrameHandler(FrameHandler handler) = 0;
  // Takes the next full-resolution image as a photo. When the camera is not running, didFinish is
  // called at once, on the calling thread, with an error.
  virtual void capturePhoto(PhotoCallbacks callbacks) = 0;

  // Torch and the automatic adjustments, where the device has them: webcams have no torch and never
  // report adjusting.
  virtual bool hasTorch() const = 0;
  virtual TorchMode torchMode() const = 0;
  // Locks the device for configuration and sets the mode; false with *error when the lock fails or
  // there is no torch (Off always succeeds).
  virtual bool setTorchMode(TorchMode mode, QString* error) = 0;
  virtual bool isAdjustingFocus() const = 0;
  virtual bool isAdjustingExposure() const = 0;
  virtual bool isAdjustingWhiteBalance() const = 0;
};

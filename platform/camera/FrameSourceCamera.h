// The camera backend over a FrameSource: a frame thread of its own reads a frame, hands it to the frame
// handler and waits for the next one on the process-wide clock (so tests pace frames with the manual
// clock); photo requests are served on the same thread before the next frame. The thread counts as a
// busy worker task (idle while it waits on the clock). stop() never waits for the clock: the thread,
// still waiting, ends when it wakes, without touching the source or the handler again.
#pragma once

#include <memory>

#include "platform/camera/CameraBackend.h"
#include "platform/camera/FrameSource.h"

class FrameSourceCamera : public CameraBackend {
 public:
  explicit FrameSourceCamera(std::shared_ptr<FrameSource> source);
  ~FrameSourceCamera() override;
  FrameSourceCamera(const FrameSourceCamera&) = delete;
  FrameSourceCamera& operator=(const FrameSourceCamera&) = delete;

  SetupResult setUp(QString* error) override;
  void start() override;
  void stop() override;
  bool isRunning() const override;
  void setFrameHandler(FrameHandler handler) override;
  void capturePhoto(PhotoCallbacks callbacks) override;

  bool hasTorch() const override;
  TorchMode torchMode() const override;
  bool setTorchMode(TorchMode mode, QString* error) override;
  bool isAdjustingFocus() const override;
  bool isAdjustingExposure() const override;
  bool isAdjustingWhiteBalance() const override;

 private:
  struct Shared;
  struct Run;
  static void frameLoop(std::shared_ptr<Shared> shared, std::shared_ptr<Run> run);

  // Shared with the frame threads, which may outlive this object by one wait on the clock.
  std::shared_ptr<Shared> m_shared;
};

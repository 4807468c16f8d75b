#include "platform/camera/FrameSourceCamera.h"

#include <deque>
#include <mutex>
#include <thread>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"

struct FrameSourceCamera::Run {
  // Set under Shared::deliveryMutex; once set, the run's thread touches nothing of Shared but the mutex.
  bool stopped = false;
};

struct FrameSourceCamera::Shared {
  explicit Shared(std::shared_ptr<FrameSource> s) : source(std::move(s)) {}

  const std::shared_ptr<FrameSource> source;
  // Held while a frame or a photo is read and delivered, and by stop and setFrameHandler.
  std::mutex deliveryMutex;
  FrameHandler handler;  // guarded by deliveryMutex
  // Guards the fields below; never held while a callback runs.
  mutable std::mutex stateMutex;
  bool setUp = false;
  std::shared_ptr<Run> run;  // the running frame thread's run, null when stopped
  std::deque<PhotoCallbacks> photoRequests;
};

namespace {

const QString kCameraNotRunning = "the camera is not running";

void refusePhotos(std::deque<CameraBackend::PhotoCallbacks>& requests) {
  for (CameraBackend::PhotoCallbacks& request : requests) {
    if (request.didFinish) request.didFinish(cv::Mat(), kCameraNotRunning);
  }
}

}  // namespace

FrameSourceCamera::FrameSourceCamera(std::shared_ptr<FrameSource> source)
    : m_shared(std::make_shared<Shared>(std::move(source))) {}

FrameSourceCamera::~FrameSourceCamera() { stop(); }

CameraBackend::SetupResult FrameSourceCamera::setUp(QString* error) {
  std::lock_guard delivery(m_shared->deliveryMutex);
  const SetupResult result = m_shared->source->open(error);
  std::lock_guard state(m_shared->stateMutex);
  m_shared->setUp = result == SetupResult::Ready;
  return result;
}

void FrameSourceCamera::start() {
  std::lock_guard state(m_shared->stateMutex);
  if (!m_shared->setUp || m_shared->run) return;
  m_shared->run = std::make_shared<Run>();
  // Busy from here, not from when the thread gets going: a test waiting for idle waits for the first frame.
  auto busy = std::make_shared<BusyWorkerTask>();
  std::thread([shared = m_shared, run = m_shared->run, busy] { frameLoop(shared, run); }).detach();
}

void FrameSourceCamera::stop() {
  std::deque<PhotoCallbacks> unserved;
  {
    std::lock_guard delivery(m_shared->deliveryMutex);  // waits for a frame being delivered
    std::lock_guard state(m_shared->stateMutex);
    if (!m_shared->run) return;
    m_shared->run->stopped = true;
    m_shared->run.reset();
    unserved.swap(m_shared->photoRequests);
  }
  refusePhotos(unserved);
}

bool FrameSourceCamera::isRunning() const {
  std::lock_guard state(m_shared->stateMutex);
  return m_shared->run != nullptr;
}

void FrameSourceCamera::setFrameHandler(FrameHandler handler) {
  std::lock_guard delivery(m_shared->deliveryMutex);
  m_shared->handler = std::move(handler);
}

void FrameSourceCamera::capturePhoto(PhotoCallbacks callbacks) {
  {
    std::lock_guard state(m_shared->stateMutex);
    if (m_shared->run) {
      m_shared->photoRequests.push_back(std::move(callbacks));
      return;
    }
  }
  if (callbacks.didFinish) callbacks.didFinish(cv::Mat(), kCameraNotRunning);
}

bool FrameSourceCamera::hasTorch() const { return m_shared->source->hasTorch(); }
CameraBackend::TorchMode FrameSourceCamera::torchMode() const { return m_shared->source->torchMode(); }
bool FrameSourceCamera::setTorchMode(TorchMode mode, QString* error) {
  return m_shared->source->setTorchMode(mode, error);
}
bool FrameSourceCamera::isAdjustingFocus() const { return m_shared->source->isAdjustingFocus(); }
bool FrameSourceCamera::isAdjustingExposure() const { return m_shared->source->isAdjustingExposure(); }
bool FrameSourceCamera::isAdjustingWhiteBalance() const { return m_shared->source->isAdjustingWhiteBalance(); }

void FrameSourceCamera::frameLoop(std::shared_ptr<Shared> shared, std::shared_ptr<Run> run) {
  qint64 nextFrameMs = Clock::current().nowMs();
  for (;;) {
    qint64 interval = 0;
    {
      std::lock_guard delivery(shared->deliveryMutex);
      if (run->stopped) return;
      std::deque<PhotoCallbacks> requests;
      {
        std::lock_guard state(shared->stateMutex);
        requests.swap(shared->photoRequests);
      }
      for (PhotoCallbacks& request : requests) {
        if (request.willCapture) request.willCapture();
        cv::Mat photo;
        QString error;
        if (!shared->source->readStill(photo, &error)) photo.release();
        if (request.didFinish) request.didFinish(photo, photo.empty() ? error : QString());
      }
      cv::Mat frame;
      if (shared->source->readFrame(frame) && !frame.empty() && shared->handler) shared->handler(frame);
      interval = shared->source->frameIntervalMs();
    }
    if (interval <= 0) continue;
    // Frames come on a fixed beat, as from a sensor: a frame delivered late makes the frames of the
    // beats it overran drop, not come faster.
    Clock& clock = Clock::current();
    const qint64 now = clock.nowMs();
    nextFrameMs += interval;
    if (nextFrameMs <= now) nextFrameMs += ((now - nextFrameMs) / interval + 1) * interval;
    if (nextFrameMs - now > interval) nextFrameMs = now + interval;  // another clock took over
    clock.sleepFor(nextFrameMs - now);
  }
}

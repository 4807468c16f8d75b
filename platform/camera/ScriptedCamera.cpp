/*
 * Implements the scripted test camera as a private FrameSource. A shared pointer to it is held
 * both by the FrameSourceCamera base, which reads frames and photos from it on its frame thread,
 * and by the ScriptedCamera setters, which rewrite its script from the test thread. Every scripted
 * field sits under the source's one mutex, so a setter locks it and changes a field, and the next
 * read, photo, torch change or query sees the change. Frames are converted to packed BGRA when
 * they are set, so reads hand out the stored matrices as they are.
 */
#include "platform/camera/ScriptedCamera.h"

#include <mutex>

#include "platform/camera/BgraFrame.h"

// Its fields are public so that the enclosing ScriptedCamera's setters and counters can lock
// m_mutex and reach them directly.
class ScriptedCamera::Source : public FrameSource {
 public:
  Source(const std::vector<cv::Mat>& frames, qint64 intervalMs) : m_intervalMs(intervalMs) {
    for (const cv::Mat& frame : frames) m_frames.push_back(packedBgra(frame));
  }

  CameraBackend::SetupResult open(QString* error) override {
    std::lock_guard lock(m_mutex);
    if (m_setupResult != CameraBackend::SetupResult::Ready && error) *error = m_setupError;
    return m_setupResult;
  }

  bool readFrame(cv::Mat& bgra) override {
    std::lock_guard lock(m_mutex);
    if (m_frames.empty()) return false;
    // Frames loop by the count of all reads so far: with three frames the fifth read takes index 4
    // % 3 = 1. After setFrames the count carries on, modulo the new list's size. The frame is kept
    // so that a photo without a scripted image can repeat it.
    m_lastFrame = m_frames[m_framesDelivered++ % m_frames.size()];
    bgra = m_lastFrame;
    return true;
  }

  bool readStill(cv::Mat& bgra, QString* error) override {
    std::lock_guard lock(m_mutex);
    // Counted before the outcome is known, so failed photos are counted too.
    ++m_photosTaken;
    if (!m_photoError.isEmpty()) {
      if (error) *error = m_photoError;
      // Cleared so that only the next photo fails and later photos succeed again.
      m_photoError.clear();
      return false;
    }
    bgra = m_photo.empty() ? m_lastFrame : m_photo;
    if (bgra.empty() && error) *error = "no frame delivered yet";
    return !bgra.empty();
  }

  qint64 frameIntervalMs() const override { return m_intervalMs; }

  bool hasTorch() const override {
    std::lock_guard lock(m_mutex);
    return m_hasTorch;
  }
  CameraBackend::TorchMode torchMode() const override {
    std::lock_guard lock(m_mutex);
    return m_torchMode;
  }
  bool setTorchMode(CameraBackend::TorchMode mode, QString* error) override {
    std::lock_guard lock(m_mutex);
    // Without a torch the base class answers, and a scripted lock failure stays pending for a
    // later change.
    if (!m_hasTorch) return FrameSource::setTorchMode(mode, error);
    if (!m_torchLockError.isEmpty()) {
      if (error) *error = m_torchLockError;
      m_torchLockError.clear();
      return false;
    }
    m_torchMode = mode;
    return true;
  }
  // Each query spends one of the scripted count: after scriptAdjusting(2, 1, 0) focus reads true,
  // true, false.
  bool isAdjustingFocus() const override { return spend(m_focusQueries); }
  bool isAdjustingExposure() const override { return spend(m_exposureQueries); }
  bool isAdjustingWhiteBalance() const override { return spend(m_whiteBalanceQueries); }

  mutable std::mutex m_mutex;
  // Guarded by m_mutex.
  std::vector<cv::Mat> m_frames;
  cv::Mat m_lastFrame;
  cv::Mat m_photo;
  QString m_photoError;
  CameraBackend::SetupResult m_setupResult = CameraBackend::SetupResult::Ready;
  QString m_setupError;
  bool m_hasTorch = true;
  CameraBackend::TorchMode m_torchMode = CameraBackend::TorchMode::Off;
  QString m_torchLockError;
  // Mutable so that the const adjusting queries can count them down.
  mutable int m_focusQueries = 0;
  mutable int m_exposureQueries = 0;
  mutable int m_whiteBalanceQueries = 0;
  int m_framesDelivered = 0;
  int m_photosTaken = 0;

 private:
  bool spend(int& queriesLeft) const {
    std::lock_guard lock(m_mutex);
    if (queriesLeft <= 0) return false;
    --queriesLeft;
    return true;
  }

  const qint64 m_intervalMs;
};

// Delegates so that the one Source built here goes both to the base, which reads frames from it,
// and to m_source, through which the setters script it.
ScriptedCamera::ScriptedCamera(const std::vector<cv::Mat>& frames, qint64 frameIntervalMs)
    : ScriptedCamera(std::make_shared<Source>(frames, frameIntervalMs)) {}

ScriptedCamera::ScriptedCamera(std::shared_ptr<Source> source) : FrameSourceCamera(source), m_source(source) {}

void ScriptedCamera::setSetupResult(SetupResult result, const QString& error) {
  std::lock_guard lock(m_source->m_mutex);
  m_source->m_setupResult = result;
  m_source->m_setupError = error;
}

void ScriptedCamera::setFrames(const std::vector<cv::Mat>& frames) {
  // Converted before the lock is taken, so the frame thread waits only for the swap of the list.
  std::vector<cv::Mat> packed;
  for (const cv::Mat& frame : frames) packed.push_back(packedBgra(frame));
  std::lock_guard lock(m_source->m_mutex);
  m_source->m_frames = std::move(packed);
}

void ScriptedCamera::setPhoto(const cv::Mat& photo) {
  std::lock_guard lock(m_source->m_mutex);
  m_source->m_photo = packedBgra(photo);
}

void ScriptedCamera::failNextPhoto(const QString& error) {
  std::lock_guard lock(m_source->m_mutex);
  // An empty text is replaced because readStill recognises a scripted failure by a non-empty text;
  // an empty one would make no photo fail.
  m_source->m_photoError = error.isEmpty() ? QString("scripted photo failure") : error;
}

void ScriptedCamera::setHasTorch(bool hasTorch) {
  std::lock_guard lock(m_source->m_mutex);
  m_source->m_hasTorch = hasTorch;
}

void ScriptedCamera::failNextTorchLock(const QString& error) {
  std::lock_guard lock(m_source->m_mutex);
  m_source->m_torchLockError = error.isEmpty() ? QString("scripted lock failure") : error;
}

void ScriptedCamera::scriptAdjusting(int focusQueries, int exposureQueries, int whiteBalanceQueries) {
  std::lock_guard lock(m_source->m_mutex);
  m_source->m_focusQueries = focusQueries;
  m_source->m_exposureQueries = exposureQueries;
  m_source->m_whiteBalanceQueries = whiteBalanceQueries;
}

int ScriptedCamera::framesDelivered() const {
  std::lock_guard lock(m_source->m_mutex);
  return m_source->m_framesDelivered;
}

int ScriptedCamera::photosTaken() const {
  std::lock_guard lock(m_source->m_mutex);
  return m_source->m_photosTaken;
}

/*
 * Opens a V4L2 webcam or a video file through OpenCV's VideoCapture and turns each frame read into
 * packed BGRA; a photo is simply the next frame. open picks the path by m_index and sets
 * m_frameIntervalMs, which frameIntervalMs reports: zero for a webcam, and the file's own rate for
 * a video.
 */
#include "platform/camera/VideoCaptureSource.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include "platform/camera/BgraFrame.h"

namespace {

// Used when a file reports no usable rate, that is zero, negative or not finite.
constexpr double kVideoFallbackFramesPerSecond = 30;

}  // namespace

std::shared_ptr<VideoCaptureSource> VideoCaptureSource::webcam(int index, int width, int height) {
  return std::shared_ptr<VideoCaptureSource>(new VideoCaptureSource(index, QString(), width, height));
}

std::shared_ptr<VideoCaptureSource> VideoCaptureSource::videoFile(const QString& path) {
  return std::shared_ptr<VideoCaptureSource>(new VideoCaptureSource(-1, path, 0, 0));
}

VideoCaptureSource::VideoCaptureSource(int index, QString path, int width, int height)
    : m_index(index), m_path(std::move(path)), m_width(width), m_height(height) {}

CameraBackend::SetupResult VideoCaptureSource::open(QString* error) {
  // Any earlier capture is dropped first, so a second open starts from scratch and a failed one
  // leaves nothing open.
  m_capture.release();
  try {
    return m_index >= 0 ? openWebcam(error) : openVideoFile(error);
  } catch (const cv::Exception& e) {
    if (error) *error = QString("cannot open the camera: %1").arg(e.what());
    m_capture.release();
    return CameraBackend::SetupResult::NoDevice;
  }
}

CameraBackend::SetupResult VideoCaptureSource::openWebcam(QString* error) {
  // OpenCV reports every failure alike; the device node tells a missing camera from a refused one.
  const QByteArray device = QString("/dev/video%1").arg(m_index).toLocal8Bit();
  // The node is opened only to learn errno and is closed at once. EACCES or EPERM mean the camera
  // exists but is refused, giving AccessDenied; any other error gives NoDevice.
  const int fd = ::open(device.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    if (error) *error = QString("%1: %2").arg(QString::fromLocal8Bit(device), QString::fromLocal8Bit(strerror(reason)));
    return reason == EACCES || reason == EPERM ? CameraBackend::SetupResult::AccessDenied
                                               : CameraBackend::SetupResult::NoDevice;
  }
  ::close(fd);
  if (!m_capture.open(m_index, cv::CAP_V4L2)) {
    if (error) *error = QString("%1 does not deliver video").arg(QString::fromLocal8Bit(device));
    return CameraBackend::SetupResult::NoDevice;
  }
  // These settings are requests whose results are not checked; frames come at whatever format and
  // size the device settles on.
  m_capture.set(cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
  m_capture.set(cv::CAP_PROP_FRAME_WIDTH, m_width);
  m_capture.set(cv::CAP_PROP_FRAME_HEIGHT, m_height);
  m_frameIntervalMs = 0;  // reading waits for the device's next frame
  return CameraBackend::SetupResult::Ready;
}

CameraBackend::SetupResult VideoCaptureSource::openVideoFile(QString* error) {
  // The isFile check turns away directories and missing paths before FFMPEG is tried.
  if (!QFileInfo(m_path).isFile() || !m_capture.open(m_path.toStdString(), cv::CAP_FFMPEG)) {
    if (error) *error = QString("cannot read the video %1").arg(m_path);
    m_capture.release();
    return CameraBackend::SetupResult::NoDevice;
  }
  double fps = m_capture.get(cv::CAP_PROP_FPS);
  if (!std::isfinite(fps) || fps <= 0) fps = kVideoFallbackFramesPerSecond;
  // Rounded to whole milliseconds and at least 1: 20 fps gives 50 ms, 29.97 gives 33, and a rate
  // above 2000 would round to 0 and is raised to 1.
  m_frameIntervalMs = std::max<qint64>(1, std::llround(1000.0 / fps));
  return CameraBackend::SetupResult::Ready;
}

bool VideoCaptureSource::readFrame(cv::Mat& bgra) { return nextFrame(bgra); }

bool VideoCaptureSource::readStill(cv::Mat& bgra, QString* error) {
  if (nextFrame(bgra)) return true;
  if (error) *error = "the camera delivered no frame";
  return false;
}

bool VideoCaptureSource::nextFrame(cv::Mat& bgra) {
  try {
    cv::Mat frame;
    // Only a file is rewound: at its end the read fails, the position goes back to frame 0 and the
    // first frame is read. A webcam's failed read leaves frame empty.
    if (!m_capture.read(frame) && m_index < 0) {
      m_capture.set(cv::CAP_PROP_POS_FRAMES, 0);
      m_capture.read(frame);
    }
    // Success is judged by the result alone: whatever leaves bgra empty makes the method return
    // false.
    bgra = packedBgra(frame);
  } catch (const cv::Exception&) {
    // An exception while reading or converting also counts as no frame.
    bgra.release();
  }
  return !bgra.empty();
}

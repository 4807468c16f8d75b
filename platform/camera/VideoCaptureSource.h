// Frames from OpenCV's VideoCapture: a V4L2 webcam by index or a video file. A photo is the next frame
// (frames are already the device's or the file's full resolution). No torch; never adjusting.
#pragma once

#include <opencv2/videoio.hpp>

#include "platform/camera/FrameSource.h"

class VideoCaptureSource : public FrameSource {
 public:
  // The webcam /dev/video<index>, asked for width x height (the driver takes the nearest it has).
  static std::shared_ptr<VideoCaptureSource> webcam(int index, int width = 1920, int height = 1080);
  // A video file, played at its own frame rate and started again at its end.
  static std::shared_ptr<VideoCaptureSource> videoFile(const QString& path);

  CameraBackend::SetupResult open(QString* error) override;
  bool readFrame(cv::Mat& bgra) override;
  bool readStill(cv::Mat& bgra, QString* error) override;
  qint64 frameIntervalMs() const override { return m_frameIntervalMs; }

 private:
  VideoCaptureSource(int index, QString path, int width, int height);
  CameraBackend::SetupResult openWebcam(QString* error);
  CameraBackend::SetupResult openVideoFile(QString* error);
  // The next frame as packed BGRA; a file starts again from its first frame at its end.
  bool nextFrame(cv::Mat& bgra);

  const int m_index;  // -1 for a file
  const QString m_path;
  const int m_width;
  const int m_height;
  cv::VideoCapture m_capture;
  qint64 m_frameIntervalMs = 0;
};

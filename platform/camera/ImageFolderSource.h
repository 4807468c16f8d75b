// Frames from a folder of photos (JPEG, PNG, BMP, TIFF, WebP), taken in name order and started again
// after the last: each photo stands for framesPerImage frames, scaled down to maxFrameSide on its longer
// side as a camera's video is smaller than its photos. A photo is the full image of the file shown.
// Files are decoded through the core's bounded decoder (size read from the header first). A file that
// cannot be decoded is left out of the round until the next open: it gives no frames and takes no time,
// so the camera never goes quiet on the photo before it.
#pragma once

#include <QStringList>

#include "platform/camera/FrameSource.h"

class ImageFolderSource : public FrameSource {
 public:
  struct Options {
    double framesPerSecond = 30;
    int framesPerImage = 1;
    int maxFrameSide = 1280;
  };

  ImageFolderSource(QString folder, Options options);

  CameraBackend::SetupResult open(QString* error) override;
  bool readFrame(cv::Mat& bgra) override;
  bool readStill(cv::Mat& bgra, QString* error) override;
  qint64 frameIntervalMs() const override;

 private:
  const QString m_folder;
  // The next file of the round that decodes becomes the shown one; false when none does.
  bool showNextFile();

  const Options m_options;
  QStringList m_files;
  // The frame of the file last shown, kept while that file stands for several frames.
  int m_shownFile = -1;
  cv::Mat m_shownFrame;
  int m_framesOfShownFile = 0;
};

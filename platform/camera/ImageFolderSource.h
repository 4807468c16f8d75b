// Frames from a folder of photos (JPEG, PNG, BMP, TIFF, WebP) as a user lays pages under a camera, in
// name order: each photo stays until its page was taken (a photo was read while it was shown) and at
// least framesPerImage frames. Once its page is taken the camera sees the empty table for the rest of
// those frames, then the next photo; after the last photo the table stays (the folder is not shown
// again: the user has no more pages). A photo whose page is never taken stays until the shutter is
// tapped. Frames are scaled down to maxFrameSide on their longer side as a camera's video is smaller
// than its photos; a photo is the full image of the file shown.
// Frames and photos show each photo with a margin of margin times its longer side on every side, its
// outer rows and columns carried outward, as a user holds a camera a little further back than the
// page: the live detection finds no page edge that lies within a few pixels of the frame's border.
// Files are decoded through the core's bounded decoder (size read from the header first). A file that
// cannot be decoded is passed over when its turn comes.
#pragma once

#include <QStringList>

#include "platform/camera/FrameSource.h"

class ImageFolderSource : public FrameSource {
 public:
  struct Options {
    double framesPerSecond = 30;
    int framesPerImage = 1;
    int maxFrameSide = 1280;
    double margin = 0.03;
  };

  ImageFolderSource(QString folder, Options options);

  // Shows the first photo that can be decoded; NoDevice with "no photo in <folder> can be read" when
  // none can.
  CameraBackend::SetupResult open(QString* error) override;
  bool readFrame(cv::Mat& bgra) override;
  // The shown photo in full, which takes its page; the empty table while that is shown.
  bool readStill(cv::Mat& bgra, QString* error) override;
  qint64 frameIntervalMs() const override;

 private:
  // The next file that decodes becomes the shown photo; false when none is left.
  bool showNextPhoto();

  const QString m_folder;
  const Options m_options;
  QStringList m_files;
  int m_nextFile = 0;   // the file whose turn comes next
  int m_shownFile = -1;  // the photo shown last
  // What the camera sees: the shown photo, or the empty table once its page was taken. Shared with
  // the frames handed out, never written.
  cv::Mat m_shownFrame;
  bool m_pageWaiting = false;  // m_shownFrame is a photo whose page was not taken yet
  int m_framesOfShownFile = 0;
};

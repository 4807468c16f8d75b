#include "platform/camera/ImageFolderSource.h"

#include <QDir>
#include <QFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "core/pdf/BoundedImageDecode.h"
#include "core/pdf/ImageHeader.h"
#include "platform/camera/BgraFrame.h"

namespace {

// Larger files are not photos a camera would give.
constexpr qint64 kMaxPhotoFileBytes = 256LL * 1024 * 1024;

// The photo in path, decoded at full size, or for a frame at the smallest of JPEG's reduced sizes whose
// longer side still reaches maxSide (0: full size).
cv::Mat decodePhotoFile(const QString& path, int maxSide, QString* error) {
  QFile file(path);
  if (file.size() > kMaxPhotoFileBytes || !file.open(QIODevice::ReadOnly)) {
    if (error) *error = QString("cannot read %1").arg(path);
    return cv::Mat();
  }
  const QByteArray data = file.readAll();
  const std::span bytes(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
  int flags = cv::IMREAD_COLOR;
  SImageHeader header;
  if (maxSide > 0 && ReadImageHeader(bytes, header) && header.format == enImageFormat::eJPEG) {
    const uint32_t longer = std::max(header.nWidth, header.nHeight);
    if (longer >= 8u * maxSide) flags = cv::IMREAD_REDUCED_COLOR_8;
    else if (longer >= 4u * maxSide) flags = cv::IMREAD_REDUCED_COLOR_4;
    else if (longer >= 2u * maxSide) flags = cv::IMREAD_REDUCED_COLOR_2;
  }
  SDecodeStatus status;
  cv::Mat image = DecodeImageBounded(bytes, flags, status);
  if (image.empty() && error) *error = QString("cannot decode %1").arg(path);
  return image;
}

// photo with margin times its longer side added on every side, its outer rows and columns carried
// outward (so the added band shows no edge of its own).
cv::Mat withMargin(const cv::Mat& photo, double margin) {
  const int side = static_cast<int>(std::lround(margin * std::max(photo.cols, photo.rows)));
  if (photo.empty() || side <= 0) return photo;
  cv::Mat framed;
  cv::copyMakeBorder(photo, framed, side, side, side, side, cv::BORDER_REPLICATE);
  return framed;
}

// The table without the page: a frame of frame's size in the mean colour of its outer rows and columns.
cv::Mat emptyTable(const cv::Mat& frame) {
  cv::Mat border(frame.size(), CV_8U, cv::Scalar(255));
  if (frame.cols > 2 && frame.rows > 2) border(cv::Rect(1, 1, frame.cols - 2, frame.rows - 2)) = 0;
  return cv::Mat(frame.size(), frame.type(), cv::mean(frame, border));
}

}  // namespace

ImageFolderSource::ImageFolderSource(QString folder, Options options)
    : m_folder(std::move(folder)), m_options(options) {}

CameraBackend::SetupResult ImageFolderSource::open(QString* error) {
  const QStringList patterns = {"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.tif", "*.tiff", "*.webp"};
  QDir folder(m_folder);
  m_files.clear();
  for (const QString& name : folder.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
    m_files.push_back(folder.filePath(name));
  }
  m_nextFile = 0;
  m_shownFile = -1;
  m_shownFrame.release();
  m_pageWaiting = false;
  if (!showNextPhoto()) {
    if (error) *error = QString("no photo in %1 can be read").arg(m_folder);
    return CameraBackend::SetupResult::NoDevice;
  }
  return CameraBackend::SetupResult::Ready;
}

bool ImageFolderSource::readFrame(cv::Mat& bgra) {
  // The table's frames are over: the next page is laid, when there is one.
  if (!m_pageWaiting && m_framesOfShownFile >= std::max(1, m_options.framesPerImage)) showNextPhoto();
  ++m_framesOfShownFile;
  bgra = m_shownFrame;
  return !bgra.empty();
}

bool ImageFolderSource::showNextPhoto() {
  while (m_nextFile < m_files.size()) {
    const int file = m_nextFile++;
    cv::Mat photo = withMargin(decodePhotoFile(m_files[file], m_options.maxFrameSide, nullptr), m_options.margin);
    const int longer = std::max(photo.cols, photo.rows);
    if (longer > m_options.maxFrameSide && m_options.maxFrameSide > 0) {
      const double scale = static_cast<double>(m_options.maxFrameSide) / longer;
      cv::resize(photo, photo, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    cv::Mat frame = packedBgra(photo);
    if (!frame.empty()) {
      m_shownFile = file;
      m_shownFrame = frame;
      m_pageWaiting = true;
      m_framesOfShownFile = 0;
      return true;
    }
  }
  return false;
}

bool ImageFolderSource::readStill(cv::Mat& bgra, QString* error) {
  if (m_shownFrame.empty()) {
    if (error) *error = QString("no photo in %1 can be read").arg(m_folder);
    return false;
  }
  if (!m_pageWaiting) {
    bgra = m_shownFrame;
    return true;
  }
  bgra = packedBgra(withMargin(decodePhotoFile(m_files[m_shownFile], 0, error), m_options.margin));
  if (bgra.empty()) return false;
  // Taken: the user lifts the page off the table.
  m_pageWaiting = false;
  m_shownFrame = emptyTable(m_shownFrame);
  return true;
}

qint64 ImageFolderSource::frameIntervalMs() const {
  const double fps = m_options.framesPerSecond;
  return fps > 0 && std::isfinite(fps) ? std::max<qint64>(1, std::llround(1000.0 / fps)) : 0;
}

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
  m_shownFile = -1;
  m_shownFrame.release();
  m_framesOfShownFile = 0;
  if (m_files.isEmpty()) {
    if (error) *error = QString("no photos in %1").arg(m_folder);
    return CameraBackend::SetupResult::NoDevice;
  }
  return CameraBackend::SetupResult::Ready;
}

bool ImageFolderSource::readFrame(cv::Mat& bgra) {
  if (m_shownFrame.empty() || m_framesOfShownFile >= std::max(1, m_options.framesPerImage)) {
    if (!showNextFile()) return false;
  }
  ++m_framesOfShownFile;
  bgra = m_shownFrame;  // shared: the kept frame is never written again
  return true;
}

bool ImageFolderSource::showNextFile() {
  m_framesOfShownFile = 0;
  while (!m_files.isEmpty()) {
    const int next = (m_shownFile + 1) % m_files.size();
    if (next == m_shownFile && !m_shownFrame.empty()) return true;  // the only photo left stays
    cv::Mat photo = decodePhotoFile(m_files[next], m_options.maxFrameSide, nullptr);
    const int longer = std::max(photo.cols, photo.rows);
    if (longer > m_options.maxFrameSide && m_options.maxFrameSide > 0) {
      const double scale = static_cast<double>(m_options.maxFrameSide) / longer;
      cv::resize(photo, photo, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    cv::Mat frame = packedBgra(photo);
    if (!frame.empty()) {
      m_shownFile = next;
      m_shownFrame = frame;
      return true;
    }
    m_files.removeAt(next);
    if (next <= m_shownFile) --m_shownFile;
  }
  m_shownFile = -1;
  m_shownFrame.release();
  return false;
}

bool ImageFolderSource::readStill(cv::Mat& bgra, QString* error) {
  if (m_files.isEmpty()) {
    if (error) *error = QString("no photo in %1 can be read").arg(m_folder);
    return false;
  }
  bgra = packedBgra(decodePhotoFile(m_files[std::max(0, m_shownFile)], 0, error));
  return !bgra.empty();
}

qint64 ImageFolderSource::frameIntervalMs() const {
  const double fps = m_options.framesPerSecond;
  return fps > 0 && std::isfinite(fps) ? std::max<qint64>(1, std::llround(1000.0 / fps)) : 0;
}

/*
 * Wraps file reading, the core's image decoder and the OpenCV JPEG encoder; decodeFile and
 * isCutShort both go through readFile, so an unreadable file gives an empty image or false.
 */
#include "ui/shared/ImageCodec.h"

#include <QFile>

#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <span>
#include <vector>

#include "core/image/ImageDecoder.h"
#include "core/pdf/ImageHeader.h"

cv::Mat ImageCodec::decode(const QByteArray& data) {
  SDecodeStatus status;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.constData()),
                                       static_cast<size_t>(data.size()));
  // The decoder's status is not inspected; a caller learns of failure only from an empty Mat.
  return CImageDecoder::Decode(bytes, cv::IMREAD_COLOR, status);
}

cv::Mat ImageCodec::decodeFile(const QString& path) {
  const std::optional<QByteArray> data = readFile(path);
  return data ? decode(*data) : cv::Mat();
}

bool ImageCodec::isCutShort(const QString& path) {
  const std::optional<QByteArray> data = readFile(path);
  if (!data) return false;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data->constData()),
                                       static_cast<size_t>(data->size()));
  SImageHeader header;
  // A file whose header cannot be read counts as not cut short, whatever its length.
  return ReadImageHeader(bytes, header) && IsJpegCutShort(bytes);
}

std::optional<QByteArray> ImageCodec::jpeg(const cv::Mat& image) {
  if (image.empty()) return std::nullopt;
  std::vector<uint8_t> encoded;
  try {
    // imencode can throw as well as return false; both give absent.
    if (!cv::imencode(".jpg", image, encoded, {cv::IMWRITE_JPEG_QUALITY, 100})) return std::nullopt;
  } catch (const cv::Exception&) {
    return std::nullopt;
  }
  return QByteArray(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
}

std::optional<QByteArray> ImageCodec::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray data = file.readAll();
  // An empty file yields an empty array, not absent; only an open or read error gives absent.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return data;
}

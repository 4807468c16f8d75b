// Image decoding and JPEG encoding for the public layer: what a host or a picker hands us is decoded
// through the core's bounded decoder (JPEG, PNG, BMP, TIFF, WebP and HEIC, the size checked before
// anything is allocated), never through a decoder that trusts the header. Any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <opencv2/core.hpp>

class ImageCodec {
 public:
  // The image (8-bit BGR, turned as its orientation tag says), or an empty one when data is no image
  // we read.
  static cv::Mat decode(const QByteArray& data);
  // The file's bytes decoded as above; empty when the file cannot be read or decoded.
  static cv::Mat decodeFile(const QString& path);
  // The image as JPEG at the highest quality; absent when encoding fails.
  static std::optional<QByteArray> jpeg(const cv::Mat& image);
  // Whether the file holds a picture that can only be partly read: its header is sound but its data end
  // before the picture does (a JPEG cut short). False for a complete picture and for no picture at all.
  static bool isCutShort(const QString& path);
  // The whole file, or absent when it cannot be read.
  static std::optional<QByteArray> readFile(const QString& path);
};

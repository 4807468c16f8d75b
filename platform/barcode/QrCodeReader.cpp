/*
 * Reads QR codes from caller-owned pixels with zxing-cpp, using OpenCV only to wrap and invert
 * them. view describes a cv::Mat without copying it. read checks the pixels and runs zxing on them
 * as they are. Depending on the passes and on whether anything was found, it runs again on an
 * inverted luminance copy, and it turns library exceptions into an error text.
 */
#include "platform/barcode/QrCodeReader.h"

// Defined before the zxing include so that Result::text() yields a UTF-8 std::string.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <exception>
#include <new>

#include <opencv2/imgproc.hpp>

namespace {

ZXing::ImageFormat zxingFormat(QrCodeReader::PixelFormat format) {
  switch (format) {
    case QrCodeReader::PixelFormat::bgr:
      return ZXing::ImageFormat::BGR;
    case QrCodeReader::PixelFormat::bgrx:
      return ZXing::ImageFormat::BGRX;
    case QrCodeReader::PixelFormat::rgbx:
      return ZXing::ImageFormat::RGBX;
    case QrCodeReader::PixelFormat::lum:
      break;
  }
  // lum, and any value outside the enum, maps to Lum.
  return ZXing::ImageFormat::Lum;
}

int bytesPerPixel(QrCodeReader::PixelFormat format) {
  switch (format) {
    case QrCodeReader::PixelFormat::lum:
      return 1;
    case QrCodeReader::PixelFormat::bgr:
      return 3;
    default:
      return 4;
  }
}

const ZXing::DecodeHints& hints() {
  // Built once on first use; C++ makes that initialisation thread-safe, so concurrent reads share
  // it.
  static const ZXing::DecodeHints qrCodes = ZXing::DecodeHints()
                                                .setFormats(ZXing::BarcodeFormat::QRCode)
                                                .setTryHarder(true)
                                                .setTryRotate(true)
                                                .setTryDownscale(true);
  return qrCodes;
}

void collect(const ZXing::ImageView& image, std::vector<std::string>& texts) {
  // Appends rather than replaces, and keeps only the results zxing marks valid.
  for (const ZXing::Result& result : ZXing::ReadBarcodes(image, hints()))
    if (result.isValid()) texts.push_back(result.text());
}

// Light becomes dark: the luminance zxing would compute, turned over.
cv::Mat invertedLuminance(const QrCodeReader::Pixels& pixels) {
  // Only read: the view never writes through the caller's pixels.
  const cv::Mat image(pixels.height, pixels.width, CV_8UC(bytesPerPixel(pixels.format)),
                      const_cast<uint8_t*>(pixels.data), static_cast<size_t>(pixels.rowStride));
  // For lum the luminance shares the caller's pixels, but bitwise_not writes a new matrix, so
  // those pixels stay unchanged.
  cv::Mat luminance;
  switch (pixels.format) {
    case QrCodeReader::PixelFormat::lum:
      luminance = image;
      break;
    case QrCodeReader::PixelFormat::bgr:
      cv::cvtColor(image, luminance, cv::COLOR_BGR2GRAY);
      break;
    case QrCodeReader::PixelFormat::bgrx:
      cv::cvtColor(image, luminance, cv::COLOR_BGRA2GRAY);
      break;
    case QrCodeReader::PixelFormat::rgbx:
      cv::cvtColor(image, luminance, cv::COLOR_RGBA2GRAY);
      break;
  }
  cv::Mat inverted;
  cv::bitwise_not(luminance, inverted);
  return inverted;
}

}  // namespace

QrCodeReader::Pixels QrCodeReader::view(const cv::Mat& image) {
  if (image.empty() || image.depth() != CV_8U || image.dims != 2) return {};
  PixelFormat format;
  switch (image.channels()) {
    case 1:
      format = PixelFormat::lum;
      break;
    case 3:
      format = PixelFormat::bgr;
      break;
    case 4:
      // Four channels are taken as BGRA, OpenCV's usual order.
      format = PixelFormat::bgrx;
      break;
    default:
      return {};
  }
  // step[0] keeps the row stride, so a sub-matrix with padded rows is described correctly.
  return {image.data, image.cols, image.rows, static_cast<int>(image.step[0]), format};
}

bool QrCodeReader::read(const Pixels& pixels, std::vector<std::string>& texts, std::string* error, Passes passes) {
  texts.clear();
  if (!pixels.data || pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rowStride < pixels.width * bytesPerPixel(pixels.format)) {
    if (error) *error = "the image has no readable pixels";
    return false;
  }
  try {
    if (passes != Passes::inverted)
      collect(ZXing::ImageView(pixels.data, pixels.width, pixels.height, zxingFormat(pixels.format), pixels.rowStride),
              texts);
    // The inverted pass runs only when the first pass was skipped or found nothing; with inverted
    // alone, texts is still empty from clear.
    if (passes != Passes::asIs && texts.empty()) {
      const cv::Mat inverted = invertedLuminance(pixels);
      collect(ZXing::ImageView(inverted.data, inverted.cols, inverted.rows, ZXing::ImageFormat::Lum,
                               static_cast<int>(inverted.step[0])),
              texts);
    }
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught first because it also derives from std::exception.
    if (error) *error = "out of memory";
    return false;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

// Test images with QR codes, drawn with zxing-cpp's writer: a code alone and a photographed page that
// carries one. Shared by the reader's tests, the payment-code tests and the benchmark.
#pragma once

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace qr_test {

// The code of text as dark modules on white (quiet zone included), side x side grey pixels.
inline cv::Mat codeImage(const std::string& text, int side = 300) {
  const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                    .setEncoding(ZXing::CharacterSet::UTF8)
                                    .setMargin(4)
                                    .encode(text, side, side);
  cv::Mat image(bits.height(), bits.width(), CV_8UC1);
  for (int y = 0; y < bits.height(); ++y)
    for (int x = 0; x < bits.width(); ++x) image.at<uint8_t>(y, x) = bits.get(x, y) ? 0 : 255;
  return image;
}

// A white A4 page (1240 x 1754) with lines of invoice text and the code in its lower right part,
// photographed: tilted in perspective onto a grey desk, unevenly lit and slightly blurred, as a BGRA
// frame of width x height.
inline cv::Mat photographedInvoice(const std::string& code, int width = 1600, int height = 1200) {
  cv::Mat page(1754, 1240, CV_8UC3, cv::Scalar(255, 255, 255));
  const char* lines[] = {"Example Ltd, Main Street 1, 12345 Town", "Rechnung Nr. 4711", "Datum 01.12.2026",
                         "Position 1   Beratung   100,00 EUR", "Summe 12,50 EUR", "Bitte zahlen Sie mit dem Code"};
  int y = 160;
  for (const char* line : lines) {
    cv::putText(page, line, {120, y}, cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(30, 30, 30), 2, cv::LINE_AA);
    y += 90;
  }
  if (!code.empty()) {
    cv::Mat qr;
    cv::cvtColor(codeImage(code, 420), qr, cv::COLOR_GRAY2BGR);
    qr.copyTo(page(cv::Rect(page.cols - qr.cols - 120, page.rows - qr.rows - 160, qr.cols, qr.rows)));
  }
  const cv::Point2f from[] = {{0, 0}, {1240, 0}, {1240, 1754}, {0, 1754}};
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const cv::Point2f to[] = {{w * 0.36f, h * 0.04f}, {w * 0.70f, h * 0.07f}, {w * 0.74f, h * 0.96f}, {w * 0.30f, h * 0.93f}};
  cv::Mat photo;
  cv::warpPerspective(page, photo, cv::getPerspectiveTransform(from, to), cv::Size(width, height), cv::INTER_LINEAR,
                      cv::BORDER_CONSTANT, cv::Scalar(90, 100, 110));
  // Light falling off towards the right, then the softness of a phone lens.
  for (int row = 0; row < photo.rows; ++row) {
    cv::Vec3b* pixel = photo.ptr<cv::Vec3b>(row);
    for (int col = 0; col < photo.cols; ++col)
      pixel[col] = pixel[col] * (1.0 - 0.25 * col / photo.cols);
  }
  cv::GaussianBlur(photo, photo, cv::Size(3, 3), 0.8);
  cv::Mat bgra;
  cv::cvtColor(photo, bgra, cv::COLOR_BGR2BGRA);
  return bgra;
}

}  // namespace qr_test

/*
 * Tests QrCodeReader on synthetic codes from qr_test::codeImage, fed as grey, BGR and BGRA images
 * through QrCodeReader::view. They cover dark codes on light ground and light codes on dark
 * ground, each read pass on its own, a window cut from a larger image, and images that cannot be
 * read. readAll expects every read to succeed, so a test that expects no code still fails if read
 * reports an error.
 */
#include "platform/barcode/QrCodeReader.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/barcode/tests/QrCodeImage.h"

namespace {

using Passes = QrCodeReader::Passes;

// Passes::both by default, so both dark and light codes are searched unless a test picks one pass.
std::vector<std::string> readAll(const cv::Mat& image, Passes passes = Passes::both) {
  std::vector<std::string> texts;
  std::string error;
  EXPECT_TRUE(QrCodeReader::read(QrCodeReader::view(image), texts, &error, passes)) << error;
  return texts;
}

// A light code on a dark ground, as a BGRA frame.
cv::Mat lightCodeFrame(const std::string& text) {
  cv::Mat inverted, bgra;
  // Inverting the grey code before converting it gives the light-on-dark case that only the
  // inverted pass should find.
  cv::bitwise_not(qr_test::codeImage(text), inverted);
  cv::cvtColor(inverted, bgra, cv::COLOR_GRAY2BGRA);
  return bgra;
}

// The text has line breaks and non-ASCII letters, so the decoded bytes must come back whole in
// every layout.
TEST(QrCodeReader, ReadsDarkAndLightCodesInEveryPixelLayout) {
  const cv::Mat code = qr_test::codeImage("BCD\n002\n1\nSCT\nÄÖÜ");
  cv::Mat inverted;
  cv::bitwise_not(code, inverted);
  for (const cv::Mat& grey : {code, inverted}) {
    cv::Mat bgr, bgra;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    cv::cvtColor(grey, bgra, cv::COLOR_GRAY2BGRA);
    for (const cv::Mat& image : {grey, bgr, bgra})
      EXPECT_EQ(readAll(image), std::vector<std::string>{"BCD\n002\n1\nSCT\nÄÖÜ"}) << image.channels() << " channels";
  }
}

// Each pass alone must miss the other kind of code, which shows the inverted pass really inverts.
TEST(QrCodeReader, EachPassFindsOnlyItsOwnKindOfCode) {
  cv::Mat dark;
  cv::cvtColor(qr_test::codeImage("dark"), dark, cv::COLOR_GRAY2BGRA);
  const cv::Mat light = lightCodeFrame("light");
  EXPECT_EQ(readAll(dark, Passes::asIs), std::vector<std::string>{"dark"});
  EXPECT_TRUE(readAll(dark, Passes::inverted).empty());
  EXPECT_TRUE(readAll(light, Passes::asIs).empty());
  EXPECT_EQ(readAll(light, Passes::inverted), std::vector<std::string>{"light"});
}

TEST(QrCodeReader, ReadsAPartOfALargerImageWhereItLies) {
  cv::Mat sheet(800, 900, CV_8UC4, cv::Scalar(255, 255, 255, 255));
  cv::Mat bgra;
  cv::cvtColor(qr_test::codeImage("inside"), bgra, cv::COLOR_GRAY2BGRA);
  bgra.copyTo(sheet(cv::Rect(420, 300, bgra.cols, bgra.rows)));
  const cv::Mat window = sheet(cv::Rect(400, 280, 360, 360));  // rows longer than the window
  // The window starts at (400, 280) and the code at (420, 300), so the code lies 20 pixels in from
  // its corner.
  EXPECT_EQ(readAll(window), std::vector<std::string>{"inside"});
  // This strip ends at x = 400 and the code begins at x = 420, so none of the code is in view and
  // the read succeeds with no texts.
  EXPECT_TRUE(readAll(sheet(cv::Rect(0, 0, 400, 800))).empty());
}

TEST(QrCodeReader, AnImageWithoutPixelsIsAnError) {
  std::vector<std::string> texts{"old"};
  std::string error;
  EXPECT_FALSE(QrCodeReader::read(QrCodeReader::view(cv::Mat()), texts, &error));
  // A failed read still clears texts left over from an earlier call.
  EXPECT_TRUE(texts.empty());
  EXPECT_FALSE(error.empty());
  // A 16-bit depth is refused like an empty image.
  EXPECT_FALSE(QrCodeReader::read(QrCodeReader::view(cv::Mat(10, 10, CV_16UC1)), texts, &error));
  const uint8_t pixels[4] = {};
  EXPECT_FALSE(QrCodeReader::read({pixels, 4, 1, 3, QrCodeReader::PixelFormat::lum}, texts, &error))
      << "a row stride shorter than a row";
}

}  // namespace

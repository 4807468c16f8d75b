// Small pages and page files built in code for the image-engine tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// A 64 x 48 colour page with a dark bar, so that versions can be told apart.
inline cv::Mat ColourPage(int nShade = 200) {
  cv::Mat page(48, 64, CV_8UC3, cv::Scalar(nShade, nShade, nShade));
  cv::rectangle(page, cv::Rect(8, 8, 30, 10), cv::Scalar(20, 30, 40), cv::FILLED);
  return page;
}

// A black-and-white page (values 0 and 255) of the given size.
inline cv::Mat BlackWhitePage(int nCols = 64, int nRows = 48) {
  cv::Mat page(nRows, nCols, CV_8UC1, cv::Scalar(255));
  cv::rectangle(page, cv::Rect(nCols / 8, nRows / 6, nCols / 2, nRows / 4), cv::Scalar(0), cv::FILLED);
  return page;
}

inline uint32_t U32At(const std::string& s, size_t n) {
  return uint32_t(uint8_t(s[n])) | uint32_t(uint8_t(s[n + 1])) << 8 | uint32_t(uint8_t(s[n + 2])) << 16 |
         uint32_t(uint8_t(s[n + 3])) << 24;
}

inline uint16_t U16At(const std::string& s, size_t n) {
  return static_cast<uint16_t>(uint8_t(s[n]) | uint8_t(s[n + 1]) << 8);
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

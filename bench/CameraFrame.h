// A camera frame for the live-path benchmarks: the landscape sample photo (a page on a desk, 4:3,
// examples/photos/page-2.jpg) in the middle of a dark frame of width x height, packed BGRA as cameras
// hand it over. Empty when the photo is missing. Needs VELUNORA_EXAMPLES_DIR.
#pragma once

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

inline cv::Mat CameraFrame(int width, int height) {
  cv::Mat photo = cv::imread(std::string(VELUNORA_EXAMPLES_DIR) + "/photos/page-2.jpg", cv::IMREAD_REDUCED_COLOR_2);
  cv::Mat frame(height, width, CV_8UC3, cv::Scalar(40, 45, 50));
  if (photo.empty()) return cv::Mat();
  const int photoWidth = height * photo.cols / photo.rows;
  cv::resize(photo, photo, cv::Size(photoWidth, height), 0, 0, cv::INTER_AREA);
  photo.copyTo(frame(cv::Rect((width - photoWidth) / 2, 0, photoWidth, height)));
  cv::Mat bgra;
  cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA);
  return bgra;
}

// QR payment codes (EPC credit transfers, payload starting with the service tag "BCD") in frames,
// photos, rendered PDF pages and picked photos, turned into the payment JSON the host receives: the
// keys and nesting of the core's analysis result. Codes are read only while the running flow is a
// photo payment that allows them. Any thread; analyzePickerResults blocks its caller.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/barcode/QrCodeReader.h"

class GiroCode {
 public:
  // The payment JSON of the first accepted code in a rendered or decoded image.
  static std::optional<QString> analyze(const QImage& image);
  // The same for a camera frame or photo (8-bit BGRA, BGR or grey), read where it lies; a live frame
  // is read with the one pass its stream gives it (QrFrameStream), a photo with both.
  static std::optional<QString> analyze(const cv::Mat& pixelBuffer,
                                        QrCodeReader::Passes passes = QrCodeReader::Passes::both);
  // Reads the picked image files, at most maxConcurrentReads at once and in the order picked, until
  // one gives a code; the first code found ends the search. Blocks until then: call it off the main thread.
  static std::optional<QString> analyzePickerResults(const QList<QUrl>& results, int64_t maxConcurrentReads);
  // The picked file's image; empty with *error set ("NoData" -1: nothing to read, "DecodeFail" -2: not
  // an image).
  static cv::Mat cgImage(const QUrl& from, QString* error);
  // The payment JSON of the first reader text whose first line holds "BCD", even when that payload is
  // too short; absent when no text has the tag.
  static std::optional<QString> parseResults(const std::vector<std::string>& texts);
  // The payment JSON of an EPC payload (line breaks LF or CRLF); absent with fewer than 11 lines.
  static std::optional<QString> buildPaymentJson(const QString& payload);

 private:
  static std::optional<QString> read(const QrCodeReader::Pixels& pixels, const char* form,
                                     QrCodeReader::Passes passes = QrCodeReader::Passes::both);
};

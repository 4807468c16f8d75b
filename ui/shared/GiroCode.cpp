/*
 * Finds an EPC payment code among the texts a QR reader returns and renders it as the payment
 * JSON. The analyze overloads check the running scan configuration, build a QrCodeReader pixel
 * view and go through read, which traces a reader failure and passes the texts to parseResults.
 * parseResults takes the first text tagged BCD, and buildPaymentJson lays its lines into fixed
 * keys. analyzePickerResults runs analyze on decoded picked files on worker threads that share one
 * PickerSearch, and returns only after every thread is joined.
 */
#include "ui/shared/GiroCode.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageCodec.h"
#include "ui/shared/SdkError.h"

namespace {

constexpr int kPayloadLines = 11;

bool paymentCodesAllowed() {
  // True only when the current scan configuration is a PhotoPaymentConfiguration with
  // allowGiroCode set; any other configuration, or none, gives false.
  const auto* config = qobject_cast<PhotoPaymentConfiguration*>(CurrentValues::currentScanConfiguration());
  return config && config->allowGiroCode;
}

// A JSON string's content: the named escapes for backslash, quote, line feed, carriage return and tab,
// \u00XX for every other control character, which strict JSON parsers refuse raw.
QString escaped(const QString& value) {
  QString text;
  text.reserve(value.size());
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '\\':
        text += QStringLiteral("\\\\");
        break;
      case '"':
        text += QStringLiteral("\\\"");
        break;
      case '\n':
        text += QStringLiteral("\\n");
        break;
      case '\r':
        text += QStringLiteral("\\r");
        break;
      case '\t':
        text += QStringLiteral("\\t");
        break;
      default:
        if (c.unicode() < 0x20) {
          static constexpr char kHexDigits[] = "0123456789ABCDEF";
          text += QStringLiteral("\\u00") + QLatin1Char(kHexDigits[c.unicode() >> 4]) +
                  QLatin1Char(kHexDigits[c.unicode() & 0xF]);
        } else {
          text += c;
        }
    }
  }
  return text;
}

// One JSON member line: with indent "  ", key Amount and value 12.34 it gives   "Amount": "12.34",
// followed by a line feed; last drops the comma.
QString member(const QString& indent, const QString& key, const QString& value, bool last = false) {
  return indent + '"' + key + "\": \"" + escaped(value) + '"' + (last ? "" : ",") + '\n';
}

// Each read of the picker search: its result once done.
struct PickerSearch {
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<bool> cancelled{false};
  // Readers started and not yet finished; it changes only under mutex, and the waiting caller
  // compares it with its value before the wait.
  int running = 0;
  std::optional<QString> found;
};

}  // namespace

std::optional<QString> GiroCode::analyze(const QImage& image) {
  if (!paymentCodesAllowed()) return std::nullopt;
  QrCodeReader::Pixels pixels;
  // Declared outside the switch so a converted copy outlives pixels, which points into its bits
  // until read returns.
  QImage converted;
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      pixels = {image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()),
                QrCodeReader::PixelFormat::bgrx};
      break;
    case QImage::Format_Grayscale8:
      pixels = {image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()),
                QrCodeReader::PixelFormat::lum};
      break;
    default:
      converted = image.convertToFormat(QImage::Format_RGB32);
      pixels = {converted.constBits(), converted.width(), converted.height(),
                static_cast<int>(converted.bytesPerLine()), QrCodeReader::PixelFormat::bgrx};
      break;
  }
  return read(pixels, "cgImage");
}

std::optional<QString> GiroCode::analyze(const cv::Mat& pixelBuffer, QrCodeReader::Passes passes) {
  if (!paymentCodesAllowed()) return std::nullopt;
  return read(QrCodeReader::view(pixelBuffer), "pixelBuffer", passes);
}

std::optional<QString> GiroCode::read(const QrCodeReader::Pixels& pixels, const char* form,
                                      QrCodeReader::Passes passes) {
  std::vector<std::string> texts;
  std::string error;
  if (!QrCodeReader::read(pixels, texts, &error, passes)) {
    SdkError::trace(QStringLiteral("GiroCode analyze(%1) error: ").arg(QLatin1String(form)) +
                    QString::fromStdString(error));
    return std::nullopt;
  }
  return parseResults(texts);
}

std::optional<QString> GiroCode::analyzePickerResults(const QList<QUrl>& results, int64_t maxConcurrentReads) {
  if (results.isEmpty()) return std::nullopt;
  // Reads run at once, clamped between 1 and the number of files: a limit of 0 with 5 files gives
  // 1, a limit of 10 gives 5.
  const qsizetype width = static_cast<qsizetype>(std::clamp<int64_t>(maxConcurrentReads, 1, results.size()));
  PickerSearch search;
  std::vector<std::thread> readers;
  // The caller holds the mutex from here on except while waiting, so no reader can decrement
  // running or notify before the caller waits.
  std::unique_lock lock(search.mutex);
  qsizetype next = 0;
  const auto start = [&](const QUrl& url) {
    ++search.running;
    readers.emplace_back([&search, url] {
      std::optional<QString> json;
      if (!search.cancelled) {
        QString error;
        const cv::Mat image = cgImage(url, &error);
        if (image.empty()) {
          SdkError::trace("GiroCodeAnalyzer analyze from PHPickerResult had an error: " + error);
        } else if (!search.cancelled) {
          json = analyze(image);
        }
      }
      std::lock_guard done(search.mutex);
      // The first reader to finish with a code wins, which need not be the earliest picked file; a
      // later code is dropped.
      if (json && !search.found) {
        search.found = json;
        search.cancelled = true;
      }
      --search.running;
      search.finished.notify_all();
    });
  };
  while (next < width) start(results[next++]);
  // A read that ends without a code makes room for the next photo in picking order.
  while (search.running > 0) {
    const int before = search.running;
    // The predicate also absorbs spurious wake-ups: the wait ends only when running has dropped
    // below its value before this wait.
    search.finished.wait(lock, [&] { return search.running < before; });
    while (!search.found && next < results.size() && search.running < width) start(results[next++]);
  }
  lock.unlock();
  // Threads are joined after the lock is released, so search, which every reader references,
  // outlives all of them.
  for (std::thread& reader : readers) reader.join();
  return search.found;
}

cv::Mat GiroCode::cgImage(const QUrl& from, QString* error) {
  const std::optional<QByteArray> data = ImageCodec::readFile(from.toLocalFile());
  if (!data || data->isEmpty()) {
    if (error) *error = QStringLiteral("Error Domain=NoData Code=-1");
    return cv::Mat();
  }
  cv::Mat image = ImageCodec::decode(*data);
  if (image.empty() && error) *error = QStringLiteral("Error Domain=DecodeFail Code=-2");
  return image;
}

std::optional<QString> GiroCode::parseResults(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    const QString payload = QString::fromStdString(text);
    const QString firstLine = payload.section('\n', 0, 0).trimmed();
    // The trimmed first line only has to contain BCD somewhere; the first such text is returned
    // even when buildPaymentJson then declines it.
    if (!firstLine.isEmpty() && firstLine.contains(QStringLiteral("BCD"))) return buildPaymentJson(payload);
  }
  return std::nullopt;
}

std::optional<QString> GiroCode::buildPaymentJson(const QString& payload) {
  QString unified = payload;
  // CRLF becomes LF first so the split gives the same line indexes for both line endings.
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList lines = unified.split('\n');
  if (lines.size() < kPayloadLines) return std::nullopt;
  const QString bic = lines[4].trimmed();
  const QString name = lines[5].trimmed();
  const QString iban = lines[6].trimmed().remove(' ');
  const QString amountLine = lines[7].trimmed();
  const QString amount = amountLine.size() < 3 ? QString() : amountLine.mid(3);
  const QString reference = (lines[9] + ' ' + lines[10]).trimmed();

  QString json = QStringLiteral("{\n  \"Address\": {\n");
  // The address fields are always empty strings; only BIC and IBAN are filled, inside the Bank
  // array.
  for (const char* key : {"Name1", "Name2", "Name3", "Zipcode", "City", "Street", "Phone", "CustomerId"})
    json += member(QStringLiteral("    "), QLatin1String(key), QString());
  json += QStringLiteral("    \"Bank\": [{\"BIC\": \"") + escaped(bic) + QStringLiteral("\", \"IBAN\": \"") +
          escaped(iban) + QStringLiteral("\"}]\n  },\n");
  json += member(QStringLiteral("  "), QStringLiteral("Date"), QString());
  json += member(QStringLiteral("  "), QStringLiteral("Amount"), amount);
  json += member(QStringLiteral("  "), QStringLiteral("InvoiceId"), QString());
  json += member(QStringLiteral("  "), QStringLiteral("Reference"), reference);
  json += member(QStringLiteral("  "), QStringLiteral("SEPACreditor"), name, true);
  return json + '}';
}

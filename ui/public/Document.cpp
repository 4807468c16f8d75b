/*
 * Works out an image's kind from its extension and sends it to the core either as a new stack or
 * as an added page. loadFromUrl and loadFromData share the path: PDF and unknown kinds are
 * refused, HEIC, TIFF and WebP are decoded and re-encoded as JPEG, and the other images are
 * checked and passed on as they are. The remaining methods validate raw enum values and wrap the
 * core's page count, its PDF and image writers and its JPEG export.
 */
#include "ui/public/Document.h"

#include <QFileInfo>

#include <span>

#include "ui/shared/ImageCodec.h"
#include "ui/shared/SdkError.h"

namespace {

// Error codes set on refusal: 1 when a file to add is missing, 7 for every other refusal.
constexpr int kFileNotFound = 1;
constexpr int kRefused = 7;

const QString kPDFRefused = QStringLiteral("pdf is only supported in dataextraction package, use DocumentDataReader");
const QString kNotSupported = QStringLiteral("filetype not supported");
const QString kDataEmpty = QStringLiteral("data is empty");
const QString kNotDecoded = QStringLiteral("image could not be decoded");

enum class Target { newStack, addPages };

// A view of the array's bytes without a copy; it is valid only while data is alive and unchanged.
std::span<const uint8_t> bytesOf(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

// The extension without dots, white space and newlines at its ends.
QString trimmedExtension(const QString& extension) {
  // Trims dots and white space from both ends only, so ".tif. " gives "tif" and "tar.gz" stays
  // whole.
  qsizetype begin = 0;
  qsizetype end = extension.size();
  const auto trimmable = [](QChar c) { return c == '.' || c.isSpace(); };
  while (begin < end && trimmable(extension[begin])) ++begin;
  while (end > begin && trimmable(extension[end - 1])) --end;
  return extension.mid(begin, end - begin);
}

// The word that names a converted kind in its messages.
QString messageWord(Document::FileKind kind) {
  // Called only for converted kinds, so the default branch is reached for WebP.
  switch (kind) {
    case Document::FileKind::heic:
      return QStringLiteral("HEIC");
    case Document::FileKind::tiff:
      return QStringLiteral("Tiff");
    default:
      return QStringLiteral("WebP");
  }
}

bool isConverted(Document::FileKind kind) {
  return kind == Document::FileKind::heic || kind == Document::FileKind::tiff || kind == Document::FileKind::webp;
}

// Hands a HEIC, TIFF or WebP image (empty when it could not be decoded) to the core as JPEG.
bool loadConverted(const cv::Mat& image, Document::FileKind kind, Target target) {
  // An empty matrix means decoding failed, so nothing reaches the core.
  if (image.empty()) return SdkError::set(kRefused, messageWord(kind) + " image initialization failed");
  const std::optional<QByteArray> jpeg = ImageCodec::jpeg(image);
  if (!jpeg) return SdkError::set(kRefused, messageWord(kind) + " image conversion to JPEG data failed");
  // An encoded but empty result is refused as empty data.
  if (jpeg->isEmpty()) return SdkError::set(kRefused, kDataEmpty);
  CoreApi& core = CoreApi::current();
  // The core is told the bytes are "jpg", whatever the source kind was.
  return target == Target::addPages ? core.libAddPage(bytesOf(*jpeg), "jpg") : core.libLoad(bytesOf(*jpeg), "jpg");
}

bool loadFromUrl(const QUrl& fileUrl, Target target) {
  const QString path = fileUrl.toLocalFile();
  // The kind comes from the suffix after the last dot: scan.final.PNG gives PNG, and a name with
  // no dot gives notSupported.
  const Document::FileKind kind = Document::fileType(QFileInfo(path).suffix());
  // Converted kinds are decoded and encoded here for both targets, before the core sees them.
  if (isConverted(kind)) return loadConverted(ImageCodec::decodeFile(path), kind, target);
  if (kind == Document::FileKind::pdf) return SdkError::set(kRefused, kPDFRefused);
  if (kind != Document::FileKind::image) return SdkError::set(kRefused, kNotSupported);
  // A new stack lets the core check the file: it loads it in the background.
  if (target == Target::newStack) return CoreApi::current().libLoadFile(path.toStdString());
  // Adding a page gets no background check, so existence and decodability are tested first: a
  // missing path gives code 1, an undecodable one code 7.
  if (!QFileInfo(path).isFile()) return SdkError::set(kFileNotFound, "file not found: " + path);
  if (ImageCodec::decodeFile(path).empty()) return SdkError::set(kRefused, kNotDecoded);
  return CoreApi::current().libAddPageFile(path.toStdString());
}

bool loadFromData(const QByteArray& data, const QString& fileExtension, Target target) {
  const Document::FileKind kind = Document::fileType(fileExtension);
  if (kind == Document::FileKind::pdf) return SdkError::set(kRefused, kPDFRefused);
  if (isConverted(kind)) {
    // Empty data is refused before decoding for every accepted kind.
    if (data.isEmpty()) return SdkError::set(kRefused, kDataEmpty);
    return loadConverted(ImageCodec::decode(data), kind, target);
  }
  if (kind != Document::FileKind::image) return SdkError::set(kRefused, kNotSupported);
  if (data.isEmpty()) return SdkError::set(kRefused, kDataEmpty);
  if (ImageCodec::decode(data).empty()) return SdkError::set(kRefused, kNotDecoded);
  // The core gets the extension trimmed and in lower case: " .PNG" becomes "png".
  const std::string extension = trimmedExtension(fileExtension).toLower().toStdString();
  CoreApi& core = CoreApi::current();
  return target == Target::addPages ? core.libAddPage(bytesOf(data), extension) : core.libLoad(bytesOf(data), extension);
}

}  // namespace

std::optional<Document::PDFPageFormat> Document::pdfPageFormat(int64_t rawValue) {
  // Raw values 0 to 8 are cases; 9 or -1 give absent.
  if (rawValue < 0 || rawValue > static_cast<int64_t>(PDFPageFormat::legalLandscape)) return std::nullopt;
  return static_cast<PDFPageFormat>(rawValue);
}

std::optional<Document::PageSourceType> Document::pageSourceType(int64_t rawValue) {
  if (rawValue < 0 || rawValue > static_cast<int64_t>(PageSourceType::cutWithoutFilter)) return std::nullopt;
  return static_cast<PageSourceType>(rawValue);
}

// Matches the trimmed extension in any case: "jpeg" and ".JPG" are both image, and "tif" and
// "TIFF" are both tiff.
Document::FileKind Document::fileType(const QString& extension) {
  const QString upper = trimmedExtension(extension).toUpper();
  if (upper == "BMP" || upper == "JPEG" || upper == "JPG" || upper == "PNG") return FileKind::image;
  if (upper == "PDF") return FileKind::pdf;
  if (upper == "HEIC") return FileKind::heic;
  if (upper == "TIF" || upper == "TIFF") return FileKind::tiff;
  if (upper == "XML") return FileKind::xml;
  if (upper == "WEBP") return FileKind::webp;
  return FileKind::notSupported;
}

bool Document::loadFile(const QUrl& fileUrl) { return loadFromUrl(fileUrl, Target::newStack); }

bool Document::loadFile(const QByteArray& data, const QString& fileExtension) {
  return loadFromData(data, fileExtension, Target::newStack);
}

bool Document::addPageFile(const QUrl& fileUrl) { return loadFromUrl(fileUrl, Target::addPages); }

bool Document::addPage(const QByteArray& data, const QString& fileExtension) {
  return loadFromData(data, fileExtension, Target::addPages);
}

qint64 Document::pageCount() { return CoreApi::current().libNPages(); }

std::optional<QUrl> Document::writePDF(const QUrl& folderUrl, const QString& fileName, bool overwrite,
                                       PDFPageFormat pageFormat, int32_t maxSizeKB) {
  // The core gets the format's raw number and maxSizeKB unchanged; an absent path is its failure.
  const std::optional<std::string> path =
      CoreApi::current().libWritePDF(folderUrl.toLocalFile().toStdString(), fileName.toStdString(), overwrite,
                                     static_cast<int>(pageFormat), maxSizeKB);
  if (!path) return std::nullopt;
  return QUrl::fromLocalFile(QString::fromStdString(*path));
}

std::optional<QUrl> Document::writeImage(int32_t page, const QUrl& fileUrl) {
  const std::optional<std::string> path = CoreApi::current().libWriteImage(page, fileUrl.toLocalFile().toStdString());
  if (!path) return std::nullopt;
  return QUrl::fromLocalFile(QString::fromStdString(*path));
}

std::optional<CoreBytes> Document::getImage(int32_t page, PageSourceType pageSourceType) {
  CoreBytes jpeg;
  // The core fills jpeg; on failure it is dropped and absent is returned.
  if (!CoreApi::current().libGetImage(page, &jpeg, static_cast<int>(pageSourceType))) return std::nullopt;
  return jpeg;
}

bool Document::loadJPEGData(const QByteArray& data) {
  // Empty bytes are refused before the core is called.
  if (data.isEmpty()) return SdkError::set(kRefused, kDataEmpty);
  return CoreApi::current().libLoadOrgJPEGFile(bytesOf(data));
}

bool Document::loadDocFileMemory(const QByteArray& data, int pageCount) {
  if (data.isEmpty()) return SdkError::set(kRefused, kDataEmpty);
  // The data is declared a PDF of pageCount pages; the count is not checked here.
  return CoreApi::current().libLoadDocFileMemory(bytesOf(data), kDocumentTypePDF, pageCount);
}

QUrl Document::writePDFWithFileUrl(const QUrl& folderUrl, const QString& fileName, bool overwrite, qint64 pageFormat,
                                   qint32 maxSizeKB) {
  // An out-of-range raw format gives an empty URL without a core call, as does a failed write.
  const std::optional<PDFPageFormat> format = pdfPageFormat(pageFormat);
  if (!format) return QUrl();
  return writePDF(folderUrl, fileName, overwrite, *format, maxSizeKB).value_or(QUrl());
}

QByteArray Document::getImageWithPage(qint32 page, qint64 pageSourceType) {
  const std::optional<PageSourceType> source = Document::pageSourceType(pageSourceType);
  if (!source) return QByteArray();
  const std::optional<CoreBytes> jpeg = getImage(page, *source);
  if (!jpeg) return QByteArray();
  // The copy is taken before jpeg goes out of scope.
  return QByteArray(reinterpret_cast<const char*>(jpeg->data()), static_cast<qsizetype>(jpeg->size()));
}

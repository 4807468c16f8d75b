// Documents without a screen: fills the core's page stack from image files or image data, adds pages,
// counts them, writes the stack as a PDF, writes a page as an image file and hands a page out as JPEG.
// Class-level operations only; every one runs synchronously on the caller's thread. A refused call
// sets the SDK's last error (code 1 for a missing file, 7 for every other refusal), which the host
// reads through VelunoraSDK. PDF files are the business of DocumentDataReader.
//
// Hosts that call by name find the operations as invokable methods under the names of the class's
// messages ("loadFileWithFileUrl", "pageCount", ...), on any instance (it holds nothing).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

#include "platform/coreapi/CoreApi.h"

class Document : public QObject {
  Q_OBJECT
 public:
  // What a file extension stands for; the numbers are the interface.
  enum class FileKind : int {
    image = 0,  // BMP, JPEG, JPG, PNG: the core takes them as they are
    pdf = 1,
    heic = 2,  // HEIC, TIFF and WebP are converted to JPEG first
    tiff = 3,
    notSupported = 4,
    xml = 5,
    webp = 6,
  };
  // The page size of a written PDF; the raw value is the core's page-format number.
  enum class PDFPageFormat : int64_t {
    imageSize = 0,
    a4Portrait = 1,
    a4Landscape = 2,
    a5Portrait = 3,
    a5Landscape = 4,
    letterPortrait = 5,
    letterLandscape = 6,
    legalPortrait = 7,
    legalLandscape = 8,
  };
  // Which picture of a page getImage hands out; the raw value is the core's source number.
  enum class PageSourceType : int64_t {
    original = 0,          // the photo as taken
    processed = 1,         // cut and filtered
    cutWithoutFilter = 2,  // cut, no filter
  };
  // The core's document type of a PDF (libLoadDocFile, libLoadDocFileMemory).
  static constexpr int kDocumentTypePDF = 1;

  // Absent for a raw value outside the enumeration.
  static std::optional<PDFPageFormat> pdfPageFormat(int64_t rawValue);
  static std::optional<PageSourceType> pageSourceType(int64_t rawValue);

  // The kind of an extension: trimmed of dots, white space and newlines at both ends, any case.
  static FileKind fileType(const QString& extension);

  // A new stack from the image file at fileUrl.
  static bool loadFile(const QUrl& fileUrl);
  // A new stack from image data whose format the extension names.
  static bool loadFile(const QByteArray& data, const QString& fileExtension);
  // Adds the image file's page to the stack.
  static bool addPageFile(const QUrl& fileUrl);
  // Adds a page from image data.
  static bool addPage(const QByteArray& data, const QString& fileExtension);
  Q_INVOKABLE static qint64 pageCount();
  // Writes the stack as fileName in the folder; the written file, or absent.
  static std::optional<QUrl> writePDF(const QUrl& folderUrl, const QString& fileName, bool overwrite,
                                      PDFPageFormat pageFormat, int32_t maxSizeKB);
  // Writes page (1-based) as an image file; the written file, or absent.
  static std::optional<QUrl> writeImage(int32_t page, const QUrl& fileUrl);
  // The page (1-based) as JPEG bytes, taken over from the core without a copy; absent on failure.
  static std::optional<CoreBytes> getImage(int32_t page, PageSourceType pageSourceType);

  // A new stack from a photo's JPEG bytes (the edit screen's import).
  static bool loadJPEGData(const QByteArray& data);
  // Hands a PDF of pageCount pages to the core as the stack's native document.
  static bool loadDocFileMemory(const QByteArray& data, int pageCount);

  Q_INVOKABLE explicit Document(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE static bool loadFileWithFileUrl(const QUrl& fileUrl) { return loadFile(fileUrl); }
  Q_INVOKABLE static bool loadFileWithData(const QByteArray& data, const QString& fileExtension) {
    return loadFile(data, fileExtension);
  }
  Q_INVOKABLE static bool addPageFileWithFileUrl(const QUrl& fileUrl) { return addPageFile(fileUrl); }
  Q_INVOKABLE static bool addPageWithData(const QByteArray& data, const QString& fileExtension) {
    return addPage(data, fileExtension);
  }
  // An empty URL for absent, also for a page format outside the enumeration.
  Q_INVOKABLE static QUrl writePDFWithFileUrl(const QUrl& folderUrl, const QString& fileName, bool overwrite,
                                              qint64 pageFormat, qint32 maxSizeKB);
  Q_INVOKABLE static QUrl writeImageWithPage(qint32 page, const QUrl& fileUrl) {
    return writeImage(page, fileUrl).value_or(QUrl());
  }
  // Empty bytes for absent (a copy: a caller by name cannot take the core's buffer over).
  Q_INVOKABLE static QByteArray getImageWithPage(qint32 page, qint64 pageSourceType);
};

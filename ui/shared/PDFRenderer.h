// The public layer's bridge from PDF files to the core: renders pages (on white, longer side 4000
// pixels) to search them for a payment code, to preview the first page, and to have every page's text
// recognised before the core takes the PDF as its native document; unlocks password-protected PDFs for
// DocumentDataReader. Class-level operations, synchronous on the caller's thread; one rendered page is
// alive at a time. Problems the host should see become the SDK's last error (7, 12); the rest is traced.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

class PdfDocument;

class PDFRenderer {
 public:
  // Pixels of a rendered page's longer side.
  static constexpr int kThumbnailLongSide = 4000;
  // Pages read of one document: a longer PDF is refused at once, for text (code 7) and for the payment
  // code search alike, so that no document keeps its caller for hours.
  static constexpr int kMaxPages = 100;

  // True when the PDF at url has more than kMaxPages pages, which the SDK's last error (7) then says;
  // counts the pages without rendering one. False when it has no more or cannot be opened or is locked
  // (what reads it reports that).
  static bool isOverlong(const QUrl& url);

  // The payment JSON of the first page (in order) that carries an accepted code; absent otherwise and
  // for a PDF of more than kMaxPages pages.
  static std::optional<QString> detectGiroCode(const QUrl& url);

  struct FirstPage {
    QImage image;       // null when absent
    int pageCount = 0;  // 0 when absent
  };
  static FirstPage renderFirstPage(const QUrl& url);

  struct Rendered {
    int pageCount = 0;
    bool failed = true;
  };
  // Unlocks document (null: could not be opened) with password when needed and has every page's text
  // recognised as the page texts 1 to n; name says where the document came from in messages.
  static Rendered renderDocument(PdfDocument* document, const QString& name, const std::optional<QString>& password);
  // Renders page index (0-based) and has its text recognised as page index + 1. The page never waited
  // in the core's recognition queue: the core's answer that the queue was empty does not become the
  // last error.
  static void renderPage(const PdfDocument& document, int index);
  // renderDocument for the file, then the file as the core's native document (from memory when the
  // core cannot take the path).
  static bool renderFile(const QUrl& url, const std::optional<QString>& password);
  // The PDF bytes as the core's native document of pageCount pages; caller names the operation in traces.
  static bool loadDocFileMemory(const QByteArray& data, int pageCount, const QString& caller);
};

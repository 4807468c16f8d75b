/*
 * Opens PDFs and feeds their pages to the core. isOverlong and detectGiroCode check a file before
 * import, and renderFirstPage gives a preview image. renderFile unlocks a document, passes each
 * page's thumbnail to WorkerOCR's recognition, then registers the document with the core by path,
 * falling back to its bytes in memory. Refusals and open failures are set as SdkError codes with
 * text, while other problems are only traced. The page loops in detectGiroCode and renderDocument
 * end early once WorkerOCR reports it is stopping.
 */
#include "ui/shared/PDFRenderer.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

#include "platform/coreapi/CoreApi.h"
#include "platform/pdf/PdfDocument.h"
#include "ui/public/Document.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/ImageCodec.h"
#include "ui/shared/SdkError.h"
#include "ui/shared/WorkerOCR.h"

namespace {

constexpr int kCannotOpen = 7;
constexpr int kPassword = 12;

const QString kPasswordEmpty = QStringLiteral("Password is empty. Please provide a valid password.");
const QString kPasswordInvalid = QStringLiteral("The entered password is invalid.");

// What the core's finish of a written page says when its recognition queue is empty.
constexpr int kPdfRendererQueueEmptyCode = 2;
const std::string kPdfRendererQueueEmptyText = "OCRPageReadFinish Queue war leer";

// The rendered page's pixels as the recogniser takes them (BGRA on this machine), without a copy.
cv::Mat pixelsOf(const QImage& image) {
  // The Mat uses the image's own buffer and row stride, so the page image must stay alive while
  // the recogniser reads it.
  return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                 static_cast<size_t>(image.bytesPerLine()));
}

// The refusal of a document longer than PDFRenderer::kMaxPages; name says where it came from.
void refuseOverlongPdf(const QString& name, int pages) {
  SdkError::set(kCannotOpen, QStringLiteral("PDFDocument from %1 has %2 pages, at most %3 can be read")
                                 .arg(name)
                                 .arg(pages)
                                 .arg(PDFRenderer::kMaxPages));
}

}  // namespace

bool PDFRenderer::isOverlong(const QUrl& url) {
  const std::unique_ptr<PdfDocument> document = PdfDocument::open(url.toLocalFile());
  // A file that cannot be opened does not count as overlong. Only an opened document with more
  // than kMaxPages pages is refused, and the refusal is recorded.
  if (!document || document->pageCount() <= kMaxPages) return false;
  refuseOverlongPdf("url: " + url.toString(), document->pageCount());
  return true;
}

std::optional<QString> PDFRenderer::detectGiroCode(const QUrl& url) {
  const std::unique_ptr<PdfDocument> document = PdfDocument::open(url.toLocalFile());
  if (!document) {
    SdkError::trace(QStringLiteral("PDFRenderer detectGiroCode can not load PDF Document"));
    return std::nullopt;
  }
  // Locked documents are not searched, because nothing is unlocked here.
  if (document->isLocked()) {
    SdkError::trace(QStringLiteral("PDFRenderer detectGiroCode PDF Document is encrypted, not yet supported for GiroCode"));
    return std::nullopt;
  }
  const int pages = document->pageCount();
  if (pages > kMaxPages) {
    SdkError::trace(QStringLiteral("PDFRenderer detectGiroCode PDF Document has %1 pages, more than %2: not searched")
                        .arg(pages)
                        .arg(kMaxPages));
    return std::nullopt;
  }
  // The pages left would hold the library's end back.
  for (int i = 0; i < pages && !WorkerOCR::stopping(); ++i) {
    const QImage page = document->thumbnail(i, kThumbnailLongSide);
    if (page.isNull()) {
      SdkError::trace(QStringLiteral("PDFRenderer detectGiroCode page %1 is nil").arg(i));
      continue;
    }
    if (std::optional<QString> json = GiroCode::analyze(page)) return json;
  }
  return std::nullopt;
}

PDFRenderer::FirstPage PDFRenderer::renderFirstPage(const QUrl& url) {
  const std::unique_ptr<PdfDocument> document = PdfDocument::open(url.toLocalFile());
  if (!document) {
    SdkError::trace(QStringLiteral("PDFRenderer renderFirstPage can not load PDF Document"));
    return {};
  }
  if (document->isLocked()) {
    SdkError::trace(
        QStringLiteral("PDFRenderer renderFirstPage PDF Document is encrypted, not yet supported for GiroCode"));
    return {};
  }
  if (document->pageCount() == 0) {
    SdkError::trace(QStringLiteral("PDFRenderer renderFirstPage PDF Document pageCount is 0"));
    return {};
  }
  QImage first = document->thumbnail(0, kThumbnailLongSide);
  if (first.isNull()) {
    SdkError::trace(QStringLiteral("PDFRenderer renderFirstPage page is nil"));
    return {};
  }
  // Carries the document's total page count along with the first page's image.
  return {std::move(first), document->pageCount()};
}

PDFRenderer::Rendered PDFRenderer::renderDocument(PdfDocument* document, const QString& name,
                                                  const std::optional<QString>& password) {
  if (!document) {
    SdkError::set(kCannotOpen, "PDFDocument from " + name + " could not be loaded");
    return {};
  }
  if (document->isLocked()) {
    // For a locked document, a missing password and an empty one both give the empty-password
    // message, and a wrong non-empty one gives the invalid message.
    if (!password) {
      SdkError::set(kPassword, kPasswordEmpty);
      return {};
    }
    if (!document->unlock(*password)) {
      SdkError::set(kPassword, password->isEmpty() ? kPasswordEmpty : kPasswordInvalid);
      return {};
    }
  }
  const int pages = document->pageCount();
  // For example, a document with exactly kMaxPages pages is rendered, but one page more and
  // nothing is rendered.
  if (pages > kMaxPages) {
    refuseOverlongPdf(name, pages);
    return {};
  }
  for (int i = 0; i < pages; ++i) {
    if (WorkerOCR::stopping()) {
      // The pages left would hold the library's end back; the document's text is incomplete.
      SdkError::trace(QStringLiteral("PDFRenderer renderDocument() %1 stopped before page %2: the library shuts down")
                          .arg(name)
                          .arg(i + 1));
      return {};
    }
    renderPage(*document, i);
  }
  return {pages, false};
}

void PDFRenderer::renderPage(const PdfDocument& document, int index) {
  // An out-of-range index is traced and the page is skipped.
  if (index < 0 || index >= document.pageCount()) {
    SdkError::trace(QStringLiteral("PDFRenderer renderFile() page %1 is nil").arg(index));
    return;
  }
  const QImage page = document.thumbnail(index, kThumbnailLongSide);
  if (page.isNull()) {
    SdkError::trace(QStringLiteral("PDFRenderer renderFile() page %1 thumbnail is nil").arg(index));
    return;
  }
  CoreApi& core = CoreApi::current();
  int codeBefore = 0;
  // The core's last error is saved before detection so that it can be put back.
  const std::string textBefore = core.libGetLastError(&codeBefore);
  // Pages are numbered from 1 for the recogniser.
  const bool written = WorkerOCR::runDetection(pixelsOf(page), static_cast<uint32_t>(index + 1));
  // The page is read before its document enters the stack, so it never waited in the core's queue and
  // the core's finish finds the queue empty. That is no news to the host: the error from before stays.
  int code = 0;
  // The saved error is restored only when the page was written and the core's error matches the
  // queue-empty code and text exactly. Any other error stays for the host.
  if (written && core.libGetLastError(&code) == kPdfRendererQueueEmptyText && code == kPdfRendererQueueEmptyCode)
    core.libSetLastError(codeBefore, textBefore);
}

bool PDFRenderer::renderFile(const QUrl& url, const std::optional<QString>& password) {
  const QString path = url.toLocalFile();
  const std::unique_ptr<PdfDocument> document = PdfDocument::open(path);
  const Rendered rendered = renderDocument(document.get(), "url: " + url.toString(), password);
  if (rendered.failed) return false;
  // The document is registered by path first, with the rendered page count.
  if (CoreApi::current().libLoadDocFile(path.toStdString(), Document::kDocumentTypePDF, rendered.pageCount)) return true;
  SdkError::trace(QStringLiteral("PDFRenderer renderFile() libLoadDocFile from path:%1 pageCount:%2 failed")
                      .arg(path)
                      .arg(rendered.pageCount));
  // If that fails, the file's bytes are read and handed to the core from memory; if the read
  // fails, the result is false.
  const std::optional<QByteArray> data = ImageCodec::readFile(path);
  if (!data) return false;
  return loadDocFileMemory(*data, rendered.pageCount, QStringLiteral("renderFile()"));
}

bool PDFRenderer::loadDocFileMemory(const QByteArray& data, int pageCount, const QString& caller) {
  // The caller's name goes into the trace so each fallback path can be told apart.
  if (Document::loadDocFileMemory(data, pageCount)) return true;
  SdkError::trace(QStringLiteral("PDFRenderer %1 libLoadDocFileMemory returned false pageCount:%2 dataCount:%3")
                      .arg(caller)
                      .arg(pageCount)
                      .arg(data.size()));
  return false;
}

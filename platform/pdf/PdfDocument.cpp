/*
 * Wraps a poppler-qt6 document for the PdfDocument interface. Both open overloads pass what
 * poppler loads through prepared(), which sets white paper and antialiasing, and they return null
 * when poppler loads nothing. Locking is asked of poppler on each call, so pageCount, pageSize and
 * thumbnail see pages only after unlock has succeeded. The message sink is process-wide: its
 * function pointer travels as an integer in poppler's closure and comes back through
 * forwardPopplerMessage.
 */
#include "platform/pdf/PdfDocument.h"

#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<Poppler::Document> prepared(std::unique_ptr<Poppler::Document> document) {
  // A null load passes through, so open can return null in turn.
  if (!document) return nullptr;
  document->setPaperColor(Qt::white);
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  return document;
}

// Poppler's debug function: the sink travels in the closure.
void forwardPopplerMessage(const QString& message, const QVariant& closure) {
  // Turns the integer stored by setMessageSink back into the function pointer and calls it.
  reinterpret_cast<PdfDocument::MessageSink>(closure.value<quintptr>())(message);
}

}  // namespace

void PdfDocument::setMessageSink(MessageSink sink) {
  // Replaces the debug function for the whole process and not only for one document.
  Poppler::setDebugErrorFunction(&forwardPopplerMessage, QVariant::fromValue(reinterpret_cast<quintptr>(sink)));
}

PdfDocument::PdfDocument(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}

PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::open(const QString& path) {
  std::unique_ptr<Poppler::Document> document = prepared(Poppler::Document::load(path));
  if (!document) return nullptr;
  return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

std::unique_ptr<PdfDocument> PdfDocument::open(const QByteArray& data) {
  std::unique_ptr<Poppler::Document> document = prepared(Poppler::Document::loadFromData(data));
  if (!document) return nullptr;
  return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(document)));
}

// Poppler reports a locked document as not encrypted: it has not read the encryption yet.
bool PdfDocument::isEncrypted() const { return m_document->isLocked() || m_document->isEncrypted(); }

bool PdfDocument::isLocked() const { return m_document->isLocked(); }

bool PdfDocument::unlock(const QString& password) {
  // An unencrypted document or one already opened reports success without trying the password.
  if (!m_document->isLocked()) return true;
  // Poppler checks the owner password first and takes the first it is given: try each role alone.
  const QByteArray bytes = password.toUtf8();
  // The password is tried first as the user password. poppler's unlock returns true while the
  // document stays locked, so the owner attempt runs only after the user attempt has failed.
  if (m_document->unlock(QByteArray(), bytes)) m_document->unlock(bytes, QByteArray());
  return !m_document->isLocked();
}

// While locked this returns 0, which makes every index checked against pageCount invalid.
int PdfDocument::pageCount() const { return m_document->isLocked() ? 0 : m_document->numPages(); }

QSizeF PdfDocument::pageSize(int index) const {
  if (index < 0 || index >= pageCount()) return QSizeF();
  const std::unique_ptr<Poppler::Page> page = m_document->page(index);
  // An index poppler cannot turn into a page also gives an empty size.
  return page ? page->pageSizeF() : QSizeF();
}

QImage PdfDocument::thumbnail(int index, int longSide) const {
  if (index < 0 || index >= pageCount() || longSide <= 0) return QImage();
  const std::unique_ptr<Poppler::Page> page = m_document->page(index);
  if (!page) return QImage();
  const QSizeF points = page->pageSizeF();
  const double longer = std::max(points.width(), points.height());
  // This rejects zero, negative, NaN and infinite page sizes before they reach the division.
  if (!(longer > 0) || !std::isfinite(longer)) return QImage();
  // PDF points are 1/72 inch. An 842-point A4 page at longSide 4000 renders at about 342 dpi,
  // which makes its 595-point side round to 2827 pixels.
  const double dpi = 72.0 * longSide / longer;
  const QImage image = page->renderToImage(dpi, dpi);
  if (image.isNull()) return QImage();
  // RGB32 has no alpha channel, so the white paper comes out opaque.
  return image.convertToFormat(QImage::Format_RGB32);
}

// A PDF opened for rendering (poppler-qt6): whether it is encrypted and still locked, unlocking with a
// password, its pages and their sizes, and a page rendered on white paper with its longer side at a
// given number of pixels. One thread at a time per document; documents share nothing.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace Poppler {
class Document;
}

class PdfDocument {
 public:
  // Receives poppler's own error and debug messages ("Error: Incorrect password"), which otherwise go
  // to standard error. Process-wide; set it once at start-up, before documents are opened on other
  // threads. sink must not be null.
  using MessageSink = void (*)(const QString& message);
  static void setMessageSink(MessageSink sink);

  // The document, or null when the file cannot be read or is no PDF.
  static std::unique_ptr<PdfDocument> open(const QString& path);
  static std::unique_ptr<PdfDocument> open(const QByteArray& data);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  bool isEncrypted() const;
  // Encrypted and not opened with a password yet: no page can be read.
  bool isLocked() const;
  // Opens a locked document with password as owner or user password; true when it is open now.
  bool unlock(const QString& password);
  // 0 while locked.
  int pageCount() const;
  // The page's size in points (its crop box, which is its media box unless the file crops it); empty
  // when there is no page at index (0-based).
  QSizeF pageSize(int index) const;
  // The page rendered on white with its longer side longSide pixels and the shorter in proportion;
  // a null image when there is no such page or it cannot be rendered.
  QImage thumbnail(int index, int longSide) const;

 private:
  explicit PdfDocument(std::unique_ptr<Poppler::Document> document);
  std::unique_ptr<Poppler::Document> m_document;
};

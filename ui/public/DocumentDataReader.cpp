/*
 * Chooses the loading path by the file's kind: XML is refused, a PDF goes to PDFRenderer after the
 * stack is emptied, and images go through Document, with a file image then waiting for the core's
 * background load. The remaining calls pass on the core's text and analysis results, giving empty
 * text for absent, and hand an analysis configuration to the core.
 */
#include "ui/public/DocumentDataReader.h"

#include <QFileInfo>

#include "platform/coreapi/CoreApi.h"
#include "platform/pdf/PdfDocument.h"
#include "ui/public/AnalyzeConfiguration.h"
#include "ui/public/Document.h"
#include "ui/shared/PDFRenderer.h"
#include "ui/shared/SdkError.h"

namespace {

constexpr int kReaderRefused = 7;
const QString kXmlRefused = QStringLiteral("DocumentDataReader loadFile XML not yet supported");

// The core loads an image file in the background: the reader waits for it, so that a file that cannot be
// read answers false (its error names the file and why) and leaves an empty stack, not an empty page.
bool waitForFileLoad() {
  CoreApi& core = CoreApi::current();
  // On failure the core's code and reason are read before libInitScanStapel empties the stack, and
  // they become the SDK's error.
  if (core.libWaitForFileLoads()) return true;
  int code = 0;
  const std::string reason = core.libGetLastError(&code);
  core.libInitScanStapel();
  return SdkError::set(code, QString::fromStdString(reason));
}

}  // namespace

bool DocumentDataReader::loadFile(const QUrl& fileUrl, const std::optional<QString>& password) {
  switch (Document::fileType(QFileInfo(fileUrl.toLocalFile()).suffix())) {
    case Document::FileKind::xml:
      // Only traced, so the SDK's last error is not set.
      CoreApi::current().libInitScanStapel();
      SdkError::trace(kXmlRefused);
      return false;
    case Document::FileKind::pdf:
      CoreApi::current().libInitScanStapel();
      return PDFRenderer::renderFile(fileUrl, password);
    case Document::FileKind::image:
      // Waits only after Document accepted the file, since only then is a background load under
      // way.
      return Document::loadFile(fileUrl) && waitForFileLoad();
    default:
      return Document::loadFile(fileUrl);
  }
}

bool DocumentDataReader::loadFile(const QByteArray& data, const QString& fileExtension,
                                  const std::optional<QString>& password) {
  switch (Document::fileType(fileExtension)) {
    case Document::FileKind::xml:
      SdkError::trace(kXmlRefused);
      return false;
    case Document::FileKind::pdf: {
      // Empty data is refused before the stack is emptied, so the old stack stays.
      if (data.isEmpty()) return SdkError::set(kReaderRefused, QStringLiteral("data is empty"));
      CoreApi::current().libInitScanStapel();
      const std::unique_ptr<PdfDocument> document = PdfDocument::open(data);
      const PDFRenderer::Rendered rendered =
          PDFRenderer::renderDocument(document.get(), QStringLiteral("data"), password);
      if (rendered.failed) return false;
      // After rendering, the PDF bytes are given to the core as the native document with the
      // rendered page count.
      return PDFRenderer::loadDocFileMemory(data, rendered.pageCount, QStringLiteral("renderData()"));
    }
    default:
      return Document::loadFile(data, fileExtension);
  }
}

bool DocumentDataReader::addPageFile(const QUrl& fileUrl) { return Document::addPageFile(fileUrl); }

QString DocumentDataReader::getText(int32_t pageNumber) {
  return QString::fromStdString(CoreApi::current().libFulltextGetText(pageNumber).value_or(std::string()));
}

QString DocumentDataReader::analyze() {
  return QString::fromStdString(CoreApi::current().libAnalyze().value_or(std::string()));
}

bool DocumentDataReader::setAnalyzeConfiguration(const AnalyzeConfiguration& analyzeConfiguration) {
  return CoreApi::current().libAnalyzeConfig(analyzeConfiguration.flags, analyzeConfiguration.ownIBAN.toStdString());
}

bool DocumentDataReader::setAnalyzeConfigurationWithAnalyzeConfiguration(AnalyzeConfiguration* analyzeConfiguration) {
  // A null pointer returns false without a core call.
  return analyzeConfiguration && setAnalyzeConfiguration(*analyzeConfiguration);
}

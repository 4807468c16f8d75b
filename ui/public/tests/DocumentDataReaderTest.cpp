/*
 * Tests DocumentDataReader loading PDFs from a file and from memory, and the error code and text
 * it sets for passwords, broken, missing, XML, empty and oversized input. It also checks the
 * render-size limit, payment-code detection through PDFRenderer, how stopping the worker or the
 * library ends a PDF's page loops, PDF export checked with the qpdf and pdftotext tools, and
 * analysis through the core. Each test writes its input into its own temporary folder. The
 * recognition fixture provides the real core, a call log whose entries show what was rendered and
 * traced, and a controllable clock.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

#include "platform/barcode/tests/QrCodeImage.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/tests/PdfFixtures.h"
#include "ui/public/AnalyzeConfiguration.h"
#include "ui/public/Document.h"
#include "ui/public/DocumentDataReader.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/PDFRenderer.h"
#include "ui/shared/WorkerOCR.h"
#include "ui/shared/tests/RecognitionFixture.h"

namespace {

// Page text for the fixtures; later checks look for "Rechnung" and "DE89" in the recognised text.
const QStringList kInvoice = {"Rechnung Nr. 4711", "IBAN DE89 3704 0044 0532 0130 00", "Summe 12,50 EUR"};

QImage qrImage(const std::string& text) {
  const cv::Mat code = qr_test::codeImage(text, 400);
  // The QImage wraps the Mat's buffer using its row stride, and copy() gives it its own pixels so
  // the image outlives the local Mat.
  return QImage(code.data, code.cols, code.rows, static_cast<qsizetype>(code.step[0]), QImage::Format_Grayscale8).copy();
}

class DocumentDataReaderTest : public RecognitionTest {
 public:
  QString path(const QString& name) const { return folder.filePath(name); }
  QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
  // A failed open is reported as a test failure, but the caller still gets the (empty) result of
  // readAll.
  QByteArray bytes(const QString& name) const {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  // Pairs the core's last error code and text so one EXPECT_EQ compares both.
  std::pair<int, std::string> lastError() {
    int code = 0;
    const std::string text = real->libGetLastError(&code);
    return {code, text};
  }
  // Runs a shell tool; its exit code and output.
  static std::pair<int, QString> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merging stderr into stdout lets the tool's diagnostics appear in the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
  }

  // QTemporaryDir deletes the folder and its files when the fixture is destroyed.
  QTemporaryDir folder;
};

TEST_F(DocumentDataReaderTest, APdfIsRecognisedPageByPageAndBecomesTheStack) {
  ASSERT_TRUE(pdf_test::writePdf(path("invoice.pdf"), {pdf_test::a4(pdf_test::text(kInvoice)),
                                                       pdf_test::a4(pdf_test::text({"Seite zwei"}))}));
  ASSERT_TRUE(DocumentDataReader::loadFile(url("invoice.pdf"), std::nullopt)) << lastError().second;
  EXPECT_EQ(lastError(), std::make_pair(0, std::string())) << "pages read ahead of the load are no error";
  EXPECT_EQ(Document::pageCount(), 2);
  const std::vector<std::string> calls = log->calls();
  // The log entry "open 1 2827x4000" shows page 1 was rendered with its longer side at 4000 px.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "open 1 2827x4000"), calls.end()) << "rendered at 4000 px";
  const QString first = DocumentDataReader::getText(1);
  EXPECT_TRUE(first.contains("Rechnung")) << first.toStdString();
  EXPECT_TRUE(first.contains("DE89")) << first.toStdString();
  EXPECT_TRUE(DocumentDataReader::getText(2).contains("zwei"));
  // A page number of -1 is also accepted and here yields text that includes the first page's
  // content.
  EXPECT_TRUE(DocumentDataReader::getText(-1).contains("Rechnung"));

  // The same from memory.
  ASSERT_TRUE(DocumentDataReader::loadFile(bytes("invoice.pdf"), " PDF", QString("unused"))) << lastError().second;
  // The memory variant accepts the kind " PDF" with its space and capitals, and ignores a password
  // for an unencrypted file.
  EXPECT_EQ(lastError(), std::make_pair(0, std::string()));
  EXPECT_EQ(Document::pageCount(), 2);
  EXPECT_TRUE(DocumentDataReader::getText(1).contains("Rechnung"));

  // Pages read ahead leave the last error as they found it, not cleared.
  real->libSetLastError(7, "earlier");
  // Rendering directly with an error already set shows that reading pages ahead does not clear the
  // last error.
  const std::unique_ptr<PdfDocument> document = PdfDocument::open(path("invoice.pdf"));
  EXPECT_FALSE(PDFRenderer::renderDocument(document.get(), "invoice", std::nullopt).failed);
  EXPECT_EQ(lastError(), std::make_pair(7, std::string("earlier")));
}

TEST_F(DocumentDataReaderTest, PasswordsAndUnreadableFilesGiveTheirErrors) {
  ASSERT_TRUE(pdf_test::writePdf(path("plain.pdf"), {pdf_test::a4(pdf_test::text({"Geheim"}))}));
  ASSERT_TRUE(pdf_test::encrypt(path("plain.pdf"), path("locked.pdf"), "geheim"));
  QFile broken(path("broken.pdf"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("%PDF-1.4 this is not the rest of a PDF");
  broken.close();
  const std::string empty = "Password is empty. Please provide a valid password.";
  struct Case {
    QString file;
    std::optional<QString> password;
    int code;
    std::string text;
  };
  // A missing and an empty password give the same message; a wrong one differs. Broken and missing
  // files both give code 7 with the file's URL in the text.
  const std::vector<Case> cases = {
      {"locked.pdf", std::nullopt, 12, empty},
      {"locked.pdf", QString(""), 12, empty},
      {"locked.pdf", QString("falsch"), 12, "The entered password is invalid."},
      {"broken.pdf", std::nullopt, 7, "PDFDocument from url: " + url("broken.pdf").toString().toStdString() +
                                          " could not be loaded"},
      {"missing.pdf", std::nullopt, 7, "PDFDocument from url: " + url("missing.pdf").toString().toStdString() +
                                           " could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    EXPECT_FALSE(DocumentDataReader::loadFile(url(c.file), c.password));
    EXPECT_EQ(lastError(), std::make_pair(c.code, c.text));
  }
  EXPECT_FALSE(DocumentDataReader::loadFile(bytes("broken.pdf"), "pdf", std::nullopt));
  // Loading from memory names "data" in the message instead of a URL.
  EXPECT_EQ(lastError(), std::make_pair(7, std::string("PDFDocument from data could not be loaded")));

  ASSERT_TRUE(DocumentDataReader::loadFile(url("locked.pdf"), QString("geheim"))) << lastError().second;
  EXPECT_EQ(Document::pageCount(), 1);
  EXPECT_TRUE(DocumentDataReader::getText(1).contains("Geheim"));
  // A password given for an unencrypted PDF is ignored rather than refused.
  ASSERT_TRUE(DocumentDataReader::loadFile(url("plain.pdf"), QString("ignored"))) << lastError().second;
}

TEST_F(DocumentDataReaderTest, XmlAndEmptyDataAreRefusedAsTheKindSays) {
  // A one-page stack is loaded first, so each refusal below shows whether it keeps or clears the
  // pages.
  ASSERT_TRUE(Document::loadFile(png(textPage({})), "png"));
  QFile xml(path("invoice.xml"));
  ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
  xml.write("<Invoice/>");
  xml.close();
  EXPECT_FALSE(DocumentDataReader::loadFile(QByteArray("<Invoice/>"), "xml", std::nullopt));
  EXPECT_EQ(Document::pageCount(), 1) << "XML data keeps the pages";
  EXPECT_FALSE(DocumentDataReader::loadFile(QByteArray(), "pdf", std::nullopt));
  EXPECT_EQ(lastError(), std::make_pair(7, std::string("data is empty")));
  EXPECT_EQ(Document::pageCount(), 1) << "empty PDF data keeps the pages";
  // Unlike XML data, an XML file URL clears the stack to 0 pages before it is refused.
  EXPECT_FALSE(DocumentDataReader::loadFile(url("invoice.xml"), std::nullopt));
  EXPECT_EQ(Document::pageCount(), 0) << "an XML file empties the stack";
  const std::vector<std::string> calls = log->calls();
  // Both XML attempts, the one from data and the one from the file, log the same trace, hence the
  // count of 2.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "trace 3 DocumentDataReader loadFile XML not yet supported"), 2);
}

TEST_F(DocumentDataReaderTest, OverlongAndHugePdfsEndWithinTheLimits) {
  // 500 blank A4 pages exceed the 100-page limit named in the error text.
  std::vector<pdf_test::Page> many(500, pdf_test::a4());
  ASSERT_TRUE(pdf_test::writePdf(path("many.pdf"), many));
  EXPECT_FALSE(DocumentDataReader::loadFile(url("many.pdf"), std::nullopt));
  EXPECT_EQ(lastError().first, 7);
  EXPECT_NE(lastError().second.find("has 500 pages, at most 100 can be read"), std::string::npos) << lastError().second;

  ASSERT_TRUE(pdf_test::writePdf(path("huge.pdf"), {{QSizeF(20000, 20000), pdf_test::text({"Riesig"}, 400)}}));
  ASSERT_TRUE(DocumentDataReader::loadFile(url("huge.pdf"), std::nullopt)) << lastError().second;
  const std::vector<std::string> calls = log->calls();
  // The 20000 by 20000 page renders at 4000x4000, so each side is capped at 4000 px.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "open 1 4000x4000"), calls.end());
}

TEST_F(DocumentDataReaderTest, APaymentCodeOnPageTwoIsFound) {
  PhotoPaymentConfiguration payment;
  CurrentValues::publish(&payment);
  const std::string epc = "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00123456789012345678\nEUR12.50\n\n\nInvoice 4711";
  ASSERT_TRUE(pdf_test::writePdf(path("code.pdf"),
                                 {pdf_test::a4(pdf_test::text(kInvoice)),
                                  pdf_test::a4(pdf_test::drawing(qrImage(epc), QRectF(300, 500, 200, 200))),
                                  pdf_test::a4()}));
  // The code sits on page two, behind a text page, and the returned JSON carries its IBAN; a
  // missing file gives no result.
  const std::optional<QString> json = PDFRenderer::detectGiroCode(url("code.pdf"));
  ASSERT_TRUE(json);
  EXPECT_TRUE(json->contains("\"IBAN\": \"DE00123456789012345678\"")) << json->toStdString();
  EXPECT_FALSE(PDFRenderer::detectGiroCode(url("missing.pdf")));
  // Reports the document's total page count (3) while rendering only page 1, at the same 2827x4000
  // size.
  const PDFRenderer::FirstPage first = PDFRenderer::renderFirstPage(url("code.pdf"));
  EXPECT_EQ(first.pageCount, 3);
  EXPECT_EQ(first.image.size(), QSize(2827, 4000));
  CurrentValues::resetForTest();
}

// The library stopping (its window closed) ends a PDF's page loops at the page in hand: the page being
// read is abandoned, no later page is rendered, and no code is searched for any more until the
// library starts again.
TEST_F(DocumentDataReaderTest, StoppingTheLibraryEndsThePdfsPageLoops) {
  ASSERT_TRUE(pdf_test::writePdf(path("three.pdf"), {pdf_test::a4(pdf_test::text(kInvoice)),
                                                     pdf_test::a4(pdf_test::text({"Seite zwei"})),
                                                     pdf_test::a4(pdf_test::text({"Seite drei"}))}));
  // Reading blocks while held; the helper thread waits until the hold is reached and then shuts
  // the worker down, so the stop lands in the middle of page 1.
  log->holdReading();
  RecognitionLog* held = log.get();
  std::thread end([held] {
    if (held->waitUntilHeld()) WorkerOCR::shutDown();
  });
  EXPECT_FALSE(DocumentDataReader::loadFile(url("three.pdf"), std::nullopt));
  clock().advance(WorkerOCR::kPollMs);  // the worker's loop ends, and with it the stop
  end.join();
  const std::vector<std::string> calls = log->calls();
  EXPECT_EQ(calls.front(), "reading 1");
  // Only page 1 started reading, and no "open" entry appears, so no page image was rendered after
  // the stop.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("reading", 0) == 0; }), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("open", 0) == 0; }), 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "trace 3 PDFRenderer renderDocument() url: " + url("three.pdf").toString().toStdString() +
                          " stopped before page 2: the library shuts down"),
            calls.end());

  PhotoPaymentConfiguration payment;
  CurrentValues::publish(&payment);
  const std::string epc = "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00123456789012345678\nEUR12.50\n\n\nInvoice 4711";
  ASSERT_TRUE(pdf_test::writePdf(path("code.pdf"), {pdf_test::a4(pdf_test::drawing(qrImage(epc), QRectF(300, 500, 200, 200)))}));
  // While the library is stopped, detection finds nothing even though the code is on page one.
  EXPECT_FALSE(PDFRenderer::detectGiroCode(url("code.pdf")));
  WorkerOCR::start();
  EXPECT_TRUE(PDFRenderer::detectGiroCode(url("code.pdf"))) << "a start after the end works as a first start";
  CurrentValues::resetForTest();
}

// A suite stopping the worker it started does not end the library: a PDF read after that, without the
// worker, is read whole (its payment code on page two is found).
TEST_F(DocumentDataReaderTest, AStoppedWorkerLeavesLaterPdfsWhole) {
  // The fixture's stop only completes once the clock passes the poll interval; afterwards
  // stopping() is false again.
  std::thread stop = beginStop();
  clock().advance(WorkerOCR::kPollMs);  // the loop wakes and sees the stop
  stop.join();
  EXPECT_FALSE(WorkerOCR::stopping());

  PhotoPaymentConfiguration payment;
  CurrentValues::publish(&payment);
  const std::string epc = "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00123456789012345678\nEUR12.50\n\n\nInvoice 4711";
  ASSERT_TRUE(pdf_test::writePdf(path("code.pdf"), {pdf_test::a4(pdf_test::text(kInvoice)),
                                                    pdf_test::a4(pdf_test::drawing(qrImage(epc), QRectF(300, 500, 200, 200)))}));
  EXPECT_TRUE(PDFRenderer::detectGiroCode(url("code.pdf")));
  CurrentValues::resetForTest();
  // Restarts the worker so later tests find it running.
  WorkerOCR::start();
}

TEST_F(DocumentDataReaderTest, WrittenPdfPassesQpdfWithTheTextLayer) {
  ASSERT_TRUE(Document::loadFile(png(textPage(kInvoice)), "png"));
  // Recognising page 1 first gives the exported PDF a text layer that pdftotext can extract.
  ASSERT_TRUE(recognise(1));
  const std::optional<QUrl> pdf =
      Document::writePDF(QUrl::fromLocalFile(folder.path()), "Export", true, Document::PDFPageFormat::a4Portrait, 0);
  ASSERT_TRUE(pdf) << lastError().second;
  const QString file = pdf->toLocalFile();
  const auto [checkExit, checkOutput] = run("qpdf", {"--check", file});
  EXPECT_EQ(checkExit, 0) << checkOutput.toStdString();
  // With "-" as the output, pdftotext writes the text to stdout, which run captures.
  const auto [textExit, text] = run("pdftotext", {file, "-"});
  EXPECT_TRUE(text.contains("Rechnung")) << text.toStdString();
}

TEST_F(DocumentDataReaderTest, AnalysisOptionsAndResultGoThroughTheCore) {
  AnalyzeConfiguration config;
  config.setReadBIC(true);
  config.ownIBAN = "DE89370400440532013000";
  EXPECT_TRUE(DocumentDataReader::setAnalyzeConfiguration(config));
  ASSERT_TRUE(Document::loadFile(png(textPage(kInvoice)), "png"));
  ASSERT_TRUE(recognise(1));
  const QString json = DocumentDataReader::analyze();
  EXPECT_TRUE(json.startsWith('{')) << json.toStdString();
  DocumentDataReader reader;
  QString text;
  // Calling by name through the meta-object system checks that getTextWithPageNumber and analyze
  // can be invoked from outside C++, not just as static calls.
  ASSERT_TRUE(QMetaObject::invokeMethod(&reader, "getTextWithPageNumber", Q_RETURN_ARG(QString, text), Q_ARG(qint32, 1)));
  EXPECT_TRUE(text.contains("Rechnung"));
  QString byName;
  ASSERT_TRUE(QMetaObject::invokeMethod(&reader, "analyze", Q_RETURN_ARG(QString, byName)));
  EXPECT_TRUE(byName.startsWith('{'));
}

}  // namespace

/*
 * Tests PdfDocument on PDFs that the pdf_test helpers write into a temporary folder for each test.
 * The tests cover page sizes and thumbnail dimensions, a qpdf-encrypted copy that opens only with
 * its user password, and poppler's messages arriving at the sink. Damaged or foreign bytes must
 * open to null or to a document whose pages can be rendered without crashing.
 */
#include "platform/pdf/PdfDocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

#include "platform/pdf/tests/PdfFixtures.h"

namespace {

class PdfDocumentTest : public ::testing::Test {
 public:
  // QGuiApplication keeps references to argc and argv, so they are static. The application is
  // created once for the process and never deleted.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_pdf_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);  // QPdfWriter's fonts need it
  }
  QString path(const QString& name) const { return folder.filePath(name); }
  // A fresh directory for each test, removed together with the fixture.
  QTemporaryDir folder;
};

TEST_F(PdfDocumentTest, PagesRenderOnWhiteWithTheLongerSideGiven) {
  ASSERT_TRUE(pdf_test::writePdf(path("sizes.pdf"), {pdf_test::a4(), {QSizeF(842, 595), {}},
                                                     {QSizeF(20000, 20000), {}}}));
  const auto document = PdfDocument::open(path("sizes.pdf"));
  ASSERT_TRUE(document);
  EXPECT_FALSE(document->isEncrypted());
  EXPECT_FALSE(document->isLocked());
  ASSERT_EQ(document->pageCount(), 3);
  EXPECT_EQ(document->pageSize(0), QSizeF(595, 842));
  const QImage portrait = document->thumbnail(0, 4000);
  // 595 * 4000 / 842 is about 2826.6, so the short side is 2827 pixels.
  EXPECT_EQ(portrait.size(), QSize(2827, 4000));
  EXPECT_EQ(portrait.pixel(10, 10), qRgb(255, 255, 255)) << "white paper, not transparent";
  EXPECT_EQ(document->thumbnail(1, 4000).size(), QSize(4000, 2827));
  // The 20000-point page renders at 72 * 4000 / 20000 = 14.4 dpi, so both sides come out at 4000
  // pixels.
  EXPECT_EQ(document->thumbnail(2, 4000).size(), QSize(4000, 4000)) << "a huge page is scaled down";
  // An index one past the last page and a negative index are both rejected.
  EXPECT_TRUE(document->thumbnail(3, 4000).isNull());
  EXPECT_TRUE(document->thumbnail(-1, 4000).isNull());
  EXPECT_TRUE(document->pageSize(3).isEmpty());
}

TEST_F(PdfDocumentTest, ALockedDocumentOpensOnlyWithItsPassword) {
  ASSERT_TRUE(pdf_test::writePdf(path("plain.pdf"), {pdf_test::a4()}));
  ASSERT_TRUE(pdf_test::encrypt(path("plain.pdf"), path("locked.pdf"), "geheim"));
  const auto document = PdfDocument::open(path("locked.pdf"));
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->isEncrypted());
  EXPECT_TRUE(document->isLocked());
  EXPECT_EQ(document->pageCount(), 0);
  EXPECT_FALSE(document->unlock(""));
  EXPECT_FALSE(document->unlock("falsch"));
  EXPECT_TRUE(document->unlock("geheim"));
  EXPECT_EQ(document->pageCount(), 1);
  EXPECT_FALSE(document->thumbnail(0, 100).isNull());
}

// Poppler's own complaints reach the sink instead of standard error.
TEST_F(PdfDocumentTest, PopplersMessagesGoToTheSink) {
  // The sink is a plain function pointer, so the lambda captures nothing and reaches the static
  // list. The mutex guards the list because the sink is process-wide.
  static std::mutex received;
  static QStringList messages;
  PdfDocument::setMessageSink([](const QString& message) {
    std::lock_guard lock(received);
    messages << message;
  });
  ASSERT_TRUE(pdf_test::writePdf(path("plain.pdf"), {pdf_test::a4()}));
  ASSERT_TRUE(pdf_test::encrypt(path("plain.pdf"), path("locked.pdf"), "geheim"));
  const auto document = PdfDocument::open(path("locked.pdf"));
  ASSERT_TRUE(document);
  EXPECT_FALSE(document->unlock("falsch"));
  std::lock_guard lock(received);
  // On failure the collected messages are printed.
  EXPECT_TRUE(messages.join('\n').contains("Incorrect password")) << messages.join('\n').toStdString();
}

TEST_F(PdfDocumentTest, DamagedOrForeignDataOpensNothingOrNoPages) {
  ASSERT_TRUE(pdf_test::writePdf(path("whole.pdf"), {pdf_test::a4([](QPainter& painter) {
                                   painter.fillRect(QRectF(50, 50, 300, 100), Qt::black);
                                 })}));
  QFile whole(path("whole.pdf"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  // These are an empty buffer, text that is not a PDF, the first third of a valid file, and a
  // catalog that points at a pages object which is absent. Any of them may open or not.
  for (const QByteArray& data : {QByteArray(), QByteArray("not a pdf"), bytes.left(bytes.size() / 3),
                                 QByteArray("%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 9 0 R >> endobj\n")}) {
    const auto document = PdfDocument::open(data);
    if (!document) continue;
    for (int i = 0; i < document->pageCount(); ++i) document->thumbnail(i, 200);  // must not crash
  }
  // A path with no file opens nothing.
  EXPECT_FALSE(PdfDocument::open(path("missing.pdf")));
}

}  // namespace

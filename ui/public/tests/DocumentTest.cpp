/*
 * Exercises Document's page stack against the real core, with DocumentDataReader as a contrast
 * where a load waits for its result. SetUp requires libInitScanStapel to succeed before each test,
 * and lastError reads failures back as "<code> <text>". The tests cover several areas: how
 * extensions map to file kinds, how raw enumeration values are bounded, and how refused or broken
 * inputs fail with code 7 while leaving the stack as it was. They also check that a background
 * load's failure only surfaces at the PDF export, that every intake format becomes a page, how
 * pages are fetched by index and source, and that the operations can be reached through Qt's
 * meta-object by message name.
 */
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <string>
#include <vector>

#include "platform/testing/UiHarness.h"
#include "ui/public/Document.h"
#include "ui/public/DocumentDataReader.h"

namespace {

// Encodes a flat-coloured picture in the format chosen by the extension, such as ".png" or
// ".webp", so each call yields readable bytes of that kind. cv::Mat takes rows first, so the
// defaults give a 120 wide by 160 high picture.
QByteArray encoded(const std::string& extension, int width = 120, int height = 160) {
  std::vector<uint8_t> bytes;
  cv::imencode(extension, cv::Mat(height, width, CV_8UC3, cv::Scalar(40, 160, 220)), bytes);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Reads the HEIC fixture from the core's image test data. A failed open is recorded as a test
// failure, and readAll then returns no bytes.
QByteArray heicPhoto() {
  QFile file(QStringLiteral(VELUNORA_RESOURCE_DIR "/../core/image/tests/testdata/marked-page.heic"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

class DocumentTest : public UiHarness {
 public:
  // Every test runs on the real core, and the page stack must initialize, so page counts below
  // start from that state.
  void SetUp() override {
    UiHarness::SetUp();
    real = &useRealCore();
    ASSERT_TRUE(real->libInitScanStapel());
  }

  // The QFile closes when it leaves scope, so the bytes are on disk before the caller hands the
  // URL to Document.
  QUrl fileWith(const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QUrl::fromLocalFile(path);
  }
  // The SDK's last error as "<code> <text>".
  std::string lastError() {
    int code = 0;
    const std::string text = real->libGetLastError(&code);
    return std::to_string(code) + " " + text;
  }
  // Narrows the core's count to int so it compares directly with literals.
  int pages() { return static_cast<int>(Document::pageCount()); }

  CoreApi* real = nullptr;
  QTemporaryDir folder;
};

// Matching ignores case and trims surrounding whitespace and dots, so " .png.\n" is an image. An
// inner space, as in "j pg", is not trimmed, and gif is not a supported kind.
TEST(DocumentFileType, ExtensionsMapToTheirKinds) {
  using Kind = Document::FileKind;
  const std::vector<std::pair<QString, Kind>> cases = {
      {"bmp", Kind::image},       {"JPEG", Kind::image}, {"jpg", Kind::image},      {" .png.\n", Kind::image},
      {"pdf", Kind::pdf},         {"heic", Kind::heic},  {" .heic ", Kind::heic},   {"Heic", Kind::heic},
      {"HEIC", Kind::heic},       {"tif", Kind::tiff},   {"TIFF", Kind::tiff},      {"xml", Kind::xml},
      {"webp", Kind::webp},       {"", Kind::notSupported}, {"gif", Kind::notSupported}, {"j pg", Kind::notSupported},
  };
  for (const auto& [extension, kind] : cases) EXPECT_EQ(Document::fileType(extension), kind) << extension.toStdString();
}

// Raw page formats 0 through 8 convert; 9 and -1 give an empty optional. Page sources stop at 2.
TEST(DocumentEnumerations, RawValuesOutsideTheRangeAreAbsent) {
  EXPECT_EQ(Document::pdfPageFormat(0), Document::PDFPageFormat::imageSize);
  EXPECT_EQ(Document::pdfPageFormat(8), Document::PDFPageFormat::legalLandscape);
  EXPECT_FALSE(Document::pdfPageFormat(9));
  EXPECT_FALSE(Document::pdfPageFormat(-1));
  EXPECT_EQ(Document::pageSourceType(2), Document::PageSourceType::cutWithoutFilter);
  EXPECT_FALSE(Document::pageSourceType(3));
}

// One page is loaded first, so every case can prove that a failed call leaves the stack at exactly
// one page.
TEST_F(DocumentTest, RefusedKindsAndEmptyDataSetCodeSevenAndLeaveTheStack) {
  ASSERT_TRUE(Document::loadFile(encoded(".png"), "png")) << lastError();
  ASSERT_EQ(pages(), 1);
  struct Case {
    std::function<bool()> call;
    std::string error;
  };
  const QString pdfRefused = "pdf is only supported in dataextraction package, use DocumentDataReader";
  // PDF is refused with a pointer to DocumentDataReader, whether it comes from a file or from data
  // and whatever the extension's case. xml is a known kind but is still refused here. Empty data
  // is rejected before any decoding is tried, and each decoder names itself when its
  // initialization fails.
  const std::vector<Case> cases = {
      {[&] { return Document::loadFile(fileWith("a.pdf", "%PDF-1.4")); }, "7 " + pdfRefused.toStdString()},
      {[&] { return Document::addPage(QByteArray("%PDF"), "PDF"); }, "7 " + pdfRefused.toStdString()},
      {[&] { return Document::loadFile(fileWith("a.xml", "<a/>")); }, "7 filetype not supported"},
      {[&] { return Document::addPageFile(fileWith("a.gif", "GIF89a")); }, "7 filetype not supported"},
      {[&] { return Document::loadFile(QByteArray("x"), ""); }, "7 filetype not supported"},
      {[&] { return Document::loadFile(QByteArray(), "png"); }, "7 data is empty"},
      {[&] { return Document::addPage(QByteArray(), "webp"); }, "7 data is empty"},
      {[&] { return Document::addPage(QByteArray("not an image"), "jpg"); }, "7 image could not be decoded"},
      {[&] { return Document::loadFile(fileWith("bad.tif", "II*\0junk")); }, "7 Tiff image initialization failed"},
      {[&] { return Document::addPageFile(fileWith("bad.webp", "RIFF0000WEBPjunk")); },
       "7 WebP image initialization failed"},
      {[&] { return Document::loadFile(QByteArray("junk"), "heic"); }, "7 HEIC image initialization failed"},
      {[&] { return Document::addPageFile(fileWith("bad.png", "not a png")); }, "7 image could not be decoded"},
      {[&] { return Document::loadJPEGData(QByteArray()); }, "7 data is empty"},
      {[&] { return Document::loadDocFileMemory(QByteArray(), 1); }, "7 data is empty"},
  };
  // The last error is cleared before each call, so the compared text must come from that call and
  // not from an earlier case.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    real->libSetLastError(0, "");
    EXPECT_FALSE(cases[i].call());
    EXPECT_EQ(lastError(), cases[i].error);
    EXPECT_EQ(pages(), 1);
  }
}

// addPageFile checks for the file itself and answers with code 1 and the path. loadFile hands the
// path to the core, so only the path's presence in the message is required.
TEST_F(DocumentTest, AddPageFileWithoutAFileIsCodeOneWhileLoadFileLeavesItToTheCore) {
  const QString path = folder.filePath("missing.jpg");
  EXPECT_FALSE(Document::addPageFile(QUrl::fromLocalFile(path)));
  EXPECT_EQ(lastError(), "1 file not found: " + path.toStdString());

  real->libSetLastError(0, "");
  EXPECT_FALSE(Document::loadFile(QUrl::fromLocalFile(path)));
  EXPECT_NE(lastError().find(path.toStdString()), std::string::npos) << "the core names the file: " << lastError();
}

// An image file the core cannot read: Document's load stays in the background and the PDF export names
// the file and why; DocumentDataReader waits for the load and answers false, leaving an empty stack.
TEST_F(DocumentTest, AnImageFileThatCannotBeReadIsReportedByNameAndReason) {
  // A varied pattern gives the JPEG a body of real size, so cutting it to three fifths leaves the
  // file ending inside its picture data.
  cv::Mat texture(150, 200, CV_8UC3);
  for (int y = 0; y < texture.rows; ++y)
    for (int x = 0; x < texture.cols; ++x) texture.at<cv::Vec3b>(y, x) = cv::Vec3b(x, y, (x * y) % 256);
  std::vector<uint8_t> bytes;
  cv::imencode(".jpg", texture, bytes);
  const QByteArray jpeg(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QByteArray huge = jpeg;
  // Two bytes at a time, offsets 5–6 and 7–8 after the frame marker hold the height and the width,
  // each stored big-endian.
  const qsizetype frame = huge.indexOf("\xFF\xC0");  // frame header: 60000 x 60000
  huge[frame + 5] = huge[frame + 7] = char(0xEA);
  huge[frame + 6] = huge[frame + 8] = char(0x60);
  // In each reason, %1 is replaced by the file's local path. The huge case reports code 3, because
  // 60000 × 60000 gives 3,600,000,000 pixels, which is over the limit of 100,000,000.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"empty.jpg", QByteArray(),
       "7 LoadFile %1 could not be read: LoadFileAsync imread failed. %1 (the file is empty)"},
      {"cut.jpg", jpeg.left(jpeg.size() * 3 / 5),
       "7 LoadFile %1 could not be read: LoadFileAsync imread failed. %1 (damaged: the file ends before its picture)"},
      {"huge.jpg", huge,
       "3 LoadFile %1 could not be read: LoadFileAsync imread picture of 60000 x 60000 pixels is over the limit of "
       "100000000"},
      {"notes.png", "notes",
       "7 LoadFile %1 could not be read: LoadFileAsync imread failed. %1 (no picture of a format we read)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QUrl url = fileWith(c.name, c.bytes);
    const std::string error = QString(c.reason).arg(url.toLocalFile()).toStdString();
    // DocumentDataReader waits for the load, fails with the file's reason and leaves no page.
    EXPECT_FALSE(DocumentDataReader::loadFile(url, std::nullopt));
    EXPECT_EQ(lastError(), error);
    EXPECT_EQ(pages(), 0);

    // Document::loadFile accepts the same file and reports success, because the read has not
    // happened yet. The error only appears when writePDF needs the page.
    EXPECT_TRUE(Document::loadFile(url)) << "the load runs in the background";
    EXPECT_FALSE(
        Document::writePDF(QUrl::fromLocalFile(folder.path()), "out", true, Document::PDFPageFormat::imageSize, 0));
    EXPECT_EQ(lastError(), error) << "the file and why, not the missing file of its empty page";
  }
}

// The count adds up as one load, five pages from data and three pages from files, giving 9.
TEST_F(DocumentTest, EveryIntakeFormatBecomesAPage) {
  ASSERT_TRUE(Document::loadFile(encoded(".jpg"), " .JPG ")) << lastError();
  EXPECT_TRUE(Document::addPage(encoded(".png"), "png")) << lastError();
  EXPECT_TRUE(Document::addPage(encoded(".bmp"), "bmp")) << lastError();
  EXPECT_TRUE(Document::addPage(encoded(".tiff"), "tiff")) << lastError();
  EXPECT_TRUE(Document::addPage(encoded(".webp"), "webp")) << lastError();
  EXPECT_TRUE(Document::addPage(heicPhoto(), "HEIC")) << lastError();
  EXPECT_TRUE(Document::addPageFile(fileWith("page.png", encoded(".png")))) << lastError();
  EXPECT_TRUE(Document::addPageFile(fileWith("page.tif", encoded(".tiff")))) << lastError();
  EXPECT_TRUE(Document::addPageFile(fileWith("page.heic", heicPhoto()))) << lastError();
  EXPECT_EQ(pages(), 9);

  // Loading from a file replaces the nine pages. loadJPEGData then appends to the new stack, which
  // makes 2.
  EXPECT_TRUE(Document::loadFile(fileWith("new.webp", encoded(".webp")))) << lastError();
  EXPECT_EQ(pages(), 1) << "a converted file starts a new stack";
  EXPECT_TRUE(Document::loadJPEGData(encoded(".jpg"))) << lastError();
  EXPECT_EQ(pages(), 2) << "a photo's JPEG is added as a page";
}

// Pages are numbered from 1, so for a one-page stack both index 0 and index 2 are absent.
TEST_F(DocumentTest, PagesComeBackAsJpegOrFilesAndAbsentBeyondTheCount) {
  ASSERT_TRUE(Document::loadFile(encoded(".png", 300, 400), "png")) << lastError();
  for (auto source : {Document::PageSourceType::original, Document::PageSourceType::processed,
                      Document::PageSourceType::cutWithoutFilter}) {
    const std::optional<CoreBytes> jpeg = Document::getImage(1, source);
    ASSERT_TRUE(jpeg) << lastError();
    // The returned bytes are wrapped in a one-row Mat without copying, so imdecode can read them.
    // The const_cast exists only because the Mat constructor takes a non-const pointer.
    const cv::Mat image = cv::imdecode(cv::Mat(1, int(jpeg->size()), CV_8U, const_cast<uint8_t*>(jpeg->data())),
                                       cv::IMREAD_COLOR);
    EXPECT_FALSE(image.empty());
  }
  EXPECT_FALSE(Document::getImage(2, Document::PageSourceType::processed));
  EXPECT_FALSE(Document::getImage(0, Document::PageSourceType::processed));

  const std::optional<QUrl> written = Document::writeImage(1, QUrl::fromLocalFile(folder.filePath("page1.jpg")));
  ASSERT_TRUE(written) << lastError();
  EXPECT_TRUE(written->isLocalFile());
  EXPECT_FALSE(cv::imread(written->toLocalFile().toStdString()).empty());
  // There is one page, so writing page 5 yields no URL.
  EXPECT_FALSE(Document::writeImage(5, QUrl::fromLocalFile(folder.filePath("page5.jpg"))));
}

// The operations are called through invokeMethod by their message names, which checks both their
// registration and their argument types.
TEST_F(DocumentTest, OperationsAreReachableByTheirMessageNames) {
  Document document;
  const QUrl url = fileWith("page.png", encoded(".png"));
  bool loaded = false;
  ASSERT_TRUE(QMetaObject::invokeMethod(&document, "loadFileWithData", Q_RETURN_ARG(bool, loaded),
                                        Q_ARG(QByteArray, encoded(".png")), Q_ARG(QString, "png")));
  EXPECT_TRUE(loaded);
  ASSERT_TRUE(QMetaObject::invokeMethod(&document, "addPageFileWithFileUrl", Q_RETURN_ARG(bool, loaded),
                                        Q_ARG(QUrl, url)));
  EXPECT_TRUE(loaded);
  ASSERT_TRUE(QMetaObject::invokeMethod(&document, "addPageWithData", Q_RETURN_ARG(bool, loaded),
                                        Q_ARG(QByteArray, encoded(".jpg")), Q_ARG(QString, "jpg")));
  qint64 count = 0;
  ASSERT_TRUE(QMetaObject::invokeMethod(&document, "pageCount", Q_RETURN_ARG(qint64, count)));
  EXPECT_EQ(count, 3);
  // Page 3 came from data and is loaded at once; page 2, from a file, loads in the background.
  QByteArray jpeg;
  // Source 1 lies inside the enumeration and page 3 is already decoded, so a JPEG is expected at
  // once.
  ASSERT_TRUE(QMetaObject::invokeMethod(&document, "getImageWithPage", Q_RETURN_ARG(QByteArray, jpeg),
                                        Q_ARG(qint32, 3), Q_ARG(qint64, 1)));
  // Every JPEG begins with the start-of-image marker FF D8.
  EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << lastError();
  ASSERT_TRUE(QMetaObject::invokeMethod(&document, "getImageWithPage", Q_RETURN_ARG(QByteArray, jpeg),
                                        Q_ARG(qint32, 3), Q_ARG(qint64, 7)));
  EXPECT_TRUE(jpeg.isEmpty()) << "a source outside the enumeration is absent";
  QUrl written;
  ASSERT_TRUE(QMetaObject::invokeMethod(&document, "writeImageWithPage", Q_RETURN_ARG(QUrl, written),
                                        Q_ARG(qint32, 1), Q_ARG(QUrl, QUrl::fromLocalFile(folder.filePath("p.jpg")))));
  EXPECT_TRUE(written.isLocalFile());
  // These two are only looked up by signature and not called. indexOfMethod returns -1 when no
  // such method is registered.
  for (const char* signature : {"loadFileWithFileUrl(QUrl)", "writePDFWithFileUrl(QUrl,QString,bool,qint64,qint32)"})
    EXPECT_GE(Document::staticMetaObject.indexOfMethod(signature), 0) << signature;
}

}  // namespace

/*
 * Tests CScannedPageContainer on an in-memory CFaultEnv. Each test writes a page file through one
 * container, then checks the raw bytes with the fixture helpers U32At and U16At or reads the page
 * back through a fresh container, as the engine would. The asserted layout is a 48-byte header
 * followed by the original data and then the edited data. The header holds the first value 256,
 * eight int16 corner coordinates at 4, then file type, direction, colour mode, contrast,
 * brightness, size and resolutions, with the original and edited data sizes at 36 and 40. Further
 * tests cover migration of the old 28-byte header, damaged files, failing writes, native PDF
 * pages, and export to PDF writers and JPEG files.
 */
#include "core/image/ScannedPageContainer.h"

#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "core/foundation/testing/FaultEnv.h"
#include "core/image/tests/PageFixtures.h"

namespace {

// Every test uses this one page path, and File() reads it back raw.
constexpr const char* kPage = "/data/scannedPages/OrgCutImage_1.dat";

// Uses OpenCV's JPEG encoder, so old-layout files built from this carry real JPEG data.
std::vector<uint8_t> Jpeg(const cv::Mat& image) {
  std::vector<uint8_t> data;
  cv::imencode(".jpg", image, data);
  return data;
}

// A malloc'ed buffer from the container, released with the test.
struct SBuffer {
  uint8_t* p = nullptr;
  uint32_t n = 0;
  // The container hands out malloc'ed memory, so it goes back with free; free on the initial
  // nullptr does nothing when no read filled p.
  ~SBuffer() { free(p); }
  // Copies the n bytes at p so they can be compared with expected byte vectors.
  std::vector<uint8_t> Vector() const { return {p, p + n}; }
};

// Records what the container hands to the PDF writer.
class CSizeRecordingPDFWriter : public CPDFPageWriter {
 public:
  // Called in the size pass; keeps page number, byte count, bits per pixel and compression so a
  // test can compare them with the header fields.
  bool AddPageSize(int nPage, unsigned int nSize, unsigned short, unsigned short, unsigned short, unsigned short,
                   unsigned short nBits, enCompressionType compression) override {
    m_nPage = nPage;
    m_nSize = nSize;
    m_nBits = nBits;
    m_compression = compression;
    return true;
  }
  bool StartOptimize() override { return true; }
  bool AddPage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth, unsigned short, unsigned short,
               unsigned short, unsigned short nBits, enCompressionType compression, const unsigned char*,
               unsigned int nTextSize) override {
    // Copies the page data handed in; tests compare it with the stored bytes after the header.
    m_data.assign(pData, pData + nSize);
    m_nWidth = nWidth;
    m_nBits = nBits;
    m_compression = compression;
    m_nTextSize = nTextSize;
    return true;
  }
  bool ClosePDF(bool) override { return true; }
  // Setting the flag and returning false lets a test check that the container abandoned the PDF.
  bool Abort() override {
    m_bAborted = true;
    return false;
  }

  int m_nPage = 0;
  unsigned m_nSize = 0;
  unsigned m_nWidth = 0;
  unsigned m_nBits = 0;
  unsigned m_nTextSize = 0;
  enCompressionType m_compression = eCompressionNone;
  std::vector<uint8_t> m_data;
  bool m_bAborted = false;
};

class CScannedPageContainerTest : public ::testing::Test {
 protected:
  std::string File() { return m_env.sFileContent(kPage); }

  // m_env is declared before m_container, so it exists when its address goes to the container's
  // constructor.
  CFaultEnv m_env;
  CScannedPageContainer m_container{&m_env};
};

TEST_F(CScannedPageContainerTest, CutPageIsStoredByteForByte) {
  // Corner -2 checks that negative coordinates survive the signed 16-bit store at offsets 4 to 19.
  ASSERT_TRUE(m_container.WritePageCut(kPage, ColourPage(), 10, -2, 600, 4, 590, 800, 3, 790));
  const std::string file = File();
  ASSERT_GT(file.size(), 48u);
  EXPECT_EQ(U32At(file, 0), 256u);
  const int16_t corners[8] = {10, -2, 600, 4, 590, 800, 3, 790};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(int16_t(U16At(file, 4 + 2 * i)), corners[i]) << i;
  EXPECT_EQ(uint8_t(file[20]), 0);  // scanned page
  EXPECT_EQ(uint8_t(file[21]), 0);  // direction
  EXPECT_EQ(U16At(file, 22), 3);    // original
  EXPECT_EQ(U16At(file, 24), 100);  // contrast
  EXPECT_EQ(U16At(file, 26), 100);  // brightness
  EXPECT_EQ(U16At(file, 28), 64);
  EXPECT_EQ(U16At(file, 30), 48);
  EXPECT_EQ(U16At(file, 32), 200);
  EXPECT_EQ(U16At(file, 34), 200);
  // Offset 36 holds the original data size, which here is everything after the 48-byte header,
  // because no edited version exists and offset 40 stays 0.
  EXPECT_EQ(U32At(file, 36), file.size() - 48);
  EXPECT_EQ(U32At(file, 40), 0u);
  EXPECT_EQ(U32At(file, 44), 0u);
  EXPECT_EQ(file.substr(48, 2), "\xFF\xD8");  // JPEG data follows the header
  // No .TMP file is left beside the page once the write has finished.
  EXPECT_FALSE(m_env.FileExists(std::string(kPage) + ".TMP"));

  // A separate container reads the corners from the file, not from state kept by the writer.
  CScannedPageContainer reader(&m_env);
  int got[8] = {};
  ASSERT_TRUE(reader.GetCornerPoints(kPage, got));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], corners[i]);
}

TEST_F(CScannedPageContainerTest, EditedVersionLiesBehindTheUntouchedOriginal) {
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(200), -1, 200, 200));
  const std::string original = File();
  // A fresh container reads before it writes the edited version, as the engine does.
  CScannedPageContainer editor(&m_env);
  cv::Mat image;
  ASSERT_TRUE(editor.ReadPage(kPage, false, image));  // no edited version yet: the original
  EXPECT_EQ(image.size(), cv::Size(64, 48));
  cv::Mat big;
  cv::resize(ColourPage(120), big, cv::Size(640, 480));
  // The 640x480 edit grows the edited data and the next 64x48 write shrinks it again; the size
  // check below shows no stale tail is left from the larger write.
  ASSERT_TRUE(editor.WritePage(kPage, false, big, eColorModeGray, 300, 300));
  ASSERT_TRUE(editor.WritePage(kPage, false, ColourPage(90), -1, 300, 300));  // shrinking data

  const std::string file = File();
  // The original bytes stay untouched from 48 up to 48 plus the original size, though the edited
  // version was rewritten twice.
  EXPECT_EQ(file.substr(48, U32At(original, 36)), original.substr(48));
  // Mode -1 in the last write kept the gray mode held from the write before it.
  EXPECT_EQ(U16At(file, 22), eColorModeGray);
  EXPECT_EQ(U16At(file, 28), 64);
  EXPECT_EQ(U16At(file, 32), 300);
  EXPECT_EQ(file.size(), 48u + U32At(file, 36) + U32At(file, 40));
  ASSERT_TRUE(editor.ReadPage(kPage, false, image));
  // JPEG is lossy, so the blue channel is checked within 3. ReadPage with false gives the edited
  // version (90), and with true gives the original (200).
  EXPECT_NEAR(image.at<cv::Vec3b>(40, 60)[0], 90, 3);
  ASSERT_TRUE(editor.ReadPage(kPage, true, image));
  EXPECT_NEAR(image.at<cv::Vec3b>(40, 60)[0], 200, 3);
}

TEST_F(CScannedPageContainerTest, ColourModeRequestOnTheEditedVersion) {
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(), -1, 200, 200));
  SBuffer buffer;
  int nWidth = 0, nHeight = 0;
  int16_t nMode = eColorModeGray;
  // When a mode is given, ReadPage refuses if it differs from the held mode and writes the held
  // mode back; with no edited version it reports eColorModeOriginal.
  EXPECT_FALSE(m_container.ReadPage(kPage, false, &buffer.p, &buffer.n, &nWidth, &nHeight, 0, 0, &nMode));
  EXPECT_EQ(nMode, eColorModeOriginal);  // no edited version

  ASSERT_TRUE(m_container.WritePage(kPage, false, ColourPage(100), eColorModeAuto, 200, 200));
  nMode = eColorModeGray;
  EXPECT_FALSE(m_container.ReadPage(kPage, false, &buffer.p, &buffer.n, &nWidth, &nHeight, 0, 0, &nMode));
  EXPECT_EQ(nMode, eColorModeAuto);
  nMode = eColorModeAuto;
  // A matching request succeeds and hands out the edited bytes exactly as stored, starting at 48
  // plus the original size from offset 36.
  ASSERT_TRUE(m_container.ReadPage(kPage, false, &buffer.p, &buffer.n, &nWidth, &nHeight, 0, 0, &nMode));
  const std::string file = File();
  EXPECT_EQ(buffer.Vector(), Bytes(file.substr(48 + U32At(file, 36))));
}

TEST_F(CScannedPageContainerTest, SizeLimitsScaleOnlyWhenExceeded) {
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(), -1, 200, 200));
  const std::vector<uint8_t> stored = Bytes(File().substr(48));
  struct SCase {
    int nMaxWidth, nMaxHeight;
    bool bScaled;
  };
  // Zero means no limit, and limits equal to the stored 64x48 keep the stored bytes; 32x0 must
  // shrink to at most 32 wide, and 0x12 to at most 12 high.
  for (const SCase& c : {SCase{0, 0, false}, SCase{64, 48, false}, SCase{32, 0, true}, SCase{0, 12, true}}) {
    SCOPED_TRACE(testing::Message() << c.nMaxWidth << "x" << c.nMaxHeight);
    SBuffer buffer;
    int nWidth = 0, nHeight = 0;
    ASSERT_TRUE(
        m_container.ReadPage(kPage, true, &buffer.p, &buffer.n, &nWidth, &nHeight, c.nMaxWidth, c.nMaxHeight, nullptr));
    // Width and height report the stored page size even when the handed-out image is scaled.
    EXPECT_EQ(nWidth, 64);
    EXPECT_EQ(nHeight, 48);
    if (!c.bScaled) {
      EXPECT_EQ(buffer.Vector(), stored);
      continue;
    }
    cv::Mat scaled = cv::imdecode(buffer.Vector(), cv::IMREAD_UNCHANGED);
    EXPECT_TRUE(scaled.cols <= (c.nMaxWidth ? c.nMaxWidth : 64) && scaled.rows <= (c.nMaxHeight ? c.nMaxHeight : 48));
    // The aspect ratio is kept; for example 32x24 passes, since 32*48 == 24*64, and so does 16x12
    // for the 0x12 case.
    EXPECT_EQ(scaled.cols * 48, scaled.rows * 64);
  }
}

TEST_F(CScannedPageContainerTest, BlackWhitePagesAreG4DataDecodedFromMemory) {
  const cv::Mat page = BlackWhitePage();
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(), -1, 200, 200));
  CScannedPageContainer editor(&m_env);
  cv::Mat image;
  // The editor reads the page first, as the engine does before writing an edited version.
  ASSERT_TRUE(editor.ReadPage(kPage, false, image));
  ASSERT_TRUE(editor.WritePage(kPage, false, page, eColorModeBlackWhite, 300, 200));
  const std::string file = File();
  EXPECT_EQ(U16At(file, 22), eColorModeBlackWhite);
  // Resolutions 300 and 200 were passed, yet offset 34 also holds 300.
  EXPECT_EQ(U16At(file, 34), 300);  // one resolution for both directions
  // The edited data starts with a little-endian TIFF header, the wrapper the G4 data is stored in.
  EXPECT_EQ(file.substr(48 + U32At(file, 36), 4), std::string("II*\0", 4));

  ASSERT_TRUE(editor.ReadPage(kPage, false, image));
  ASSERT_EQ(image.type(), CV_8UC1);
  // G4 is lossless, so the decoded page matches the written one exactly.
  EXPECT_EQ(cv::norm(image, page, cv::NORM_INF), 0);
  // The encoded form hands black-and-white data out as JPEG.
  SBuffer buffer;
  int nWidth = 0, nHeight = 0;
  ASSERT_TRUE(editor.ReadPage(kPage, false, &buffer.p, &buffer.n, &nWidth, &nHeight, 0, 0, nullptr));
  ASSERT_GT(buffer.n, 2u);
  EXPECT_EQ(buffer.p[0], 0xFF);
  EXPECT_EQ(buffer.p[1], 0xD8);
  // A page held in black-and-white stays so when written with the held mode.
  ASSERT_TRUE(editor.WritePage(kPage, false, page, -1, 200, 200));
  // Edited writes leave the original size at 36 unchanged, so the earlier header's value still
  // locates the edited data.
  EXPECT_EQ(File().substr(48 + U32At(file, 36), 4), std::string("II*\0", 4));
}

TEST_F(CScannedPageContainerTest, BlackWhitePagesDecodeOnSeveralThreadsAtOnce) {
  // Each page decodes from its own bytes; no file is shared between the readers.
  const cv::Mat pages[2] = {BlackWhitePage(64, 48), BlackWhitePage(48, 64)};
  const char* szPaths[2] = {"/data/a.dat", "/data/b.dat"};
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(m_container.WritePage(szPaths[i], true, pages[i], eColorModeBlackWhite, 200, 200));
  bool bSame[2] = {true, true};
  // Each thread builds its own container and writes only its own bSame entry, so the flags need no
  // lock; they are read only after both joins.
  auto read = [&](int i) {
    CScannedPageContainer reader(&m_env);
    for (int n = 0; n < 30; ++n) {
      cv::Mat image;
      bSame[i] = bSame[i] && reader.ReadPage(szPaths[i], true, image) && cv::norm(image, pages[i], cv::NORM_INF) == 0;
    }
  };
  std::thread first(read, 0);
  std::thread second(read, 1);
  first.join();
  second.join();
  EXPECT_TRUE(bSame[0]);
  EXPECT_TRUE(bSame[1]);
}

// The old layout: 28 bytes from file type to reserved, then the data; no signature.
std::string OldLayoutFile(uint8_t nDirection, int16_t nColorMode, const std::vector<uint8_t>& data,
                          uint32_t nDeclaredSize) {
  // Byte 0 stays 0 as the file type. Each field sits where the current header has it, shifted down
  // by 20 bytes, because the first value and the corners are absent.
  std::string file(28, '\0');
  file[1] = static_cast<char>(nDirection);
  file[2] = static_cast<char>(nColorMode & 0xFF);
  file[4] = 100;
  file[6] = 100;
  file[8] = 64;
  file[10] = 48;
  // The declared size goes little-endian into bytes 16 to 19; for example 0x1234 becomes 34 12 00
  // 00.
  for (int i = 0; i < 4; ++i) file[16 + i] = static_cast<char>(nDeclaredSize >> (8 * i));
  return file + std::string(data.begin(), data.end());
}

TEST_F(CScannedPageContainerTest, OldLayoutIsMigratedByItsWholeFirstValue) {
  const std::vector<uint8_t> jpeg = Jpeg(ColourPage());
  // Direction 1 puts a 1 into the second byte, where a current file has one too.
  for (uint8_t nDirection : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(nDirection));
    const std::string old = OldLayoutFile(nDirection, eColorModeGray, jpeg, uint32_t(jpeg.size()));
    ASSERT_EQ(m_env.WriteBytesToFile(kPage, Bytes(old)), kEnvOk);
    CScannedPageContainer reader(&m_env);
    cv::Mat image;
    ASSERT_TRUE(reader.ReadPage(kPage, true, image)) << reader.sLastError();
    EXPECT_EQ(image.size(), cv::Size(64, 48));
    EXPECT_EQ(reader.m_ImageScanedPageFileHeader.nDirection, nDirection);
    EXPECT_EQ(reader.m_ImageScanedPageFileHeader.m_ColorMode, eColorModeGray);
    const std::string file = File();
    // Migration rewrites the file in place: the value 256 and zero corners go in front, the 28 old
    // header bytes move to 20..47, and the data follows at 48.
    EXPECT_EQ(U32At(file, 0), 256u);
    EXPECT_EQ(file.substr(4, 16), std::string(16, '\0'));
    EXPECT_EQ(file.substr(20, 28), old.substr(0, 28));
    EXPECT_EQ(file.substr(48), old.substr(28));
    EXPECT_FALSE(m_env.FileExists(std::string(kPage) + ".TMP"));
  }
}

TEST_F(CScannedPageContainerTest, DamagedFilesAreRefusedAndLeftAsTheyAre) {
  const std::vector<uint8_t> jpeg = Jpeg(ColourPage());
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(), -1, 200, 200));
  const std::string current = File();
  // A current file missing its last 10 bytes, a header cut at 30 of 48 bytes, an old file
  // declaring 100 bytes more data than it holds, and two bytes matching no layout.
  const std::string cases[] = {
      current.substr(0, current.size() - 10),                               // cut current file
      current.substr(0, 30),                                                // cut header
      OldLayoutFile(0, eColorModeGray, jpeg, uint32_t(jpeg.size()) + 100),  // old file, sizes too big
      std::string("\x01\x02", 2),                                           // nothing usable
  };
  for (const std::string& damaged : cases) {
    SCOPED_TRACE(damaged.size());
    ASSERT_EQ(m_env.WriteBytesToFile(kPage, Bytes(damaged)), kEnvOk);
    CScannedPageContainer reader(&m_env);
    cv::Mat image;
    EXPECT_FALSE(reader.ReadPage(kPage, true, image));
    EXPECT_NE(reader.nLastError(), 0u);
    // The refused file stays byte for byte as written, old layout included.
    EXPECT_EQ(File(), damaged);
  }
}

TEST_F(CScannedPageContainerTest, FailedRewriteKeepsThePreviousPageFile) {
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(), -1, 200, 200));
  ASSERT_TRUE(m_container.WritePage(kPage, false, ColourPage(100), eColorModeAuto, 200, 200));
  const std::string before = File();
  for (int nStep = 1; nStep <= 3; ++nStep) {
    SCOPED_TRACE(nStep);
    CScannedPageContainer editor(&m_env);
    cv::Mat image;
    ASSERT_TRUE(editor.ReadPage(kPage, false, image));
    // Write 1 is the header, so write 2 fails once data is being written; steps 2 and 3 fail the
    // sync and the rename instead.
    if (nStep == 1) m_env.FailNthWrite(2);  // data after the header
    if (nStep == 2) m_env.FailNthSync(1);
    if (nStep == 3) m_env.FailNthRename(1);
    EXPECT_FALSE(editor.WritePage(kPage, false, ColourPage(30), eColorModeGray, 200, 200));
    // Drops whatever was written but not synced, as a power loss would; the file must still equal
    // before in every step.
    m_env.DropUnsyncedData();
    EXPECT_EQ(File(), before);
  }
  // A completed write survives a power loss right after it.
  cv::Mat image;
  ASSERT_TRUE(m_container.ReadPage(kPage, false, image));
  ASSERT_TRUE(m_container.WritePage(kPage, false, ColourPage(30), eColorModeGray, 200, 200));
  const std::string after = File();
  m_env.DropUnsyncedData();
  // The finished write was synced, so dropping unsynced data leaves it as written.
  EXPECT_EQ(File(), after);
}

TEST_F(CScannedPageContainerTest, NativePdfPage) {
  const std::string pdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n";
  // The PDF bytes are stored unchanged after the 48-byte header, with contrast left 0.
  ASSERT_TRUE(m_container.WriteNativeDocFile(kPage, eDocumentTypePDF, Bytes(pdf)));
  const std::string file = File();
  EXPECT_EQ(uint8_t(file[20]), ePageFileNativePDF);
  EXPECT_EQ(U16At(file, 22), eColorModeNativePDF);
  EXPECT_EQ(U16At(file, 24), 0);
  EXPECT_EQ(file.substr(48), pdf);

  CScannedPageContainer reader(&m_env);
  ASSERT_TRUE(reader.ReadPageFile(kPage));
  EXPECT_EQ(reader.GetAktDocFormat(), eDocumentTypePDF);
  SBuffer buffer;
  ASSERT_TRUE(reader.ReadNativeDoc(&buffer.p, &buffer.n));
  EXPECT_EQ(buffer.Vector(), Bytes(pdf));

  ASSERT_TRUE(reader.WritePDF(kPage, "/out/doc.pdf"));
  EXPECT_EQ(m_env.sFileContent("/out/doc.pdf"), pdf);
  // A native PDF page has no image to export, so JPEG export fails with eInvalidData.
  EXPECT_FALSE(reader.AddToJPG(kPage, "/out/page.jpg", 0));
  EXPECT_EQ(reader.nLastError(), eInvalidData);

  CSizeRecordingPDFWriter writer;
  reader.ResetLastError();
  // Resetting first lets the 0 below show that AddToPDF set no error itself.
  EXPECT_FALSE(reader.AddToPDF(kPage, writer, nullptr, 0));
  EXPECT_TRUE(writer.m_bAborted);
  EXPECT_EQ(reader.nLastError(), 0u);  // abandoned without an error text of its own
}

TEST_F(CScannedPageContainerTest, PagesGoToThePdfWriterInTheirEncoding) {
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(), -1, 200, 200));
  CSizeRecordingPDFWriter writer;
  const uint8_t text[12] = {};
  ASSERT_TRUE(m_container.AddToPDF(kPage, writer, text, sizeof text));
  EXPECT_EQ(writer.m_compression, CPDFPageWriter::eCompressionJPEG);
  EXPECT_EQ(writer.m_nBits, 24u);
  EXPECT_EQ(writer.m_nTextSize, 12u);
  // The stored JPEG bytes reach the writer without re-encoding, at 24 bits per pixel.
  EXPECT_EQ(writer.m_data, Bytes(File().substr(48)));

  ASSERT_TRUE(m_container.WritePage(kPage, false, BlackWhitePage(), eColorModeBlackWhite, 200, 200));
  // After a black-and-white edit, the size pass reports the edited G4 data: 1 bit, and the edited
  // size from offset 40.
  ASSERT_TRUE(m_container.AddSizeToPDF(2, kPage, writer));
  EXPECT_EQ(writer.m_nPage, 2);
  EXPECT_EQ(writer.m_compression, CPDFPageWriter::eCompressionCCITTG4);
  EXPECT_EQ(writer.m_nBits, 1u);
  EXPECT_EQ(writer.m_nSize, U32At(File(), 40));

  // A colour mode without an image encoding abandons the PDF with error 7.
  std::string file = File();
  file[22] = 7;
  ASSERT_EQ(m_env.WriteBytesToFile(kPage, Bytes(file)), kEnvOk);
  CSizeRecordingPDFWriter refused;
  EXPECT_FALSE(m_container.AddToPDF(kPage, refused, nullptr, 0));
  EXPECT_TRUE(refused.m_bAborted);
  EXPECT_EQ(m_container.nLastError(), eInvalidData);
}

TEST_F(CScannedPageContainerTest, JpegExportNamesNumberedFiles) {
  ASSERT_TRUE(m_container.WritePage(kPage, true, ColourPage(), -1, 200, 200));
  struct SCase {
    const char* szTarget;
    int nNumber;
    const char* szWritten;
  };
  // With number 0 the target is written as given. Otherwise the extension after the file name's
  // last dot is replaced by _N.jpg, and a dot in a folder name such as /out.d is not taken as an
  // extension.
  const SCase cases[] = {
      {"/out/page.jpg", 0, "/out/page.jpg"},
      {"/out/scan.v1.pdf", 3, "/out/scan.v1_3.jpg"},
      {"/out.d/page", 12, "/out.d/page_12.jpg"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.szTarget);
    ASSERT_TRUE(m_container.AddToJPG(kPage, c.szTarget, c.nNumber));
    cv::Mat written = cv::imdecode(Bytes(m_env.sFileContent(c.szWritten)), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(written.size(), cv::Size(64, 48));
  }
}

}  // namespace

/*
 * Checks the document container, which packs page files and their page-text files into one blob: a
 * 16-byte blob header, then for each page a 32-byte header followed by its image bytes, text bytes
 * and padding. The tests make pages through the fixture helpers and add them with AddPage. They
 * then write the blob to a container file, reopen it with Open or OpenMemory and walk its pages.
 * The pages are also handed to a recording PDF writer, to JPEG files and to the page folder.
 * Damaged blobs are wrapped in a real container file, so OpenMemory's refusal path is exercised
 * end to end.
 */
#include <cstring>

#include "core/image/DocumentContainer.h"
#include "core/image/PDFPageWriter.h"
#include "core/image/TiffEncoderT6.h"
#include "core/image/tests/EngineFixture.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// Records what the document hands to the PDF writer.
class CFakePDFWriter : public CPDFPageWriter {
 public:
  // One AddPage call as received; image and text are copied out of the caller's buffers.
  struct SPage {
    std::vector<uint8_t> image;
    unsigned short nWidth, nHeight, nXDpi, nBits;
    enCompressionType compression;
    std::vector<uint8_t> text;
  };
  // Sizes announced ahead of the pages are accepted and not recorded; only AddPage calls are kept.
  bool AddPageSize(int, unsigned int, unsigned short, unsigned short, unsigned short, unsigned short, unsigned short,
                   enCompressionType) override {
    return true;
  }
  bool StartOptimize() override { return false; }
  bool AddPage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
               unsigned short nXDpi, unsigned short, unsigned short nBits, enCompressionType compression,
               const unsigned char* pText, unsigned int nTextSize) override {
    // A null text pointer is kept as an empty text, so pages without words can be told apart.
    m_pages.push_back({{pData, pData + nSize}, nWidth, nHeight, nXDpi, nBits, compression,
                       pText ? std::vector<uint8_t>(pText, pText + nTextSize) : std::vector<uint8_t>()});
    return true;
  }
  bool ClosePDF(bool) override {
    m_bClosed = true;
    return true;
  }
  // Marks the writer and returns false, so a test can see that the document gave up on the PDF.
  bool Abort() override {
    m_bAborted = true;
    return false;
  }
  std::vector<SPage> m_pages;
  bool m_bClosed = false;
  bool m_bAborted = false;
};

class CDocumentContainerTest : public CEngineTest {
 protected:
  // Source paths for page n and its text under /data/src, which SetUp creates.
  std::string Page(int n) { return "/data/src/OrgCutImage_" + std::to_string(n) + ".dat"; }
  std::string Text(int n) { return "/data/src/Text_" + std::to_string(n) + ".dat"; }
  void SetUp() override {
    CEngineTest::SetUp();
    ASSERT_EQ(m_env.CreateDir("/data/src"), kEnvOk);
  }
  // A page file whose original is exactly these bytes.
  void RawPage(int n, const std::string& sBytes, int nColorMode = eColorModeOriginal) {
    _DocumentContainerPageHeader header;
    header.nColorMode = nColorMode;
    // These sizes go into the header only; sBytes need not be a picture of 10 by 20.
    header.m_Cols = 10;
    header.m_Rows = 20;
    CScannedPageContainer page(&m_env);
    ASSERT_TRUE(page.WriteDocPage(Page(n).c_str(), header, Bytes(sBytes)));
  }
  // The default colour mode -1 is passed straight to WritePage; the 300 dpi stored here is what
  // GetPageSize and the PDF writer report later.
  void ImagePage(int n, const cv::Mat& image, int nColorMode = -1) {
    CScannedPageContainer page(&m_env);
    ASSERT_TRUE(page.WritePage(Page(n).c_str(), true, image, nColorMode, 300, 300));
  }
  void WordsFile(int n, const char* szWord) {
    COCRTextePageBuilder builder(&m_env);
    builder.Open();
    // One word with a small box, enough for a non-empty text file that reaches the PDF as page
    // text.
    builder.AddText(szWord, int(strlen(szWord)), 1, 2, 30, 12);
    ASSERT_TRUE(builder.WriteOCRFile(Text(n).c_str()));
  }
  // A container file image around a blob, as another device would send it.
  std::vector<uint8_t> ContainerFile(const std::vector<uint8_t>& blob) {
    CSerializer writer("/data/src/blob.dat", true, &m_env);
    // The blob goes through the same encrypted serializer as a container file, so OpenMemory must
    // decrypt it before it checks the blob.
    EXPECT_TRUE(writer.WriteBlobEncrypted(blob.data(), blob.size(), CSerializer::eDocumentContainer));
    EXPECT_TRUE(writer.Close(true));
    return FileBytes("/data/src/blob.dat");
  }
  // Three pages: colour JPEG with words, black-and-white G4, grey.
  void BuildThreePages(CDocumentContainer& doc) {
    ImagePage(1, MarkedPage());
    WordsFile(1, "Rechnung");
    ImagePage(2, BlackWhitePage(), eColorModeBlackWhite);
    cv::Mat grey;
    cv::cvtColor(MarkedPage(), grey, cv::COLOR_BGR2GRAY);
    ImagePage(3, grey, eColorModeGray);
    ASSERT_TRUE(doc.AddPage(Page(1).c_str(), Text(1).c_str()));
    // Page 2 gets an empty text path and page 3 a null one; both must end up as pages without
    // text.
    ASSERT_TRUE(doc.AddPage(Page(2).c_str(), ""));
    ASSERT_TRUE(doc.AddPage(Page(3).c_str(), nullptr));
  }
};

TEST_F(CDocumentContainerTest, GapsFollowTheOtherSizeAndKeepHeadersAligned) {
  RawPage(1, "abcde");
  ASSERT_EQ(m_env.WriteBytesToFile(Text(1), Bytes("wxyz")), kEnvOk);  // 12 bytes or less: stored whole
  RawPage(2, "ABCD");
  ASSERT_EQ(m_env.WriteBytesToFile(Text(2), Bytes("123456")), kEnvOk);
  CDocumentContainer doc(&m_env);
  ASSERT_TRUE(doc.AddPage(Page(1).c_str(), Text(1).c_str()));
  ASSERT_TRUE(doc.AddPage(Page(2).c_str(), Text(2).c_str()));
  const std::string blob(doc.Blob().begin(), doc.Blob().end());
  // The first word of the blob header must be 100; the words at 8 and 12 both hold the page count
  // here.
  EXPECT_EQ(U32At(blob, 0), 100u);
  EXPECT_EQ(U32At(blob, 8), 2u);
  EXPECT_EQ(U32At(blob, 12), 2u);
  // Page 1: image 5 bytes, image gap 0 (text 4), text gap 3 (image 5).
  EXPECT_EQ(U16At(blob, 16 + 26), 3);
  EXPECT_EQ(U16At(blob, 16 + 28), 0);
  EXPECT_EQ(blob.substr(48, 9), "abcdewxyz");
  // Page 2's header follows page 1's data: 48 + 5 + 0 + 4 + 3 = 60, which is round4(5) + round4(4)
  // = 8 + 4 past the data start.
  const size_t nPage2 = 48 + 5 + 4 + 3;
  EXPECT_EQ(nPage2 % 4, 0u);
  // The back link holds the offset of the previous page header, here 16 for page 1.
  EXPECT_EQ(U32At(blob, nPage2), 16u);  // back link
  EXPECT_EQ(U16At(blob, nPage2 + 26), 0);
  EXPECT_EQ(U16At(blob, nPage2 + 28), 2);
  // Text 6 gives an image gap of 2 zero bytes after ABCD; image 4 gives a text gap of 0.
  EXPECT_EQ(blob.substr(nPage2 + 32, 12), std::string("ABCD\0\0", 6) + "123456");
  // The blob ends right after the last page's padded data: 60 + 32 + 12 = 104 bytes.
  EXPECT_EQ(blob.size(), nPage2 + 32 + 4 + 2 + 6);
}

TEST_F(CDocumentContainerTest, RoundTripsPagesAndTextsAndWalksBothWays) {
  CDocumentContainer doc(&m_env);
  BuildThreePages(doc);
  ASSERT_TRUE(doc.WriteToFile("/data/dokumentes/doc.DAT"));

  CDocumentContainer read(&m_env);
  bool bMissing = true;
  // bMissing starts true, so the check shows that Open clears it when the file exists.
  ASSERT_TRUE(read.Open(7, "/data/dokumentes/doc.DAT", &bMissing)) << read.sLastError();
  EXPECT_FALSE(bMissing);
  EXPECT_EQ(read.Blob(), doc.Blob());
  EXPECT_EQ(read.nAccessKey(), 7u);

  const uint8_t* pImage = nullptr;
  uint32_t nSize = 0;
  int nWidth = 0, nHeight = 0;
  // Fetching page 3 first and then page 1 makes the container move forward and then back from its
  // current page.
  ASSERT_TRUE(read.GetPage(3, &pImage, &nSize, &nWidth, &nHeight));
  EXPECT_EQ(read.nAktPage(), 3u);
  ASSERT_TRUE(read.GetPage(1, &pImage, &nSize, &nWidth, &nHeight));
  EXPECT_EQ(nWidth, 96);
  EXPECT_EQ(nHeight, 64);
  CScannedPageContainer page(&m_env);
  std::vector<uint8_t> stored(nSize);
  ASSERT_TRUE(page.ReadPageFile(Page(1).c_str()));
  // The image bytes handed out equal the stored payload that ReadPageFile and Read return, so the
  // blob holds each page unchanged.
  ASSERT_TRUE(page.Read(stored.data(), nSize));
  EXPECT_EQ(0, std::memcmp(stored.data(), pImage, nSize));

  const uint8_t* pText = nullptr;
  uint32_t nText = 0;
  ASSERT_TRUE(read.GetPageText(1, &pText, &nText));
  const std::vector<uint8_t> file = FileBytes(Text(1));
  ASSERT_EQ(nText, file.size() - 12);  // the page-text file loses its 12-byte header
  EXPECT_EQ(0, std::memcmp(pText, file.data() + 12, nText));
  ASSERT_TRUE(read.GetPageText(2, &pText, &nText));
  // Page 2 was added with an empty text path and comes back with zero text bytes.
  EXPECT_EQ(nText, 0u);

  int nDPI = -1;
  ASSERT_TRUE(read.GetPageSize(2, &nWidth, &nHeight, &nDPI));
  EXPECT_EQ(nDPI, 300);  // resolution only for black-and-white pages
  ASSERT_TRUE(read.GetPageSize(1, &nWidth, &nHeight, &nDPI));
  // Colour page 1 reports 0 even though it was written at 300 dpi.
  EXPECT_EQ(nDPI, 0);

  // Out-of-range requests fail with messages that name the access key and page count; page 0 is
  // refused because pages count from 1.
  EXPECT_FALSE(read.GetPage(4, &pImage, &nSize, nullptr, nullptr));
  EXPECT_STREQ(read.sLastError(), "GetPage AccessKey:7 Page:4 > Pages:3");
  EXPECT_FALSE(read.GetPageText(0, &pText, &nText));
  EXPECT_STREQ(read.sLastError(), "GetPageText Page:0 <= 0");

  CDocumentContainer copy(&m_env);
  // Copy reproduces the blob byte for byte.
  ASSERT_TRUE(copy.Copy(read));
  EXPECT_EQ(copy.Blob(), doc.Blob());
}

TEST_F(CDocumentContainerTest, DamagedBlobsAreRefusedAndLeaveTheContainerEmpty) {
  CDocumentContainer doc(&m_env);
  BuildThreePages(doc);
  const std::vector<uint8_t> good = doc.Blob();
  const std::string sGood(good.begin(), good.end());
  // Page 2's header offset is page 1's header offset plus its 32-byte header, image, text and both
  // gaps.
  const uint32_t nPage2 = 16 + 32 + U32At(sGood, 16 + 4) + U32At(sGood, 16 + 8) + U16At(sGood, 16 + 26) +
                          U16At(sGood, 16 + 28);
  ASSERT_EQ(U32At(sGood, nPage2), 16u);
  struct SDamage {
    const char* szName;
    size_t nOffset;  // where a u32 is overwritten; npos: cut the blob at nCut instead
    uint32_t nValue;
    size_t nCut;
  };
  // Each entry breaks one rule: a cut inside a header or image, sizes running past the blob's end,
  // page counts above the pages present, or a back link that does not point at the previous
  // header.
  const SDamage damages[] = {
      {"cut inside the blob header", std::string::npos, 0, 10},
      {"cut inside a page header", std::string::npos, 0, 30},
      {"cut inside the last image", std::string::npos, 0, good.size() - 5},
      {"image size past the end", 16 + 4, 0xFFFFFFF0u, 0},
      {"text size past the end", 16 + 8, 0x7FFFFFFFu, 0},
      {"more pages held than exist", 12, 9, 0},
      {"more pages held than the document has", 8, 2, 0},
      {"back link altered", nPage2, 4, 0},
  };
  for (const SDamage& d : damages) {
    std::vector<uint8_t> blob = good;
    if (d.nOffset == std::string::npos) {
      blob.resize(d.nCut);
    } else {
      std::memcpy(blob.data() + d.nOffset, &d.nValue, 4);
    }
    // Each damaged blob is wrapped in an intact container file, so only the blob checks can refuse
    // it.
    const std::vector<uint8_t> file = ContainerFile(blob);
    CDocumentContainer read(&m_env);
    EXPECT_FALSE(read.OpenMemory(5, file.data(), uint32_t(file.size()))) << d.szName;
    EXPECT_EQ(read.nLastError(), uint32_t(eInvalidData)) << d.szName;
    // A refusal leaves nothing half-loaded: the container is empty and GetPage fails.
    EXPECT_TRUE(read.IsEmpty()) << d.szName;
    const uint8_t* pImage = nullptr;
    uint32_t nSize = 0;
    EXPECT_FALSE(read.GetPage(1, &pImage, &nSize, nullptr, nullptr)) << d.szName;
  }
  // A cut container file (not just its blob) is refused as well.
  std::vector<uint8_t> file = ContainerFile(good);
  // Halving the encrypted file damages the outer container rather than the blob inside it.
  file.resize(file.size() / 2);
  CDocumentContainer read(&m_env);
  EXPECT_FALSE(read.OpenMemory(5, file.data(), uint32_t(file.size())));
  EXPECT_TRUE(read.IsEmpty());
}

TEST_F(CDocumentContainerTest, OpenOfMissingOrEmptyContainers) {
  CDocumentContainer read(&m_env);
  bool bMissing = false;
  EXPECT_FALSE(read.Open(3, "/data/dokumentes/none.DAT", &bMissing));
  EXPECT_TRUE(bMissing);
  // A 16-byte blob header with first word 100 and no pages.
  const std::vector<uint8_t> noPages = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> file = ContainerFile(noPages);
  // A container with no pages is not opened, yet no error code is set, unlike the damaged blobs.
  EXPECT_FALSE(read.OpenMemory(3, file.data(), uint32_t(file.size())));
  EXPECT_EQ(read.nLastError(), 0u);
}

TEST_F(CDocumentContainerTest, PagesGoToThePDFWriterWithTheirEncodings) {
  CDocumentContainer doc(&m_env);
  BuildThreePages(doc);
  CFakePDFWriter writer;
  ASSERT_TRUE(doc.WritePDF("/data/out.pdf", "", &writer));
  ASSERT_EQ(writer.m_pages.size(), 3u);
  EXPECT_TRUE(writer.m_bClosed);
  // The colour page goes out as JPEG with 24 bits and the 300 dpi it was written at, together with
  // its OCR text.
  EXPECT_EQ(writer.m_pages[0].compression, CPDFPageWriter::eCompressionJPEG);
  EXPECT_EQ(writer.m_pages[0].nBits, 24);
  EXPECT_EQ(writer.m_pages[0].nXDpi, 300);
  EXPECT_FALSE(writer.m_pages[0].text.empty());
  EXPECT_EQ(writer.m_pages[1].compression, CPDFPageWriter::eCompressionCCITTG4);
  EXPECT_EQ(writer.m_pages[1].nBits, 1);
  // The black-and-white page's data begin with 'I', as a little-endian TIFF stream does.
  EXPECT_EQ(writer.m_pages[1].image[0], 'I');
  EXPECT_EQ(writer.m_pages[2].nBits, 8);
  // Page 3 was added with a null text path, so it reaches the writer without text.
  EXPECT_TRUE(writer.m_pages[2].text.empty());

  // A page whose mode holds no image abandons the PDF.
  CDocumentContainer bad(&m_env);
  // A raw page in native-other mode gives the writer no image to place.
  RawPage(4, "xyz", eColorModeNativeOther);
  ASSERT_TRUE(bad.AddPage(Page(4).c_str(), nullptr));
  CFakePDFWriter abandoned;
  // WritePDF fails, calls Abort on the writer instead of ClosePDF, and records eInvalidData.
  EXPECT_FALSE(bad.WritePDF("/data/out.pdf", "", &abandoned));
  EXPECT_TRUE(abandoned.m_bAborted);
  EXPECT_EQ(bad.nLastError(), uint32_t(eInvalidData));
}

TEST_F(CDocumentContainerTest, NativePDFIsWrittenUnchangedAndRefusesAPassword) {
  CScannedPageContainer page(&m_env);
  // A native PDF page, whose bytes are the PDF itself.
  ASSERT_TRUE(page.WriteNativeDocFile(Page(1).c_str(), eDocumentTypePDF, Bytes("%PDF-1.4 body")));
  CDocumentContainer doc(&m_env);
  ASSERT_TRUE(doc.AddPage(Page(1).c_str(), nullptr));
  EXPECT_EQ(doc.AktDocFormat(), eDocumentTypePDF);
  // A password cannot be applied to a native PDF: the call fails with eInvalidState before any
  // file is written.
  EXPECT_FALSE(doc.WritePDF("/data/out.pdf", "secret", nullptr));
  EXPECT_EQ(doc.nLastError(), uint32_t(eInvalidState));
  EXPECT_FALSE(m_env.FileExists("/data/out.pdf"));
  ASSERT_TRUE(doc.WritePDF("/data/out.pdf", "", nullptr));
  // Without a password the native bytes are copied out unchanged, and no PDF writer is needed, so
  // null is passed.
  EXPECT_EQ(FileBytes("/data/out.pdf"), Bytes("%PDF-1.4 body"));
  // A native PDF has no page images to export as JPEG.
  EXPECT_FALSE(doc.WriteJPG("/data/out.jpg"));
}

TEST_F(CDocumentContainerTest, JPEGFilesAreNamedPerPage) {
  CDocumentContainer doc(&m_env);
  BuildThreePages(doc);
  // Only the text after the last dot is dropped: export.v2.pdf becomes export.v2_1.jpg through
  // export.v2_3.jpg.
  ASSERT_TRUE(doc.WriteJPG("/data/export.v2.pdf"));
  for (int n = 1; n <= 3; ++n) {
    const cv::Mat image = Decode(FileBytes("/data/export.v2_" + std::to_string(n) + ".jpg"));
    // Page 2 is the black-and-white page, 64 wide; the others come from 96-wide colour pages.
    EXPECT_EQ(image.cols, n == 2 ? 64 : 96) << n;
  }
  // A dot in a folder name is no extension: the pages stay in the folder asked for.
  ASSERT_EQ(m_env.CreateDir("/data/ex.port"), kEnvOk);
  ASSERT_EQ(m_env.CreateDir("/data/ex.port/sub"), kEnvOk);
  ASSERT_TRUE(doc.WriteJPG("/data/ex.port/sub/scan")) << doc.sLastError();
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(m_env.FileExists("/data/ex.port/sub/scan_" + std::to_string(n) + ".jpg"));
  EXPECT_FALSE(m_env.FileExists("/data/ex_1.jpg"));
  CDocumentContainer single(&m_env);
  ASSERT_TRUE(single.AddPage(Page(1).c_str(), nullptr));
  // A single-page document keeps the path as given, with no page suffix.
  ASSERT_TRUE(single.WriteJPG("/data/one.jpeg"));
  EXPECT_EQ(Decode(FileBytes("/data/one.jpeg")).cols, 96);
}

TEST_F(CDocumentContainerTest, UnpacksIntoThePageFolder) {
  CDocumentContainer doc(&m_env);
  BuildThreePages(doc);
  // Edit mode is set first, and StoreToDir unpacks into the edit page folder /data/aktDokuPages.
  m_engine.SetModeScannedPages(CImageManager::eEditAktDoc);
  ASSERT_TRUE(doc.StoreToDir(m_engine, false)) << doc.sLastError();
  for (int n = 1; n <= 3; ++n) {
    CScannedPageContainer page(&m_env);
    const std::string sPage = "/data/aktDokuPages/OrgCutImage_" + std::to_string(n) + ".dat";
    cv::Mat unpacked, source;
    ASSERT_TRUE(page.ReadPage(sPage.c_str(), false, unpacked)) << n;
    ASSERT_TRUE(page.ReadPage(Page(n).c_str(), false, source)) << n;
    // Each unpacked page decodes identically to its source, and each gets a stamp image file.
    EXPECT_EQ(MaxDiff(unpacked, source), 0) << n;
    EXPECT_TRUE(m_env.FileExists("/data/aktDokuPages/StampImage_" + std::to_string(n) + ".dat")) << n;
  }
  // The text file is restored together with its header; a page without text gets no text file.
  EXPECT_EQ(FileBytes("/data/aktDokuPages/Text_1.dat"), FileBytes(Text(1)));
  EXPECT_FALSE(m_env.FileExists("/data/aktDokuPages/Text_2.dat"));

  CDocumentContainer empty(&m_env);
  // A container without pages has nothing to unpack and reports eNotFound.
  EXPECT_FALSE(empty.StoreToDir(m_engine, false));
  EXPECT_EQ(empty.nLastError(), uint32_t(eNotFound));
}

}  // namespace

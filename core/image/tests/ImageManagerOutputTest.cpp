/*
 * Checks how CImageManager hands out the current image and stored pages. Covered are JPEG scaled
 * within width and height limits, RGBA sizes and copies, YUV with even sides, BMP in memory and on
 * file, page JPEGs in a wanted colour mode, the photo as taken, and the pages of a viewed
 * document. A fixture-free test checks ScaledSize over a grid of sizes.
 */
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "core/image/ImageScaling.h"
#include "core/image/tests/EngineFixture.h"

namespace {

class CImageManagerOutputTest : public CEngineTest {
 protected:
  // The current image as a changed page held in memory.
  void HoldInMemory(const cv::Mat& image) {
    // A page is made current, then the image mode is switched to in-memory, and m_Image is
    // replaced by the image under test.
    AddCurrentPage(1, MarkedPage());
    ASSERT_TRUE(m_engine.SetAktImageMode(CImageManager::eImageInMemory, true));
    m_engine.m_Image = image;
  }
  cv::Mat JpegOfCurrent(int nMaxWidth, int nMaxHeight, int* pnWidth, int* pnHeight) {
    uint8_t* pOut = nullptr;
    int nSize = 0;
    EXPECT_TRUE(m_engine.AktImageJPG(&pOut, &nSize, pnWidth, pnHeight, nMaxWidth, nMaxHeight)) << m_engine.sLastError();
    auto out = Owned(pOut);
    // The returned buffer is decoded as is. A null buffer gives an empty Mat, so the size check
    // fails.
    return pOut ? cv::imdecode(cv::Mat(1, nSize, CV_8UC1, pOut), cv::IMREAD_UNCHANGED) : cv::Mat();
  }
};

// The image in memory (image mode 2) and the page as stored (image mode 0) are scaled alike.
TEST_F(CImageManagerOutputTest, ScaledJPEGFitsTheLimitsAndReportsTheSizeBefore) {
  struct SCase {
    cv::Size image;
    int nMaxWidth, nMaxHeight;
    cv::Size expected;
    bool bScaled;  // otherwise width and height stay 0 (in memory) or give the stored size
  };
  // A limit of 0 leaves that side free, and the short side is rounded up. For 3000 x 4000 into
  // 1000 x 1000 the height limits, giving 750 x 1000. For 461 x 300 into 360, 300 * 360 / 461 =
  // 234.3 becomes 235. For 1001 x 1000, 999.0 becomes 1000.
  const SCase cases[] = {
      {{3000, 4000}, 1000, 1000, {750, 1000}, true},
      {{1001, 1000}, 1000, 1000, {1000, 1000}, true},
      {{461, 300}, 360, 360, {360, 235}, true},
      {{300, 461}, 0, 360, {235, 360}, true},
      {{3000, 4000}, 0, 500, {375, 500}, true},
      {{800, 600}, 0, 0, {800, 600}, false},
      {{800, 600}, 900, 700, {800, 600}, false},
  };
  for (const SCase& c : cases) {
    const cv::Mat image(c.image, CV_8UC3, cv::Scalar(90, 120, 150));
    HoldInMemory(image);
    int nWidth = -1, nHeight = -1;
    EXPECT_EQ(JpegOfCurrent(c.nMaxWidth, c.nMaxHeight, &nWidth, &nHeight).size(), c.expected)
        << "in memory " << c.image << " " << c.nMaxWidth << "x" << c.nMaxHeight;
    // In memory the width is reported only when the image was scaled, and is 0 otherwise.
    EXPECT_EQ(nWidth, c.bScaled ? c.image.width : 0);

    AddCurrentPage(1, image);
    ASSERT_TRUE(m_engine.SetAktImageMode(CImageManager::eImageAsStored, true));
    EXPECT_EQ(JpegOfCurrent(c.nMaxWidth, c.nMaxHeight, &nWidth, &nHeight).size(), c.expected)
        << "as stored " << c.image << " " << c.nMaxWidth << "x" << c.nMaxHeight;
    // As stored, the reported size is always the page's stored size.
    EXPECT_EQ(cv::Size(nWidth, nHeight), c.image);
  }
}

// Over many sizes and limits the scaled size stays within the limits, the limiting side lands on
// its limit and the other keeps the aspect to within the rounding.
TEST(ScaledSizeTest, LimitingSideLandsOnItsLimitAndNeverBeyond) {
  for (int nLimit : {100, 360, 1000}) {
    for (int nCols = 1; nCols <= 1200; nCols += 7) {
      for (int nRows = 1; nRows <= 1200; nRows += 11) {
        // Only sizes that need scaling are checked.
        if (!NeedsScaling(nCols, nRows, nLimit, nLimit)) continue;
        const cv::Size size = ScaledSize(nCols, nRows, nLimit, nLimit);
        ASSERT_LE(size.width, nLimit) << nCols << "x" << nRows << " into " << nLimit;
        ASSERT_LE(size.height, nLimit) << nCols << "x" << nRows << " into " << nLimit;
        ASSERT_EQ(std::max(size.width, size.height), nLimit) << nCols << "x" << nRows;
        // Rounded up: the short side is the smallest that keeps at least the image's aspect.
        const int64_t nLong = std::max(nCols, nRows), nShort = std::min(nCols, nRows);
        const int64_t nScaledShort = std::min(size.width, size.height);
        // The first check makes sure the short side is not below the exact ratio. The second makes
        // sure rounding added less than one pixel. The max with nLong allows a short side of 1:
        // for 1 x 1200 into 100, 1 * 100 < 1200, so the scaled short side stays 1.
        ASSERT_GE(nScaledShort * nLong, nShort * nLimit) << nCols << "x" << nRows;
        ASSERT_LT((nScaledShort - 1) * nLong, std::max<int64_t>(nShort * nLimit, nLong)) << nCols << "x" << nRows;
      }
    }
  }
}

// Unscaled, the stored page comes out as the stored JPEG bytes, which start 48 bytes into the
// container file, together with its 96 x 64 size.
TEST_F(CImageManagerOutputTest, StoredPageIsHandedOutAsStoredWithItsSize) {
  AddCurrentPage(1, MarkedPage());
  m_engine.SaveDirtyPage();
  uint8_t* pOut = nullptr;
  int nSize = 0, nWidth = 0, nHeight = 0;
  ASSERT_TRUE(m_engine.AktImageJPG(&pOut, &nSize, &nWidth, &nHeight, 0, 0));
  auto out = Owned(pOut);
  EXPECT_EQ(nWidth, 96);
  EXPECT_EQ(nHeight, 64);
  const std::vector<uint8_t> file = FileBytes(PageFile(1));
  ASSERT_GE(file.size(), 48u + nSize);
  EXPECT_EQ(0, std::memcmp(file.data() + 48, pOut, nSize));

  CScannedPageContainer page(&m_env);
  ASSERT_TRUE(page.WriteNativeDocFile(PageFile(2).c_str(), eDocumentTypePDF, Bytes("%PDF-1.4 ...")));
  m_engine.TEST_SetPages(2, 1);
  // A native PDF page has no picture. Asking for its JPEG fails with colour mode 6 in the message,
  // and the out pointer stays null.
  ASSERT_FALSE(m_engine.GotoPage(2, true));  // no picture to read
  m_engine.SetAktImageMode(CImageManager::eImageAsStored, true);
  EXPECT_FALSE(m_engine.AktImageJPG(&pOut, &nSize, &nWidth, &nHeight, 0, 0));
  EXPECT_STREQ(m_engine.sLastError(), "AktImageJPG kein JPG. ColorMode:6");
  EXPECT_EQ(pOut, nullptr);
}

TEST_F(CImageManagerOutputTest, RGBASizeKeepsImagesWithinTheTolerance) {
  HoldInMemory(cv::Mat(800, 1000, CV_8UC3, cv::Scalar::all(0)));
  struct SCase {
    int nMax, nWidth, nHeight;
  };
  // A limit of 950 leaves the 1000 x 800 image whole, 899 gives 900 x 720, 500 gives 500 x 400,
  // and 0 means no limit.
  for (const SCase& c : {SCase{950, 1000, 800}, SCase{899, 900, 720}, SCase{500, 500, 400}, SCase{0, 1000, 800}}) {
    int nWidth = 0, nHeight = 0;
    ASSERT_TRUE(m_engine.AktImageRGBASize(&nWidth, &nHeight, c.nMax));
    EXPECT_EQ(nWidth, c.nWidth) << c.nMax;
    EXPECT_EQ(nHeight, c.nHeight) << c.nMax;
  }
}

TEST_F(CImageManagerOutputTest, RGBAIsConvertedFromACopy) {
  cv::Mat image(4, 6, CV_8UC3, cv::Scalar(10, 20, 30));  // blue, green, red
  HoldInMemory(image);
  std::vector<uint8_t> buffer(6 * 4 * 4, 0);
  // Blue-green-red pixels come out as red, green, blue with alpha 255. m_Image stays three-channel
  // and unchanged.
  ASSERT_TRUE(m_engine.AktImageRGBAEx(buffer.data(), 6, 4, 0, 24));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4), (std::vector<uint8_t>{30, 20, 10, 255}));
  EXPECT_EQ(m_engine.m_Image.channels(), 3);
  EXPECT_EQ(MaxDiff(m_engine.m_Image, image), 0);

  std::vector<uint8_t> half(3 * 2 * 4, 0);
  // With 3 x 2 the image is scaled into the smaller buffer. The last argument must match width *
  // 4: 12 passes, 16 fails with eInvalidData.
  ASSERT_TRUE(m_engine.AktImageRGBAEx(half.data(), 3, 2, 0, 12));
  EXPECT_EQ(half[0], 30);
  EXPECT_FALSE(m_engine.AktImageRGBAEx(half.data(), 3, 2, 0, 16));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));

  m_engine.m_Image = cv::Mat(4, 6, CV_8UC1, cv::Scalar(5));
  EXPECT_FALSE(m_engine.AktImageRGBAEx(buffer.data(), 6, 4, 0, 24));
  EXPECT_STREQ(m_engine.sLastError(), "AktImageRGBAEx kein RGBA Image. channels:1");
}

TEST_F(CImageManagerOutputTest, YUVIsCutToEvenSides) {
  HoldInMemory(cv::Mat(751, 1001, CV_8UC3, cv::Scalar(255, 255, 255)));
  uint8_t* pOut = nullptr;
  int nSize = 0, nWidth = 0, nHeight = 0;
  ASSERT_TRUE(m_engine.AktImageYUV(&pOut, &nSize, &nWidth, &nHeight));
  auto out = Owned(pOut);
  EXPECT_EQ(nWidth, 1000);
  EXPECT_EQ(nHeight, 750);
  // 1001 x 751 is cut to 1000 x 750, and the buffer is 1000 * 750 * 3 / 2 bytes. The Y plane holds
  // white as 235, and U starts at 750000 with neutral 128.
  EXPECT_EQ(nSize, 1125000);
  EXPECT_NEAR(pOut[0], 235, 1);           // white in the Y plane
  EXPECT_NEAR(pOut[750000], 128, 1);      // neutral U
  m_engine.m_Image = cv::Mat(4, 4, CV_8UC1);
  EXPECT_FALSE(m_engine.AktImageYUV(&pOut, &nSize, &nWidth, &nHeight));
  // A one-channel image cannot be converted and fails with eNotFound.
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eNotFound));
}

TEST_F(CImageManagerOutputTest, BitmapsInMemoryHaveTheHeaderAndPaddedRows) {
  cv::Mat image(2, 3, CV_8UC3, cv::Scalar(1, 2, 3));
  image.at<cv::Vec3b>(1, 0) = cv::Vec3b(7, 8, 9);  // first pixel of the last row, stored first
  uint8_t* pOut = nullptr;
  int nSize = 0;
  // Bitmap rows run bottom-up and are padded to 4 bytes: 3 pixels * 3 bytes = 9 becomes 12, so 2
  // rows give 24 bytes, plus the 54-byte header makes 78.
  ASSERT_TRUE(m_engine.ToBitmap(image, &pOut, &nSize, 32, false));
  auto out = Owned(pOut);
  const std::string bmp(reinterpret_cast<char*>(pOut), nSize);
  EXPECT_EQ(nSize, 78);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // These little-endian fields sit at offsets 2 (file size), 10 (pixel offset), 18 and 22 (width
  // and height) and 28 (bits per pixel, here 24).
  EXPECT_EQ(U32At(bmp, 2), 78u);
  EXPECT_EQ(U32At(bmp, 10), 54u);
  EXPECT_EQ(U32At(bmp, 18), 3u);
  EXPECT_EQ(U32At(bmp, 22), 2u);
  EXPECT_EQ(U16At(bmp, 28), 24);
  EXPECT_EQ(bmp.substr(54, 12), std::string("\x07\x08\x09\x01\x02\x03\x01\x02\x03\0\0\0", 12));
  EXPECT_EQ(Decode(Bytes(bmp)).at<cv::Vec3b>(1, 0), cv::Vec3b(7, 8, 9));

  // One channel carries a grey palette so that ordinary readers show it as grey.
  cv::Mat grey(3, 5, CV_8UC1, cv::Scalar(77));
  ASSERT_TRUE(m_engine.ToBitmap(grey, &pOut, &nSize, 8, true));
  auto greyOut = Owned(pOut);
  const std::string greyBmp(reinterpret_cast<char*>(pOut), nSize);
  // A 256-entry palette of 4 bytes each adds 1024 to the pixel offset. Each 5-byte row is padded
  // to 8, giving 3 * 8 bytes of pixels.
  EXPECT_EQ(U32At(greyBmp, 10), 54u + 1024u);
  EXPECT_EQ(nSize, 54 + 1024 + 3 * 8);
  const cv::Mat read = Decode(Bytes(greyBmp), cv::IMREAD_GRAYSCALE);
  EXPECT_EQ(read.at<uint8_t>(1, 2), 77);
  // With the last argument true, the outer pixels read back as 0 while the inner pixel keeps its
  // 77.
  EXPECT_EQ(read.at<uint8_t>(1, 0), 0);  // margin
  EXPECT_EQ(read.at<uint8_t>(0, 2), 0);  // margin

  // A depth of 24 needs three channels, so a grey image is refused.
  EXPECT_FALSE(m_engine.ToBitmap(grey, &pOut, &nSize, 24, false));
  EXPECT_STREQ(m_engine.sLastError(), "ToBitmap Bittiefe:24, Channels:1. must 3");
  EXPECT_FALSE(m_engine.ToBitmap(cv::Mat(), &pOut, &nSize, 24, false));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eNotFound));
}

TEST_F(CImageManagerOutputTest, BitmapFilesOpenInOrdinaryReaders) {
  cv::Mat grey(9, 7, CV_8UC1, cv::Scalar(40));
  ASSERT_TRUE(m_engine.ToBitmap(grey, "/data/grey.bmp"));
  const cv::Mat read = Decode(FileBytes("/data/grey.bmp"), cv::IMREAD_COLOR);
  ASSERT_EQ(read.size(), grey.size());
  EXPECT_EQ(read.at<cv::Vec3b>(4, 3), cv::Vec3b(40, 40, 40));

  cv::Mat rgba(2, 2, CV_8UC4, cv::Scalar(1, 2, 3, 4));
  ASSERT_TRUE(m_engine.ToBitmap(rgba, "/data/colour.bmp"));
  // The RGBA Mat passed in ends with three channels, and the file holds 54 bytes of header plus 2
  // rows padded to 8 bytes.
  EXPECT_EQ(rgba.channels(), 3);
  EXPECT_EQ(FileBytes("/data/colour.bmp").size(), 54u + 2 * 8);
}

TEST_F(CImageManagerOutputTest, PageJPEGInAWantedColourMode) {
  AddCurrentPage(1, MarkedPage());
  ASSERT_TRUE(m_engine.Convert(eColorModeGray, false));
  ASSERT_TRUE(m_engine.SaveDirtyPage());
  uint8_t* pOut = nullptr;
  int nSize = 0;
  const int nGrey = eColorModeGray;
  ASSERT_TRUE(m_engine.ImagePageJPG(1, &pOut, &nSize, false, &nGrey));
  auto stored = Owned(pOut);
  const std::vector<uint8_t> file = FileBytes(PageFile(1));
  // Asking for the stored grey mode returns the edited JPEG, which ends the container file.
  EXPECT_EQ(0, std::memcmp(file.data() + file.size() - nSize, pOut, nSize));  // the edited version as stored

  const int nOriginal = eColorModeOriginal;
  ASSERT_TRUE(m_engine.ImagePageJPG(1, &pOut, &nSize, false, &nOriginal));
  auto converted = Owned(pOut);
  const cv::Mat colour = cv::imdecode(cv::Mat(1, nSize, CV_8UC1, pOut), cv::IMREAD_COLOR);
  // Asking for the original mode gives back colour close to, but not equal to, the original page
  // colour.
  EXPECT_GT(cv::norm(colour.at<cv::Vec3b>(2, 2) - cv::Vec3b(10, 60, 120)), 0);
  EXPECT_LT(cv::norm(colour.at<cv::Vec3b>(2, 2), cv::Vec3b(10, 60, 120)), 12);
  EXPECT_EQ(nOriginal, eColorModeOriginal);

  m_engine.SetModeScannedPages(CImageManager::eViewAktDoc);
  // In view mode this page call fails with eFailed.
  EXPECT_FALSE(m_engine.ImagePageJPG(1, &pOut, &nSize, false, nullptr));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eFailed));
}

TEST_F(CImageManagerOutputTest, PhotoOfAPageAsTaken) {
  m_engine.TEST_SetPages(2, 1);
  uint8_t* pOut = nullptr;
  int nSize = 0;
  // Without the photo file the call fails with a message naming the page.
  EXPECT_FALSE(m_engine.ScannedImagePageJPG(1, &pOut, &nSize));
  EXPECT_STREQ(m_engine.sLastError(), "ScannedImagePage 1 not available");
  ASSERT_EQ(m_env.WriteBytesToFile("/data/scannedPages/OrgImage_1.jpg", Bytes("\xFF\xD8 photo")), kEnvOk);
  ASSERT_TRUE(m_engine.ScannedImagePageJPG(1, &pOut, &nSize));
  auto photo = Owned(pOut);
  // The photo is handed out byte for byte.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pOut), nSize), "\xFF\xD8 photo");
  ASSERT_EQ(m_env.WriteBytesToFile("/data/scannedPages/OrgImage_2.jpg", Bytes("%PDF-1.7")), kEnvOk);
  // Bytes that start like a PDF are refused, and the out pointer stays null.
  EXPECT_FALSE(m_engine.ScannedImagePageJPG(2, &pOut, &nSize));
  EXPECT_EQ(pOut, nullptr);
  EXPECT_STREQ(m_engine.sLastError(), "ScannedImagePageJPG PDF files not supported");
}

}  // namespace

namespace {

TEST_F(CImageManagerOutputTest, PagesOfTheViewedDocument) {
  ASSERT_EQ(m_env.CreateDir("/data/src"), kEnvOk);
  CScannedPageContainer page(&m_env);
  ASSERT_TRUE(page.WritePage("/data/src/1.dat", true, MarkedPage(), -1, 200, 200));
  ASSERT_TRUE(page.WritePage("/data/src/2.dat", true, BlackWhitePage(), eColorModeBlackWhite, 300, 300));
  ASSERT_EQ(m_env.WriteBytesToFile("/data/src/t.dat", Bytes("words")), kEnvOk);
  CDocumentContainer doc(&m_env);
  ASSERT_TRUE(doc.AddPage("/data/src/1.dat", "/data/src/t.dat"));
  ASSERT_TRUE(doc.AddPage("/data/src/2.dat", nullptr));
  ASSERT_TRUE(doc.WriteToFile("/data/src/doc.dat"));

  const uint8_t* pText = nullptr;
  uint32_t nText = 0;
  // Outside view mode the text of a document page cannot be read, and the call fails with
  // eInvalidState.
  EXPECT_FALSE(m_engine.GetAktPageTextData(&pText, &nText, 1));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidState));

  m_engine.SetModeScannedPages(CImageManager::eViewAktDoc);
  bool bMissing = false;
  ASSERT_TRUE(m_engine.m_AktDocument.Open(4, "/data/src/doc.dat", &bMissing));
  ASSERT_TRUE(m_engine.GotoPage(2, false));
  uint8_t* pOut = nullptr;
  int nSize = 0, nWidth = -1, nHeight = -1;
  ASSERT_TRUE(m_engine.AktImageJPG(&pOut, &nSize, &nWidth, &nHeight, 0, 0)) << m_engine.sLastError();
  auto page2 = Owned(pOut);
  // Page 2 is black-and-white, but it is handed out as JPEG. Without scaling the reported width is
  // 0.
  EXPECT_EQ(nWidth, 0);  // unscaled: the host takes the decoded size
  EXPECT_EQ(pOut[0], 0xFF);  // black-and-white data handed out as JPEG
  EXPECT_EQ(Decode(std::vector<uint8_t>(pOut, pOut + nSize)).size(), cv::Size(64, 48));

  // A width limit of 32 halves the 64 x 48 page to 32 x 24, and the reported width is the size
  // before scaling.
  ASSERT_TRUE(m_engine.AktImageJPG(&pOut, &nSize, &nWidth, &nHeight, 32, 0));
  auto scaled = Owned(pOut);
  EXPECT_EQ(nWidth, 64);
  EXPECT_EQ(Decode(std::vector<uint8_t>(pOut, pOut + nSize)).size(), cv::Size(32, 24));

  ASSERT_TRUE(m_engine.AktImageJPGSpecificPage(1, &pOut, &nSize));
  auto page1 = Owned(pOut);
  EXPECT_EQ(Decode(std::vector<uint8_t>(pOut, pOut + nSize)).size(), cv::Size(96, 64));
  // The document has two pages, so page 3 fails.
  EXPECT_FALSE(m_engine.AktImageJPGSpecificPage(3, &pOut, &nSize));

  ASSERT_TRUE(m_engine.GetAktPageTextData(&pText, &nText, 1));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pText), nText), "words");
  int nResolution = -1;
  ASSERT_TRUE(m_engine.PageSize(2, &nWidth, &nHeight, &nResolution));
  // The resolution is the 300 dpi that page 2 was written with.
  EXPECT_EQ(nResolution, 300);
}

}  // namespace

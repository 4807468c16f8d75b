/*
 * Tests how CImageManager makes, sizes, hands out and moves page and document thumbnails, and how
 * it builds preview bitmaps. The tests drive the engine and check the results through stamp files
 * it writes and through decoded JPEG or raw RGBA output. StampOf fetches a stamp as a JPEG, lets
 * Owned take the buffer and decodes it, so most checks come down to image sizes and pixel values.
 */
#include <opencv2/imgproc.hpp>

#include "core/image/tests/PageEngineFixture.h"

namespace {

class CImageManagerStampTest : public CPageEngineTest {
 protected:
  cv::Mat StampOf(bool bPage, uint32_t nKey) {
    uint8_t* pOut = nullptr;
    int nSize = 0;
    // A failed fetch prints the engine's last error and gives an empty image.
    EXPECT_TRUE(m_engine.GetStampJPG(bPage, nKey, &pOut, &nSize, false)) << m_engine.sLastError();
    auto out = Owned(pOut);
    return pOut ? cv::imdecode(cv::Mat(1, nSize, CV_8UC1, pOut), cv::IMREAD_UNCHANGED) : cv::Mat();
  }
  std::vector<uint8_t> Jpeg(const cv::Mat& image) {
    std::vector<uint8_t> jpeg;
    cv::imencode(".jpg", image, jpeg);
    return jpeg;
  }
};

TEST_F(CImageManagerStampTest, ThumbnailsFitTheConfiguredBox) {
  struct SCase {
    cv::Size page, stamp;
  };
  // Thumbnails scale to fit within 301 wide by 432 high. A 2480 by 3508 page is width-bound: 301
  // wide and 3508 * 301 / 2480 ≈ 426 high. A 1000 by 2000 page would be 602 high at width 301, so
  // it is height-bound at 432 and 216 wide.
  const SCase cases[] = {{{2480, 3508}, {301, 426}}, {{1000, 1000}, {301, 301}}, {{1000, 2000}, {216, 432}},
                         {{4000, 3000}, {301, 225}}};
  m_engine.TEST_SetPages(1, 1);
  for (const SCase& c : cases) {
    ASSERT_TRUE(m_engine.WriteStamp(false, cv::Mat(c.page, CV_8UC3, cv::Scalar(1, 2, 3)), nullptr));
    EXPECT_EQ(StampOf(true, 1).size(), c.stamp) << c.page;
  }
}

TEST_F(CImageManagerStampTest, StampAsRGBAAsksForTheSizeFirst) {
  m_engine.TEST_SetPages(1, 1);
  ASSERT_TRUE(m_engine.WriteStamp(false, cv::Mat(1000, 1000, CV_8UC3, cv::Scalar(0, 0, 250)), nullptr));
  int nWidth = 0, nHeight = 0;
  // A null buffer returns 1 and only reports the size, so the caller can allocate width * height *
  // 4 bytes.
  EXPECT_EQ(m_engine.GetStampEx(true, 1, nullptr, &nWidth, &nHeight, 0), 1);
  EXPECT_EQ(nWidth, 301);
  EXPECT_EQ(nHeight, 301);
  std::vector<uint8_t> pixels(size_t(nWidth) * nHeight * 4);
  EXPECT_EQ(m_engine.GetStampEx(true, 1, pixels.data(), &nWidth, &nHeight, nWidth * 4), 0);
  // The stamp was filled with BGR (0, 0, 250), so its first byte is red, its third is blue and its
  // fourth, alpha, is opaque.
  EXPECT_GT(pixels[0], 230);  // red first
  EXPECT_LT(pixels[2], 20);
  EXPECT_EQ(pixels[3], 255);
  // The call accepts only a row stride of width * 4: four bytes more returns -1.
  EXPECT_EQ(m_engine.GetStampEx(true, 1, pixels.data(), &nWidth, &nHeight, nWidth * 4 + 4), -1);
}

TEST_F(CImageManagerStampTest, MissingStampFailsAfterItsRetries) {
  uint8_t* pOut = nullptr;
  int nSize = 0;
  const int64_t nStart = m_env.MonotonicMicros();
  EXPECT_FALSE(m_engine.GetStampJPG(true, 3, &pOut, &nSize, false));
  // A stamp that never shows up is retried before the fetch fails, so the call takes at least 2
  // seconds.
  EXPECT_GE(m_env.MonotonicMicros() - nStart, 2000000);  // 20 waits of 100 ms
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eFailed));
  EXPECT_STREQ(m_engine.sLastError(), "AccessKey:3, errno:2");
  EXPECT_EQ(pOut, nullptr);
}

TEST_F(CImageManagerStampTest, PageStampWritesWhatItsModeAsks) {
  m_engine.TEST_SetPages(1, 1);
  const std::vector<uint8_t> jpeg = Jpeg(MarkedPage());
  // Mode 0 only decodes; the next page number is taken into the count.
  ASSERT_TRUE(m_engine.WritePageStamp(jpeg.data(), int(jpeg.size()), 2, 0));
  EXPECT_EQ(m_engine.nPages(), 2u);
  EXPECT_FALSE(m_env.FileExists("/data/scannedPages/StampImage_2.dat"));

  // A page number beyond the stack would leave a gap: refused, the count stays.
  EXPECT_FALSE(m_engine.WritePageStamp(jpeg.data(), int(jpeg.size()), 9, 7));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
  EXPECT_EQ(m_engine.nPages(), 2u);
  EXPECT_FALSE(m_env.FileExists("/data/scannedPages/OrgCutImage_9.dat"));

  // Mode 7 writes the JPEG unchanged as the photo, together with a page file and a thumbnail.
  ASSERT_TRUE(m_engine.WritePageStamp(jpeg.data(), int(jpeg.size()), 2, 7));
  EXPECT_EQ(FileBytes("/data/scannedPages/OrgImage_2.jpg"), jpeg);
  EXPECT_TRUE(m_env.FileExists("/data/scannedPages/OrgCutImage_2.dat"));
  EXPECT_EQ(StampOf(true, 2).size(), cv::Size(301, 200));

  const std::vector<uint8_t> broken = {1, 2, 3};
  EXPECT_FALSE(m_engine.WritePageStamp(broken.data(), 3, 1, 7));
  EXPECT_STREQ(m_engine.sLastError(), "WritePageStamp imdecode failed.");
}

TEST_F(CImageManagerStampTest, PageStampInsertsANewPageBehindTheCurrentOne) {
  AddCurrentPage(1, MarkedPage());
  const std::vector<uint8_t> jpeg = Jpeg(MarkedPage(40, 30));
  // Page number 0 with mode 15 adds the image as a new page 2 behind current page 1, and that new
  // page becomes current.
  ASSERT_TRUE(m_engine.WritePageStamp(jpeg.data(), int(jpeg.size()), 0, 15)) << m_engine.sLastError();
  EXPECT_EQ(m_engine.nPages(), 2u);
  EXPECT_EQ(m_engine.nAktPage(), 2u);
  EXPECT_EQ(FileBytes("/data/scannedPages/OrgImage_2.jpg"), jpeg);
  EXPECT_EQ(StampOf(true, 2).size(), cv::Size(301, 225));
}

TEST_F(CImageManagerStampTest, FirstPageStampMovesToTheDocument) {
  m_engine.TEST_SetPages(1, 1);
  ASSERT_TRUE(m_engine.WriteStamp(false, MarkedPage(), nullptr));
  // The true argument also removes the document's old stamp. It is missing here, so only its error
  // is recorded and the copy still succeeds.
  ASSERT_TRUE(m_engine.CopyPageStampToDoc(42, true));  // nothing to remove: recorded, goes on
  EXPECT_STREQ(m_engine.sLastError(), "/data/docStamps/StampImage_42.dat errno:2");
  EXPECT_FALSE(m_env.FileExists("/data/scannedPages/StampImage_1.dat"));
  EXPECT_EQ(StampOf(false, 42).size(), cv::Size(301, 200));
  // The page stamp was moved rather than copied, so with nothing left to move a second copy fails.
  EXPECT_FALSE(m_engine.CopyPageStampToDoc(43, false));
}

TEST_F(CImageManagerStampTest, NativeDocumentWithoutRendererGetsThePlaceholder) {
  CScannedPageContainer page(&m_env);
  ASSERT_EQ(m_env.CreateDir("/data/src"), kEnvOk);
  // This PDF page goes to WriteStamp inside a document container, and the stamp made for it is a
  // 301 by 225 image of white letters on black.
  ASSERT_TRUE(page.WriteNativeDocFile("/data/src/p.dat", eDocumentTypePDF, Bytes("%PDF-1.4 x")));
  CDocumentContainer doc(&m_env);
  ASSERT_TRUE(doc.AddPage("/data/src/p.dat", nullptr));
  ASSERT_TRUE(m_engine.WriteStamp(doc, 8));
  const cv::Mat stamp = StampOf(false, 8);
  ASSERT_EQ(stamp.size(), cv::Size(301, 225));
  // Black page, white letters in the middle.
  EXPECT_LT(cv::mean(stamp(cv::Rect(0, 0, 30, 30)))[0], 10);
  double dMax = 0;
  cv::minMaxLoc(stamp(cv::Rect(100, 80, 100, 60)), nullptr, &dMax);
  EXPECT_GT(dMax, 200);
  cv::Vec3b whitest;
  for (int y = 80; y < 140; ++y)
    for (int x = 100; x < 200; ++x)
      if (stamp.at<cv::Vec3b>(y, x)[1] > whitest[1]) whitest = stamp.at<cv::Vec3b>(y, x);
  // The brightest green pixel must have nearly equal red and blue, so the letters are white and
  // not tinted.
  EXPECT_NEAR(whitest[2], whitest[0], 20);  // white, not tinted
}

TEST_F(CImageManagerStampTest, PreviewBitmapsAndTemporaryThumbnail) {
  AddCurrentPage(1, MarkedPage(800, 400));
  uint8_t *pColour, *pGrey, *pBlackWhite;
  int nColour, nGrey, nBlackWhite;
  ASSERT_TRUE(m_engine.Stamp(&pColour, &nColour, &pGrey, &nGrey, &pBlackWhite, &nBlackWhite, 40, 20));
  auto colour = Owned(pColour), grey = Owned(pGrey), blackWhite = Owned(pBlackWhite);
  // The colour buffer is 54 bytes plus 20 rows of 120 bytes (40 pixels × 3), and the grey buffer
  // is 54 bytes plus 20 rows of 160 bytes.
  EXPECT_EQ(nColour, 54 + 120 * 20);
  EXPECT_EQ(nGrey, 54 + 160 * 20);
  const cv::Mat bw = Decode(std::vector<uint8_t>(pBlackWhite, pBlackWhite + nBlackWhite), cv::IMREAD_GRAYSCALE);
  // The black and white preview holds only values 0 and 255, and both appear.
  for (int v : {0, 255}) EXPECT_GT(cv::countNonZero(bw == v), 0);
  EXPECT_EQ(cv::countNonZero((bw != 0) & (bw != 255)), 0);

  m_engine.m_Image = cv::Mat(10, 10, CV_8UC1);
  // A small single-channel current image makes Stamp fail and leaves the colour output null.
  EXPECT_FALSE(m_engine.Stamp(&pColour, &nColour, &pGrey, &nGrey, &pBlackWhite, &nBlackWhite, 4, 4));
  EXPECT_EQ(pColour, nullptr);

  m_engine.m_Image = MarkedPage(800, 400);
  ASSERT_TRUE(m_engine.WritePageStampSDK());
  // The temporary thumbnail of the 800 by 400 current image is written at half size, 400 by 200.
  EXPECT_EQ(Decode(FileBytes("/data/Temp/Thumbnail1.jpg")).size(), cv::Size(400, 200));
}

}  // namespace

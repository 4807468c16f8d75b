/*
 * Checks how CImageManager takes images and documents from memory and hands them back. Native
 * documents load as a whole stack, encoded images go in and out as bytes, camera frames in YUV
 * 4:2:0 become colour images, and arriving stored documents are saved under a bare name with a
 * thumbnail.
 */
#include <opencv2/imgproc.hpp>

#include "core/image/tests/EngineFixture.h"

namespace {

class CImageManagerMemoryTest : public CEngineTest {
 protected:
  // A stored document of one colour page, as a container file image.
  std::vector<uint8_t> DocumentFile() {
    // A one-page document container is built in the temp folder and its file bytes are returned.
    CScannedPageContainer page(&m_env);
    EXPECT_TRUE(page.WritePage("/data/Temp/page.dat", true, MarkedPage(), -1, 200, 200));
    CDocumentContainer doc(&m_env);
    EXPECT_TRUE(doc.AddPage("/data/Temp/page.dat", nullptr));
    EXPECT_TRUE(doc.WriteToFile("/data/Temp/doc.dat"));
    return FileBytes("/data/Temp/doc.dat");
  }
};

TEST_F(CImageManagerMemoryTest, NativeDocumentBecomesPageOneOfTheStack) {
  const std::vector<uint8_t> pdf = Bytes("%PDF-1.5 five pages");
  // A native PDF sets the page count and the document format without writing a photo or stamp file
  // for page 1.
  ASSERT_TRUE(m_engine.LoadNativeDocFile(pdf.data(), int(pdf.size()), eDocumentTypePDF, 5));
  EXPECT_EQ(m_engine.nPages(), 5u);
  EXPECT_EQ(m_engine.AktDocFormat(), eDocumentTypePDF);
  EXPECT_FALSE(m_env.FileExists("/data/scannedPages/OrgImage_1.jpg"));
  EXPECT_FALSE(m_env.FileExists("/data/scannedPages/StampImage_1.dat"));

  m_engine.TEST_SetPages(5, 3);
  uint8_t* pOut = nullptr;
  int nSize = 0;
  // StoreToMemory hands back the native bytes unchanged and sets the current page to 1, though
  // page 3 was current.
  ASSERT_TRUE(m_engine.StoreToMemory(&pOut, &nSize));
  auto out = Owned(pOut);
  EXPECT_EQ(std::vector<uint8_t>(pOut, pOut + nSize), pdf);
  EXPECT_EQ(m_engine.nAktPage(), 1u);

  // A path that does not exist fails with eInvalidData and leaves the loaded five-page stack in
  // place.
  EXPECT_FALSE(m_engine.LoadNativeDocFile("/data/none.pdf", eDocumentTypePDF, 2));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
  EXPECT_EQ(m_engine.nPages(), 5u);
}

TEST_F(CImageManagerMemoryTest, ImagesGoInAndOutAsEncodedBytes) {
  cv::Mat withAlpha(6, 8, CV_8UC4, cv::Scalar(10, 20, 30, 128));
  std::vector<uint8_t> png;
  ASSERT_TRUE(cv::imencode(".png", withAlpha, png));
  // A PNG with alpha loads as three channels with the alpha dropped, and adds no page.
  ASSERT_TRUE(m_engine.LoadFromMemory(png.data(), int(png.size())));
  EXPECT_EQ(m_engine.m_Image.channels(), 3);
  EXPECT_EQ(m_engine.m_Image.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30));
  EXPECT_EQ(m_engine.nPages(), 0u);

  uint8_t* pOut = nullptr;
  int nSize = 0;
  ASSERT_TRUE(m_engine.StoreToMemory(&pOut, &nSize));
  auto out = Owned(pOut);
  EXPECT_EQ(Decode(std::vector<uint8_t>(pOut, pOut + nSize)).size(), cv::Size(8, 6));

  const std::vector<uint8_t> junk = {1, 2, 3, 4};
  // Bytes that do not decode leave the previous image in place.
  EXPECT_FALSE(m_engine.LoadFromMemory(junk.data(), 4));
  EXPECT_STREQ(m_engine.sLastError(), "LoadFromMemory imdecode failed. Size: 4");
  EXPECT_EQ(m_engine.m_Image.size(), cv::Size(8, 6));
  m_engine.m_Image.release();
  // With no image there is nothing to encode, so the call fails with eInvalidData.
  EXPECT_FALSE(m_engine.StoreToMemory(&pOut, &nSize));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
}

TEST_F(CImageManagerMemoryTest, CameraFrameBecomesAColourImageOfItsOwn) {
  // An 8 x 4 frame takes 8 * 4 * 3 / 2 = 48 bytes: 32 bytes of luma set to 200, then chroma at the
  // neutral 128.
  std::vector<uint8_t> frame(8 * 4 * 3 / 2, 128);
  std::fill(frame.begin(), frame.begin() + 32, 200);
  ASSERT_TRUE(m_engine.LoadYuv420888(frame.data(), 8, 4));
  // The caller's buffer is zeroed after loading to show that the image keeps its own copy of the
  // pixels.
  std::fill(frame.begin(), frame.end(), 0);  // the caller's buffer is no longer used
  ASSERT_EQ(m_engine.m_Image.size(), cv::Size(8, 4));
  EXPECT_EQ(m_engine.m_Image.type(), CV_8UC3);
  const cv::Vec3b grey = m_engine.m_Image.at<cv::Vec3b>(2, 2);  // neutral chroma, video-range luma
  EXPECT_EQ(grey[0], grey[2]);
  // Video-range luma is stretched: (200 - 16) * 255 / 219 is about 214, and neutral chroma makes
  // blue equal red.
  EXPECT_NEAR(grey[1], (200 - 16) * 255 / 219, 3);
  // An odd width is refused.
  EXPECT_FALSE(m_engine.LoadYuv420888(frame.data(), 7, 4));
}

TEST_F(CImageManagerMemoryTest, ArrivingDocumentIsStoredUnderABareNameWithItsStamp) {
  const std::vector<uint8_t> doc = DocumentFile();
  // The document is stored under the given bare name, and its thumbnail goes to
  // docStamps/StampImage_<id>.dat.
  ASSERT_TRUE(m_engine.BackgroudDocLoaded(doc.data(), uint32_t(doc.size()), 12, "C_1_0_0.DAT",
                                          CImageManager::eDocLoadedStore));
  EXPECT_EQ(FileBytes("/data/dokumentes/C_1_0_0.DAT"), doc);
  EXPECT_TRUE(m_env.FileExists("/data/docStamps/StampImage_12.dat"));

  // Every name that is empty, a dot entry, or holds a separator is refused with eInvalidData.
  // Neither the document nor its stamp is written.
  for (const char* szName : {"../escape.DAT", "sub/x.DAT", "..", ".", "", "a\\b.DAT"}) {
    EXPECT_FALSE(m_engine.BackgroudDocLoaded(doc.data(), uint32_t(doc.size()), 13, szName,
                                             CImageManager::eDocLoadedStore))
        << szName;
    EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData)) << szName;
  }
  EXPECT_FALSE(m_env.FileExists("/data/escape.DAT"));
  EXPECT_FALSE(m_env.FileExists("/data/docStamps/StampImage_13.dat"));

  // Only the thumbnail: the name is not used and nothing is stored.
  ASSERT_TRUE(m_engine.BackgroudDocLoaded(doc.data(), uint32_t(doc.size()), 14, nullptr,
                                          CImageManager::eDocLoadedStampOnly));
  EXPECT_TRUE(m_env.FileExists("/data/docStamps/StampImage_14.dat"));

  // Half a document file does not parse, so no stamp is written.
  std::vector<uint8_t> cut(doc.begin(), doc.begin() + doc.size() / 2);
  EXPECT_FALSE(m_engine.BackgroudDocLoaded(cut.data(), uint32_t(cut.size()), 15, nullptr,
                                           CImageManager::eDocLoadedStampOnly));
  EXPECT_FALSE(m_env.FileExists("/data/docStamps/StampImage_15.dat"));
}

// A refused arrival must leave the stored file as it was and no ".TMP" file behind.
TEST_F(CImageManagerMemoryTest, RefusedArrivalLeavesTheStoredDocumentAlone) {
  const std::vector<uint8_t> doc = DocumentFile();
  ASSERT_TRUE(m_engine.BackgroudDocLoaded(doc.data(), uint32_t(doc.size()), 12, "C_1_0_0.DAT",
                                          CImageManager::eDocLoadedStore));
  // A truncated copy of the same document arrives.
  std::vector<uint8_t> cut(doc.begin(), doc.begin() + doc.size() / 2);
  EXPECT_FALSE(m_engine.BackgroudDocLoaded(cut.data(), uint32_t(cut.size()), 12, "C_1_0_0.DAT",
                                           CImageManager::eDocLoadedStore));
  EXPECT_EQ(FileBytes("/data/dokumentes/C_1_0_0.DAT"), doc);
  EXPECT_FALSE(m_env.FileExists("/data/dokumentes/C_1_0_0.DAT.TMP"));
}

}  // namespace

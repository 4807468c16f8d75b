/*
 * Checks how the engine changes the colour mode, quarter-turn direction, contrast and brightness
 * of the current page, and how it builds filter previews. SetUp makes MarkedPage the current page
 * 1. Held reads the header the engine keeps for that page, so each check sees what the last call
 * recorded. Several cases save with SaveDirtyPage and then reload the page. This shows that the
 * recorded settings are applied again to the stored unfiltered original instead of piling up on
 * the filtered image.
 */
#include <opencv2/imgproc.hpp>

#include "core/image/tests/PageEngineFixture.h"

namespace {

class CImageManagerColorModeTest : public CPageEngineTest {
 protected:
  void SetUp() override {
    CPageEngineTest::SetUp();
    AddCurrentPage(1, MarkedPage());
  }
  // The reference is live, so it shows the changes made by later calls without fetching the header
  // again.
  const _ImageScanedPageFileHeader& Held() { return m_engine.m_ScannedAktPage.m_ImageScanedPageFileHeader; }
};

TEST_F(CImageManagerColorModeTest, ConvertToTheHeldModeChangesNothingUnlessForced) {
  const cv::Mat before = m_engine.m_Image.clone();
  // The page already holds the original mode, so an unforced convert leaves the page clean and the
  // image as stored.
  ASSERT_TRUE(m_engine.Convert(eColorModeOriginal, false));
  EXPECT_FALSE(m_engine.IsPageDirty());
  EXPECT_EQ(m_engine.AktImageMode(), CImageManager::eImageAsStored);

  ASSERT_TRUE(m_engine.Convert(eColorModeGray, false));
  EXPECT_TRUE(m_engine.IsPageDirty());
  EXPECT_EQ(Held().m_ColorMode, eColorModeGray);
  cv::Mat planes[3];
  cv::split(m_engine.m_Image, planes);
  // Grey output has equal channels, so the first and last planes must not differ.
  EXPECT_EQ(cv::norm(planes[0], planes[2], cv::NORM_INF), 0);
  EXPECT_GT(MaxDiff(m_engine.m_Image, before), 0);

  // A number without a filter is kept in the record and shows the unfiltered page.
  ASSERT_TRUE(m_engine.Convert(12, false));
  EXPECT_EQ(Held().m_ColorMode, 12);
  // A maximum difference of at most 0 means the image is exactly the page from before the grey
  // convert.
  EXPECT_LE(MaxDiff(m_engine.m_Image, before), 0);
}

TEST_F(CImageManagerColorModeTest, ConvertFromAFilteredPageStartsFromTheSavedOriginal) {
  ASSERT_TRUE(m_engine.Convert(eColorModeGray, false));
  ASSERT_TRUE(m_engine.SaveDirtyPage());
  ASSERT_TRUE(m_engine.GotoPage(1, true));
  ASSERT_TRUE(m_engine.Convert(eColorModeOriginal, false));
  CScannedPageContainer page(&m_env);
  cv::Mat original;
  // The true flag reads the stored original, which converting back to the original mode must match
  // pixel for pixel.
  ASSERT_TRUE(page.ReadPage(PageFile(1).c_str(), true, original));
  EXPECT_EQ(MaxDiff(m_engine.m_Image, original), 0);
}

TEST_F(CImageManagerColorModeTest, QuarterTurnsStayWithinZeroToThreeAndSurviveAReload) {
  struct SCase {
    std::vector<int16_t> turns;
    int nDirection;
  };
  // Turns add up modulo 4. For example, {-1} gives 3, {-1, -1, -1} is -3 and gives 1, four single
  // turns give 0, and {2, -3} is -1 and gives 3.
  const SCase cases[] = {{{1}, 1}, {{-1}, 3}, {{1, 1, 1, 1}, 0}, {{-1, -1, -1}, 1}, {{2, -3}, 3}};
  for (const SCase& c : cases) {
    ASSERT_TRUE(m_engine.GotoPage(1, true));
    cv::Mat expected = m_engine.m_Image.clone();
    for (int16_t nTurn : c.turns) ASSERT_TRUE(m_engine.Rotate(nTurn, false));
    EXPECT_EQ(Held().nDirection, c.nDirection);
    // The direction minus one indexes this table: 1 is clockwise, 2 is half a turn and 3 is
    // counterclockwise.
    static const cv::RotateFlags kFlags[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};
    if (c.nDirection != 0) cv::rotate(expected, expected, kFlags[c.nDirection - 1]);
    EXPECT_EQ(MaxDiff(m_engine.m_Image, expected), 0) << c.nDirection;

    // A reload turns the unfiltered original by the stored direction: the same page.
    ASSERT_TRUE(m_engine.SaveDirtyPage());
    ASSERT_TRUE(m_engine.ReadAktPage(true, false));
    EXPECT_EQ(MaxDiff(m_engine.m_Image, expected), 0) << c.nDirection;
    // Back to the untouched page for the next case.
    ASSERT_TRUE(m_engine.Rotate(static_cast<int16_t>(-c.nDirection), false));
    ASSERT_TRUE(m_engine.SaveDirtyPage());
  }
  ASSERT_TRUE(m_engine.Rotate(0, true));
}

TEST_F(CImageManagerColorModeTest, ContrastAndBrightnessApplyToTheUnfilteredPage) {
  // A contrast and brightness of 100 each changes nothing, so the page stays clean.
  ASSERT_TRUE(m_engine.ChangeContBrightPara(100, 100));
  EXPECT_FALSE(m_engine.IsPageDirty());

  ASSERT_TRUE(m_engine.ChangeContBrightPara(150, 80));
  EXPECT_EQ(Held().nContrast, 150);
  EXPECT_EQ(Held().nBrightness, 80);
  // 200 * 1.5 - 20 saturates; 160 * 1.5 - 20 = 220; 10 * 1.5 - 20 saturates at 0.
  const cv::Vec3b paper = m_engine.m_Image.at<cv::Vec3b>(60, 90);
  const cv::Vec3b mark = m_engine.m_Image.at<cv::Vec3b>(2, 2);
  EXPECT_NEAR(paper[0], 255, 4);
  EXPECT_NEAR(paper[2], 220, 4);  // the stored original is a JPEG
  EXPECT_NEAR(mark[0], 0, 4);
}

TEST_F(CImageManagerColorModeTest, ColourRecordIsReappliedAndCancelDropsUnsavedChanges) {
  // A half turn keeps the 96 x 64 size, whereas a quarter turn would swap it.
  ColorMode record;
  record.nColorMode = eColorModeGray;
  record.nDirection = 2;
  ASSERT_TRUE(m_engine.LoadAktPageColorMode(record));
  ColorMode held;
  ASSERT_TRUE(m_engine.GetColorModeAktPage(held));
  EXPECT_EQ(held.nDirection, 2);
  EXPECT_EQ(held.nColorMode, eColorModeGray);
  EXPECT_EQ(m_engine.m_Image.size(), cv::Size(96, 64));

  // Cancel drops the unsaved record and goes back to direction 0, the original mode and a clean
  // page.
  ASSERT_TRUE(m_engine.CancelColorEdit());
  EXPECT_FALSE(m_engine.IsPageDirty());
  ASSERT_TRUE(m_engine.GetColorModeAktPage(held));
  EXPECT_EQ(held.nDirection, 0);
  EXPECT_EQ(held.nColorMode, eColorModeOriginal);
}

TEST_F(CImageManagerColorModeTest, StoredPageIsConvertedWithoutTouchingTheCurrentImage) {
  const cv::Mat before = m_engine.m_Image.clone();
  uint8_t* pJpeg = nullptr;
  int nSize = 0;
  // This overload reads stored page 1 and hands back a new JPEG buffer, which Owned takes over;
  // the current image and its dirty flag are left alone.
  ASSERT_TRUE(m_engine.Convert(1u, &pJpeg, &nSize, eColorModeGray));
  auto jpeg = Owned(pJpeg);
  const cv::Mat grey = cv::imdecode(cv::Mat(1, nSize, CV_8UC1, pJpeg), cv::IMREAD_UNCHANGED);
  ASSERT_EQ(grey.size(), cv::Size(96, 64));
  EXPECT_EQ(MaxDiff(m_engine.m_Image, before), 0);
  EXPECT_FALSE(m_engine.IsPageDirty());

  // Page 7 does not exist, so the read fails, the buffer pointer is set to null and the error
  // names the failed read.
  EXPECT_FALSE(m_engine.Convert(7u, &pJpeg, &nSize, eColorModeGray));
  EXPECT_EQ(pJpeg, nullptr);
  EXPECT_STREQ(m_engine.sLastError(), "Convert ReadPage Image failed");
}

TEST_F(CImageManagerColorModeTest, FilterPreviewsAreSmallFilesPerMode) {
  // Without a loaded preview the call returns an empty string instead of null and records why.
  auto empty = OwnedText(m_engine.GetFilterPreviewImage(1));
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty.get(), "");
  EXPECT_STREQ(m_engine.sLastError(), "GetFilterPreviewImage m_PreviewImage empty");

  AddCurrentPage(2, MarkedPage(720, 540));
  ASSERT_TRUE(m_engine.LoadPreviewImage());
  // The preview is half of the 720 x 540 page.
  EXPECT_EQ(m_engine.m_PreviewImage.size(), cv::Size(360, 270));
  for (uint32_t nMode : {1u, 3u, 6u}) {
    auto path = OwnedText(m_engine.GetFilterPreviewImage(nMode));
    // Each mode gets its own file, for example mode 3 gives "/data/Temp/FilterPreview3.jpg".
    EXPECT_EQ(std::string(path.get()), "/data/Temp/FilterPreview" + std::to_string(nMode) + ".jpg");
    const cv::Mat preview = Decode(FileBytes(path.get()), cv::IMREAD_COLOR);
    EXPECT_EQ(preview.size(), cv::Size(360, 270));
  }
  ASSERT_TRUE(m_engine.ReleasePreviewImage());
  // After the release, previews come back empty again.
  EXPECT_STREQ(OwnedText(m_engine.GetFilterPreviewImage(3)).get(), "");
}

}  // namespace

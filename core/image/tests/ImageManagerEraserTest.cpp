/*
 * Checks the eraser held by the engine's annotator. Each ErasePixels call takes a PNG mask of the
 * page's size, erases the area the mask covers and caches the result as a numbered JPEG in
 * /data/Temp. It returns that file's path. Step 0 is the unerased page, and undo and redo move a
 * cache position through these steps. Erasing never marks the page dirty. SaveErasedImage writes
 * the shown result as the page's edited version, and ReleaseEraser then drops the history.
 */
#include <opencv2/imgproc.hpp>

#include "core/image/tests/PageEngineFixture.h"

namespace {

// The steps are cached here as "<step>_erased_image.jpg".
constexpr const char* kCache = "/data/Temp";

class CImageManagerEraserTest : public CPageEngineTest {
 protected:
  void SetUp() override {
    CPageEngineTest::SetUp();
    AddCurrentPage(1, MarkedPage());
  }
  // A PNG mask over the page, erasing the given rectangle.
  std::vector<uint8_t> Mask(cv::Rect area, cv::Size size = {96, 64}) {
    cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
    mask(area).setTo(255);
    std::vector<uint8_t> png;
    cv::imencode(".png", mask, png);
    return png;
  }
  std::string Erase(cv::Rect area) {
    const std::vector<uint8_t> mask = Mask(area);
    auto path = OwnedText(m_engine.ErasePixels(mask.data(), int(mask.size()), kCache));
    EXPECT_NE(path, nullptr) << m_engine.m_Annotator.sLastError();
    // On failure an empty string comes back, so the path checks fail instead of reading a null
    // pointer.
    return path ? path.get() : "";
  }
  cv::Mat Shown() {
    cv::Mat image;
    EXPECT_TRUE(m_engine.m_Annotator.CopyAnnotatedImage(image));
    return image;
  }
};

TEST_F(CImageManagerEraserTest, UndoAndRedoRestoreEachStepExactly) {
  const cv::Mat page = m_engine.m_Image.clone();
  // The first erase is step 1, because step 0 holds the page as it was.
  EXPECT_EQ(Erase({2, 2, 10, 10}), "/data/Temp/1_erased_image.jpg");
  const cv::Mat step1 = Shown();
  EXPECT_GT(MaxDiff(step1, page), 0);
  Erase({14, 14, 6, 6});
  const cv::Mat step2 = Shown();
  EXPECT_EQ(Erase({40, 40, 5, 5}), "/data/Temp/3_erased_image.jpg");
  for (int n = 0; n <= 3; ++n) EXPECT_TRUE(m_env.FileExists("/data/Temp/" + std::to_string(n) + "_erased_image.jpg"));
  // Three erases leave the position on the last step, 3.
  EXPECT_EQ(m_engine.m_Annotator.nCachePosition(), 3);

  EXPECT_STREQ(OwnedText(m_engine.UndoErasePixels()).get(), "/data/Temp/2_erased_image.jpg");
  EXPECT_EQ(MaxDiff(Shown(), step2), 0);
  OwnedText(m_engine.UndoErasePixels());
  EXPECT_EQ(MaxDiff(Shown(), step1), 0);
  EXPECT_TRUE(m_engine.CanUndoErasePixels());
  EXPECT_TRUE(m_engine.CanRedoErasePixels());
  OwnedText(m_engine.RedoErasePixels());
  EXPECT_EQ(MaxDiff(Shown(), step2), 0);
  OwnedText(m_engine.UndoErasePixels());
  OwnedText(m_engine.UndoErasePixels());
  EXPECT_EQ(MaxDiff(Shown(), page), 0);
  EXPECT_FALSE(m_engine.CanUndoErasePixels());
  // At position 0 there is nothing to undo, so the call returns null and the position stays at 0.
  EXPECT_EQ(m_engine.UndoErasePixels(), nullptr);
  EXPECT_STREQ(m_engine.m_Annotator.sLastError(), "ImageAnnotator UndoErase Unknown Exception");
  EXPECT_EQ(m_engine.m_Annotator.nCachePosition(), 0);

  // A new step after undo drops the undone ones.
  OwnedText(m_engine.RedoErasePixels());
  EXPECT_EQ(Erase({60, 30, 8, 8}), "/data/Temp/2_erased_image.jpg");
  // Steps 0, 1 and the new 2 remain; the undone old steps 2 and 3 are gone, so redo has nothing
  // left.
  EXPECT_EQ(m_engine.m_Annotator.nSteps(), 3u);
  EXPECT_FALSE(m_engine.CanRedoErasePixels());
  EXPECT_EQ(m_engine.RedoErasePixels(), nullptr);
  EXPECT_STREQ(m_engine.m_Annotator.sLastError(), "ImageAnnotator RedoErase Unknown Exception");
  // Erasing and moving through the steps leave the page itself clean.
  EXPECT_FALSE(m_engine.IsPageDirty());
}

TEST_F(CImageManagerEraserTest, MasksOfAnotherSizeAreRefusedWithoutAStep) {
  const std::vector<uint8_t> narrow = Mask({0, 0, 5, 5}, {95, 64});
  // A mask one column narrower is refused before anything is cached, so not even file 0 appears.
  EXPECT_EQ(m_engine.ErasePixels(narrow.data(), int(narrow.size()), kCache), nullptr);
  EXPECT_STREQ(m_engine.m_Annotator.sLastError(), "ImageAnnotator ErasePixels maskImage.cols != annotatedImage.cols");
  EXPECT_FALSE(m_env.FileExists("/data/Temp/0_erased_image.jpg"));
  const std::vector<uint8_t> junk = {9, 9, 9};
  EXPECT_EQ(m_engine.ErasePixels(junk.data(), 3, kCache), nullptr);
  // Undecodable mask bytes are refused too, and no step is added.
  EXPECT_EQ(m_engine.m_Annotator.nSteps(), 0u);

  // An empty mask erases nothing but is still a step.
  const cv::Mat page = m_engine.m_Image.clone();
  const std::vector<uint8_t> none = Mask({0, 0, 0, 0});
  ASSERT_NE(OwnedText(m_engine.ErasePixels(none.data(), int(none.size()), kCache)), nullptr);
  EXPECT_EQ(MaxDiff(Shown(), page), 0);
  // The two steps are the base page 0 and the empty erase.
  EXPECT_EQ(m_engine.m_Annotator.nSteps(), 2u);
}

TEST_F(CImageManagerEraserTest, SavedResultBecomesTheEditedVersion) {
  // Before any erase there is no annotated image, so there is nothing to save.
  EXPECT_FALSE(m_engine.SaveErasedImage());
  EXPECT_STREQ(m_engine.m_Annotator.sLastError(), "ImageAnnotator CopyAnnotatedImage annotatedImage.data == NULL");

  Erase({2, 2, 10, 10});
  const cv::Mat erased = Shown();
  ASSERT_TRUE(m_engine.SaveErasedImage());
  // Releasing the eraser drops its history, so undo is no longer possible.
  m_engine.ReleaseEraser();
  EXPECT_FALSE(m_engine.CanUndoErasePixels());
  CScannedPageContainer page(&m_env);
  cv::Mat edited;
  // The false flag reads the edited version; a nonzero second data size shows that it was stored
  // beside the original.
  ASSERT_TRUE(page.ReadPage(PageFile(1).c_str(), false, edited));
  EXPECT_EQ(page.m_ImageScanedPageFileHeader.m_nSizePageData2 != 0, true);
  EXPECT_LT(MaxDiff(edited, erased), 40);  // stored as JPEG of the configured quality
}

}  // namespace

/*
 * Tests of how CImageManager takes in new pages: raw camera pixels through LoadOrgJPEGCamera,
 * encoded images and image files through the LoadOrgJPEG family, and worker-thread loads through
 * LoadFileAsync and LoadOrgBitmapAsync. Each test builds pages in code, most with a red marker
 * block in the top-left quarter, so a turn, mirror or crop shows where the marker ends up. The
 * checks read back what the engine wrote through the CEngineTest helpers: the photo, the page file
 * header, the stamp file and the store's list of added pages. Camera and encoded loads add a page
 * and make it current, while the async loads fill a page number given by the caller.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/image/ColorMode.h"
#include "core/image/tests/EngineFixture.h"

namespace {

// Pure red in OpenCV's blue-green-red order.
const cv::Vec3b kCornerMarkerColour(0, 0, 255);
const cv::Scalar kPaper(180, 170, 160);

// Paper with a red block in its top-left quarter, so that turns and mirrors show.
cv::Mat MarkedPage(cv::Size size) {
  cv::Mat page(size, CV_8UC3, kPaper);
  // The marker covers a quarter of each side: 16 x 12 on a 64 x 48 page.
  page(cv::Rect(0, 0, size.width / 4, size.height / 4)).setTo(cv::Scalar(kCornerMarkerColour));
  return page;
}

bool IsMarker(const cv::Mat& image, int nRow, int nCol) {
  const cv::Vec3b p = image.at<cv::Vec3b>(nRow, nCol);
  // Red above 200 with blue and green below 60, loose enough to survive JPEG and HEIC loss.
  return p[2] > 200 && p[0] < 60 && p[1] < 60;
}

std::vector<uint8_t> Encode(const char* szExt, const cv::Mat& image) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(cv::imencode(szExt, image, bytes));
  return bytes;
}

// A JPEG whose orientation tag asks for a quarter turn clockwise (EXIF orientation 6).
std::vector<uint8_t> JpegTurnedByTag(const cv::Mat& image) {
  std::vector<uint8_t> jpeg = Encode(".jpg", image);
  const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,              // APP1, length 34
                          'I',  'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,               // TIFF header
                          0x01, 0x00,                                                   // one entry
                          0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // orientation 6
                          0x00, 0x00, 0x00, 0x00};                                      // no next IFD
  // The APP1 block goes right after the two-byte start-of-image marker, ahead of the encoder's own
  // segments.
  jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
  return jpeg;
}

// The marked 64 x 48 page as HEIC, written once by libheif's HEVC encoder: marked-page.heic plain,
// marked-page-turned.heic with the orientation "turn a quarter clockwise".
std::vector<uint8_t> MarkedPageHeic(const char* szName = "marked-page.heic") {
  // Reads the whole file; a missing file gives an empty vector, which the format test reports as a
  // failure.
  std::ifstream file(std::string(VELUNORA_TEST_SOURCE_DIR "/testdata/") + szName, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class PageIntakeTest : public CEngineTest {
 protected:
  // The defaults are no bArmv7, orientation -1 and a longest side of 4000.
  bool LoadFile(std::vector<uint8_t> bytes, bool bArmv7 = false, int nOrientation = -1, int nMaxSize = 4000) {
    return m_engine.LoadOrgJPEGFile(bytes.data(), int(bytes.size()), bArmv7, nOrientation, nMaxSize);
  }
};

// ---------------------------------------------------------------------------------------------
// Camera pixels

TEST_F(PageIntakeTest, CameraBGRAFramesBecomeNewPagesWithTheirPhotos) {
  const cv::Mat page = MarkedPage({64, 48});
  cv::Mat bgra;
  cv::cvtColor(page, bgra, cv::COLOR_BGR2BGRA);
  // Three loads add three pages, and the last one is current.
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(bgra.data, 0, 64, 48, false, false, 0, 0, 0, 0));
  EXPECT_EQ(m_engine.nPages(), 3u);
  EXPECT_EQ(m_engine.nAktPage(), 3u);
  const cv::Mat photo = Photo(3);
  ASSERT_EQ(photo.type(), CV_8UC3);
  // The photo file is lossy, so a small mean difference is allowed; m_Image below must match
  // almost exactly.
  EXPECT_LT(MeanDifference(photo, page), 2.0);
  // The engine holds the photo it wrote, unchanged, with nothing left to save.
  EXPECT_LT(MeanDifference(m_engine.m_Image, page), 0.01);
  EXPECT_FALSE(m_engine.IsPageDirty());
  EXPECT_EQ(m_engine.AktImageMode(), CImageManager::eImageAsStored);
  // The page file comes with the cut.
  EXPECT_FALSE(Exists("OrgCutImage", 3, ".dat"));
}

TEST_F(PageIntakeTest, SwappedDimensionsTurnThePhotoAQuarterClockwise) {
  cv::Mat bgra;
  cv::cvtColor(MarkedPage({64, 48}), bgra, cv::COLOR_BGR2BGRA);
  // The fifth argument, true, swaps the dimensions, and the photo is turned a quarter clockwise.
  ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(bgra.data, 0, 64, 48, true, false, 0, 0, 0, 0));
  const cv::Mat photo = Photo(1);
  ASSERT_EQ(photo.size(), cv::Size(48, 64));
  // After a clockwise quarter turn, the 16 x 12 marker occupies columns 36 to 47 and rows 0 to 15
  // of the 48-wide photo.
  EXPECT_TRUE(IsMarker(photo, 2, 45));  // the top-left corner went to the top right
  EXPECT_FALSE(IsMarker(photo, 2, 2));
}

TEST_F(PageIntakeTest, PaddedRowsAreReorderedFromARGBAndThePaddingDropped) {
  // Each row carries 64 bytes of padding after its 80 bytes of pixels: 144 bytes per row.
  const int nWidth = 20, nHeight = 10, nBytesPerRow = 4 * nWidth + 64;
  std::vector<uint8_t> buffer(size_t(nBytesPerRow) * nHeight, 0x55);
  for (int r = 0; r < nHeight; ++r)
    for (int c = 0; c < nWidth; ++c) {
      uint8_t* p = &buffer[size_t(r) * nBytesPerRow + 4 * c];
      p[0] = 255;  // alpha
      p[1] = 200;  // red
      p[2] = 100;  // green
      p[3] = 30;   // blue
    }
  ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(buffer.data(), nBytesPerRow, nWidth, nHeight, false, false, 0, 0, 0, 0));
  ASSERT_EQ(m_engine.m_Image.size(), cv::Size(nWidth, nHeight));
  // The mean BGR (30, 100, 200) proves the ARGB bytes were reordered and none of the 0x55 padding
  // got in; the fourth value is 0 because the image has three channels.
  EXPECT_EQ(cv::mean(m_engine.m_Image), cv::Scalar(30, 100, 200, 0));
}

TEST_F(PageIntakeTest, CropRectangleAppliesOnlyWithWidthAndHeight) {
  cv::Mat bgra;
  cv::cvtColor(MarkedPage({64, 48}), bgra, cv::COLOR_BGR2BGRA);
  struct {
    int x, y, w, h;
    cv::Size expected;
  } const cases[] = {{4, 6, 0, 20, {64, 48}}, {4, 6, 20, 0, {64, 48}}, {0, 0, 16, 12, {16, 12}}, {10, 5, 30, 20, {30, 20}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(bgra.data, 0, 64, 48, false, false, c.x, c.y, c.w, c.h));
    EXPECT_EQ(Photo(m_engine.nAktPage()).size(), c.expected);
  }
  // The cropped top-left quarter is all marker.
  EXPECT_TRUE(IsMarker(Photo(3), 6, 8));
}

TEST_F(PageIntakeTest, ReplaceRewritesOnlyTheCurrentPhoto) {
  cv::Mat first, second;
  cv::cvtColor(MarkedPage({64, 48}), first, cv::COLOR_BGR2BGRA);
  cv::cvtColor(cv::Mat(30, 40, CV_8UC3, cv::Scalar(10, 200, 10)), second, cv::COLOR_BGR2BGRA);
  ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(first.data, 0, 64, 48, false, false, 0, 0, 0, 0));
  // All-zero corners cut the whole photo, which writes a 64-wide page file.
  ASSERT_TRUE(m_engine.Cut(0, 0, 0, 0, 0, 0, 0, 0));
  // The sixth argument, true, replaces the current page's photo instead of adding a page.
  ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(second.data, 0, 40, 30, false, true, 0, 0, 0, 0));
  EXPECT_EQ(m_engine.nPages(), 1u);
  EXPECT_EQ(Photo(1).size(), cv::Size(40, 30));
  EXPECT_EQ(PageHeader(1).nWidth, 64);  // the page file stays until the next cut
}

TEST_F(PageIntakeTest, ReplaceWithoutACurrentPageWritesNothing) {
  cv::Mat bgra;
  cv::cvtColor(MarkedPage({64, 48}), bgra, cv::COLOR_BGR2BGRA);
  // With no current page there is nothing to replace, so the call fails with eFailed and no photo
  // is written.
  EXPECT_FALSE(m_engine.LoadOrgJPEGCamera(bgra.data, 0, 64, 48, false, true, 0, 0, 0, 0));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eFailed));
  EXPECT_FALSE(Exists("OrgImage", 0, ".jpg"));
}

TEST_F(PageIntakeTest, BadCameraInputIsAnErrorAndAddsNoPage) {
  cv::Mat bgra;
  cv::cvtColor(MarkedPage({64, 48}), bgra, cv::COLOR_BGR2BGRA);
  struct {
    const char* szCase;
    uchar* data;
    int nBytesPerRow, nWidth, nHeight, nCropX;
    uint32_t nCode;
  } const cases[] = {
      {"null pixels", nullptr, 0, 64, 48, 0, eInvalidData},
      {"no rows", bgra.data, 0, 64, 0, 0, eInvalidData},
      {"row shorter than a pixel", bgra.data, 3, 64, 48, 0, eInvalidData},
      {"crop outside", bgra.data, 0, 64, 48, 60, eFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szCase);
    EXPECT_FALSE(m_engine.LoadOrgJPEGCamera(c.data, c.nBytesPerRow, c.nWidth, c.nHeight, false, false, c.nCropX, 0, 20,
                                            20));
    EXPECT_EQ(m_engine.nLastError(), c.nCode);
    EXPECT_EQ(m_engine.nPages(), 0u);
  }
}

// ---------------------------------------------------------------------------------------------
// Encoded images

TEST_F(PageIntakeTest, EncodedImageKeepsItsChannels) {
  const cv::Mat grey(40, 30, CV_8UC1, cv::Scalar(90));
  std::vector<uint8_t> jpeg = Encode(".jpg", grey);
  ASSERT_TRUE(m_engine.LoadOrgJPEG(jpeg.data(), int(jpeg.size()), 30, 40, false, 0, 0, 0, 0, false));
  EXPECT_EQ(m_engine.m_Image.channels(), 1);
  EXPECT_EQ(Photo(1).channels(), 1);
  EXPECT_EQ(Photo(1).size(), cv::Size(30, 40));
}

TEST_F(PageIntakeTest, UndecodableDataIsAnErrorAndAddsNoPage) {
  std::vector<uint8_t> jpeg = Encode(".jpg", MarkedPage({64, 48}));
  // Only the first 20 bytes of the JPEG are kept, too few to decode.
  std::vector<uint8_t> damaged(jpeg.begin(), jpeg.begin() + 20);
  std::vector<uint8_t> text = {'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'};
  std::vector<uint8_t> heic = MarkedPageHeic();
  heic.resize(heic.size() / 2);
  // Each damaged input is tried through three intake paths, and the first two must report
  // eInvalidData.
  for (auto* pBytes : {&damaged, &text, &heic}) {
    EXPECT_FALSE(m_engine.LoadOrgJPEG(pBytes->data(), int(pBytes->size()), 0, 0, false, 0, 0, 0, 0, false));
    EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
    EXPECT_FALSE(LoadFile(*pBytes));
    EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
    EXPECT_FALSE(m_engine.LoadOrgJPEGSDK(pBytes->data(), int(pBytes->size()), 0, 0, false));
  }
  EXPECT_FALSE(m_engine.LoadOrgJPEG(nullptr, 0, 0, 0, false, 0, 0, 0, 0, false));
  EXPECT_EQ(m_engine.nPages(), 0u);
  EXPECT_FALSE(Exists("OrgImage", 1, ".jpg"));
}

TEST_F(PageIntakeTest, SDKIntakeWritesAPreviewOfLongestSide400AndNoPageFile) {
  std::vector<uint8_t> jpeg = Encode(".jpg", MarkedPage({800, 600}));
  // The swap flag turns the 800 x 600 picture into a 600 x 800 photo.
  ASSERT_TRUE(m_engine.LoadOrgJPEGSDK(jpeg.data(), int(jpeg.size()), 800, 600, true));
  EXPECT_EQ(Photo(1).size(), cv::Size(600, 800));
  // Scaling 600 x 800 so that its longest side is 400 gives 300 x 400.
  EXPECT_EQ(DecodeFile("/data/Temp/Thumbnail1.jpg").size(), cv::Size(300, 400));
  EXPECT_FALSE(Exists("OrgCutImage", 1, ".dat"));

  std::vector<uint8_t> file = Encode(".png", MarkedPage({200, 100}));
  ASSERT_TRUE(m_engine.LoadOrgJPEGFileSDK(file.data(), int(file.size()), false, -1, 4000));
  // The longest side becomes 400 here as well, so the 200 x 100 picture is enlarged to 400 x 200.
  EXPECT_EQ(DecodeFile("/data/Temp/Thumbnail2.jpg").size(), cv::Size(400, 200));
  EXPECT_FALSE(Exists("OrgCutImage", 2, ".dat"));
  // SDK intake never adds the page to the store.
  EXPECT_TRUE(m_store.m_added.empty());
}

// ---------------------------------------------------------------------------------------------
// Image files in memory

TEST_F(PageIntakeTest, ImageFileBecomesACompletePage) {
  ASSERT_TRUE(LoadFile(Encode(".png", MarkedPage({64, 48}))));
  EXPECT_LT(MeanDifference(Photo(1), MarkedPage({64, 48})), 2.0);
  const _ImageScanedPageFileHeader header = PageHeader(1);
  EXPECT_EQ(header.m_ColorMode, eColorModeOriginal);
  EXPECT_EQ(header.nDPIx, 200);
  EXPECT_EQ(header.nWidth, 64);
  EXPECT_TRUE(Exists("StampImage", 1, ".dat"));
  // A file load adds page 1 to the store, unlike the SDK path.
  EXPECT_EQ(m_store.m_added, std::vector<int>{1});
}

TEST_F(PageIntakeTest, NewPageFromFileHasNoCornersOfTheCutPageBefore) {
  cv::Mat bgra;
  cv::cvtColor(MarkedPage({64, 48}), bgra, cv::COLOR_BGR2BGRA);
  ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(bgra.data, 0, 64, 48, false, false, 0, 0, 0, 0));
  // The cut stores nonzero corners on page 1, which page 2 must not take over.
  ASSERT_TRUE(m_engine.Cut(60, 2, 60, 40, 3, 40, 3, 2));
  ASSERT_TRUE(LoadFile(Encode(".png", MarkedPage({64, 48}))));
  for (int16_t nCorner : PageHeader(2).aCorners) EXPECT_EQ(nCorner, 0);
}

TEST_F(PageIntakeTest, EveryImageFormatIsRead) {
  const cv::Mat page = MarkedPage({64, 48});
  struct {
    const char* szFormat;
    std::vector<uint8_t> bytes;
  } cases[] = {{"JPEG", Encode(".jpg", page)}, {"PNG", Encode(".png", page)},   {"BMP", Encode(".bmp", page)},
               {"TIFF", Encode(".tiff", page)}, {"WebP", Encode(".webp", page)}, {"HEIC", MarkedPageHeic()}};
  uint32_t nPage = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.szFormat);
    // A missing test-data file is reported as a failure, and the loop goes on with the remaining
    // formats.
    if (c.bytes.empty()) {
      ADD_FAILURE() << "no data for " << c.szFormat;
      continue;
    }
    ASSERT_TRUE(LoadFile(c.bytes)) << m_engine.sLastError();
    // Counted only after a successful load, so nPage stays in step with the engine's pages.
    ++nPage;
    const cv::Mat photo = Photo(nPage);
    ASSERT_EQ(photo.size(), page.size());
    // The tolerance of 8 allows for the lossy formats, JPEG, WebP and HEIC.
    EXPECT_LT(MeanDifference(photo, page), 8.0);
    EXPECT_TRUE(IsMarker(photo, 2, 2));
  }
}

TEST_F(PageIntakeTest, LongerSideIsLimitedInWholePercentSteps) {
  struct {
    cv::Size size;
    int nMaxSize;
    cv::Size expected;
  } const cases[] = {
      {{500, 300}, 400, {400, 240}},  // factor 125
      {{300, 400}, 400, {300, 400}},  // at the limit: unscaled
      {{300, 700}, 400, {171, 400}},  // factor 175
      {{900, 300}, 0, {900, 300}},    // no limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " max " << c.nMaxSize);
    ASSERT_TRUE(LoadFile(Encode(".png", MarkedPage(c.size)), false, -1, c.nMaxSize));
    EXPECT_EQ(Photo(m_engine.nAktPage()).size(), c.expected);
  }
}

TEST_F(PageIntakeTest, OrientationTagOrArgumentTurnsThePhoto) {
  const cv::Mat page = MarkedPage({64, 48});
  // Without bArmv7 the file's tag turns the picture and the argument is ignored.
  ASSERT_TRUE(LoadFile(JpegTurnedByTag(page), false, 2));
  EXPECT_EQ(Photo(1).size(), cv::Size(48, 64));
  EXPECT_TRUE(IsMarker(Photo(1), 2, 45));
  // A HEIC photo's orientation is applied the same way, and ignored with bArmv7.
  ASSERT_TRUE(LoadFile(MarkedPageHeic("marked-page-turned.heic"), false));
  // Loaded with bArmv7, page 3 stays 64 x 48 with the marker at the top left.
  ASSERT_TRUE(LoadFile(MarkedPageHeic("marked-page-turned.heic"), true));
  EXPECT_EQ(Photo(2).size(), cv::Size(48, 64));
  EXPECT_TRUE(IsMarker(Photo(2), 2, 45));
  EXPECT_EQ(Photo(3).size(), cv::Size(64, 48));
  EXPECT_TRUE(IsMarker(Photo(3), 2, 2));
  // With bArmv7 the tag is ignored and the argument turns.
  struct {
    int nOrientation;
    cv::Size size;
    cv::Point marker;  // column, row of a pixel inside the moved marker
  } const cases[] = {{-1, {64, 48}, {2, 2}}, {0, {64, 48}, {2, 2}}, {1, {48, 64}, {45, 2}},
                     {2, {64, 48}, {61, 45}}, {3, {48, 64}, {2, 61}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nOrientation);
    ASSERT_TRUE(LoadFile(JpegTurnedByTag(page), true, c.nOrientation));
    const cv::Mat photo = Photo(m_engine.nAktPage());
    ASSERT_EQ(photo.size(), c.size);
    EXPECT_TRUE(IsMarker(photo, c.marker.y, c.marker.x));
  }
}

// ---------------------------------------------------------------------------------------------
// Loads of the worker threads

TEST_F(PageIntakeTest, FileLoadFillsTheReservedPageAndLeavesTheCurrentImage) {
  std::vector<uint8_t> png = Encode(".png", MarkedPage({64, 48}));
  ASSERT_EQ(m_env.WriteBytesToFile("/data/import.png", png), kEnvOk);
  // Page 1 is reserved first, and LoadFileAsync then fills that number.
  const uint32_t nPage = m_engine.InsertPageToStore();
  ASSERT_EQ(nPage, 1u);
  ASSERT_TRUE(m_engine.LoadFileAsync("/data/import.png", int(nPage))) << m_engine.sLastError();
  EXPECT_EQ(Photo(1).size(), cv::Size(64, 48));
  EXPECT_EQ(PageHeader(1).m_ColorMode, eColorModeOriginal);
  EXPECT_TRUE(Exists("StampImage", 1, ".dat"));
  // The async load writes the page without touching the engine's current image.
  EXPECT_TRUE(m_engine.m_Image.empty());
  EXPECT_EQ(m_store.m_added, std::vector<int>{1});

  // A missing file fails with eInvalidData, and page 2 gets no photo.
  EXPECT_FALSE(m_engine.LoadFileAsync("/data/missing.png", 2));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
  EXPECT_FALSE(Exists("OrgImage", 2, ".jpg"));
}

// Each file that holds no whole picture is refused with the reason in the job's own handler; the
// engine's error is not touched (loads run concurrently) and the page gets no files.
TEST_F(PageIntakeTest, FileLoadRefusesWhatHoldsNoWholePictureWithItsReason) {
  const std::vector<uint8_t> jpeg = Encode(".jpg", TexturedPage());
  const struct {
    const char* szFile;
    std::vector<uint8_t> data;
    uint32_t nCode;
    const char* szReason;
  } cases[] = {
      {"/data/empty.jpg", {}, eInvalidData, "LoadFileAsync imread failed. /data/empty.jpg (the file is empty)"},
      {"/data/text.jpg", {'n', 'o', 't', 'e', 's'}, eInvalidData,
       "LoadFileAsync imread failed. /data/text.jpg (no picture of a format we read)"},
      {"/data/cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - jpeg.size() / 3), eInvalidData,
       "LoadFileAsync imread failed. /data/cut.jpg (damaged: the file ends before its picture)"},
      {"/data/huge.jpg", JpegClaiming(jpeg, 60000, 60000), eTooLong,
       "LoadFileAsync imread picture of 60000 x 60000 pixels is over the limit of 100000000"},
  };
  // The error is cleared first, so the final check can show that no case wrote to the engine's
  // error.
  m_engine.ResetLastError();
  for (const auto& c : cases) {
    ASSERT_EQ(m_env.WriteBytesToFile(c.szFile, c.data), kEnvOk);
    // A fresh handler for each case, so each reason is checked on its own.
    CErrorHandler errors;
    EXPECT_FALSE(m_engine.LoadFileAsync(c.szFile, 1, &errors)) << c.szFile;
    EXPECT_EQ(errors.nLastError(), c.nCode) << c.szFile;
    EXPECT_STREQ(errors.sLastError(), c.szReason);
    EXPECT_FALSE(Exists("OrgImage", 1, ".jpg")) << c.szFile;
  }
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eNoError));
}

TEST_F(PageIntakeTest, BitmapLoadChecksTheBitCount) {
  const cv::Mat colour = MarkedPage({64, 48});
  cv::Mat grey, bgra;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(colour, bgra, cv::COLOR_BGR2BGRA);
  std::vector<uint8_t> bmp8 = Encode(".bmp", grey);
  std::vector<uint8_t> bmp24 = Encode(".bmp", colour);
  std::vector<uint8_t> bmp32 = Encode(".bmp", bgra);

  // An 8-bit bitmap keeps one channel, and the given colour mode and DPI go into the header.
  ASSERT_TRUE(m_engine.LoadOrgBitmapAsync(bmp8.data(), int(bmp8.size()), 1, eColorModeGray, 300, 150));
  EXPECT_EQ(Photo(1).channels(), 1);
  const _ImageScanedPageFileHeader header = PageHeader(1);
  EXPECT_EQ(header.m_ColorMode, eColorModeGray);
  EXPECT_EQ(header.nDPIx, 300);
  EXPECT_EQ(header.nDPIy, 150);
  EXPECT_TRUE(Exists("StampImage", 1, ".dat"));

  ASSERT_TRUE(m_engine.LoadOrgBitmapAsync(bmp24.data(), int(bmp24.size()), 2, eColorModeOriginal, 200, 200));
  EXPECT_LT(MeanDifference(Photo(2), colour), 2.0);

  // A 32-bit bitmap is refused with eInvalidData, and the message names the bit count.
  EXPECT_FALSE(m_engine.LoadOrgBitmapAsync(bmp32.data(), int(bmp32.size()), 3, eColorModeOriginal, 200, 200));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
  EXPECT_STREQ(m_engine.sLastError(), "LoadOrgBitmapAsync biBitCount:32 not valid");
  EXPECT_TRUE(m_store.m_added.empty());
}

TEST_F(PageIntakeTest, BitmapShorterThanItsHeaderIsRefusedBeforeReading) {
  std::vector<uint8_t> bmp = Encode(".bmp", MarkedPage({64, 48}));
  // Exactly as long as the header needs, on the heap, so that a read beyond it is caught.
  for (int nSize : {0, 10, 29}) {
    // At least one byte is allocated, so data.get() is a valid pointer even for a size of 0.
    std::unique_ptr<uchar[]> data(new uchar[size_t(std::max(nSize, 1))]);
    std::memcpy(data.get(), bmp.data(), size_t(nSize));
    EXPECT_FALSE(m_engine.LoadOrgBitmapAsync(data.get(), nSize, 1, eColorModeOriginal, 200, 200));
    EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
  }
  // A header with a valid bit count but no pixels decodes to nothing.
  EXPECT_FALSE(m_engine.LoadOrgBitmapAsync(bmp.data(), 60, 1, eColorModeOriginal, 200, 200));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
  EXPECT_FALSE(Exists("OrgImage", 1, ".jpg"));
}

TEST_F(PageIntakeTest, AutomaticColourModeFiltersA24BitBitmap) {
  cv::Mat page = MarkedPage({200, 160});
  // Uneven light, which the filter evens out.
  for (int r = 0; r < page.rows; ++r) page.row(r) -= cv::Scalar::all(r / 4);
  std::vector<uint8_t> bmp = Encode(".bmp", page);
  ASSERT_TRUE(m_engine.LoadOrgBitmapAsync(bmp.data(), int(bmp.size()), 1, eColorModeAuto, 200, 200));
  // A difference above 4 shows that the photo was filtered and not stored as given.
  EXPECT_GT(MeanDifference(Photo(1), page), 4.0);
}

}  // namespace

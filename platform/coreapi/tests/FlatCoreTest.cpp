// The production seam on the real core: texts and byte buffers come back as owned copies, outs are
// filled, and what the core refuses stays refused.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <opencv2/imgcodecs.hpp>

#include "platform/coreapi/FaultingCore.h"
#include "platform/coreapi/FlatCore.h"
#include "platform/testing/RealCore.h"
#include "platform/testing/UiHarness.h"

namespace {

// Each test runs on the real core with a freshly emptied page stack from libInitScanStapel.
class FlatCoreTest : public UiHarness {
 protected:
  void SetUp() override {
    UiHarness::SetUp();
    useRealCore();
    ASSERT_TRUE(flat().libInitScanStapel());
  }
  // Whatever core useRealCore made current.
  static CoreApi& flat() { return CoreApi::current(); }
};

std::vector<uint8_t> grayJpeg(int width, int height) {
  std::vector<uint8_t> jpeg;
  // cv::Mat takes rows first, so grayJpeg(90, 120) is 90 pixels wide and 120 high.
  cv::imencode(".jpg", cv::Mat(height, width, CV_8UC3, cv::Scalar(200, 180, 160)), jpeg);
  return jpeg;
}

TEST_F(FlatCoreTest, CurrentIsTheRealCoreWithoutATestCore) {
  // With no test core set, current() falls back to the production instance.
  CoreApi::setCurrentForTest(nullptr);
  EXPECT_EQ(&CoreApi::current(), &FlatCore::instance());
  EXPECT_EQ(CoreApi::current().libVersion(), 10600);
}

TEST_F(FlatCoreTest, ErrorsAndTraceFileAreCopiedOut) {
  EXPECT_FALSE(flat().libSetLastError(7, "%s stays as written"));
  int code = 0;
  EXPECT_EQ(flat().libGetLastError(&code), "%s stays as written");
  EXPECT_EQ(code, 7);
  EXPECT_EQ(flat().libGetLastErrorCode(), 7);
  EXPECT_TRUE(flat().libSetLastError(0, ""));
  // Both sides are made absolute, so a relative logger name still matches the data folder's file.
  EXPECT_EQ(QFileInfo(QString::fromStdString(flat().libLoggerFilename())).absoluteFilePath(),
            QDir(RealCore::dataFolder()).absoluteFilePath("Velunora.txt"));
}

TEST_F(FlatCoreTest, PagesComeBackAsOwnedJpegBytes) {
  ASSERT_TRUE(flat().libLoad(grayJpeg(90, 120), "jpg"));
  ASSERT_TRUE(flat().libAddPage(grayJpeg(60, 80), "jpg"));
  EXPECT_EQ(flat().libNPages(), 2);

  CoreBytes jpeg;
  ASSERT_TRUE(flat().libGetImage(2, &jpeg, 0));
  const cv::Mat page = cv::imdecode(std::vector<uint8_t>(jpeg.data(), jpeg.data() + jpeg.size()), cv::IMREAD_COLOR);
  EXPECT_EQ(page.size(), cv::Size(60, 80));
  // Page 3 of 2 is refused, and jpeg, which held page 2, is emptied.
  EXPECT_FALSE(flat().libGetImage(3, &jpeg, 0));
  EXPECT_TRUE(jpeg.empty()) << "a refused call leaves no bytes behind";

  ASSERT_TRUE(flat().libGoToPage(1, false));
  int width = 0, height = 0;
  ASSERT_TRUE(flat().libAktImageJPG(&jpeg, &width, &height, 0, 0));
  EXPECT_FALSE(jpeg.empty());
  EXPECT_EQ(width, 90);
  EXPECT_EQ(height, 120);
  flat().libGetSizeAktImage(&width, &height);
  EXPECT_EQ(width, 90);
  EXPECT_EQ(height, 120);
}

TEST_F(FlatCoreTest, CornersGoInAndComeBackInTheCoresOrder) {
  ASSERT_TRUE(flat().libLoad(grayJpeg(90, 120), "jpg"));
  // The points (80,10), (80,110), (10,110) and (10,10) frame a 70x100 rectangle inside the 90x120
  // page, so the cut image is about 70x100, give or take 2.
  const CoreCorners inner{80, 10, 80, 110, 10, 110, 10, 10};
  ASSERT_TRUE(flat().libCut(inner));
  CoreCorners corners;
  ASSERT_TRUE(flat().libImageGetCornerPoints(1, &corners));
  EXPECT_EQ(corners, inner);
  int width = 0, height = 0;
  flat().libGetSizeAktImage(&width, &height);
  EXPECT_NEAR(width, 70, 2);
  EXPECT_NEAR(height, 100, 2);
}

// Answers the core's recognition queue as a host does, with one word per page.
void recogniseEveryPage(CoreApi& core) {
  CoreBytes jpeg;
  int page = 0;
  // Runs until the core has no page waiting.
  while (core.libNextOCRPageJPG(&jpeg, &page)) {
    const cv::Mat image = cv::imdecode(std::vector<uint8_t>(jpeg.data(), jpeg.data() + jpeg.size()), cv::IMREAD_COLOR);
    // The decoded image's columns and rows are passed as the page width and height.
    ASSERT_TRUE(core.libFulltextOpenPage(page, image.cols, image.rows));
    ASSERT_TRUE(core.libFulltextAddWord("Seite", 10, 10, 40, 20));
    ASSERT_TRUE(core.libFulltextWriteOCRFile(page));
  }
  EXPECT_TRUE(jpeg.empty());
}

TEST_F(FlatCoreTest, RecognitionProtocolRoundTrip) {
  ASSERT_TRUE(flat().libLoad(grayJpeg(90, 120), "jpg"));
  recogniseEveryPage(flat());
  // value_or turns nullopt into "(none)", so a missing text fails with a readable value.
  EXPECT_THAT(flat().libFulltextGetText(1).value_or("(none)"), ::testing::StartsWith("Seite"));
}

TEST_F(FlatCoreTest, ExportPathsAreCopiesAndFailuresAbsent) {
  ASSERT_TRUE(flat().libLoad(grayJpeg(90, 120), "jpg"));
  recogniseEveryPage(flat());
  QTemporaryDir out;
  const std::optional<std::string> pdf = flat().libWritePDF(out.path().toStdString(), "Scan", true, 0, 0);
  ASSERT_TRUE(pdf.has_value()) << flat().libGetLastError(nullptr);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(*pdf)));
  const std::optional<std::string> image = flat().libWriteImage(1, out.filePath("page.jpg").toStdString());
  ASSERT_TRUE(image.has_value()) << flat().libGetLastError(nullptr);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(*image)));
  EXPECT_FALSE(flat().libWriteImage(7, out.filePath("none.jpg").toStdString()).has_value());
}

TEST_F(FlatCoreTest, DataOverTheFlatSizeLimitIsRefusedBeforeTheCore) {
  const uint8_t byte = 0;
  // Never read: the size alone is refused.
  const std::span<const uint8_t> huge(&byte, static_cast<size_t>(INT_MAX) + 1);
  EXPECT_FALSE(flat().libAddPage(huge, "jpg"));
  EXPECT_EQ(flat().libGetLastErrorCode(), 3);
  EXPECT_FALSE(flat().libLoadDocFileMemory(huge, 1, 1));
}

TEST_F(FlatCoreTest, FaultingCoreEmptiesOutsOfTheFailedCall) {
  ASSERT_TRUE(flat().libLoad(grayJpeg(90, 120), "jpg"));
  FaultingCore faulting(flat());
  faulting.failCall("libGetImage", 1);
  CoreBytes jpeg;
  // A direct call on the core is not counted by the wrapper, so the first call through faulting is
  // the one that fails.
  ASSERT_TRUE(flat().libGetImage(1, &jpeg, 0));
  EXPECT_FALSE(faulting.libGetImage(1, &jpeg, 0));
  EXPECT_TRUE(jpeg.empty());
  EXPECT_TRUE(faulting.libGetImage(1, &jpeg, 0));
  EXPECT_FALSE(jpeg.empty());
}

}  // namespace

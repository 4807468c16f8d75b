#include "core/image/ImageDecoder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "core/image/TiffEncoderT6.h"
#include "core/pdf/ImageHeader.h"
#include "core/pdf/LargeImageAllocator.h"
#include "core/image/tests/EngineFixture.h"

namespace {

using enResult = SDecodeStatus::enResult;

std::vector<uint8_t> Encoded(const char* szExt, const cv::Mat& image) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(cv::imencode(szExt, image, out)) << szExt;
  return out;
}

std::vector<uint8_t> G4Page(int nCols, int nRows) {
  cv::Mat page(nRows, nCols, CV_8UC1, cv::Scalar(255));
  cv::rectangle(page, cv::Rect(4, 4, nCols / 3, nRows / 3), cv::Scalar(0), cv::FILLED);
  std::vector<uint8_t> out;
  TiffEncoderT6 encoder;
  EXPECT_TRUE(encoder.EncodeToMemory(page, 200, out));
  return out;
}

uint32_t Little32(const std::vector<uint8_t>& b, size_t n) {
  return b[n] | b[n + 1] << 8 | b[n + 2] << 16 | uint32_t{b[n + 3]} << 24;
}

// Rewrites ImageWidth and ImageLength in the first directory of a little-endian TIFF, as a
// damaged or hostile file would declare them; the compressed data stays as it was.
void PatchTiffSize(std::vector<uint8_t>& tiff, uint32_t nWidth, uint32_t nHeight) {
  const size_t nDirectory = Little32(tiff, 4);
  const size_t nEntries = tiff[nDirectory] | tiff[nDirectory + 1] << 8;
  for (size_t i = 0; i < nEntries; ++i) {
    const size_t nEntry = nDirectory + 2 + 12 * i;
    const unsigned nTag = tiff[nEntry] | tiff[nEntry + 1] << 8;
    const unsigned nType = tiff[nEntry + 2] | tiff[nEntry + 3] << 8;
    if (nTag != 256 && nTag != 257) continue;
    const uint32_t nValue = nTag == 256 ? nWidth : nHeight;
    ASSERT_TRUE(nType == 4 || nValue <= 0xFFFF) << "a SHORT field cannot hold " << nValue;
    for (int k = 0; k < (nType == 4 ? 4 : 2); ++k) tiff[nEntry + 8 + k] = static_cast<uint8_t>(nValue >> (8 * k));
  }
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(CImageDecoderTest, DecodesEachFormatItTakes) {
  cv::Mat image(30, 40, CV_8UC3, cv::Scalar(200, 120, 40));
  for (const char* szExt : {".jpg", ".png", ".bmp", ".tiff", ".webp"}) {
    SDecodeStatus status;
    const cv::Mat decoded = CImageDecoder::Decode(Encoded(szExt, image), cv::IMREAD_UNCHANGED, status);
    EXPECT_EQ(status.result, SDecodeStatus::eDecoded) << szExt;
    EXPECT_EQ(decoded.size(), image.size()) << szExt;
    EXPECT_EQ(CImageDecoder::Decode(Encoded(szExt, image), cv::IMREAD_GRAYSCALE, status).channels(), 1) << szExt;
  }
  std::ifstream heic(VELUNORA_TEST_SOURCE_DIR "/testdata/marked-page.heic", std::ios::binary);
  const std::vector<uint8_t> photo{std::istreambuf_iterator<char>(heic), {}};
  SDecodeStatus status;
  const cv::Mat decoded = CImageDecoder::Decode(photo, cv::IMREAD_COLOR, status);
  EXPECT_EQ(status.result, SDecodeStatus::eDecoded);
  EXPECT_EQ(decoded.channels(), 3);
}

// A photo-sized picture decodes into memory mapped for it alone (see LargeImageAllocator.h), pixel for
// pixel what OpenCV's own decode gives, in every mode. Made again (turned into itself) the Mat takes such
// memory anew while a copy keeps the first. A small picture takes the usual memory.
TEST(CImageDecoderTest, LargePicturesDecodeIntoMemoryOfTheirOwn) {
  cv::Mat image(1600, 2000, CV_8UC3);
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x) image.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), uchar(x ^ y));
  ASSERT_GE(image.total() * image.elemSize(), kLargeImageBytes);
  const std::vector<uint8_t> png = Encoded(".png", image);
  for (const int nFlags : {cv::IMREAD_COLOR, cv::IMREAD_UNCHANGED, cv::IMREAD_GRAYSCALE}) {
    SCOPED_TRACE(nFlags);
    SDecodeStatus status;
    cv::Mat decoded = CImageDecoder::Decode(png, nFlags, status);
    const cv::Mat expected = cv::imdecode(png, nFlags);
    ASSERT_EQ(decoded.size(), expected.size());
    ASSERT_EQ(decoded.type(), expected.type());
    EXPECT_EQ(cv::norm(decoded, expected, cv::NORM_INF), 0);
    const bool bLarge = decoded.total() * decoded.elemSize() >= kLargeImageBytes;
    EXPECT_EQ(decoded.u->currAllocator == &LargeImageAllocator(), bLarge);
  }
  SDecodeStatus status;
  cv::Mat decoded = CImageDecoder::Decode(png, cv::IMREAD_COLOR, status);
  const cv::Mat copy = decoded;
  cv::Mat turned;
  cv::rotate(decoded, decoded, cv::ROTATE_90_CLOCKWISE);
  EXPECT_EQ(decoded.u->currAllocator, &LargeImageAllocator());
  cv::rotate(copy, turned, cv::ROTATE_90_CLOCKWISE);
  EXPECT_EQ(cv::norm(decoded, turned, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(copy, image, cv::NORM_INF), 0) << "the copy kept the first memory";

  const cv::Mat small = CImageDecoder::Decode(Encoded(".png", image(cv::Rect(0, 0, 40, 30))), cv::IMREAD_COLOR, status);
  EXPECT_NE(small.u->currAllocator, &LargeImageAllocator());
}

// What the formats' headers claim is checked before a decoder allocates anything.
TEST(CImageDecoderTest, RefusesOtherFormatsAndSizesBeyondTheLimitOrTheData) {
  const std::vector<uint8_t> jpeg =
      JpegClaiming(Encoded(".jpg", cv::Mat(16, 16, CV_8UC3, cv::Scalar::all(90))), 65000, 65000);
  std::vector<uint8_t> tiff = G4Page(64, 48);
  PatchTiffSize(tiff, 60000, 60000);
  std::vector<uint8_t> colourTiff = Encoded(".tiff", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(7)));
  PatchTiffSize(colourTiff, 20000, 20000);
  std::vector<uint8_t> png = Encoded(".png", cv::Mat(8, 8, CV_8UC1, cv::Scalar::all(7)));
  png[18] = png[22] = 0x4E;  // 20000 x 20000 in a few dozen bytes: more than deflate can expand
  png[19] = png[23] = 0x20;
  std::vector<uint8_t> bmp = Encoded(".bmp", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(7)));
  bmp[19] = bmp[23] = 0x10;  // 4104 x 4104 uncompressed pixels in a few hundred bytes
  const std::string webp = std::string("RIFF\x40\0\0\0WEBPVP8X\x0A\0\0\0\0\0\0\0", 24) + std::string("\xFF\x3F\0\xFF\x3F\0", 6);
  const struct {
    const char* szName;
    std::vector<uint8_t> data;
    enResult result;
  } cases[] = {
      {"Radiance", Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 4\n\x02\x02junk"),
       SDecodeStatus::eUndecodable},
      {"PAM", Bytes("P7\nWIDTH 4\nHEIGHT 4\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n"), SDecodeStatus::eUndecodable},
      {"PPM", Bytes("P6 4 4 255\n0123456789"), SDecodeStatus::eUndecodable},
      {"JPEG 2000", Bytes(std::string("\0\0\0\x0CjP  \r\n\x87\n", 12)), SDecodeStatus::eUndecodable},
      {"empty", {}, SDecodeStatus::eUndecodable},
      {"JPEG 65000 x 65000", jpeg, SDecodeStatus::eTooLarge},
      {"G4 TIFF 60000 x 60000", tiff, SDecodeStatus::eTooLarge},
      {"colour TIFF 20000 x 20000", colourTiff, SDecodeStatus::eTooLarge},
      {"WebP 16384 x 16384", Bytes(webp), SDecodeStatus::eTooLarge},
      {"PNG beyond its data", png, SDecodeStatus::eUndecodable},
      {"bitmap beyond its data", bmp, SDecodeStatus::eUndecodable},
  };
  for (const auto& c : cases) {
    SDecodeStatus status;
    EXPECT_TRUE(CImageDecoder::Decode(c.data, cv::IMREAD_COLOR, status).empty()) << c.szName;
    EXPECT_EQ(status.result, c.result) << c.szName;
  }
}

// A JPEG cut short decodes with grey filler; the status says so, for the intake of outside files to
// refuse it as damaged. An end marker inside an embedded thumbnail does not count.
TEST(CImageDecoderTest, AJpegCutShortDecodesPartlyAndSaysSo) {
  const cv::Mat page = TexturedPage();
  const std::vector<uint8_t> whole = Encoded(".jpg", page);
  const std::vector<uint8_t> thumbnail = Encoded(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(60)));
  // An APP1 segment holding the thumbnail's whole JPEG, end marker included, right after the start marker.
  std::vector<uint8_t> withThumbnail(whole.begin(), whole.begin() + 2);
  const size_t nSegment = thumbnail.size() + 2;
  withThumbnail.insert(withThumbnail.end(), {0xFF, 0xE1, uint8_t(nSegment >> 8), uint8_t(nSegment & 0xFF)});
  withThumbnail.insert(withThumbnail.end(), thumbnail.begin(), thumbnail.end());
  withThumbnail.insert(withThumbnail.end(), whole.begin() + 2, whole.end());
  std::vector<uint8_t> padded = whole;
  padded.insert(padded.end(), 64, 0);
  const auto cut = [](const std::vector<uint8_t>& data, size_t nKeep) {
    return std::vector<uint8_t>(data.begin(), data.begin() + nKeep);
  };
  const struct {
    const char* szName;
    std::vector<uint8_t> data;
    bool bCutShort;
  } cases[] = {
      {"whole", whole, false},
      {"zeros after the end", padded, false},
      {"whole with a thumbnail", withThumbnail, false},
      {"cut at 40 %", cut(whole, whole.size() * 2 / 5), true},
      {"cut at 80 %", cut(whole, whole.size() * 4 / 5), true},
      {"only the end marker missing", cut(whole, whole.size() - 2), true},
      {"with a thumbnail, cut at 60 %", cut(withThumbnail, withThumbnail.size() * 3 / 5), true},
  };
  for (const auto& c : cases) {
    SDecodeStatus status;
    const cv::Mat decoded = CImageDecoder::Decode(c.data, cv::IMREAD_COLOR, status);
    EXPECT_EQ(decoded.size(), page.size()) << c.szName;
    EXPECT_EQ(status.result, SDecodeStatus::eDecoded) << c.szName;
    EXPECT_EQ(status.bCutShort, c.bCutShort) << c.szName;
    EXPECT_EQ(IsJpegCutShort(c.data), c.bCutShort) << c.szName;
  }
  // A file cut inside its headers has no picture; other formats are never said to be cut short.
  const std::vector<uint8_t> png = Encoded(".png", page);
  for (const std::vector<uint8_t>& data : {cut(whole, 40), png, cut(png, png.size() / 2)}) {
    SDecodeStatus status;
    CImageDecoder::Decode(data, cv::IMREAD_COLOR, status);
    EXPECT_FALSE(status.bCutShort);
    EXPECT_FALSE(IsJpegCutShort(data));
  }
}

TEST(CImageDecoderTest, BlackAndWhitePageMustHaveItsHeaderSize) {
  const std::vector<uint8_t> page = G4Page(96, 64);
  SDecodeStatus status;
  EXPECT_EQ(CImageDecoder::DecodePage(page, cv::Size(96, 64), status).size(), cv::Size(96, 64));
  EXPECT_EQ(CImageDecoder::DecodePage(page, cv::Size(64, 96), status).size(), cv::Size(96, 64));  // turned page
  EXPECT_TRUE(CImageDecoder::DecodePage(page, cv::Size(97, 64), status).empty());
  EXPECT_EQ(status.result, SDecodeStatus::eWrongSize);
}

// Undecodable data of every kind leaves no file descriptor (nor temporary file) behind.
TEST(CImageDecoderTest, JunkLeavesNoDescriptorOpen) {
  const std::string prefixes[] = {"",           "#?RADIANCE\n",  "#?RGBE\n",         "P7\n",
                                  "\xFF\xD8\xFF", "\x89PNG\r\n\x1A\n", "BM",       std::string("II*\0", 4),
                                  std::string("MM\0*", 4), std::string("RIFF\x20\0\0\0WEBPVP8 ", 16), std::string("\0\0\0\x18" "ftypheic", 12)};
  std::mt19937 random(std::random_device{}());
  const size_t nBefore = OpenDescriptors();
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> data = Bytes(prefixes[i % std::size(prefixes)]);
    const size_t nJunk = 16 + random() % 200;
    for (size_t k = 0; k < nJunk; ++k) data.push_back(static_cast<uint8_t>(random()));
    SDecodeStatus status;
    CImageDecoder::Decode(data, i % 2 ? cv::IMREAD_COLOR : cv::IMREAD_UNCHANGED, status);
    CImageDecoder::DecodePage(data, cv::Size(8, 8), status);
  }
  EXPECT_EQ(OpenDescriptors(), nBefore);
}

class CDamagedPageTest : public CEngineTest {};

// The G4 data of a black-and-white page file declares a size of its own: one far beyond the
// limit, or one the page header does not give, ends the page read with an error.
TEST_F(CDamagedPageTest, BlackAndWhitePageOfAnotherSizeFailsWithAnError) {
  const struct {
    uint32_t nWidth, nHeight;
    uint32_t nError;
  } cases[] = {{60000, 60000, eTooLong}, {65535, 1, eInvalidData}, {200, 100, eInvalidData}};
  for (const auto& c : cases) {
    CScannedPageContainer page(&m_env);
    ASSERT_TRUE(page.WritePageSW(PageFile(1).c_str(), true, cv::Mat(64, 96, CV_8UC1, cv::Scalar(255)), 200));
    std::vector<uint8_t> file = FileBytes(PageFile(1));
    std::vector<uint8_t> g4(file.begin() + 48, file.end());
    PatchTiffSize(g4, c.nWidth, c.nHeight);
    std::copy(g4.begin(), g4.end(), file.begin() + 48);
    ASSERT_EQ(m_env.WriteBytesToFile(PageFile(1), file), kEnvOk);
    m_engine.TEST_SetPages(1, 0);
    EXPECT_FALSE(m_engine.GotoPage(1, true)) << c.nWidth << "x" << c.nHeight;
    EXPECT_EQ(m_engine.nLastError(), c.nError) << m_engine.sLastError();
  }
}

}  // namespace

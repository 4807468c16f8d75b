#include "core/image/TiffEncoderT6.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>
#include <unistd.h>

#include "core/image/tests/PageFixtures.h"

namespace {

// A TIFF file of the encoder on the real file system, removed afterwards.
class CTiffFile {
 public:
  CTiffFile() : m_sPath("/tmp/velunora-g4-" + std::to_string(getpid()) + ".tif") {}
  ~CTiffFile() { std::remove(m_sPath.c_str()); }
  const char* Path() const { return m_sPath.c_str(); }

 private:
  std::string m_sPath;
};

TEST(TiffEncoderT6Test, WritesG4FileThatLibtiffReadsBack) {
  CTiffFile file;
  cv::Mat page = BlackWhitePage(9, 5);
  page.at<uint8_t>(0, 8) = 0;  // the ninth pixel of the first row is black
  TiffEncoderT6 encoder;
  ASSERT_TRUE(encoder.writeLibTiff(page, file.Path(), 300));

  TIFF* tiff = TIFFOpen(file.Path(), "r");
  ASSERT_NE(tiff, nullptr);
  uint16_t nCompression = 0, nPhotometric = 0, nBits = 0, nUnit = 0;
  uint32_t nWidth = 0, nRowsPerStrip = 0;
  float fXRes = 0;
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_COMPRESSION, &nCompression));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &nPhotometric));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &nBits));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &nWidth));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &nRowsPerStrip));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &fXRes));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &nUnit));
  EXPECT_EQ(nCompression, COMPRESSION_CCITTFAX4);
  EXPECT_EQ(nPhotometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(nBits, 1);
  EXPECT_EQ(nWidth, 9u);
  EXPECT_EQ(nRowsPerStrip, 5u);
  EXPECT_FLOAT_EQ(fXRes, 300.0f);
  EXPECT_EQ(nUnit, RESUNIT_INCH);
  // The coded strip follows the 8-byte header directly; the PDF writer embeds it from there.
  uint64_t* pOffsets = nullptr;
  ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &pOffsets));
  EXPECT_EQ(pOffsets[0], 8u);
  // Nine pixels take two bytes; the ninth pixel is the top bit of the second byte.
  ASSERT_EQ(TIFFScanlineSize(tiff), 2);
  uint8_t line[2] = {};
  ASSERT_EQ(TIFFReadScanline(tiff, line, 0, 0), 1);
  EXPECT_EQ(line[1] & 0x80, 0);
  EXPECT_EQ(line[0] & 0x80, 0x80);  // white (255) is bit 1 under black-is-zero
  TIFFClose(tiff);

  cv::Mat decoded = cv::imread(file.Path(), cv::IMREAD_UNCHANGED);
  ASSERT_FALSE(decoded.empty());
  EXPECT_EQ(cv::norm(decoded, page, cv::NORM_INF), 0);
}

TEST(TiffEncoderT6Test, WithoutDpiWritesNoResolutionButTheUnit) {
  CTiffFile file;
  TiffEncoderT6 encoder;
  ASSERT_TRUE(encoder.writeLibTiff(BlackWhitePage(), file.Path(), 0));
  TIFF* tiff = TIFFOpen(file.Path(), "r");
  ASSERT_NE(tiff, nullptr);
  float fXRes = 0;
  uint16_t nUnit = 0;
  EXPECT_FALSE(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &fXRes));
  EXPECT_TRUE(TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &nUnit));
  TIFFClose(tiff);
}

TEST(TiffEncoderT6Test, RefusesImagesItCannotStore) {
  struct SCase {
    cv::Mat image;
    const char* szText;
  };
  const SCase cases[] = {
      {cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)), "channels 3 not valid"},
      {cv::Mat(4, 4, CV_16UC1, cv::Scalar(0)), "Depth 2 not valid"},
      {cv::Mat(0, 8, CV_8UC1), nullptr},  // libtiff writes no image without rows
      {cv::Mat(8, 0, CV_8UC1), nullptr},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.image.size());
    TiffEncoderT6 encoder;
    std::vector<uint8_t> out;
    EXPECT_FALSE(encoder.EncodeToMemory(c.image, 200, out));
    EXPECT_EQ(encoder.nLastError(), eInvalidState);
    if (c.szText) {
      EXPECT_STREQ(encoder.sLastError(), c.szText);
    }
  }
}

}  // namespace

// An image engine on an in-memory data folder "/data", with pages made in code and helpers to read
// back what it wrote.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/image/ImageManager.h"
#include "core/image/tests/PageFixtures.h"

using MallocBuffer = std::unique_ptr<uint8_t, decltype(&free)>;
inline MallocBuffer Owned(uint8_t* p) { return MallocBuffer(p, &free); }
inline std::unique_ptr<char, decltype(&free)> OwnedText(char* p) { return {p, &free}; }

// A colour page with a distinct left half, so that turns and versions can be told apart.
inline cv::Mat MarkedPage(int nCols = 96, int nRows = 64) {
  cv::Mat page(nRows, nCols, CV_8UC3, cv::Scalar(200, 180, 160));
  cv::rectangle(page, cv::Rect(0, 0, nCols / 4, nRows / 2), cv::Scalar(10, 60, 120), cv::FILLED);
  return page;
}

// A page whose every pixel differs from its neighbours: its JPEG's scan data run to the end of the
// file, so a cut anywhere past the headers falls inside the picture.
inline cv::Mat TexturedPage(int nCols = 200, int nRows = 150) {
  cv::Mat page(nRows, nCols, CV_8UC3);
  for (int y = 0; y < nRows; ++y)
    for (int x = 0; x < nCols; ++x) page.at<cv::Vec3b>(y, x) = cv::Vec3b(x % 256, y % 256, (x * y) % 256);
  return page;
}

// The JPEG with its frame header claiming nWidth x nHeight, as a damaged or hostile file would; the
// compressed data stay as they were.
inline std::vector<uint8_t> JpegClaiming(std::vector<uint8_t> jpeg, uint16_t nWidth, uint16_t nHeight) {
  for (size_t n = 2; n + 9 < jpeg.size(); ++n) {
    if (jpeg[n] == 0xFF && jpeg[n + 1] == 0xC0) {
      jpeg[n + 5] = static_cast<uint8_t>(nHeight >> 8);
      jpeg[n + 6] = static_cast<uint8_t>(nHeight);
      jpeg[n + 7] = static_cast<uint8_t>(nWidth >> 8);
      jpeg[n + 8] = static_cast<uint8_t>(nWidth);
      break;
    }
  }
  return jpeg;
}

inline cv::Mat Decode(const std::vector<uint8_t>& data, int nFlags = cv::IMREAD_UNCHANGED) {
  return data.empty() ? cv::Mat() : cv::imdecode(data, nFlags);
}

inline double MaxDiff(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() ? cv::norm(a, b, cv::NORM_INF) : 1e9;
}

// Mean absolute difference per sample; JPEG at quality 100 stays within a few levels.
inline double MeanDifference(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) return 1e9;
  return cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
}

// Records the history entries and page changes the engine reports to the store.
class CRecordingStoreLink : public CImageStoreLink {
 public:
  void AddDocuFileInfo(enDocuFileChangeType changeType, uint32_t nPage, uint32_t) override {
    m_added.push_back(changeType == eSeiteHinzu ? int(nPage) : -1);
  }
  bool OwnDocument(uint32_t) override { return true; }
  bool NewDocuFileHistory(uint32_t nAccessKey) override {
    m_historyKeys.push_back(nAccessKey);
    return !m_bHistoryFails;
  }
  std::vector<int> m_added;  // pages reported as added (-1 for other kinds)
  std::vector<uint32_t> m_historyKeys;  // documents whose history entry was opened
  bool m_bHistoryFails = false;
};

class CEngineTest : public ::testing::Test {
 protected:
  static constexpr const char* kPages = "/data/scannedPages";

  void SetUp() override {
    m_savedConfig = DeviceConfigStorage().m_Configdata;
    ASSERT_EQ(m_env.CreateDir("/data"), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/data", "/data", ""));
    ASSERT_TRUE(m_engine.Install());
    m_engine.SetStoreLink(&m_store);
  }
  void TearDown() override { DeviceConfigStorage().m_Configdata = m_savedConfig; }

  std::string PageFile(int n) const { return std::string(kPages) + "/OrgCutImage_" + std::to_string(n) + ".dat"; }
  static std::string PageName(const char* szKind, uint32_t n, const char* szExt) {
    return std::string(kPages) + "/" + szKind + "_" + std::to_string(n) + szExt;
  }

  // Writes page n as a new original and makes the stack n pages long with page n current.
  void AddCurrentPage(int n, const cv::Mat& image) {
    CScannedPageContainer page(&m_env);
    ASSERT_TRUE(page.WritePage(PageFile(n).c_str(), true, image, -1, 200, 200));
    m_engine.TEST_SetPages(static_cast<uint32_t>(n), 0);
    ASSERT_TRUE(m_engine.GotoPage(static_cast<uint32_t>(n), true)) << m_engine.sLastError();
  }

  std::vector<uint8_t> FileBytes(const std::string& sPath) {
    std::vector<uint8_t> data;
    EXPECT_EQ(m_env.ReadFileToBytes(sPath, &data), kEnvOk) << sPath;
    return data;
  }
  // The decoded photo OrgImage_N.jpg (channels as stored), empty when missing.
  cv::Mat Photo(uint32_t n) { return DecodeFile(PageName("OrgImage", n, ".jpg")); }
  cv::Mat DecodeFile(const std::string& sPath) {
    std::vector<uint8_t> bytes;
    if (m_env.ReadFileToBytes(sPath, &bytes) != kEnvOk) return {};
    return cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
  }
  // Header of the page file OrgCutImage_N.dat (ASSERTs that it reads).
  _ImageScanedPageFileHeader PageHeader(uint32_t n) {
    CScannedPageContainer page(&m_env);
    EXPECT_TRUE(page.ReadPageFile(PageName("OrgCutImage", n, ".dat").c_str())) << page.sLastError();
    page.Close();
    return page.m_ImageScanedPageFileHeader;
  }
  bool Exists(const char* szKind, uint32_t n, const char* szExt) { return m_env.FileExists(PageName(szKind, n, szExt)); }

  DeviceConfig m_savedConfig;
  CMemEnv m_env;
  CImageManager m_engine{&m_env};
  CRecordingStoreLink m_store;
};

// An image engine on an in-memory file system with a data folder, and pages made in code.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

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

inline cv::Mat Decode(const std::vector<uint8_t>& data, int nFlags = cv::IMREAD_UNCHANGED) {
  return data.empty() ? cv::Mat() : cv::imdecode(data, nFlags);
}

inline double MaxDiff(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() ? cv::norm(a, b, cv::NORM_INF) : 1e9;
}

class CPageEngineTest : public ::testing::Test {
 protected:
  static constexpr const char* kPages = "/data/scannedPages";

  void SetUp() override {
    m_savedConfig = DeviceConfigStorage().m_Configdata;
    ASSERT_EQ(m_env.CreateDir("/data"), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/data", "/data", ""));
    ASSERT_TRUE(m_engine.Install());
  }
  void TearDown() override { DeviceConfigStorage().m_Configdata = m_savedConfig; }

  std::string PageFile(int n) const { return std::string(kPages) + "/OrgCutImage_" + std::to_string(n) + ".dat"; }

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

  CMemEnv m_env;
  CImageManager m_engine{&m_env};
  DeviceConfig m_savedConfig;
};

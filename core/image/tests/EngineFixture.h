// An image engine on an in-memory data folder "/data", with helpers to read back what it wrote.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/image/ImageManager.h"

// Records the page changes the engine reports to the store.
class CRecordingStoreLink : public CImageStoreLink {
 public:
  void AddDocuFileInfo(enDocuFileChangeType changeType, uint32_t nPage, uint32_t) override {
    m_added.push_back(changeType == eSeiteHinzu ? int(nPage) : -1);
  }
  bool OwnDocument(uint32_t) override { return true; }
  std::vector<int> m_added;  // pages reported as added (-1 for other kinds)
};

class CEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_savedConfig = DeviceConfigStorage().m_Configdata;
    ASSERT_EQ(m_env.CreateDir("/data"), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/data", "/data", ""));
    ASSERT_TRUE(m_engine.Install());
    m_engine.SetStoreLink(&m_store);
  }
  void TearDown() override { DeviceConfigStorage().m_Configdata = m_savedConfig; }

  static std::string PageName(const char* szKind, uint32_t n, const char* szExt) {
    return std::string("/data/scannedPages/") + szKind + "_" + std::to_string(n) + szExt;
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

// Mean absolute difference per sample; JPEG at quality 100 stays within a few levels.
inline double MeanDifference(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) return 1e9;
  return cv::norm(a, b, cv::NORM_L1) / double(a.total() * a.channels());
}

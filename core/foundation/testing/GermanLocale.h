// Test fixture: runs a test under a German numeric locale (decimal comma), compiled into a
// temporary folder when the machine has none installed; skipped when neither works. Tests only
// (GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

class CGermanLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sPrevious = setlocale(LC_NUMERIC, nullptr);
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return;
    char szDir[] = "/tmp/velunora-locale-XXXXXX";
    if (mkdtemp(szDir) == nullptr) GTEST_SKIP() << "no temporary folder";
    m_sLocaleDir = szDir;
    std::string sCommand = "localedef -i de_DE -f UTF-8 " + m_sLocaleDir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(sCommand.c_str()) != 0) GTEST_SKIP() << "no German locale and no localedef";
    setenv("LOCPATH", m_sLocaleDir.c_str(), 1);
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "German locale not usable";
  }
  void TearDown() override {
    setlocale(LC_NUMERIC, m_sPrevious.c_str());
    if (!m_sLocaleDir.empty()) {
      unsetenv("LOCPATH");
      (void)std::system(("rm -rf " + m_sLocaleDir).c_str());
    }
  }

  std::string m_sPrevious;
  std::string m_sLocaleDir;
};

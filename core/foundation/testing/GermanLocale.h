// Test helpers: run code under a German locale (decimal comma). The installed de_DE.UTF-8 is used
// when the machine has it (tools/setup-debian.sh installs it); otherwise it is compiled into a
// temporary folder with localedef, which takes seconds. Tests only (GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

// Switches one locale category to de_DE.UTF-8 for its lifetime and restores the previous locale
// (and LOCPATH) when it goes. `sWhyNot()` is empty when the switch took effect.
class CGermanLocale {
 public:
  explicit CGermanLocale(int nCategory) : m_nCategory(nCategory) {
    const char* pPrevious = setlocale(nCategory, nullptr);
    m_sPrevious = pPrevious != nullptr ? pPrevious : "C";
    if (setlocale(nCategory, "de_DE.UTF-8") != nullptr) return;
    char szDir[] = "/tmp/velunora-locale-XXXXXX";
    if (mkdtemp(szDir) == nullptr) {
      m_sWhyNot = "no temporary folder";
      return;
    }
    m_sLocaleDir = szDir;
    const std::string sCommand = "localedef -i de_DE -f UTF-8 " + m_sLocaleDir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(sCommand.c_str()) != 0) {
      m_sWhyNot = "no German locale and no localedef";
      return;
    }
    const char* pLocPath = std::getenv("LOCPATH");
    m_bHadLocPath = pLocPath != nullptr;
    if (m_bHadLocPath) m_sPreviousLocPath = pLocPath;
    setenv("LOCPATH", m_sLocaleDir.c_str(), 1);
    if (setlocale(nCategory, "de_DE.UTF-8") == nullptr) m_sWhyNot = "German locale not usable";
  }
  ~CGermanLocale() {
    setlocale(m_nCategory, m_sPrevious.c_str());
    if (m_sLocaleDir.empty()) return;
    if (m_bHadLocPath)
      setenv("LOCPATH", m_sPreviousLocPath.c_str(), 1);
    else
      unsetenv("LOCPATH");
    (void)std::system(("rm -rf " + m_sLocaleDir).c_str());
  }
  CGermanLocale(const CGermanLocale&) = delete;
  CGermanLocale& operator=(const CGermanLocale&) = delete;

  const std::string& sWhyNot() const { return m_sWhyNot; }

 private:
  int m_nCategory;
  std::string m_sPrevious;
  std::string m_sLocaleDir;
  std::string m_sPreviousLocPath;
  bool m_bHadLocPath = false;
  std::string m_sWhyNot;
};

// Fixture: each test runs with a German numeric locale; skipped when none can be had.
class CGermanLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pLocale = std::make_unique<CGermanLocale>(LC_NUMERIC);
    if (!m_pLocale->sWhyNot().empty()) GTEST_SKIP() << m_pLocale->sWhyNot();
  }
  void TearDown() override { m_pLocale.reset(); }

  std::unique_ptr<CGermanLocale> m_pLocale;
};

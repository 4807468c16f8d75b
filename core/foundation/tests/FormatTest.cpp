#include "core/foundation/Format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "core/foundation/TextResourcen.h"

namespace {

// Runs a test under a German numeric locale (decimal comma), compiled into a temporary folder when
// the machine has none installed.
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

TEST_F(CGermanLocaleTest, NumbersKeepTheDecimalPoint) {
  char szPlain[16];
  snprintf(szPlain, sizeof(szPlain), "%.1f", 12.5);
  ASSERT_STREQ(szPlain, "12,5") << "the locale did not switch, so the test would prove nothing";

  char szBuffer[16];
  EXPECT_EQ(FormatC(szBuffer, sizeof(szBuffer), "%.1f", 12.5), 4);
  EXPECT_STREQ(szBuffer, "12.5");
  EXPECT_EQ(sFormatC("%.2f;%d", 0.25, 1000), "0.25;1000");

  CTextResourcen texts;
  texts.SetSprache("de");
  EXPECT_STREQ(texts.sText(CTextResourcen::eTextAmountDiffersBy, 12.5, "h\xC3\xB6her").c_str(),
               "Betrag ist um 12.5% h\xC3\xB6her als ");
  // The caller's locale is back after formatting.
  snprintf(szPlain, sizeof(szPlain), "%.1f", 1.5);
  EXPECT_STREQ(szPlain, "1,5");
}

TEST(FormatTest, MeasuresAndCuts) {
  char szSmall[4];
  EXPECT_EQ(FormatC(szSmall, sizeof(szSmall), "%s", "abcdef"), 6);
  EXPECT_STREQ(szSmall, "abc");
  EXPECT_EQ(sFormatC("%s-%u", "x", 7u), "x-7");
}

}  // namespace

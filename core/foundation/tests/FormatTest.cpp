/*
 * Checks that FormatC and sFormatC write numbers with a decimal point even while the process
 * locale uses a comma, that the caller's locale is back afterwards, and that FormatC returns the
 * full length like snprintf while cutting to the buffer.
 */
#include "core/foundation/Format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "core/foundation/TextResourcen.h"
#include "core/foundation/testing/GermanLocale.h"

namespace {

TEST_F(CGermanLocaleTest, NumbersKeepTheDecimalPoint) {
  char szPlain[16];
  snprintf(szPlain, sizeof(szPlain), "%.1f", 12.5);
  // Guards the test: plain snprintf must give 12,5 under the fixture's locale.
  ASSERT_STREQ(szPlain, "12,5") << "the locale did not switch, so the test would prove nothing";

  char szBuffer[16];
  // Returns the length written, 4 for "12.5".
  EXPECT_EQ(FormatC(szBuffer, sizeof(szBuffer), "%.1f", 12.5), 4);
  EXPECT_STREQ(szBuffer, "12.5");
  EXPECT_EQ(sFormatC("%.2f;%d", 0.25, 1000), "0.25;1000");

  CTextResourcen texts;
  texts.SetSprache("de");
  // Text resources format their numbers with a point as well.
  EXPECT_STREQ(texts.sText(CTextResourcen::eTextAmountDiffersBy, 12.5, "h\xC3\xB6her").c_str(),
               "Betrag ist um 12.5% h\xC3\xB6her als ");
  // The caller's locale is back after formatting.
  snprintf(szPlain, sizeof(szPlain), "%.1f", 1.5);
  EXPECT_STREQ(szPlain, "1,5");
}

TEST(FormatTest, MeasuresAndCuts) {
  char szSmall[4];
  // Returns 6, the full length, though only three characters and the terminator fit.
  EXPECT_EQ(FormatC(szSmall, sizeof(szSmall), "%s", "abcdef"), 6);
  EXPECT_STREQ(szSmall, "abc");
  EXPECT_EQ(sFormatC("%s-%u", "x", 7u), "x-7");
}

}  // namespace

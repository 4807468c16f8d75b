/*
 * Checks the date, time and amount text helpers against fixed values. The inputs are packed
 * year-month-day dates, seconds since the epoch, pattern-driven formatting, leading-character
 * counts and two-decimal amounts. Tests that render local time run under a fixture that forces TZ
 * to UTC in SetUp and puts back the previous value, or its absence, in TearDown. Several helpers
 * turn zero into empty text, and the time_t helpers do the same for -1.
 */
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "core/foundation/AmountText.h"
#include "core/foundation/DateFormat.h"
#include "core/foundation/DateText.h"

namespace {

// Local-time texts are checked in UTC so that the expected values hold on every machine.
class LocalTimeIsUtc : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pOld = getenv("TZ");
    m_bHadTz = pOld != nullptr;
    if (m_bHadTz) m_sOldTz = pOld;
    // UTC0 is the POSIX form for zero offset. tzset makes the C library reread TZ, so the change
    // takes effect before the test body runs.
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (m_bHadTz)
      setenv("TZ", m_sOldTz.c_str(), 1);
    else
      unsetenv("TZ");
    // Rereads TZ after restoring it, so later tests see the machine's own zone again.
    tzset();
  }

 private:
  bool m_bHadTz = false;
  std::string m_sOldTz;
};

// Packed as year * 10000 + month * 100 + day.
constexpr uint32_t kMarch5th2024 = 20240305;
constexpr time_t kMarch5th2024Utc = 1709596800;        // 2024-03-05 00:00:00 UTC
constexpr time_t kMarch5th2024Afternoon = 1709647629;  // 2024-03-05 14:07:09 UTC

}  // namespace

TEST(DateTextTest, PackedDates) {
  char buffer[20];
  EXPECT_STREQ(sDate(kMarch5th2024, buffer), "05.03.2024");
  EXPECT_STREQ(sDateISO8601(kMarch5th2024, buffer), "2024-03-05");
  EXPECT_STREQ(sDate(0, buffer), "");
  EXPECT_STREQ(sDateISO8601(0, buffer), "");
  EXPECT_EQ(DateToLib(kMarch5th2024Utc), kMarch5th2024);
  // The last second of March 4th must pack as 20240304.
  EXPECT_EQ(DateToLib(kMarch5th2024Utc - 1), 20240304u);
}

// A capacity of 7 is short of the ten characters plus terminator. The text is cut and terminated
// at index 6, and the byte past the given size stays 'X'.
TEST(DateTextTest, BufferTooSmallIsNeverOverrun) {
  char buffer[8] = {};
  buffer[7] = 'X';
  sDate(kMarch5th2024, buffer, 7);
  EXPECT_EQ(buffer[7], 'X');
  EXPECT_EQ(buffer[6], 0);
}

TEST_F(LocalTimeIsUtc, TimeTexts) {
  char buffer[20];
  EXPECT_STREQ(sDateTime(static_cast<uint32_t>(kMarch5th2024Afternoon), buffer), "05.03.2024 14:07:09");
  EXPECT_STREQ(sDateFromDateTime(static_cast<uint32_t>(kMarch5th2024Afternoon), buffer), "05.03.2024");
  EXPECT_STREQ(sDateTime(0, buffer), "");
  // These forms drop the day's leading zero and end with a space. Only the year variant shows the
  // year.
  EXPECT_STREQ(TimeToString(kMarch5th2024Afternoon).c_str(), "5.03 14:07:09 ");
  EXPECT_STREQ(TimeToStringYear(kMarch5th2024Afternoon).c_str(), "5.03.2024 14:07:09 ");
  EXPECT_STREQ(TimeToDateString(kMarch5th2024Afternoon).c_str(), "5.03.2024");
  for (time_t nNoTime : {time_t(0), time_t(-1)}) {
    EXPECT_STREQ(TimeToString(nNoTime).c_str(), "");
    EXPECT_STREQ(TimeToStringYear(nNoTime).c_str(), "");
    EXPECT_STREQ(TimeToDateString(nNoTime).c_str(), "");
  }
}

TEST_F(LocalTimeIsUtc, DateFormatPatterns) {
  struct Case {
    uint32_t nValue;
    const char* pPattern;
    const char* pExpected;
  };
  const uint32_t nAfternoon = static_cast<uint32_t>(kMarch5th2024Afternoon);
  // Double or single quotes and a backslash copy text literally, and an unclosed quote runs to the
  // end. Letter case in MMM, Mmm and mmm picks the case of the month name. Unsupported token
  // lengths or letters such as ddd, y, yyy, mmmmm, MMm and TT, or an underscore, give empty text.
  // The t forms give 12-hour time with AM or PM appended after the whole pattern.
  const Case cases[] = {
      {kMarch5th2024, "", "05.03.2024"},
      {kMarch5th2024, nullptr, "05.03.2024"},
      {kMarch5th2024, "d.m.yy", "5.3.24"},
      {kMarch5th2024, "MMM yyyy", "MAR 2024"},
      {kMarch5th2024, "Mmm", "Mar"},
      {kMarch5th2024, "mmm", "mar"},
      {kMarch5th2024, "Mmmm", "March"},
      {kMarch5th2024, "DD-MM", "05-03"},
      {kMarch5th2024, "yyyy/mm/dd", "2024/03/05"},
      {kMarch5th2024, "\"Scan \"dd", "Scan 05"},
      {kMarch5th2024, "'KW' d", "KW 5"},
      {kMarch5th2024, "\\x d", "x 5"},
      {kMarch5th2024, "d 'open", "5 open"},
      {kMarch5th2024, "ddd", ""},
      {kMarch5th2024, "y", ""},
      {kMarch5th2024, "yyy", ""},
      {kMarch5th2024, "mmmmm", ""},
      {kMarch5th2024, "MMm", ""},
      {kMarch5th2024, "dd_mm", ""},
      {kMarch5th2024, "TT", ""},
      {nAfternoon, "hh:ii:ss", "14:07:09"},
      {nAfternoon, "t:ii", "2:07 PM"},
      {nAfternoon, "tt:ii dd", "02:07 05 PM"},
      {nAfternoon, "yyyy", "2024"},
      {nAfternoon - 14 * 3600, "t", "12 AM"},
      {0, "dd.mm.yyyy", "00.00.0000"},
      {0, "mmm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pPattern ? c.pPattern : "(null)");
    EXPECT_STREQ(sDateFormat(c.nValue, c.pPattern).c_str(), c.pExpected);
  }
}

TEST(DateTextTest, LeadingCharacterCounts) {
  // nICCount counts leading matches in either case, so "DDd" counts 3. nUCCount stops at the
  // uppercase D, so "ddD" counts 2. Empty and null text count 0.
  EXPECT_EQ(nICCount("DDd.mm", 'd'), 3);
  EXPECT_EQ(nUCCount("ddD.mm", 'd'), 2);
  EXPECT_EQ(nICCount("", 'd'), 0);
  EXPECT_EQ(nUCCount(nullptr, 'd'), 0);
}

TEST(AmountTextTest, TwoDecimals) {
  char buffer[20];
  // Uses a comma separator, and 0.005 rounds up to 0,01. sDotBetrag takes hundredths, so 123456
  // gives 1234.56 and -5 gives -0.05.
  EXPECT_STREQ(sBetrag(1234.5, buffer), "1234,50");
  EXPECT_STREQ(sBetrag(-3, buffer), "-3,00");
  EXPECT_STREQ(sBetrag(0.005, buffer), "0,01");
  EXPECT_STREQ(sDotBetrag(123456, buffer), "1234.56");
  EXPECT_STREQ(sDotBetrag(-5, buffer), "-0.05");
}

// 1e300 needs hundreds of digits. Instead of a truncated number, the result is empty text.
TEST(AmountTextTest, AmountTooLongForTheBufferGivesEmptyText) {
  char buffer[20];
  EXPECT_STREQ(sBetrag(1e300, buffer), "");
  EXPECT_STREQ(sDotBetrag(1e300, buffer), "");
}

/*
 * Turns a packed date or Unix time into fields, then walks the pattern from left to right. Each
 * letter run goes to AppendRun, listed separators and quoted or escaped text are copied, and any
 * other character makes the whole result empty. A 't' run only sets a flag, and the AM/PM suffix
 * is added once after the walk.
 */
#include "core/foundation/DateFormat.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Values up to eight digits are taken as YYYYMMDD, and anything from nine digits up is taken as
// seconds since the epoch.
constexpr uint32_t kFirstUnixTime = 100000000;  // nine digits and more: a Unix time

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

struct DateFields {
  int nDay = 0;
  int nMonth = 0;
  int nYear = 0;
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;
};

DateFields FieldsOf(uint32_t nValue) {
  DateFields fields;
  if (nValue < kFirstUnixTime) {
    // The fields are not checked. For example, 12345678 gives day 78, month 56 and year 1234,
    // while hour, minute and second stay 0.
    fields.nDay = static_cast<int>(nValue % 100);
    fields.nMonth = static_cast<int>(nValue / 100 % 100);
    fields.nYear = static_cast<int>(nValue / 10000);
    return fields;
  }
  time_t nTime = static_cast<time_t>(nValue);
  struct tm local {};
  // If the conversion fails, every field stays 0, and number runs then print 0 or 00.
  if (localtime_r(&nTime, &local) == nullptr) return fields;
  fields.nDay = local.tm_mday;
  fields.nMonth = local.tm_mon + 1;
  fields.nYear = local.tm_year + 1900;
  fields.nHour = local.tm_hour;
  fields.nMinute = local.tm_min;
  fields.nSecond = local.tm_sec;
  return fields;
}

void AppendNumber(std::string& sOut, int nValue, int nRun) {
  char buffer[16];
  // A two-letter run pads to two digits and any other length prints the plain number, so 5 gives
  // "05" or "5".
  snprintf(buffer, sizeof(buffer), nRun == 2 ? "%02d" : "%d", nValue);
  sOut += buffer;
}

enum class enNameCase { eLower, eCapitalised, eUpper, eInvalid };

// Counts the leading upper-case letters and fails if an upper-case letter follows a lower-case
// one. For example, "Mmm" is capitalised, "MMM" is upper case, and "MMm" or "mMm" is invalid.
enNameCase NameCaseOf(const char* pRun, int nRun) {
  int nUpper = 0;
  while (nUpper < nRun && isupper(static_cast<unsigned char>(pRun[nUpper]))) nUpper++;
  for (int i = nUpper; i < nRun; i++) {
    if (isupper(static_cast<unsigned char>(pRun[i]))) return enNameCase::eInvalid;
  }
  if (nUpper == 0) return enNameCase::eLower;
  if (nUpper == nRun) return enNameCase::eUpper;
  return nUpper == 1 ? enNameCase::eCapitalised : enNameCase::eInvalid;
}

// Month name in the case form of the run; empty for a month outside 1..12.
bool AppendMonthName(std::string& sOut, int nMonth, const char* pRun, int nRun) {
  enNameCase nameCase = NameCaseOf(pRun, nRun);
  if (nameCase == enNameCase::eInvalid) return false;
  // A month outside 1..12, such as 56 from an unchecked packed value, appends nothing but still
  // counts as success, so the rest of the pattern is written.
  if (nMonth < 1 || nMonth > 12) return true;
  std::string sName = kMonthNames[nMonth - 1];
  // A three-letter run keeps the first three letters, so "September" becomes "Sep".
  if (nRun == 3) sName.resize(3);
  for (size_t i = 0; i < sName.size(); i++) {
    unsigned char ch = static_cast<unsigned char>(sName[i]);
    bool bUpper = nameCase == enNameCase::eUpper || (nameCase == enNameCase::eCapitalised && i == 0);
    sName[i] = static_cast<char>(bUpper ? toupper(ch) : tolower(ch));
  }
  sOut += sName;
  return true;
}

// Writes one letter run; false when the run is not part of the pattern language.
bool AppendRun(std::string& sOut, const DateFields& fields, const char* pRun, int nRun, bool& bClock12) {
  // The letter is compared in lower case, so "D" and "d" pick the same field, and the run length
  // from nICCount covers mixed case too.
  char chLetter = static_cast<char>(tolower(static_cast<unsigned char>(pRun[0])));
  bool bShort = nRun == 1 || nRun == 2;
  switch (chLetter) {
    case 'd':
      if (!bShort) return false;
      AppendNumber(sOut, fields.nDay, nRun);
      return true;
    case 'm':
      if (bShort) {
        AppendNumber(sOut, fields.nMonth, nRun);
        return true;
      }
      if (nRun == 3 || nRun == 4) return AppendMonthName(sOut, fields.nMonth, pRun, nRun);
      return false;
    case 'y':
      // yy takes the year modulo 100 with two digits, and yyyy pads to at least four digits. A run
      // of one or three letters fails.
      if (nRun == 2)
        AppendNumber(sOut, fields.nYear % 100, 2);
      else if (nRun == 4) {
        char buffer[16];
        snprintf(buffer, sizeof(buffer), "%04d", fields.nYear);
        sOut += buffer;
      } else
        return false;
      return true;
    case 'h':
    case 'i':
    case 's':
      if (!bShort) return false;
      AppendNumber(sOut, chLetter == 'h' ? fields.nHour : chLetter == 'i' ? fields.nMinute : fields.nSecond, nRun);
      return true;
    case 't': {
      // Only lower-case 't' is accepted. Because the run was counted without regard to case, "tT"
      // arrives as a run of two and is refused here.
      if (!bShort || pRun[0] != 't' || (nRun == 2 && pRun[1] != 't')) return false;
      // Hour 0 shows as 12 and hour 13 shows as 1.
      int nHour = fields.nHour % 12;
      AppendNumber(sOut, nHour == 0 ? 12 : nHour, nRun);
      bClock12 = true;
      return true;
    }
    default:
      return false;
  }
}

bool IsPatternLetter(char ch) {
  switch (tolower(static_cast<unsigned char>(ch))) {
    case 'd':
    case 'm':
    case 'y':
    case 'h':
    case 'i':
    case 's':
    case 't':
      return true;
    default:
      return false;
  }
}

}  // namespace

CString sDateFormat(uint32_t nValue, const char* pPattern) {
  if (pPattern == nullptr || *pPattern == 0) pPattern = "dd.mm.yyyy";
  DateFields fields = FieldsOf(nValue);
  std::string sOut;
  bool bClock12 = false;
  const char* p = pPattern;
  while (*p) {
    char ch = *p;
    if (IsPatternLetter(ch)) {
      // The run counts letters of either case, so "Dd" is one two-letter day run rather than two
      // single-letter runs.
      int nRun = nICCount(p, ch);
      if (!AppendRun(sOut, fields, p, nRun, bClock12)) return CString("");
      p += nRun;
    } else if (ch == ' ' || ch == ',' || ch == '-' || ch == '.' || ch == '/' || ch == ':') {
      sOut += ch;
      p++;
    } else if (ch == '"' || ch == '\'') {
      const char* pEnd = p + 1;
      while (*pEnd && *pEnd != ch) pEnd++;
      sOut.append(p + 1, pEnd);
      // For an unclosed quote, pEnd stops on the NUL, so everything after the quote is copied and
      // the loop ends.
      p = *pEnd ? pEnd + 1 : pEnd;
    } else if (ch == '\\') {
      if (p[1]) sOut += p[1];
      // A trailing backslash with nothing after it advances by one and writes nothing.
      p += p[1] ? 2 : 1;
    } else {
      return CString("");
    }
  }
  // The suffix comes from the 24-hour value, with hour 12 giving " PM", and it is added once even
  // when the pattern has several 't' runs.
  if (bClock12) sOut += fields.nHour < 12 ? " AM" : " PM";
  return CString(sOut.c_str());
}

int nICCount(const char* pText, char ch) {
  if (pText == nullptr) return 0;
  int nLower = tolower(static_cast<unsigned char>(ch));
  int n = 0;
  while (pText[n] && tolower(static_cast<unsigned char>(pText[n])) == nLower) n++;
  return n;
}

int nUCCount(const char* pText, char ch) {
  if (pText == nullptr) return 0;
  int n = 0;
  while (pText[n] && pText[n] == ch) n++;
  return n;
}

/*
 * Formats packed YYYYMMDD values and Unix times into caller buffers or CString values. Zero,
 * unconvertible or oversized input always gives an empty text rather than a partial one. Packed
 * dates are split arithmetically, Unix times go through localtime_r, and DateToLib goes the other
 * way, from a time to a packed date in UTC.
 */
#include "core/foundation/DateText.h"

#include <cstdio>

#include "core/foundation/Env.h"

namespace {

char* Empty(char* pBuffer, size_t nSize) {
  if (pBuffer != nullptr && nSize > 0) pBuffer[0] = 0;
  return pBuffer;
}

char* FormatLocal(uint32_t nUnixTime, const char* pFormat, char* pBuffer, size_t nSize) {
  if (pBuffer == nullptr || nSize == 0) return pBuffer;
  time_t nTime = static_cast<time_t>(nUnixTime);
  struct tm local {};
  // strftime returns 0 when the text and its NUL do not fit in nSize, so the buffer is emptied
  // instead of being left with a partial result. A time of 0 is treated as no time.
  if (nUnixTime == 0 || localtime_r(&nTime, &local) == nullptr || strftime(pBuffer, nSize, pFormat, &local) == 0)
    return Empty(pBuffer, nSize);
  return pBuffer;
}

bool LocalTime(time_t nUnixTime, struct tm& local) {
  // Both 0 and -1, the error value of the C time functions, count as no time, and the callers then
  // return an empty CString.
  return nUnixTime != 0 && nUnixTime != static_cast<time_t>(-1) && localtime_r(&nUnixTime, &local) != nullptr;
}

}  // namespace

char* sDate(uint32_t nPackedDate, char* pBuffer, size_t nSize) {
  if (pBuffer == nullptr || nSize == 0 || nPackedDate == 0) return Empty(pBuffer, nSize);
  // For example, 12345678 gives "78.56.1234". A small nSize truncates the result, and snprintf
  // still ends it with a NUL.
  snprintf(pBuffer, nSize, "%02u.%02u.%u", nPackedDate % 100, nPackedDate / 100 % 100, nPackedDate / 10000);
  return pBuffer;
}

char* sDateISO8601(uint32_t nPackedDate, char* pBuffer, size_t nSize) {
  if (pBuffer == nullptr || nSize == 0 || nPackedDate == 0) return Empty(pBuffer, nSize);
  snprintf(pBuffer, nSize, "%04u-%02u-%02u", nPackedDate / 10000, nPackedDate / 100 % 100, nPackedDate % 100);
  return pBuffer;
}

char* sDateTime(uint32_t nUnixTime, char* pBuffer, size_t nSize) {
  return FormatLocal(nUnixTime, "%d.%m.%Y %H:%M:%S", pBuffer, nSize);
}

char* sDateFromDateTime(uint32_t nUnixTime, char* pBuffer, size_t nSize) {
  return FormatLocal(nUnixTime, "%d.%m.%Y", pBuffer, nSize);
}

uint32_t DateToLib(time_t nUnixTime) {
  struct tm utc {};
  if (gmtime_r(&nUnixTime, &utc) == nullptr) return 0;
  // Packs the UTC calendar day as year*10000 + month*100 + day, the layout that sDate and
  // sDateISO8601 split apart.
  return static_cast<uint32_t>((utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday);
}

CString TimeToString(time_t nUnixTime) {
  struct tm local {};
  if (!LocalTime(nUnixTime, local)) return CString("");
  char buffer[64];
  // The result has no year and ends with a space. The month is padded to two digits but the day
  // and hour are not.
  snprintf(buffer, sizeof(buffer), "%d.%02d %d:%02d:%02d ", local.tm_mday, local.tm_mon + 1, local.tm_hour,
           local.tm_min, local.tm_sec);
  return CString(buffer);
}

CString TimeToStringYear(time_t nUnixTime) {
  struct tm local {};
  if (!LocalTime(nUnixTime, local)) return CString("");
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%d.%02d.%d %d:%02d:%02d ", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
           local.tm_hour, local.tm_min, local.tm_sec);
  return CString(buffer);
}

CString TimeToDateString(time_t nUnixTime) {
  struct tm local {};
  if (!LocalTime(nUnixTime, local)) return CString("");
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%d.%02d.%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return CString(buffer);
}

uint32_t NowGWT(CEnv* pEnv) {
  CEnv* pClock = pEnv ? pEnv : CEnv::Default();
  // NowSeconds is truncated to 32 bits for the caller.
  return static_cast<uint32_t>(pClock->NowSeconds());
}

// Display texts for the core's date, time and amount values: packed dates (YYYYMMDD as a
// number, 0 = none), Unix times (0 = none) and amounts. Free functions, reentrant.
//
// Functions that write into a caller's buffer return that buffer and never write more than
// its size; the array overloads take the size from the array. 20 bytes suffice for every
// date and time text. Times are shown in the process's local time zone unless noted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "core/foundation/String.h"

class CEnv;

// "%02d.%02d.%d" (day, month, year); empty for 0.
char* sDate(uint32_t nPackedDate, char* pBuffer, size_t nSize);
// "%04d-%02d-%02d" (year, month, day); empty for 0.
char* sDateISO8601(uint32_t nPackedDate, char* pBuffer, size_t nSize);
// Local time as "dd.mm.yyyy HH:MM:SS"; empty for 0.
char* sDateTime(uint32_t nUnixTime, char* pBuffer, size_t nSize);
// Local date as "dd.mm.yyyy"; empty for 0.
char* sDateFromDateTime(uint32_t nUnixTime, char* pBuffer, size_t nSize);

template <size_t N>
char* sDate(uint32_t nPackedDate, char (&buffer)[N]) {
  return sDate(nPackedDate, buffer, N);
}
template <size_t N>
char* sDateISO8601(uint32_t nPackedDate, char (&buffer)[N]) {
  return sDateISO8601(nPackedDate, buffer, N);
}
template <size_t N>
char* sDateTime(uint32_t nUnixTime, char (&buffer)[N]) {
  return sDateTime(nUnixTime, buffer, N);
}
template <size_t N>
char* sDateFromDateTime(uint32_t nUnixTime, char (&buffer)[N]) {
  return sDateFromDateTime(nUnixTime, buffer, N);
}

// The packed date (year * 10000 + month * 100 + day) of a Unix time, in UTC.
uint32_t DateToLib(time_t nUnixTime);

// Local time "%d.%02d %d:%02d:%02d " (day, month, hour, minute, second, trailing blank);
// empty for 0 and -1.
CString TimeToString(time_t nUnixTime);
// Local time "%d.%02d.%d %d:%02d:%02d " (with the year); empty for 0 and -1.
CString TimeToStringYear(time_t nUnixTime);
// Local date "%d.%02d.%d"; empty for 0 and -1.
CString TimeToDateString(time_t nUnixTime);

// The current Unix time from the given environment (the real one when none is given).
uint32_t NowGWT(CEnv* pEnv = nullptr);

// Pattern-driven date texts for readable file names and document titles.
// Free functions, reentrant.
//
// Pattern language of sDateFormat (runs of one letter, counted without regard to case):
//   d dd        day (dd: two digits)           h hh   hour 0-23
//   m mm        month number                   i ii   minute
//   mmm mmmm    month name, abbreviated/full   s ss   second
//               (mmm lower case, Mmm capitalised, MMM upper case)
//   yy yyyy     year (two or four digits)
//   t tt        hour on the 12-hour clock (lower case only); " AM" or " PM" is appended
//               once at the end of the result
//   blank , - . / :     copied
//   "text" 'text'       copied without the quotes (an unclosed quote copies to the end)
//   \c                  c copied
// Any other character, a run of another length or another case mix of a month name makes
// the whole result empty. Month names are English, independent of the process locale.
#pragma once

#include <cstdint>

#include "core/foundation/String.h"

// Formats a packed date (value below 100,000,000: YYYYMMDD, time of day 0) or a Unix time
// (taken in local time) by the pattern; an empty or null pattern means "dd.mm.yyyy".
CString sDateFormat(uint32_t nValue, const char* pPattern);

// Number of leading bytes of the text equal to the character, ignoring ASCII case.
int nICCount(const char* pText, char ch);
// Number of leading bytes of the text exactly equal to the character.
int nUCCount(const char* pText, char ch);

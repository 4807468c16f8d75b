// Byte layout of the bank and postcode tables, shared by their readers, the generator's spot check
// and the tests. All numbers are little-endian u32.
//
// "Matcher.Dat" (bank code to BIC): records of a u32 bank code and 11 BIC bytes (no terminator),
// nothing else; the record count is the file size / 15 (a trailing partial record is ignored).
//
// "Matcher2.Dat" (postcode to town) and "Matcher3.Dat" (bank code to upper-case bank name):
//   u32 N | N u32 keys, ascending (a key may repeat) | N u32 offsets into the name block |
//   u32 name block size | name block of NUL-ended texts
// and, for "Matcher3.Dat" only, N reserved records of 12 bytes.
#pragma once

#include <cstdint>

inline constexpr char kMatcherBICFile[] = "Matcher.Dat";
inline constexpr char kMatcherTownFile[] = "Matcher2.Dat";
inline constexpr char kMatcherBankNameFile[] = "Matcher3.Dat";

inline constexpr uint32_t kMatcherBICRecordSize = 15;
inline constexpr uint32_t kMatcherBICSize = 11;
inline constexpr uint32_t kMatcherBankNameReservedSize = 12;

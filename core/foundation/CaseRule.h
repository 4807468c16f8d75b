// The byte steps of the UTF-8 case rule (see TextUtils.h), shared by CString and the free text
// functions so that both change case the same way.
#pragma once

#include <cstddef>
#include <cstdint>

// Lead byte of the two-byte Latin-1 letters whose case the rule changes.
inline constexpr uint8_t kLatin1Lead = 0xC3;

inline char UpperASCII(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Length of a sequence by the case rule (stepping only, never changing).
inline size_t CaseSequenceLength(uint8_t nLead) {
  if (nLead >= 0xF0) return 4;
  if (nLead >= 0xE0) return 3;
  if (nLead >= 0xC1) return 2;
  return 1;
}

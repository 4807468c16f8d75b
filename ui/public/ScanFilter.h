// The core's colour-filter codes given to new pages. Properties typed by it are stored as raw numbers (a
// host may write any number through the property interface); scanFilterFromRaw tells which are cases.
#pragma once

#include <cstdint>
#include <optional>

// 6 and 7 (native PDF and text pages) are not cases.
enum class ScanFilter : int64_t { Auto = 0, Gray = 1, BlackWhite = 2, Original = 3, Text = 4, Auto2 = 5, Illustration = 8 };

inline std::optional<ScanFilter> scanFilterFromRaw(int64_t raw) {
  if ((raw >= 0 && raw <= 5) || raw == 8) return static_cast<ScanFilter>(raw);
  return std::nullopt;
}

// Where the pages of a flow come from. The configuration stores it as a raw number (a host may write
// any number through the property interface); sourceFromRaw tells which are cases.
#pragma once

#include <cstdint>
#include <optional>

enum class Source : int64_t { Camera = 0, SourceImages = 1, PickOnePhoto = 2, PickPhotos = 3, CameraWithImport = 4 };

inline std::optional<Source> sourceFromRaw(int64_t raw) {
  if (raw >= 0 && raw <= 4) return static_cast<Source>(raw);
  return std::nullopt;
}

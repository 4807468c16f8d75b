// The core's error codes that a host sees, with the lookup of a raw code.
#pragma once

#include <cstdint>
#include <optional>

enum class VelunoraError : uint32_t { None = 0, Failed = 1, InvalidArgument = 7, InvalidPassword = 12 };

inline std::optional<VelunoraError> velunoraErrorFromRaw(uint32_t raw) {
  if (raw == 0 || raw == 1 || raw == 7 || raw == 12) return static_cast<VelunoraError>(raw);
  return std::nullopt;
}

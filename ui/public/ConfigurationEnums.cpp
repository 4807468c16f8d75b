/*
 * Turns a raw number into its case only when it names one, else absent: ScanFilter 8 is
 * Illustration while 6 and 7 are absent.
 */
#include "ui/public/ConfigurationEnums.h"

std::optional<ScanFilter> scanFilterFromRaw(int64_t raw) {
  if ((raw >= 0 && raw <= 5) || raw == 8) return static_cast<ScanFilter>(raw);
  return std::nullopt;
}

std::optional<Source> sourceFromRaw(int64_t raw) {
  if (raw >= 0 && raw <= 4) return static_cast<Source>(raw);
  return std::nullopt;
}

std::optional<VelunoraError> velunoraErrorFromRaw(uint32_t raw) {
  if (raw == 0 || raw == 1 || raw == 7 || raw == 12) return static_cast<VelunoraError>(raw);
  return std::nullopt;
}

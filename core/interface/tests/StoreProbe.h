// What the flat-function tests read of the global document store. Kept apart from velunora.h,
// whose records share their names with the store's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace store_probe {
// A document row of the global main database; its key (0 on failure).
uint32_t AddDocumentRow(const char* szSubject, uint16_t nPages);

struct SHistoryEntry {
  uint32_t nObjectType = 0;
  uint32_t nChangeType = 0;
  uint32_t nAccessKey = 0;
  std::vector<std::array<uint32_t, 3>> records;  // kind, page, parameter of each page change
};
// The entry the global history is still building.
SHistoryEntry PendingHistoryEntry();
// The global main database's last error.
std::string LastDatabaseError();
}  // namespace store_probe

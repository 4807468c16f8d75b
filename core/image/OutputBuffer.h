// Buffers the image engine hands to its callers: malloc'ed copies the caller frees.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

// Copies data into a new malloc'ed buffer; false (and null, 0) when memory runs out or the data
// does not fit an int size.
inline bool CopyToMallocBuffer(std::span<const uint8_t> data, uint8_t** ppOut, int* pnSize) {
  *ppOut = nullptr;
  *pnSize = 0;
  if (data.size() > static_cast<size_t>(INT32_MAX)) return false;
  uint8_t* pBuffer = static_cast<uint8_t*>(malloc(data.empty() ? 1 : data.size()));
  if (pBuffer == nullptr) return false;
  if (!data.empty()) std::memcpy(pBuffer, data.data(), data.size());
  *ppOut = pBuffer;
  *pnSize = static_cast<int>(data.size());
  return true;
}

// Fuzz target of reading a database image from the host's side: any bytes as the image, read for
// its information; the local store keeps its rows.
#include <cstdint>
#include <cstdlib>

#include "core/interface/fuzz/StoreImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  EnsureFuzzStore();
  if (nSize == 0 || nSize > (1u << 24)) return 0;
  uint32_t nState = 0, nRows = 0, nTime = 0, nUsers = 0, nDevices = 0;
  int nNutzung = 0, nDBState = 0;
  libReadDBInfo(pData, static_cast<int>(nSize), "", 0, &nState, &nRows, &nTime, &nUsers, &nDevices, &nNutzung,
                &nDBState, nullptr, nullptr, nullptr, nullptr, 5);
  if (FuzzStoreRows() != 2) std::abort();
  return 0;
}

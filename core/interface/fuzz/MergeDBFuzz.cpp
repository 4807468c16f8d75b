// Fuzz target of merging a cloud copy from the host's side: any bytes as the copy. A copy that
// does not merge leaves the local store's rows; a merge waiting for its commit is rolled back.
#include <cstdint>
#include <cstdlib>

#include "core/interface/fuzz/StoreImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  EnsureFuzzStore();
  if (nSize == 0 || nSize > (1u << 24)) return 0;
  const uint32_t nRowsBefore = FuzzStoreRows();
  const int nState = libMergeDB(pData, static_cast<int>(nSize), "file", "rev", 1);
  if (nState == 3) libCloseMergeDB(3, false);
  if (nState == 0 && FuzzStoreRows() != nRowsBefore) std::abort();
  return 0;
}

// Flat functions: the change history of the store, listed for the host.
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"

using store_guard::StoreCall;

extern "C" {

int libHistoryOpenFetch(int nKeyFilter) {
  return StoreCall("libHistoryOpenFetch", 0, [&] { return static_cast<int>(MainDatabase().HistoryOpenFetch(nKeyFilter)); });
}

char* libHistoryFetchNext(ReturnHistoryRow* pRow) {
  return StoreCall("libHistoryFetchNext", static_cast<char*>(nullptr), [&]() -> char* {
    if (pRow == nullptr) return MainDatabase().SetLastError(eInvalidData, "libHistoryFetchNext: no record"), nullptr;
    return MainDatabase().HistoryFetchNext(pRow);
  });
}

}  // extern "C"

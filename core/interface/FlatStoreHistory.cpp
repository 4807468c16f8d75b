// Flat functions: the change history of the store, listed for the host.
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"

using store_guard::Call;

extern "C" {

int libHistoryOpenFetch(int nKeyFilter) {
  return Call("libHistoryOpenFetch", 0, [&] { return static_cast<int>(MainDatabase().HistoryOpenFetch(nKeyFilter)); });
}

char* libHistoryFetchNext(ReturnHistoryRow* pRow) {
  return Call("libHistoryFetchNext", static_cast<char*>(nullptr), [&]() -> char* {
    if (pRow == nullptr) return MainDatabase().SetLastError(eInvalidData, "libHistoryFetchNext: no record"), nullptr;
    return MainDatabase().HistoryFetchNext(pRow);
  });
}

}  // extern "C"

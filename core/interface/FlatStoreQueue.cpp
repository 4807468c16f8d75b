// Flat functions: the inbound queue.
#include <cerrno>
#include <string>

#include "core/foundation/Env.h"
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"

using store_guard::StoreCall;

extern "C" {

int libInQueueAdd(void) {
  return StoreCall("libInQueueAdd", 0, [] { return static_cast<int>(MainDatabase().InQueueAdd()); });
}

char* libInQueueGet(int nIndex, ReturnInQueueRow* pRow) {
  return StoreCall("libInQueueGet", static_cast<char*>(nullptr), [&]() -> char* {
    if (pRow == nullptr) return MainDatabase().SetLastError(eInvalidData, "libInQueueGet: no record"), nullptr;
    if (nIndex <= 0) {
      *pRow = ReturnInQueueRow{};
      return nullptr;
    }
    return MainDatabase().InQueueGet(static_cast<uint32_t>(nIndex), pRow);
  });
}

// Only the entry goes; its receipt names no document. The receipts' folder is made on first use.
bool libInQueueRemove(uint32_t nKey) {
  return StoreCall("libInQueueRemove", false, [&] {
    CMainDatabase& db = MainDatabase();
    const std::string sFolder = db.sBasePathText() + MainDBFormat::kQueueFolder;
    const EnvErrno nErr = CEnv::Default()->CreateDir(sFolder);
    if (nErr != kEnvOk && nErr != EEXIST)
      return db.SetLastError(eFailed, "libInQueueRemove CreateDir %s failed. errno:%d", sFolder.c_str(), nErr);
    return db.InQueueRemove(nKey, 0);
  });
}

// Always the caller's copy, also the empty text of an unknown key.
char* libInQueueOpen(uint32_t nKey) {
  return StoreCall("libInQueueOpen", static_cast<char*>(nullptr), [&] {
    char* szName = MainDatabase().InQueueOpen(nKey);
    return szName ? szName : store_guard::CopyForHost("");
  });
}

bool libInQueueSetRetry(uint32_t nKey, uint32_t nRetry) {
  return StoreCall("libInQueueSetRetry", false, [&] { return MainDatabase().InQueueSetRetry(nKey, nRetry); });
}

}  // extern "C"

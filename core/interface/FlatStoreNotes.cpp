// Flat functions: notifications of stored documents and dynamic content.
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/DynContentDB.h"
#include "core/store/MainDatabase.h"
#include "core/store/NotificationDB.h"

using store_guard::StoreCall;
using store_guard::TextFits;

extern "C" {

bool libWriteNotification(uint32_t nKey, const char* szTitle, const char* szMessage, uint32_t nValue) {
  return StoreCall("libWriteNotification", false, [&] {
    // Both texts must pass TextFits before anything is written; the first one that fails ends the
    // call with false.
    if (!TextFits("libWriteNotification", szTitle) || !TextFits("libWriteNotification", szMessage)) return false;
    // WriteNotification's numeric result becomes the bool, so any nonzero value counts as written.
    return NotificationDB().WriteNotification(nKey, szTitle, szMessage, nValue) != 0;
  });
}

char* libGetNotification(uint32_t nKey, ReturnNotification* pNotification) {
  return StoreCall("libGetNotification", static_cast<char*>(nullptr), [&]() -> char* {
    // A missing record is reported on the main database; the comma expression then yields nullptr
    // as the result.
    if (pNotification == nullptr)
      return MainDatabase().SetLastError(eInvalidData, "libGetNotification: no record"), nullptr;
    return NotificationDB().GetNotification(nKey, *pNotification);
  });
}

char* libFetchNotification(uint32_t* pnPosition, ReturnNotification* pNotification) {
  return StoreCall("libFetchNotification", static_cast<char*>(nullptr), [&]() -> char* {
    // Both position and record are required because both are handed on dereferenced.
    if (pnPosition == nullptr || pNotification == nullptr)
      return MainDatabase().SetLastError(eInvalidData, "libFetchNotification: no position or record"), nullptr;
    return NotificationDB().FetchNotification(*pnPosition, *pNotification);
  });
}

bool libDeleteNotification(uint32_t nKey) {
  return StoreCall("libDeleteNotification", false, [&] { return NotificationDB().DeleteNotification(nKey); });
}

// The store takes the type before the trigger; the host's arguments are mapped by meaning.
bool libDynContentUpdateOrInsert(uint32_t nID, int nTrigger, int nType, int nPriority, int nCountToShow,
                                 int nDaysToShow, const char* szURL, const char* szText, uint32_t nExtra,
                                 uint32_t tValidUntil) {
  return StoreCall("libDynContentUpdateOrInsert", false, [&] {
    // URL and text are checked with TextFits before the store is changed.
    if (!TextFits("libDynContentUpdateOrInsert", szURL) || !TextFits("libDynContentUpdateOrInsert", szText))
      return false;
    // Each int is narrowed to uint16_t, so a priority of -1 is stored as 65535; nType is passed
    // second and nTrigger fourth.
    return DynContentDB().UpdateOrInsert(nID, static_cast<uint16_t>(nType), static_cast<uint16_t>(nPriority),
                                         static_cast<uint16_t>(nTrigger), static_cast<uint16_t>(nCountToShow),
                                         static_cast<uint16_t>(nDaysToShow), szURL, szText, nExtra, tValidUntil);
  });
}

bool libDynContentSave(void) {
  // The update time is set first, and Save runs only if that succeeded, since && stops at the
  // first false.
  return StoreCall("libDynContentSave", false, [] { return DynContentDB().SetLastUpdate() && DynContentDB().Save(); });
}

bool libDynContentShown(uint32_t nID, uint32_t nRetryIn) {
  return StoreCall("libDynContentShown", false, [&] { return DynContentDB().IsShown(nID, nRetryIn); });
}

char* libGetDynContent(int nTrigger, ReturnDynContentItem* pItem) {
  return StoreCall("libGetDynContent", static_cast<char*>(nullptr), [&]() -> char* {
    if (pItem == nullptr) return MainDatabase().SetLastError(eInvalidData, "libGetDynContent: no record"), nullptr;
    // Only triggers 1 to 3 reach the store; for any other, such as 0 or 4, the record is cleared
    // so the host reads no leftover data.
    if (nTrigger < 1 || nTrigger > 3) {
      *pItem = ReturnDynContentItem{};
      return MainDatabase().SetLastError(eInvalidData, "libGetDynContent Trigger:%d not valid", nTrigger), nullptr;
    }
    return DynContentDB().Get(static_cast<uint32_t>(nTrigger), *pItem);
  });
}

}  // extern "C"

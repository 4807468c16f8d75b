// Flat functions: document types, tags, document rows, search and fetch.
#include <cstdint>
#include <string>

#include "core/image/ImageManager.h"
#include "core/interface/DocumentDeletion.h"
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"

using store_guard::StoreCall;
using store_guard::TextFits;

namespace {
// The name handed out by libGetDokuTyp / libGetTag: a copy per thread, so another thread's change
// of the list cannot move it while the host reads it.
// A row of a type the store does not know would fail every later search: refused with error 7.
bool DokuTypKnown(const char* szFunction, int nDokuTyp) {
  // The type must be in 1..65535, so the later uint16_t cast keeps it intact, and must be known to
  // the database; 70000 is refused without asking DokuTypValid.
  if (nDokuTyp > 0 && nDokuTyp <= UINT16_MAX && MainDatabase().DokuTypValid(static_cast<uint32_t>(nDokuTyp)))
    return true;
  // The result of SetLastError is returned as the check's result.
  return MainDatabase().SetLastError(eInvalidData, "%s DokuTyp:%d ungueltig", szFunction, nDokuTyp);
}

// The count is written out before the null test, so pnCount is set even when there is no name; a
// non-null name is copied into the thread's own string, which keeps the pointer valid after the
// lock is released until this thread's next call.
const char* KeptName(const char* szName, int& nCount, int* pnCount) {
  thread_local std::string t_sName;
  if (pnCount) *pnCount = nCount;
  if (szName == nullptr) return nullptr;
  t_sName = szName;
  return t_sName.c_str();
}

// Runs fn with the database held, so a name read stays as it is until copied.
template <typename Fn>
const char* NameUnderLock(const char* szHolder, Fn fn) {
  // LockDB and UnLockDB stay paired: the unlock runs on the normal return and on any exception,
  // which is then rethrown.
  CMainDatabase& db = MainDatabase();
  db.LockDB(szHolder);
  try {
    // fn must copy the name before the unlock below.
    const char* szName = fn(db);
    db.UnLockDB(szHolder);
    return szName;
  } catch (...) {
    db.UnLockDB(szHolder);
    throw;
  }
}
}  // namespace

extern "C" {

int libAddDokuTyp(const char* szName) {
  return StoreCall("libAddDokuTyp", 0, [&] { return MainDatabase().AddDokuTyp(szName, true); });
}

const char* libGetDokuTyp(int nIndex, int* pnCount) {
  return StoreCall("libGetDokuTyp", static_cast<const char*>(nullptr), [&] {
    return NameUnderLock("libGetDokuTyp", [&](CMainDatabase& db) {
      int nCount = 0;
      // nIndex is cast to uint32_t, so a negative index reaches the database as a large one.
      return KeptName(db.sGetDokuTyp(static_cast<uint32_t>(nIndex), nCount), nCount, pnCount);
    });
  });
}

bool libUpdateDokuTyp(int nKey, const char* szName) {
  return StoreCall("libUpdateDokuTyp", false,
              [&] { return MainDatabase().UpdateDokuTyp(static_cast<uint32_t>(nKey), szName); });
}

bool libRemoveDokuTyp(int nKey) {
  return StoreCall("libRemoveDokuTyp", false, [&] { return MainDatabase().RemoveDokuTyp(static_cast<uint32_t>(nKey)); });
}

int libAddTag(const char* szName) {
  return StoreCall("libAddTag", 0, [&] { return MainDatabase().AddTag(szName, true); });
}

const char* libGetTag(int nIndex, int* pnCount) {
  return StoreCall("libGetTag", static_cast<const char*>(nullptr), [&] {
    return NameUnderLock("libGetTag", [&](CMainDatabase& db) {
      int nCount = 0;
      return KeptName(db.sGetTag(static_cast<uint32_t>(nIndex), nCount), nCount, pnCount);
    });
  });
}

bool libUpdateTag(int nKey, const char* szName) {
  return StoreCall("libUpdateTag", false, [&] { return MainDatabase().UpdateTag(static_cast<uint32_t>(nKey), szName); });
}

bool libRemoveTag(int nKey) {
  return StoreCall("libRemoveTag", false, [&] { return MainDatabase().RemoveTag(static_cast<uint32_t>(nKey)); });
}

int libAddRow(uint32_t nPartner, uint32_t nDate, int nDokuTyp, int64_t nBetrag, bool bSteuerRelevant,
              const char* szBezeichnung, const char* szTags, int nPages, bool bGezahlt) {
  return StoreCall("libAddRow", 0, [&] {
    // Both texts and the document type are checked before anything is written; a failure returns
    // 0.
    if (!TextFits("libAddRow", szBezeichnung) || !TextFits("libAddRow", szTags) ||
        !DokuTypKnown("libAddRow", nDokuTyp))
      return 0;
    // nPages is narrowed to uint16_t without a check, so 70000 pages would be stored as 4464.
    return static_cast<int>(MainDatabase().AddRow(nPartner, nDate, static_cast<uint16_t>(nDokuTyp), nBetrag,
                                                  bSteuerRelevant, szBezeichnung, szTags,
                                                  static_cast<uint16_t>(nPages), bGezahlt));
  });
}

bool libUpdateRow(bool bNewRevision, uint32_t nKey, uint32_t nPartner, uint32_t nDate, int nDokuTyp, int64_t nBetrag,
                  bool bSteuerRelevant, const char* szBezeichnung, const char* szTags, int nPages, bool bGezahlt) {
  return StoreCall("libUpdateRow", false, [&] {
    // Same checks as libAddRow, failing with false.
    if (!TextFits("libUpdateRow", szBezeichnung) || !TextFits("libUpdateRow", szTags) ||
        !DokuTypKnown("libUpdateRow", nDokuTyp))
      return false;
    return MainDatabase().UpdateRow(bNewRevision, nKey, nPartner, nDate, static_cast<uint16_t>(nDokuTyp), nBetrag,
                                    bSteuerRelevant, szBezeichnung, szTags, static_cast<uint16_t>(nPages), bGezahlt);
  });
}

bool libUpdateFlags(uint32_t nKey, int nFlag, int nValue) {
  return StoreCall("libUpdateFlags", false, [&] {
    // The flag is narrowed to uint16_t and the value to uint8_t, so a value of 256 would be stored
    // as 0.
    return MainDatabase().UpdateFlags(nKey, static_cast<uint16_t>(nFlag), static_cast<uint8_t>(nValue));
  });
}

bool libDeleteRow(uint32_t nKey) {
  return StoreCall("libDeleteRow", false, [&] {
    // Key 0 stands for the document currently open in the image engine; if none is open, the call
    // fails with eNotFound.
    const uint32_t nAccessKey = nKey != 0 ? nKey : ImageManager().nAktAccessKey();
    if (nAccessKey == 0)
      return MainDatabase().SetLastError(eNotFound, "kein aktuelle Dokument zum l\xF6schen ge\xF6" "ffnet");
    // Deletion goes through DocumentDeletion rather than the database directly.
    return DocumentDeletion().Delete(nAccessKey);
  });
}

int libSearch(uint32_t nFilingFrom, uint32_t nFilingTo, uint32_t nDateFrom, uint32_t nDateTo, uint32_t nPartner,
              int nDokuTyp, int64_t nBetragFrom, int64_t nBetragTo, uint32_t nFlagValues, uint32_t nFlagsToTest,
              const char* szBezeichnung, const char* szTag, const char* szVolltext) {
  return StoreCall("libSearch", 0, [&] {
    // The store takes the partner before the dates.
    return MainDatabase().Search(nFilingFrom, nFilingTo, nPartner, nDateFrom, nDateTo, static_cast<uint16_t>(nDokuTyp),
                                 nBetragFrom, nBetragTo, nFlagValues, nFlagsToTest, szBezeichnung, szTag, szVolltext);
  });
}

int libSearchBezeichnung(const char* szWords) {
  return StoreCall("libSearchBezeichnung", 0, [&] { return MainDatabase().SearchBezeichnung(szWords); });
}

char* libFetchNext(ReturnDataRow* pRow) {
  return StoreCall("libFetchNext", static_cast<char*>(nullptr), [&]() -> char* {
    // A missing record is reported on the database, and nullptr is returned without fetching.
    if (pRow == nullptr) return MainDatabase().SetLastError(eInvalidData, "libFetchNext: no record"), nullptr;
    return MainDatabase().FetchNext(pRow);
  });
}

char* libGetRow(uint32_t nKey, ReturnDataRow* pRow) {
  return StoreCall("libGetRow", static_cast<char*>(nullptr), [&]() -> char* {
    if (pRow == nullptr) return MainDatabase().SetLastError(eInvalidData, "libGetRow: no record"), nullptr;
    return MainDatabase().GetRow(nKey, pRow);
  });
}

char* libGetRowFullAccessKey(const char* szFullKey, ReturnDataRow* pRow) {
  return StoreCall("libGetRowFullAccessKey", static_cast<char*>(nullptr), [&]() -> char* {
    // Both the full key and the record are required before the lookup.
    if (pRow == nullptr || szFullKey == nullptr)
      return MainDatabase().SetLastError(eInvalidData, "libGetRowFullAccessKey: no key or record"), nullptr;
    return MainDatabase().GetRowFullAccessKey(szFullKey, pRow);
  });
}

char* libGetFullAccessKey(uint32_t nKey) {
  return StoreCall("libGetFullAccessKey", static_cast<char*>(nullptr),
              [&] { return MainDatabase().GetFullAccessKey(nKey); });
}

char* libGetDocFilename(uint32_t nKey) {
  return StoreCall("libGetDocFilename", static_cast<char*>(nullptr), [&] { return MainDatabase().GetDocFilename(nKey); });
}

}  // extern "C"

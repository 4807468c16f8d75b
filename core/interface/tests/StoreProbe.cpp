/*
 * Works on the global main database for the flat-function tests. It adds a document row with a
 * fixed date and type, copies out the history entry still being built together with its page
 * change records, and reports the database's last error.
 */
#include "core/interface/tests/StoreProbe.h"

#include "core/store/ByteOrder.h"
#include "core/store/History.h"
#include "core/store/MainDatabase.h"

namespace store_probe {

uint32_t AddDocumentRow(const char* szSubject, uint16_t nPages) {
  return MainDatabase().AddRow(0, 20260102, 5, 1000, false, szSubject, "", nPages, false);
}

SHistoryEntry PendingHistoryEntry() {
  CHistoryEntry entry = MainDatabase().History().m_AktHistroyEntry;
  SHistoryEntry result;
  result.nObjectType = entry.m_HistroyEntry.m_ObjectType;
  result.nChangeType = entry.m_HistroyEntry.m_ChangeType;
  result.nAccessKey = entry.m_HistroyEntry.m_nAccessKey;
  // The fetch position is reset first, so the loop reads every page change record from the first
  // one on.
  entry.ResetFetch();
  // A page change record: u8 kind, u16 page, u32 parameter.
  while (const uint8_t* p = entry.FetchNextChangeEntryDocuFile())
    result.records.push_back({p[0], LoadLE16(p + 1), LoadLE32(p + 3)});
  return result;
}

std::string LastDatabaseError() { return MainDatabase().sLastError(); }

}  // namespace store_probe

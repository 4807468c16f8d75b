// Texts and history columns of a document row, shared by loading, the row operations and fetch.
// The caller holds the main database's lock.
#pragma once

#include <cstdint>
#include <string>

class CHistoryEntry;
struct CMainData;
struct SMainDBContent;

// The tag names of a combination joined with "; " (names of removed tags left out); empty for
// 0 or an index above the list.
std::string sTagText(const SMainDBContent& db, uint32_t nTagValues);
// The nine columns of a document row (revision, date, type, subject, partner, tags, flags,
// amount, pages); old values equal the new ones, which only Update entries store.
void AddRowHistoryColumns(CHistoryEntry& entry, const SMainDBContent& db, const CMainData& row);

// Replaying the address entries of another device's history during a merge.
#include <new>

#include "core/store/AdressStamm.h"
#include "core/store/AdressStammColumns.h"
#include "core/store/History.h"

namespace {

// The column of a record: the type column's marker, a text or code column, or null.
const SAdressColumn kTypeColumn{CAdressStammData::eType, CAdressStamm::eLists, kAdressTypeColumn};
const SAdressColumn* Column(const uint8_t* pRecord) {
    const bool bText = pRecord[0] == CHistoryChangeEntryCol::eText;
    if (pRecord[1] == kAdressTypeColumn && !bText) return &kTypeColumn;
    for (const SAdressColumn& c : kAdressColumns)
        if (c.nColumn == pRecord[1] && (c.list != CAdressStamm::eLists) == bText) return &c;
    return nullptr;
}

// The entry's key in its header and, for an entry read from a buffer, in the buffer too.
void SetEntryKey(CHistoryEntry& entry, uint32_t nKey) {
    entry.m_HistroyEntry.m_nAccessKey = nKey;
    if (uint8_t* pHeader = entry.pAdressInHistory()) StoreLE32(nKey, pHeader + 8);
}

}  // namespace

bool CAdressStamm::WriteHistoryToDB(CHistoryEntry& entry, const std::function<uint32_t(uint32_t)>& fnNewKey) {
    const CHistoryEntryData& h = entry.m_HistroyEntry;
    const bool bAdd = h.m_ChangeType == CHistoryEntryData::Add;
    // Checked whole first, so a refused entry changes nothing.
    entry.ResetFetch();
    while (const uint8_t* p = entry.FetchNextChangeEntry())
        if (Column(p) == nullptr)
            return SetLastError(eInvalidData, "WriteHistoryToDB CAdressStamm ung\xFCltige ColPos:%d", p[1]);
    uint32_t nKey = 0;
    if (bAdd) {
        try {
            m_rows.emplace_back();
        } catch (const std::bad_alloc&) {
            return SetLastError(eNullPointer, "realloc returnd NULL");
        }
        nKey = ++m_nLastKey;
        m_rows.back().Set(CAdressStammData::eKey, nKey);
        m_rows.back().Set(CAdressStammData::eCreated, h.m_nTime);
        m_rows.back().Set(CAdressStammData::eCreator, h.m_Creator);
    } else {
        nKey = fnNewKey(h.m_nAccessKey);
        if (LiveRow(nKey) == nullptr)
            return SetLastError(eInvalidData, "WriteHistoryToDB CAdressStamm AccessKey:%d ungueltig. Anz:%d", nKey,
                                nRows());
        m_rows[nKey - 1].Set(CAdressStammData::eChanged, h.m_nTime);
        m_rows[nKey - 1].Set(CAdressStammData::eChangedBy, h.m_Creator);
    }
    SetEntryKey(entry, nKey);
    if (h.m_ChangeType == CHistoryEntryData::Remove) {
        // The entry itself is the record of the removal: no new history entry.
        for (auto& list : m_lists) list.RemoveAllKeyEntrys(nKey);
        m_rows[nKey - 1] = CAdressStammData{};
        return true;
    }
    CAdressStammData& row = m_rows[nKey - 1];
    entry.ResetFetch();
    while (const uint8_t* p = entry.FetchNextChangeEntry()) {
        const SAdressColumn& c = *Column(p);
        if (&c == &kTypeColumn) {
            row.SetType(static_cast<uint16_t>(LoadLE32(p + 2)));
        } else if (c.list == eLists) {
            // A code from elsewhere keeps the fourth byte NUL like every code stored here.
            row.Set(c.field, LoadLE32(p + 2) & 0x00FFFFFF);
        } else {
            int nIndex = static_cast<int>(row.Get(c.field));
            m_lists[c.list].UpdateOrAdd(nIndex, reinterpret_cast<const char*>(p + 6), nKey, !bAdd);
            row.Set(c.field, static_cast<uint32_t>(nIndex));
        }
    }
    return true;
}

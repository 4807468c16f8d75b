// Adding, updating and deleting addresses. Each validates before it changes anything and records
// its change in one history entry.
#include <cstring>
#include <new>

#include "core/foundation/Tracer.h"
#include "core/store/AdressStamm.h"
#include "core/store/AdressStammColumns.h"
#include "core/store/History.h"
#include "core/store/XMLAdresse.h"

namespace {

// A null text counts as empty, so strlen, tracing and the list calls always get a string.
const char* sOrEmpty(const char* sz) { return sz ? sz : ""; }

// True for null, for empty text and for text of spaces only. A tab or any other character makes it
// non-blank.
bool IsBlank(const char* sz) {
    for (const char* p = sOrEmpty(sz); *p; ++p)
        if (*p != ' ') return false;
    return true;
}

// The stored form of the Land code: its bytes NUL-padded to four, as a u32.
uint32_t nLandCode(const char* szLand) {
    // Copies at most kMaxLand bytes, so the fourth byte stays 0. For example, "DE" becomes
    // 0x44,0x45,0,0, read little-endian as 0x00004544. Null gives 0.
    uint8_t code[4] = {};
    std::memcpy(code, sOrEmpty(szLand), std::min<size_t>(std::strlen(sOrEmpty(szLand)), kMaxLand));
    return LoadLE32(code);
}

}  // namespace

uint32_t CAdressStamm::AddRow(uint16_t nType, Texte aszTexte) {
    const char* const* t = aszTexte;
    // Only the first seven texts are traced.
    Tracer().Write(41, "AddAdressRow Type:%d, sName1:%s, sName2:%s, sName3:%s, sLand:%s, sPLZ:%s, sOrt:%s, sStrasse:%s",
                   nType, sOrEmpty(t[0]), sOrEmpty(t[1]), sOrEmpty(t[2]), sOrEmpty(t[3]), sOrEmpty(t[4]), sOrEmpty(t[5]),
                   sOrEmpty(t[6]));
    // The Land check comes before any change. The comma expression makes the return value 0 after
    // recording the error.
    if (std::strlen(sOrEmpty(t[kAdressLandText])) > kMaxLand)
        return SetLastError(eInvalidData, "ISO Code Land %s zu lang", t[kAdressLandText]), 0;
    // The lists trim their texts, so names of blanks only are empty names.
    if (IsBlank(t[0]) && IsBlank(t[1])) return SetLastError(eInvalidData, "Name1 und Name2 ist leer"), 0;

    // The key is always the row's position + 1: the last key moves only with a kept row.
    const uint32_t nKey = m_nLastKey + 1;
    // If growing the vector throws, nothing has changed yet, and 0 is returned.
    try {
        m_rows.emplace_back();
    } catch (const std::bad_alloc&) {
        return SetLastError(eNullPointer, "realloc returnd NULL"), 0;
    }
    CHistory& history = m_pOwner->AdressHistory();
    // If the history entry cannot be opened, the empty row is removed again. m_nLastKey has not
    // moved, so the key stays free.
    if (!history.New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Add, nKey, 0)) {
        m_rows.pop_back();
        return SetLastError(eFailed, "CAdressStamm::AddRow HistoryNew failed AccessKey:%d ", nKey), 0;
    }
    CHistoryEntry& entry = history.m_AktHistroyEntry;
    CAdressStammData& row = m_rows.back();
    row.Set(CAdressStammData::eKey, nKey);
    row.SetType(nType);
    // An Add entry has no old values, so 0 or null stands in the old-value place of each column.
    entry.AddTabColumn(kAdressTypeColumn, nType, 0, CHistoryChangeEntryCol::eInteger);
    for (uint32_t i = 0; i < kTexts; ++i) {
        const SAdressColumn& c = kAdressColumns[i];
        if (c.list == eLists) {
            row.Set(c.field, nLandCode(t[i]));
            entry.AddTabColumn(c.nColumn, row.Get(c.field), 0, CHistoryChangeEntryCol::eInteger);
        } else {
            // The list stores the text under this key and returns its index, which is what the row
            // keeps.
            row.Set(c.field, static_cast<uint32_t>(m_lists[c.list].AddText(t[i], nKey)));
            entry.AddTabColumn(c.nColumn, t[i], nullptr);
        }
    }
    row.Set(CAdressStammData::eCreator, m_pOwner->nAdressCreator());
    row.Set(CAdressStammData::eCreated, m_pOwner->nAdressNow());
    // The last key moves here, before the save. So the save sees the full row, and a failed save
    // sets it back to nKey - 1.
    m_nLastKey = nKey;
    if (m_pOwner->SaveAdressStamm()) {
        Tracer().Write(41, "AddAdressRow Finish Name:%s AccessKey:%d", sOrEmpty(t[0]), nKey);
        return nKey;
    }
    // A row the file does not hold is taken back whole: list keys, row, history entry and key.
    for (auto& list : m_lists) list.RemoveAllKeyEntrys(nKey);
    m_rows.pop_back();
    m_nLastKey = nKey - 1;
    history.TakeBackLast();
    Tracer().Write(3, "AddRow fehlgeschlagen");
    return 0;
}

bool CAdressStamm::Update(uint32_t nKey, uint16_t nType, Texte aszTexte) {
    const char* const* t = aszTexte;
    // Key 0 is not a row: the own address lives in its own file, and that object's error is copied
    // on failure.
    if (nKey == 0) {
        CXMLAdresse own(m_pOwner->sAdressDataFolder().c_str(), m_pOwner->pAdressEnv());
        return own.AddOrUpdate(nType, aszTexte) || SetLastError(own);
    }
    // Keys run from 1 to nRows(), so key nRows() is still valid.
    if (nKey > nRows())
        return SetLastError(eInvalidData, "CAdressStamm::Update AccessKey:%d ungueltig. Anz:%d", nKey, nRows());
    if (LiveRow(nKey) == nullptr)
        return SetLastError(eInvalidData, "CAdressStamm::Update AccessKey:%d geloescht", nKey);
    if (std::strlen(sOrEmpty(t[kAdressLandText])) > kMaxLand)
        return SetLastError(eInvalidData, "ISO Code Land %s zu lang", t[kAdressLandText]);
    // An address keeps at least one name: refused before anything changes.
    if (IsBlank(t[0]) && IsBlank(t[1]) && IsBlank(t[2]))
        return SetLastError(eInvalidData, "CAdressStamm::Update AccessKey:%d Name1, Name2 und Name3 sind leer", nKey);

    // The entry is opened before the row is touched, so a failure here leaves the row as it was.
    CHistory& history = m_pOwner->AdressHistory();
    if (!history.New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Update, nKey, 0))
        return SetLastError(eFailed, "CAdressStamm::Update HistoryNew failed AccessKey:%d", nKey);
    CHistoryEntry& entry = history.m_AktHistroyEntry;
    CAdressStammData& row = m_rows[nKey - 1];
    bool bChanged = false;
    // The new type and the old type both go into the entry.
    if (row.nType() != nType) {
        entry.AddTabColumn(kAdressTypeColumn, nType, row.nType(), CHistoryChangeEntryCol::eInteger);
        row.SetType(nType);
        bChanged = true;
    }
    for (uint32_t i = 0; i < kTexts; ++i) {
        const SAdressColumn& c = kAdressColumns[i];
        if (c.list == eLists) {
            // The encoded codes are compared, so "de" and "DE" count as different.
            const uint32_t nLand = nLandCode(t[i]);
            if (nLand == row.Get(c.field)) continue;
            entry.AddTabColumn(c.nColumn, nLand, row.Get(c.field), CHistoryChangeEntryCol::eInteger);
            row.Set(c.field, nLand);
            bChanged = true;
            continue;
        }
        // UpdateTextEntry gets bChanged by reference and the entry with the column number. It
        // records a text change and may move the text to another index, which the row then stores.
        const int nIndex = m_lists[c.list].UpdateTextEntry(static_cast<int>(row.Get(c.field)), t[i], nKey, bChanged,
                                                           c.nColumn, &entry);
        row.Set(c.field, static_cast<uint32_t>(nIndex));
    }
    // Nothing differed, so the opened entry is dropped again and the call returns error 9
    // (eNothingChanged).
    if (!bChanged) {
        history.RemoveLast();
        return SetLastError(eNothingChanged, "CAdressStamm::Update AccessKey:%d nichts geaendert", nKey);
    }
    row.Set(CAdressStammData::eChanged, m_pOwner->nAdressNow());
    row.Set(CAdressStammData::eChangedBy, m_pOwner->nAdressCreator());
    // The result is the result of the save. The in-memory row already holds the change.
    const bool bSaved = m_pOwner->SaveAdressStamm();
    Tracer().Write(41, "CAdressStamm Update Finish rc:%d Name:%s AccessKey:%d", bSaved, sOrEmpty(t[0]), nKey);
    return bSaved;
}

bool CAdressStamm::Delete(uint32_t nKey, bool bSave) {
    // Key 0, the own address, cannot be deleted here. A key past the rows is refused too.
    if (nKey == 0 || nKey > nRows())
        return SetLastError(eInvalidData, "CAdressStamm::Delete AccessKey:%d ungueltig. Anz:%d", nKey, nRows());
    // An address that documents still name is refused with error 23, before any history entry
    // exists.
    const uint32_t nCount = m_pOwner->CountRowsAdresse(nKey);
    if (nCount > 0) return SetLastError(eStillReferenced, "RemoveAdresse AccessKey:%d, nCount:%d", nKey, nCount);
    if (!m_pOwner->AdressHistory().New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Remove, nKey, 0))
        return SetLastError(eFailed, "CAdressStamm::Delete HistoryNew failed AccessKey:%d ", nKey);
    for (auto& list : m_lists) list.RemoveAllKeyEntrys(nKey);
    // The row becomes 72 zero bytes but keeps its position. So later keys stay put, and this key
    // is never handed out again.
    m_rows[nKey - 1] = CAdressStammData{};
    // With bSave false, nothing is written here.
    if (bSave && !m_pOwner->SaveAdressStamm())
        return SetLastError(eFailed, "CAdressStamm::Delete MainDatabase.Save failed AccessKey:%d ", nKey);
    return true;
}

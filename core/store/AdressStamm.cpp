/*
 * Holds the address master's persistence and history rebuild. Save writes the row count, then all
 * rows back to back, then all nine text lists. Load first empties everything, then reads either
 * old 52-byte rows with four lists or 72-byte rows with nine lists, depending on the database
 * version. HistoryUrladen turns every row into an Add history entry, plus an Update entry when the
 * row records a changer.
 */
#include "core/store/AdressStamm.h"

#include <cstring>

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/store/AdressStammColumns.h"
#include "core/store/History.h"

namespace {

// These names are in the order of the List enum, so an index into m_lists also picks the name for
// an error text.
constexpr const char* kListNames[] = {"Name", "PLZ", "Ort", "Strasse", "Email", "Telefon", "KundenNr",
                                      "Bankverbindung", "Website"};
// Old blocks hold only the first four lists: Name, PLZ, Ort and Strasse.
constexpr uint32_t kOldLists = 4;
constexpr uint32_t kLastOldRowVersion = 10003;

using F = CAdressStammData::Field;

}  // namespace

std::string CAdressStammData::sLand() const {
    // The field is four bytes, and strnlen stops at the first NUL or after kMaxLand bytes. For
    // example, the bytes 'D','E',0,0 give "DE".
    const char* p = reinterpret_cast<const char*>(bytes.data() + eLand);
    return std::string(p, strnlen(p, kMaxLand));
}

CAdressStamm::CAdressStamm() { SetClassName("CAdressStamm"); }

void CAdressStamm::SetErrorState(CErrorHandler* pErrors) {
    for (auto& list : m_lists) list.SetErrorState(pErrors);
}

bool CAdressStamm::HistoryUrladen(CHistory& history) {
    for (const auto& row : m_rows) {
        const uint32_t nKey = row.Get(F::eKey);
        // The Add pass uses the creator and creation time. The Update pass runs only when
        // eChangedBy is non-zero, and it uses the changer and change time.
        for (bool bUpdate : {false, true}) {
            if (bUpdate && row.Get(F::eChangedBy) == 0) break;
            if (!history.New(CHistoryEntryData::Adressstamm, bUpdate ? CHistoryEntryData::Update : CHistoryEntryData::Add,
                             nKey, 0))
                return SetLastError(eFailed, "CAdressStamm::HistoryUrladen failed AccessKey:%d ", nKey);
            CHistoryEntry& entry = history.m_AktHistroyEntry;
            // Every column is written with the same new and old value, because the entry restates
            // the row rather than a change. List texts get "?" as their old value.
            entry.AddTabColumn(kAdressTypeColumn, row.nType(), row.nType(), CHistoryChangeEntryCol::eInteger);
            for (const SAdressColumn& c : kAdressColumns) {
                if (c.list == eLists)
                    entry.AddTabColumn(c.nColumn, row.Get(c.field), row.Get(c.field), CHistoryChangeEntryCol::eInteger);
                else
                    entry.AddTabColumn(c.nColumn, m_lists[c.list].GetText(row.Get(c.field)), "?");
            }
            if (!history.WriteUrladen(bUpdate ? row.Get(F::eChangedBy) : row.Get(F::eCreator),
                                      bUpdate ? row.Get(F::eChanged) : row.Get(F::eCreated), bUpdate))
                return SetLastError(eFailed, "CAdressStamm::HistoryUrladen WriteUrladen failed AccessKey:%d ", nKey);
        }
    }
    return true;
}

void CAdressStamm::Free() {
    ResetSearch();
    m_rows.clear();
    m_nLastKey = 0;
    for (auto& list : m_lists) list.Free();
}

bool CAdressStamm::Save(CSerializer& serializer) {
    if (!serializer.Write(nRows())) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(m_rows.size() * CAdressStammData::kSize);
    for (const auto& row : m_rows) bytes.insert(bytes.end(), row.bytes.begin(), row.bytes.end());
    // With no rows, only the count is written. No empty block follows it.
    if (!bytes.empty() && !serializer.Write(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return SetLastError(eFailed, "Save AdressStammData failed");
    for (uint32_t i = 0; i < eLists; ++i)
        if (!m_lists[i].Save(serializer)) return SetLastError(eFailed, "Save %s failed", kListNames[i]);
    Tracer().Write(21, "CAdressStamm Save OK %d LastKey, %d Rows, %d ListName, %d ListPLZ, %d ListOrt, %d ListStrasse",
                   m_nLastKey, nRows(), m_lists[eName].GetSize(), m_lists[ePLZ].GetSize(), m_lists[eOrt].GetSize(),
                   m_lists[eStrasse].GetSize());
    return true;
}

bool CAdressStamm::Load(CSerializer& serializer, uint32_t nVersion) {
    Free();
    uint32_t nCount = 0;
    if (!serializer.Read(&nCount)) return false;
    const bool bOldRows = nVersion <= kLastOldRowVersion;
    const uint32_t nRowSize = bOldRows ? CAdressStammData::kOldSize : CAdressStammData::kSize;
    // The product is taken in 64 bits, so a huge count cannot wrap. For example, 0xFFFFFFFF × 72
    // is refused here before resize would allocate.
    if (uint64_t{nCount} * nRowSize > serializer.nBytesLeft())
        return SetLastError(eInvalidData, "CAdressStamm::Load Anz:%u > %llu bytes left", nCount,
                            static_cast<unsigned long long>(serializer.nBytesLeft()));
    m_rows.resize(nCount);
    for (auto& row : m_rows)
        if (!serializer.Read(row.bytes.data(), nRowSize)) {
            SetLastError(serializer);
            return SetLastError(eFailed, bOldRows ? "Load AdressStammData Migration DBVersionAdressStamm2 failed"
                                                  : "Load AdressStammData failed");
        }
    const uint32_t nLists = bOldRows ? kOldLists : eLists;
    for (uint32_t i = 0; i < nLists; ++i)
        if (!m_lists[i].Load(serializer)) {
            // An invalid-data error of the serializer is kept as it is. Other failures name the
            // list.
            if (serializer.nLastError() == eInvalidData) return SetLastError(serializer);
            return SetLastError(eFailed, "Load %s failed", kListNames[i]);
        }
    // Keys are positions + 1, and deleted rows keep their place. So the next AddRow gets the key
    // nCount + 1.
    m_nLastKey = nCount;
    Tracer().Write(21, "CAdressStamm Load OK %d LastKey, %d Rows, %d ListName, %d ListPLZ, %d ListOrt, %d ListStrasse",
                   m_nLastKey, nRows(), m_lists[eName].GetSize(), m_lists[ePLZ].GetSize(), m_lists[eOrt].GetSize(),
                   m_lists[eStrasse].GetSize());
    return true;
}

/*
 * Stores each distinct value combination once, in a slot whose users list holds the record keys
 * that share it; Add and Update return the 1-based slot index a record keeps. Find matches
 * combinations exactly, by length and content. Remove empties a slot's values once its last user
 * is gone, so Add reuses that slot before appending a new one. Save and Load write each slot as
 * two length-prefixed arrays, and Load checks every count against the bytes left before resizing.
 */
#include "core/store/IntArrayList.h"

#include <algorithm>

#include "core/foundation/Serializer.h"

namespace {

bool ReadArray(CSerializer& serializer, std::vector<uint32_t>& values) {
    uint32_t n = 0;
    if (!serializer.Read(&n)) return false;
    // Each value takes 4 bytes, so 10 values need 40 bytes left; the product is taken in 64 bits.
    if (uint64_t{n} * 4 > serializer.nBytesLeft())
        return serializer.SetLastError(eInvalidData, "CIntArrayList::Load Anz:%u > %llu bytes left", n,
                                       static_cast<unsigned long long>(serializer.nBytesLeft()));
    values.resize(n);
    for (uint32_t& v : values)
        if (!serializer.Read(&v)) return false;
    return true;
}

bool WriteArray(CSerializer& serializer, const std::vector<uint32_t>& values) {
    if (!serializer.Write(static_cast<uint32_t>(values.size()))) return false;
    for (uint32_t v : values)
        if (!serializer.Write(v)) return false;
    return true;
}

}  // namespace

// A null handler makes the list report on its own embedded handler.
CIntArrayList::CIntArrayList(CErrorHandler* pErrors) : m_pErrors(pErrors ? pErrors : &m_ownErrors) {}

int CIntArrayList::Find(const uint32_t* pValues, uint32_t n) const {
    // An empty combination never matches, so a free slot (empty values) is never returned as a
    // combination.
    if (n == 0) return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const auto& values = m_entries[i].values;
        if (values.size() == n && std::equal(values.begin(), values.end(), pValues)) return static_cast<int>(i);
    }
    return -1;
}

uint32_t CIntArrayList::Add(const uint32_t* pValues, uint32_t n, uint32_t nKey) {
    const int nFound = Find(pValues, n);
    if (nFound >= 0) {
        // The key is appended even if it is already present; Remove drops every copy.
        m_entries[nFound].users.push_back(nKey);
        return static_cast<uint32_t>(nFound + 1);
    }
    auto itFree = std::find_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e.values.empty(); });
    // With no free slot a new entry is appended, and the iterator that insert returns points at
    // it.
    if (itFree == m_entries.end()) itFree = m_entries.insert(m_entries.end(), CIntArrayListEntry{});
    itFree->values.assign(pValues, pValues + n);
    itFree->users.assign(1, nKey);
    return static_cast<uint32_t>(itFree - m_entries.begin() + 1);
}

uint32_t CIntArrayList::Update(const uint32_t* pValues, uint32_t n, uint32_t nOldIndex, uint32_t nKey,
                               bool& bChanged) {
    const int nFound = Find(pValues, n);
    if (nFound >= 0) {
        auto& users = m_entries[nFound].users;
        // The key already uses this combination, so nothing moves and bChanged stays as the caller
        // set it; callers must initialise it.
        if (std::find(users.begin(), users.end(), nKey) != users.end()) return static_cast<uint32_t>(nFound + 1);
        bChanged = true;
        Remove(nOldIndex, nKey);
        m_entries[nFound].users.push_back(nKey);
        return static_cast<uint32_t>(nFound + 1);
    }
    bChanged = true;
    // Removing first lets the old slot be reused if it just lost its last user: slot 2 {5,7} with
    // users {42}, updated to {5,9}, becomes free, and Add then returns 2 again.
    Remove(nOldIndex, nKey);
    return Add(pValues, n, nKey);
}

void CIntArrayList::Remove(uint32_t nIndex, uint32_t nKey) {
    // Index 0 and indexes past the end are reported and change nothing; an Update with old index 0
    // reports here as well.
    if (nIndex < 1 || nIndex > m_entries.size()) {
        m_pErrors->SetLastError(eInvalidState, "CIntArrayList::Remove. Index %d ist ungueltig. Anz:%d",
                                static_cast<int>(nIndex), static_cast<int>(m_entries.size()));
        return;
    }
    auto& entry = m_entries[nIndex - 1];
    std::erase(entry.users, nKey);
    if (entry.users.empty()) entry.values.clear();
}

const CIntArrayListEntry* CIntArrayList::GetAt(uint32_t nIndex) const {
    return nIndex >= 1 && nIndex <= m_entries.size() ? &m_entries[nIndex - 1] : nullptr;
}

uint32_t CIntArrayList::nCount(uint32_t nValue) const {
    uint32_t nTotal = 0;
    for (const auto& entry : m_entries)
        nTotal += static_cast<uint32_t>(std::count(entry.values.begin(), entry.values.end(), nValue) *
                                        entry.users.size());
    return nTotal;
}

bool CIntArrayList::Save(CSerializer& serializer) const {
    if (!serializer.Write(static_cast<uint32_t>(m_entries.size()))) return false;
    for (const auto& entry : m_entries)
        if (!WriteArray(serializer, entry.values) || !WriteArray(serializer, entry.users)) return false;
    return true;
}

bool CIntArrayList::Load(CSerializer& serializer) {
    uint32_t nCount = 0;
    if (!serializer.Read(&nCount)) return false;
    // Every entry takes at least its two counts.
    if (uint64_t{nCount} * 8 > serializer.nBytesLeft())
        return serializer.SetLastError(eInvalidData, "CIntArrayList::Load Anz:%u > %llu bytes left", nCount,
                                       static_cast<unsigned long long>(serializer.nBytesLeft()));
    m_entries.resize(nCount);
    for (auto& entry : m_entries)
        if (!ReadArray(serializer, entry.values) || !ReadArray(serializer, entry.users)) return false;
    return true;
}

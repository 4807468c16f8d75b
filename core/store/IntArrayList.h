// CIntArrayList: a list of integer combinations (for tags: the ascending tag indexes of one
// document), each with the keys of the records that use it. 1-based indexes, 0 = none; a
// combination whose last user leaves becomes a free slot that the next new combination reuses.
//
// Stored form: u32 count; per entry u32 value count, the values, u32 user count, the users.
// Index errors are reported on the error state given at construction. Not thread-safe.
#pragma once

#include <cstdint>
#include <vector>

#include "core/foundation/ErrorHandler.h"

class CSerializer;

struct CIntArrayListEntry {
    std::vector<uint32_t> values;  // empty: a free slot
    std::vector<uint32_t> users;
};

class CIntArrayList {
public:
    explicit CIntArrayList(CErrorHandler* pErrors = nullptr);
    CIntArrayList(const CIntArrayList&) = delete;
    CIntArrayList& operator=(const CIntArrayList&) = delete;

    uint32_t GetSize() const { return static_cast<uint32_t>(m_entries.size()); }
    CErrorHandler& Errors() { return *m_pErrors; }
    void SetErrorState(CErrorHandler* pErrors) { m_pErrors = pErrors ? pErrors : &m_ownErrors; }

    // Index of the entry holding exactly these values (key appended), else of the first free
    // slot or a new entry that takes them.
    uint32_t Add(const uint32_t* pValues, uint32_t n, uint32_t nKey);
    // Moves nKey from the entry at nOldIndex to the entry of these values; sets bChanged when it moved.
    uint32_t Update(const uint32_t* pValues, uint32_t n, uint32_t nOldIndex, uint32_t nKey, bool& bChanged);
    // Removes every occurrence of nKey from the entry's users; error 8 for a bad index.
    void Remove(uint32_t nIndex, uint32_t nKey);
    // The entry at 1..count, or null (also for 0).
    const CIntArrayListEntry* GetAt(uint32_t nIndex) const;
    // Number of records whose combination holds nValue (occurrences times users).
    uint32_t nCount(uint32_t nValue) const;

    void Free() { m_entries.clear(); }
    bool Save(CSerializer& serializer) const;
    // Expects an empty list. Counts are bounded by the bytes left (error 7).
    bool Load(CSerializer& serializer);

private:
    int Find(const uint32_t* pValues, uint32_t n) const;

    CErrorHandler m_ownErrors;
    CErrorHandler* m_pErrors;
    std::vector<CIntArrayListEntry> m_entries;
};

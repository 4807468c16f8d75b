// CKeyMapper: the keys a merge gave the objects of one type when the cloud copy had already used
// their keys: pairs (old key, new key) in the order they were found.
#pragma once

#include <cstdint>

#include "core/foundation/IntArray.h"

class CKeyMapper {
public:
    void AddEntry(uint32_t nOldKey, uint32_t nNewKey);
    // The new key of the first pair with that old key, or the old key itself.
    uint32_t GetNewKey(uint32_t nOldKey) const;
    void Free();
    uint32_t GetSize() const { return m_ListOldID.GetCount(); }
    // Traces both lists (level 41; level 3 when their counts differ).
    void Dump(uint32_t nObjectType) const;

private:
    CIntArray m_ListOldID;
    CIntArray m_ListNewID;
};

/*
 * Records old-to-new key pairs in two parallel arrays and finds the new key at the old key's
 * position, with a trace dump of both lists.
 */
#include "core/store/KeyMapper.h"

#include <string>

#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"

namespace {

std::string sKeyList(const CIntArray& keys) {
    std::string s;
    // Each key is followed by a comma, so keys 4 and 9 give "4,9,".
    for (uint32_t i = 0; i < keys.GetCount(); ++i) s += sFormatC("%u,", keys.GetAt(i));
    return s;
}

}  // namespace

void CKeyMapper::AddEntry(uint32_t nOldKey, uint32_t nNewKey) {
    m_ListOldID.Add(nOldKey);
    m_ListNewID.Add(nNewKey);
}

uint32_t CKeyMapper::GetNewKey(uint32_t nOldKey) const {
    const int nIndex = m_ListOldID.Find(nOldKey);
    // An unknown old key maps to itself, and so does one whose position has no partner when the
    // two lists' counts differ.
    if (nIndex < 0 || static_cast<uint32_t>(nIndex) >= m_ListNewID.GetCount()) return nOldKey;
    return m_ListNewID.GetAt(static_cast<uint32_t>(nIndex));
}

void CKeyMapper::Free() {
    m_ListOldID.Free();
    m_ListNewID.Free();
}

void CKeyMapper::Dump(uint32_t nObjectType) const {
    const std::string sOld = sKeyList(m_ListOldID), sNew = sKeyList(m_ListNewID);
    // Unequal counts break the pairing by position, so they are traced at level 3 instead of 41.
    if (m_ListOldID.GetCount() != m_ListNewID.GetCount())
        Tracer().Write(3, "CKeyMapper %d Size not valid. ListOldID:%d %s, m_ListNewID:%d %s", nObjectType,
                       m_ListOldID.GetCount(), sOld.c_str(), m_ListNewID.GetCount(), sNew.c_str());
    else
        Tracer().Write(41, "CKeyMapper %d ListOldID:%d %s, m_ListNewID:%d %s", nObjectType, m_ListOldID.GetCount(),
                       sOld.c_str(), m_ListNewID.GetCount(), sNew.c_str());
}

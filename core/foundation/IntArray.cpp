/*
 * Manages one malloc'd block of values with a count and a capacity. Growth goes through InsertAt,
 * which doubles the capacity, while RemoveEntry, CopyFrom and Init size the block exactly. Add and
 * AddUnique keep descending order by a linear scan. A failed allocation leaves the array unchanged
 * or empty and is not reported.
 */
#include "core/foundation/IntArray.h"

#include <cstring>
#include <utility>

CIntArray::CIntArray(bool bSorted) : m_bSorted(bSorted) {}

CIntArray::~CIntArray() { Free(); }

void CIntArray::Free() {
  std::free(m_pValues);
  m_pValues = nullptr;
  m_nCount = 0;
  m_nAllocCount = 0;
}

bool CIntArray::Reallocate(uint32_t n) {
  // Zero frees the block outright instead of calling realloc with zero bytes.
  if (n == 0) {
    std::free(m_pValues);
    m_pValues = nullptr;
    m_nAllocCount = 0;
    return true;
  }
  auto* p = static_cast<uint32_t*>(std::realloc(m_pValues, static_cast<size_t>(n) * sizeof(uint32_t)));
  if (p == nullptr) return false;
  m_pValues = p;
  m_nAllocCount = n;
  return true;
}

void CIntArray::Init(bool bSorted, uint32_t n) {
  Free();
  m_bSorted = bSorted;
  // When the allocation fails, the array stays empty with the new order flag.
  if (n > 0 && Reallocate(n)) {
    std::memset(m_pValues, 0, static_cast<size_t>(n) * sizeof(uint32_t));
    m_nCount = n;
  }
}

void CIntArray::Alloc() { Reallocate(m_nAllocCount + 1); }

void CIntArray::ClearData() {
  if (m_nCount) std::memset(m_pValues, 0, static_cast<size_t>(m_nCount) * sizeof(uint32_t));
}

void CIntArray::InsertAt(uint32_t nIndex, uint32_t v) {
  // The capacity doubles when full, starting at 4: 0, 4, 8, 16. A failed growth drops v without
  // notice.
  if (m_nCount == m_nAllocCount && !Reallocate(m_nAllocCount ? m_nAllocCount * 2 : 4)) return;
  std::memmove(m_pValues + nIndex + 1, m_pValues + nIndex, (m_nCount - nIndex) * sizeof(uint32_t));
  m_pValues[nIndex] = v;
  ++m_nCount;
}

void CIntArray::Add(uint32_t v) {
  if (!m_bSorted) {
    InsertAt(m_nCount, v);
    return;
  }
  // The scan stops at the first value not above v, so v goes before any equal values: adding 5 to
  // 9 5 2 gives 9 5 5 2, with the new 5 at index 1.
  uint32_t i = 0;
  while (i < m_nCount && m_pValues[i] > v) ++i;
  InsertAt(i, v);
}

bool CIntArray::AddUnique(uint32_t v) {
  uint32_t i = 0;
  while (i < m_nCount && m_pValues[i] > v) ++i;
  // The scan relies on descending order; an equal value stops it and counts as present.
  if (i < m_nCount && m_pValues[i] == v) return false;
  InsertAt(i, v);
  return true;
}

uint32_t CIntArray::AddUnique(const CIntArray& other) {
  for (uint32_t i = 0; i < other.m_nCount; ++i) AddUnique(other.m_pValues[i]);
  // This is the count of other, not how many values were new.
  return other.m_nCount;
}

void CIntArray::RemoveEntry(uint32_t v) {
  uint32_t nOut = 0;
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (m_pValues[i] != v) m_pValues[nOut++] = m_pValues[i];
  // When nothing matched, the array and its allocation stay as they are; otherwise the capacity
  // shrinks to the count.
  if (nOut == m_nCount) return;
  m_nCount = nOut;
  Reallocate(nOut);
}

void CIntArray::Remove(const CIntArray& other) {
  uint32_t nOut = 0;
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (!other.Exists(m_pValues[i])) m_pValues[nOut++] = m_pValues[i];
  // The capacity is kept; only the count shrinks.
  m_nCount = nOut;
}

void CIntArray::RemoveNotEqual(const CIntArray& other) {
  // The result is built through AddUnique, so it is descending without duplicates whatever the
  // order of either input.
  CIntArray common(m_bSorted);
  for (uint32_t i = 0; i < other.m_nCount; ++i)
    if (Exists(other.m_pValues[i])) common.AddUnique(other.m_pValues[i]);
  MoveFrom(common);
}

bool CIntArray::Exists(uint32_t v) const { return Find(v) >= 0; }

int CIntArray::Find(uint32_t v) const {
  for (uint32_t i = 0; i < m_nCount; ++i)
    if (m_pValues[i] == v) return static_cast<int>(i);
  return -1;
}

uint32_t CIntArray::GetAt(uint32_t i) const { return i < m_nCount ? m_pValues[i] : kInvalid; }

bool CIntArray::SetAt(uint32_t i, uint32_t v) {
  if (i >= m_nCount) return false;
  m_pValues[i] = v;
  return v != 0;
}

uint32_t CIntArray::Increment(uint32_t i) { return i < m_nCount ? ++m_pValues[i] : kInvalid; }

uint32_t CIntArray::Decrement(uint32_t i) { return i < m_nCount ? --m_pValues[i] : kInvalid; }

void CIntArray::MoveFrom(CIntArray& other) {
  if (&other == this) return;
  Free();
  m_pValues = std::exchange(other.m_pValues, nullptr);
  m_nCount = std::exchange(other.m_nCount, 0);
  m_nAllocCount = std::exchange(other.m_nAllocCount, 0);
}

void CIntArray::CopyFrom(const CIntArray& other) {
  if (&other == this) return;
  Free();
  // The copy is sized exactly to the count; on failure this array stays empty.
  if (other.m_nCount && Reallocate(other.m_nCount)) {
    std::memcpy(m_pValues, other.m_pValues, other.m_nCount * sizeof(uint32_t));
    m_nCount = other.m_nCount;
  }
}

uint32_t* CIntArray::Detach() {
  uint32_t* p = std::exchange(m_pValues, nullptr);
  m_nCount = 0;
  m_nAllocCount = 0;
  return p;
}

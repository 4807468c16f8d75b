// CIntArray: growable array of unsigned 32-bit keys (document keys, list indexes), optionally kept in
// descending order, with the set operations of the store and the full-text index. Not thread-safe.
#pragma once

#include <cstdint>
#include <cstdlib>

class CIntArray {
 public:
  static constexpr uint32_t kInvalid = 0xFFFFFFFF;

  explicit CIntArray(bool bSorted = false);
  CIntArray(const CIntArray&) = delete;  // copies are explicit: CopyFrom
  CIntArray& operator=(const CIntArray&) = delete;
  ~CIntArray();

  uint32_t GetCount() const { return m_nCount; }
  const uint32_t* GetData() const { return m_pValues; }
  bool IsSorted() const { return m_bSorted; }

  void Free();
  // Starts afresh with the order flag and, for n > 0, n zeroed values.
  void Init(bool bSorted, uint32_t n);
  // Grows the allocation by one value without changing the count.
  void Alloc();
  void ClearData();
  // Unsorted: appends. Sorted: inserts before the first value <= v (duplicates allowed).
  void Add(uint32_t v);
  // Inserts v in descending order unless present; false when present.
  bool AddUnique(uint32_t v);
  // AddUnique for each of other's values; returns other's count.
  uint32_t AddUnique(const CIntArray& other);
  // Removes every occurrence of v; the allocation shrinks to the new count (freed at 0).
  void RemoveEntry(uint32_t v);
  // Removes the values other holds, keeping the order of the rest.
  void Remove(const CIntArray& other);
  // Keeps the values both hold, in descending order without duplicates.
  void RemoveNotEqual(const CIntArray& other);
  bool Exists(uint32_t v) const;
  // Index of the first v, or -1.
  int Find(uint32_t v) const;
  // kInvalid when i is not below the count.
  uint32_t GetAt(uint32_t i) const;
  // Stores v below the count; returns whether the stored value is non-zero (false when out of range).
  bool SetAt(uint32_t i, uint32_t v);
  // New value, or kInvalid when i is out of range.
  uint32_t Increment(uint32_t i);
  uint32_t Decrement(uint32_t i);
  // Takes over other's values and count; other becomes empty.
  void MoveFrom(CIntArray& other);
  void CopyFrom(const CIntArray& other);
  // Hands the allocation (malloc) to the caller, who frees it; the array becomes empty.
  uint32_t* Detach();

  // Byte form: u32 count, then count u32 values, little-endian. TSerializer is a CErrorHandler with
  // bool Write(const void*, uint32_t), bool Read(void*, n) and uint64_t nBytesLeft().
  template <class TSerializer>
  bool Save(TSerializer& serializer) const;
  // Expects an empty array. A count beyond the bytes left is error 7 before anything is allocated.
  template <class TSerializer>
  bool Load(TSerializer& serializer);

 private:
  // Sets the allocation to exactly n values; false when memory runs out.
  bool Reallocate(uint32_t n);
  void InsertAt(uint32_t nIndex, uint32_t v);

  uint32_t* m_pValues = nullptr;
  uint32_t m_nCount = 0;
  uint32_t m_nAllocCount = 0;
  bool m_bSorted = false;
};

template <class TSerializer>
bool CIntArray::Save(TSerializer& serializer) const {
  uint8_t buf[4];
  auto store = [&buf](uint32_t n) {
    for (int i = 0; i < 4; ++i) buf[i] = static_cast<uint8_t>(n >> (8 * i));
  };
  store(m_nCount);
  if (!serializer.Write(buf, 4)) return false;
  for (uint32_t i = 0; i < m_nCount; ++i) {
    store(m_pValues[i]);
    if (!serializer.Write(buf, 4)) return false;
  }
  return true;
}

template <class TSerializer>
bool CIntArray::Load(TSerializer& serializer) {
  uint8_t buf[4] = {};
  if (!serializer.Read(buf, 4)) return false;
  uint32_t nCount = uint32_t{buf[0]} | uint32_t{buf[1]} << 8 | uint32_t{buf[2]} << 16 | uint32_t{buf[3]} << 24;
  uint64_t nLeft = serializer.nBytesLeft();
  Free();
  if (uint64_t{nCount} * 4 > nLeft)
    return serializer.SetLastError(7, "CIntArray::Load Count:%u > %llu bytes left", nCount,
                                   static_cast<unsigned long long>(nLeft));
  if (nCount == 0) return true;
  if (!Reallocate(nCount)) return serializer.SetLastErrorDetails(3, "CIntArray::Load malloc failed", "Len:%u", nCount);
  if (!serializer.Read(m_pValues, uint64_t{nCount} * 4)) {
    Free();
    return false;
  }
  m_nCount = nCount;
  // The file is little-endian; convert in place on a big-endian host.
  for (uint32_t i = 0; i < m_nCount; ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(m_pValues + i);
    m_pValues[i] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  return true;
}

/*
 * Checks CIntArray, a growable uint32_t array that, when built sorted, keeps descending unsigned
 * order on insert. Tests cover set-like removals, index access that reports out-of-range with
 * kInvalid, copying, moving and detaching the buffer, and a byte form of a count followed by the
 * values, each four bytes lowest first, which Load refuses when the count exceeds the bytes left.
 */
#include "core/foundation/IntArray.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/foundation/tests/ByteSerializer.h"

namespace {

// Copies the array's contents into a vector for comparison.
std::vector<uint32_t> Values(const CIntArray& a) { return {a.GetData(), a.GetData() + a.GetCount()}; }

void Fill(CIntArray& a, std::initializer_list<uint32_t> values) {
  for (uint32_t v : values) a.Add(v);
}

TEST(CIntArrayTest, SortedArrayKeepsDescendingOrder) {
  CIntArray a(true);
  // A sorted array keeps duplicates from Add; only AddUnique refuses them.
  Fill(a, {5, 9, 5, 1});
  EXPECT_EQ(Values(a), (std::vector<uint32_t>{9, 5, 5, 1}));
  EXPECT_FALSE(a.AddUnique(5));
  // 0xFFFFFFF0 goes first because order is unsigned; read as signed it would be negative and last.
  EXPECT_TRUE(a.AddUnique(0xFFFFFFF0));  // unsigned order
  EXPECT_EQ(Values(a), (std::vector<uint32_t>{0xFFFFFFF0, 9, 5, 5, 1}));

  CIntArray unsorted(false);
  Fill(unsorted, {5, 9, 5});
  EXPECT_EQ(Values(unsorted), (std::vector<uint32_t>{5, 9, 5}));
  CIntArray other;
  Fill(other, {7, 9, 2});
  // Merges other's values into the sorted order; 9 is already present and is not added again.
  EXPECT_EQ(a.AddUnique(other), 3u);
  EXPECT_EQ(Values(a), (std::vector<uint32_t>{0xFFFFFFF0, 9, 7, 5, 5, 2, 1}));
}

TEST(CIntArrayTest, SetOperations) {
  struct {
    std::vector<uint32_t> start;
    uint32_t nRemove;
    std::vector<uint32_t> expected;
  } removeEntry[] = {{{5, 5, 1}, 5, {1}}, {{1, 5, 5}, 5, {1}}, {{5}, 5, {}}, {{1, 2}, 3, {1, 2}}};
  for (const auto& c : removeEntry) {
    CIntArray a;
    for (uint32_t v : c.start) a.Add(v);
    a.RemoveEntry(c.nRemove);
    EXPECT_EQ(Values(a), c.expected);
  }

  CIntArray a, b;
  Fill(a, {9, 7, 3});
  Fill(b, {3, 8, 9, 9});
  // Keeps only a's values also found in b, in a's order: 7 goes.
  a.RemoveNotEqual(b);
  EXPECT_EQ(Values(a), (std::vector<uint32_t>{9, 3}));

  CIntArray c, d;
  Fill(c, {4, 8, 1, 8, 6});
  Fill(d, {8, 6});
  // Removes each value found in d, both copies of 8 included.
  c.Remove(d);
  EXPECT_EQ(Values(c), (std::vector<uint32_t>{4, 1}));

  CIntArray none;
  // Keeping only values found in an empty array empties it.
  c.RemoveNotEqual(none);
  EXPECT_EQ(c.GetCount(), 0u);
}

TEST(CIntArrayTest, IndexedAccessReportsOutOfRange) {
  CIntArray a;
  // Init sizes the array to three zero entries.
  a.Init(false, 3);
  EXPECT_EQ(Values(a), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_TRUE(a.SetAt(1, 7));
  EXPECT_FALSE(a.SetAt(2, 0));
  EXPECT_FALSE(a.SetAt(3, 1));
  EXPECT_EQ(a.Increment(1), 8u);
  // 0 minus 1 wraps to 0xFFFFFFFF.
  EXPECT_EQ(a.Decrement(0), 0xFFFFFFFFu);  // wraps like the stored u32
  // Out-of-range Increment and GetAt return kInvalid.
  EXPECT_EQ(a.Increment(3), CIntArray::kInvalid);
  EXPECT_EQ(a.GetAt(3), CIntArray::kInvalid);
  EXPECT_EQ(a.Find(8), 1);
  EXPECT_EQ(a.Find(42), -1);
  EXPECT_TRUE(a.Exists(8));
  // ClearData zeroes the values but keeps the count.
  a.ClearData();
  EXPECT_EQ(Values(a), (std::vector<uint32_t>{0, 0, 0}));
}

TEST(CIntArrayTest, MovesCopiesAndDetaches) {
  CIntArray a, b, c;
  Fill(a, {1, 2});
  b.CopyFrom(a);
  // MoveFrom takes a's buffer and leaves a empty, while CopyFrom left a intact.
  c.MoveFrom(a);
  EXPECT_EQ(a.GetCount(), 0u);
  EXPECT_EQ(Values(b), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Values(c), (std::vector<uint32_t>{1, 2}));
  // Detach hands the buffer to the caller, who frees it with std::free, and leaves c empty.
  uint32_t* p = c.Detach();
  EXPECT_EQ(c.GetCount(), 0u);
  EXPECT_EQ(p[1], 2u);
  std::free(p);
}

TEST(CIntArrayTest, WritesAndReadsItsByteForm) {
  CByteSerializer out;
  CIntArray empty, values;
  Fill(values, {1, 0x01020304});
  ASSERT_TRUE(empty.Save(out));
  ASSERT_TRUE(values.Save(out));
  // The empty array writes only a zero count; then come count 2, 1 and 0x01020304, each four bytes
  // lowest first.
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1}));

  CByteSerializer in(out.Bytes());
  CIntArray a, b;
  ASSERT_TRUE(a.Load(in));
  ASSERT_TRUE(b.Load(in));
  EXPECT_EQ(a.GetCount(), 0u);
  // A loaded empty array holds no buffer at all.
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(Values(b), (std::vector<uint32_t>{1, 0x01020304}));
}

TEST(CIntArrayTest, RejectsCountBeyondTheBytesLeft) {
  // A count of 0x7FFFFFFF with only four bytes after it is refused; the error lands on the
  // serializer and the array stays empty.
  CByteSerializer in(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0});
  CIntArray a;
  EXPECT_FALSE(a.Load(in));
  EXPECT_EQ(in.nLastError(), static_cast<uint32_t>(eInvalidData));
  EXPECT_EQ(a.GetCount(), 0u);
}

}  // namespace

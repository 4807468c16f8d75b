// Key sets of the store as sorted vectors: the search stages combine thousands of keys, which
// CIntArray's element-wise inserts would make quadratic. CIntArray stays the form results are
// kept and handed out in (descending, no duplicates).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "core/foundation/IntArray.h"

// The keys in descending order without duplicates.
inline std::vector<uint32_t> DescendingKeys(const CIntArray& keys) {
    std::vector<uint32_t> v(keys.GetData(), keys.GetData() + keys.GetCount());
    std::sort(v.begin(), v.end(), std::greater<>());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

inline void SortDescendingUnique(std::vector<uint32_t>& v) {
    std::sort(v.begin(), v.end(), std::greater<>());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Replaces the array's contents by keys (already descending), keeping it a sorted array.
inline void AssignKeys(CIntArray& target, const std::vector<uint32_t>& keys) {
    target.Init(true, static_cast<uint32_t>(keys.size()));
    for (uint32_t i = 0; i < keys.size(); ++i) target.SetAt(i, keys[i]);
}

// Union and intersection of two descending key vectors.
inline std::vector<uint32_t> UnionKeys(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<uint32_t> out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), std::greater<>());
    return out;
}

inline std::vector<uint32_t> IntersectKeys(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<uint32_t> out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), std::greater<>());
    return out;
}

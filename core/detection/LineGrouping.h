// Merging of near-identical lines found by a one-pass Hough search: lines whose start and end
// points lie within 15 px of another line's form a group, and one line per group is kept.
// Stateless; safe from any thread.
#pragma once

#include "core/detection/HoughLineSearch.h"

#include <cstdint>
#include <vector>

using LineGroups = std::vector<std::vector<size_t>>;
using LineGroupValues = std::vector<std::vector<int32_t>>;

// True when nIndex belongs to any group.
bool markedAsSimilar(const LineGroups& groups, size_t nIndex);

// For each line not yet in a group, appends the group of every line (itself included) whose start
// and end lie less than 15 px from its own, with the lines' values.
void getSimilarLines(const std::vector<LineSegment>& lines, const std::vector<int32_t>& values, LineGroups& groups,
                     LineGroupValues& groupValues);

// One line index per group, each at most once: a group's single member; otherwise a scan of the
// members that takes the member at the group's own position in the list unconditionally and any
// other member stronger than the one taken so far.
std::vector<size_t> getLinesToKeep(const LineGroups& groups, const LineGroupValues& groupValues);

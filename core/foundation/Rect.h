// A page rectangle: four signed 32-bit coordinates in pixels of the page image, origin top
// left, y growing downwards. Plain value type; an empty rectangle has all four values 0.
#pragma once

#include <algorithm>
#include <cstdint>

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    void SetRectEmpty() { left = top = right = bottom = 0; }
    // Sets this box to the intersection of a and b; true when it is not empty. Boxes that only
    // touch along an edge give an empty box and false.
    bool IntersectRect(const CRect& a, const CRect& b) {
        left = std::max(a.left, b.left);
        top = std::max(a.top, b.top);
        right = std::min(a.right, b.right);
        bottom = std::min(a.bottom, b.bottom);
        if (right > left && bottom > top)
            return true;
        SetRectEmpty();
        return false;
    }
    bool operator==(const CRect&) const = default;
};

// A page rectangle: four signed 32-bit coordinates in pixels of the page image, origin top
// left, y growing downwards. Plain value type; an empty rectangle has all four values 0.
#pragma once

#include <cstdint>

struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

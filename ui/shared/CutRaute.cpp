/*
 * Implements the quadrilateral's value operations. It builds a quadrilateral from coordinate
 * arrays or from the core's corner struct, and converts back with clamping to 32 bits. It also
 * tests for emptiness, resets the corners and scales each axis through scaledCoordinate.
 */
#include "ui/shared/CutRaute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

int64_t scaledCoordinate(int64_t value, float factor) {
  const float scaled = static_cast<float>(value) * factor;
  // A factor that is NaN, or infinity times a zero coordinate, gives NaN here.
  if (std::isnan(scaled)) return 0;
  // 2^31 is exact in single precision; the largest float below it converts without overflow.
  constexpr float kLimit = 2147483648.0f;
  // Example: 2147483647 times 1 rounds in float to 2^31, so it is held at 2147483647.
  if (scaled >= kLimit) return std::numeric_limits<int32_t>::max();
  if (scaled <= -kLimit) return std::numeric_limits<int32_t>::min();
  // Example: 7 times 0.5 gives 3, and -7 times 0.5 gives -3.
  return static_cast<int64_t>(scaled);  // conversion truncates toward zero
}

}  // namespace

CutRaute::CutRaute(const std::array<int64_t, 4>& x, const std::array<int64_t, 4>& y) {
  for (size_t k = 0; k < ap.size(); ++k) ap[k] = ImageDetectionPoint{x[k], y[k]};
}

CutRaute CutRaute::fromCoreCorners(const CoreCorners& c) {
  return CutRaute({c.x1, c.x2, c.x3, c.x4}, {c.y1, c.y2, c.y3, c.y4});
}

CoreCorners CutRaute::toCoreCorners() const {
  // Coordinates are clamped to the 32-bit range before narrowing to int.
  auto i = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return CoreCorners{i(ap[0].x), i(ap[0].y), i(ap[1].x), i(ap[1].y), i(ap[2].x), i(ap[2].y), i(ap[3].x), i(ap[3].y)};
}

bool CutRaute::isEmpty() const { return ap[0] == ImageDetectionPoint{} && ap[1] == ImageDetectionPoint{}; }

void CutRaute::reset() { ap = {}; }

void CutRaute::scale(float factorX, float factorY) {
  for (ImageDetectionPoint& corner : ap) {
    corner = ImageDetectionPoint{scaledCoordinate(corner.x, factorX), scaledCoordinate(corner.y, factorY)};
  }
}

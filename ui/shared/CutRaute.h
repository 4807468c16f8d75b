// The page quadrilateral of the public layer: four corners in the order of the core's corner functions
// (0 top-right, 1 bottom-right, 2 bottom-left, 3 top-left), in whatever space its producer used (the
// 312 x 416 reference frame of the detectors, or core pixels after scaling). Plain values: the copy
// constructor is CutRaute.initCopy, and a quadrilateral shared between threads is replaced by a new
// one, never changed in place.
#pragma once

#include <array>
#include <cstdint>

#include "platform/coreapi/CoreApi.h"

class ImageDetectionPoint {
 public:
  int64_t x = 0;
  int64_t y = 0;

  bool operator==(const ImageDetectionPoint&) const = default;
};

class CutRaute {
 public:
  // Four corners at (0, 0).
  CutRaute() = default;
  // Corner k at (x[k], y[k]).
  CutRaute(const std::array<int64_t, 4>& x, const std::array<int64_t, 4>& y);

  // Corner k from the core's corner k + 1, and back (coordinates held within 32 bits, see scale).
  static CutRaute fromCoreCorners(const CoreCorners& corners);
  CoreCorners toCoreCorners() const;

  // Corners 0 and 1 are both at (0, 0); the other two are not looked at.
  bool isEmpty() const;
  // Every corner back to (0, 0).
  void reset();
  // Every corner to (truncate(float(x) * factorX), truncate(float(y) * factorY)), computed in single
  // precision and truncated toward zero; a result beyond 32 bits is held at the 32-bit limit and one
  // that is not a number becomes 0, as the core takes 32-bit corners.
  void scale(float factorX, float factorY);

  bool operator==(const CutRaute&) const = default;

  std::array<ImageDetectionPoint, 4> ap{};
};

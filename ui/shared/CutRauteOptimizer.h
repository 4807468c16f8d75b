// The stabiliser: keeps the last five live page quadrilaterals, compares the oldest with the newest
// corner by corner and turns the verdict into the capture trigger level (and stabilizerState); after a
// capture it chooses the quadrilateral that cuts the photo. One instance, held by ImageManager. add and
// reset run on the main queue (overlay), takeRauten in the photo capture completion: all three take the
// one lock of the instance, so a copy-and-reset never interleaves with an add.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "ui/shared/CutRaute.h"

class CutRauteOptimizer {
 public:
  static constexpr int kWindowSize = 5;
  // A corner that moved by more than this many reference-frame pixels on an axis counts as movement.
  static constexpr int64_t kCornerTolerance = 15;
  // The photo's own quadrilateral is kept while every corner is within this share of the image size.
  static constexpr double kCaptureTolerance = 0.1;

  using Window = std::array<CutRaute, kWindowSize>;

  struct State {
    Window rauten;
    int64_t mEntrys = 0;
    int64_t mXAbw = 0;
    int64_t mYAbw = 0;
  };

  // Five all-zero quadrilaterals, no entries, no deviations.
  CutRauteOptimizer() = default;

  // Empties the window; the deviations and stabilizerState keep their values.
  void reset();
  // Adds a live quadrilateral (reference frame); the capture trigger level: 5 when the page was steady
  // at this and the previous evaluation and automatic capture is on, else 1.
  int64_t add(const CutRaute& quad);
  // Copies of the window's entries, index for index, and a reset, under one hold of the lock.
  Window takeRauten();
  // A copy of the fields, for readers outside the pipeline.
  State state() const;

  // The quadrilateral that cuts a photo: photo (detected on the photo) or the newest non-empty live one,
  // both scaled by (scaleX, scaleY) from the reference frame into photo pixels. The live one wins when
  // a corner of the two differs by more than 10 % of imageWidth or imageHeight; without any live one the
  // result is empty (the photo is stored whole).
  static CutRaute chooseCaptureQuad(CutRaute photo, const Window& live, float scaleX, float scaleY,
                                    double imageWidth, double imageHeight);

 private:
  void resetLocked();

  mutable std::mutex m_lock;
  // Guarded by m_lock: the window (index 0 oldest, 4 newest once full), the entries since the last
  // reset (0 to 5) and the deviations last computed.
  Window rauten;
  int64_t mEntrys = 0;
  int64_t mXAbw = 0;
  int64_t mYAbw = 0;
};

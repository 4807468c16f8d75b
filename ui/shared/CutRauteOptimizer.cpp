/*
 * Judges whether the live detector's quadrilateral has stopped moving across a window of recent
 * frames, with every window access under m_lock. add first fills the window, then shifts it by one
 * each frame and compares the oldest corners with the newest. It sets the shared
 * LivePipeline::stabilizerState to moving or steady, and returns the capture-due code only on a
 * steady frame after a steady frame, and only when automatic capture is on. takeRauten hands out
 * the window and clears it. chooseCaptureQuad chooses between the live and the photo
 * quadrilateral.
 */
#include "ui/shared/CutRauteOptimizer.h"

#include <algorithm>
#include <cstdlib>

#include "ui/public/DeviceConfigBridge.h"
#include "ui/shared/LivePipeline.h"

namespace {

constexpr uint8_t kSteady = 3;
constexpr uint8_t kMoving = 4;
constexpr int64_t kTracking = 1;
constexpr int64_t kCaptureDue = 5;

}  // namespace

void CutRauteOptimizer::reset() {
  std::lock_guard lock(m_lock);
  resetLocked();
}

// The caller must already hold m_lock.
void CutRauteOptimizer::resetLocked() {
  for (CutRaute& quad : rauten) quad.reset();
  mEntrys = 0;
}

int64_t CutRauteOptimizer::add(const CutRaute& quad) {
  std::lock_guard lock(m_lock);
  // While the window is filling, no comparison is made.
  if (mEntrys < kWindowSize) {
    rauten[mEntrys++] = quad;
    return kTracking;
  }
  // The oldest entry drops out and the new one becomes the last.
  std::rotate(rauten.begin(), rauten.begin() + 1, rauten.end());
  rauten.back() = quad;
  // Any frame in the window without a detection leaves the stabilizer state as it is.
  if (std::any_of(rauten.begin(), rauten.end(), [](const CutRaute& q) { return q.isEmpty(); })) return kTracking;
  const CutRaute& oldest = rauten.front();
  const CutRaute& newest = rauten.back();
  for (size_t k = 0; k < oldest.ap.size(); ++k) {
    // mXAbw and mYAbw keep the last compared corner's deviation, which state() reports.
    mXAbw = std::llabs(oldest.ap[k].x - newest.ap[k].x);
    mYAbw = std::llabs(oldest.ap[k].y - newest.ap[k].y);
    if (mXAbw > kCornerTolerance || mYAbw > kCornerTolerance) {
      LivePipeline::stabilizerState = kMoving;
      return kTracking;
    }
  }
  // The first stable frame only sets the steady state. Later stable frames return the capture-due
  // code while automatic capture is on, for as long as the state stays steady.
  if (LivePipeline::stabilizerState == kSteady) {
    return DeviceConfigBridge::shared().automatischAusloesen() ? kCaptureDue : kTracking;
  }
  LivePipeline::stabilizerState = kSteady;
  return kTracking;
}

CutRauteOptimizer::Window CutRauteOptimizer::takeRauten() {
  std::lock_guard lock(m_lock);
  const Window copy = rauten;
  resetLocked();
  return copy;
}

CutRauteOptimizer::State CutRauteOptimizer::state() const {
  std::lock_guard lock(m_lock);
  return State{rauten, mEntrys, mXAbw, mYAbw};
}

CutRaute CutRauteOptimizer::chooseCaptureQuad(CutRaute photo, const Window& live, float scaleX, float scaleY,
                                              double imageWidth, double imageHeight) {
  // The most recent live quadrilateral that has a detection is used.
  const auto newest = std::find_if(live.rbegin(), live.rend(), [](const CutRaute& q) { return !q.isEmpty(); });
  if (newest == live.rend()) {
    // With no live detection, the result is an all-zero quadrilateral.
    photo.reset();
    return photo;
  }
  CutRaute seen = *newest;
  seen.scale(scaleX, scaleY);
  // A photo without a quadrilateral takes the scaled live one.
  if (photo.isEmpty()) return seen;
  photo.scale(scaleX, scaleY);
  for (size_t k = 0; k < photo.ap.size(); ++k) {
    const double dx = std::llabs(seen.ap[k].x - photo.ap[k].x);
    const double dy = std::llabs(seen.ap[k].y - photo.ap[k].y);
    // Deviations are measured as fractions of the image size. Example: 30 pixels in a 1000-wide
    // image is 0.03.
    if (dx / imageWidth > kCaptureTolerance || dy / imageHeight > kCaptureTolerance) return seen;
  }
  // The photo's quadrilateral is kept only when every corner lies within tolerance of the live
  // one.
  return photo;
}

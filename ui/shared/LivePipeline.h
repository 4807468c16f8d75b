// The module-wide values through which the live camera pipeline coordinates automatic capture: the
// frame delegate, the stabiliser, the edge overlay and the scan screen. The three bytes are written
// and read on the camera, capture and main threads, hence atomic; the preview mapping is written by
// the scan screen's layout on the main thread and read by the overlay on the frame thread, as one set
// under its own lock.
#pragma once

#include <QList>
#include <QPointF>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

class LivePipeline {
 public:
  // 2: the core found corners in the last frame; 3: it found none; 0: no frame processed yet.
  static std::atomic<uint8_t> detectionCode;
  // 1: tracking; 5: automatic capture due; 6: capture or payment-code hand-over running (frames then
  // no longer feed the overlay and the stabiliser); 0 after a capture or when the scan screen shows.
  static std::atomic<uint8_t> captureProgress;
  // 3: the quadrilateral is steady; 4: it moved.
  static std::atomic<uint8_t> stabilizerState;

  // How the 312 x 416 reference frame maps onto the preview. The detection stretches the whole upright
  // frame onto it per axis, so it covers the rectangle where the preview paints that frame:
  // view point = (previewScale * x, previewVerticalScale * y) + previewOffset. The two scales are equal
  // for a 3:4 frame.
  struct PreviewMapping {
    double previewScale = 1;
    double previewVerticalScale = 1;
    QPointF previewOffset;
  };
  // The mapping is handed over whole: the overlay never draws with one layout's scale and another's
  // offset.
  static void setPreviewMapping(const PreviewMapping& mapping);
  static PreviewMapping previewMapping();

  // Photos picked on the scan screen, waiting for the edit screen to import them (main thread).
  static std::optional<QList<QUrl>> pendingPickerResults;

  // Tests only: every value back to its initial state.
  static void resetForTest();

 private:
  static std::mutex s_previewMutex;  // guards s_preview
  static PreviewMapping s_preview;
};

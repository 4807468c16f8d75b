// The public layer's single access point to the core's current page: corner detection, cutting along a
// quadrilateral, the current page as an image, and the scales between the four coordinate spaces the
// screens use (the detectors' 312 x 416 reference frame, core pixels, image points, view points). It
// also owns the quadrilaterals the live camera pipeline shares: the current one, the one of a captured
// photo, and the stabiliser. Class-level members only.
//
// Threads: the camera's frame thread replaces cutRaute, the main queue reads it and the scales, the
// batch worker detects and cuts photos, global queues fetch the current image. Every field is read and
// replaced under one lock, never held across a core call; quadrilaterals are plain values, so a reader
// always holds a whole one. The core serialises the page operations themselves.
#pragma once

#include <QImage>
#include <QPointF>

#include <array>
#include <cstdint>
#include <optional>

#include "ui/shared/CutRaute.h"
#include "ui/shared/CutRauteOptimizer.h"

class ImageManager {
 public:
  // The core's colour-mode numbers.
  enum class Filter : int64_t {
    Auto = 0,
    Gray = 1,
    Sw = 2,
    Original = 3,
    Text = 4,
    Auto2 = 5,
    PdfPage = 6,  // page of a loaded PDF, no filtering
    TxtPage = 7,  // native text page, no filtering
    Illustration = 8,
  };
  // ImageManager.Filter.init: the case of raw, or nothing for any other number.
  static std::optional<Filter> filterFromRaw(int64_t raw);

  // The size and scale fields, read together.
  struct Scales {
    double referenceWidth = 312;
    double referenceHeight = 416;
    double detectionScaleX = 1;  // core image width / referenceWidth
    double detectionScaleY = 1;
    double imageWidth = 0;  // of the image last measured
    double imageHeight = 0;
    double imageScaleX = 1;  // image points per core pixel
    double imageScaleY = 1;
    double viewScaleX = 1;  // view points per core pixel
    double viewScaleY = 1;
    double viewOffsetX = 0;  // margins of the aspect-fit image in its view
    double viewOffsetY = 0;
  };

  // Reference frame from the core image's orientation (416 x 312 when wider than high), image size
  // and detection scales from its size, image scales 1.
  static void updateReferenceSize();
  // Corners of the current page into cutRaute (reference frame; all zero when none are found).
  static bool calcCliping();
  // The same for a captured photo, into cutRauteBatch.
  static bool calcClipingBatch();
  // Cuts the current page: along the detected corners (scaled to core pixels) when autoCrop, else
  // uncut. The core's result.
  static bool cut(bool autoCrop);
  // Cuts a captured photo along the quadrilateral the stabiliser chooses between cutRauteBatch and
  // liveQuads, with the sizes calcClipingBatch measured just before on this photo. The core's result.
  static bool cutBatch(const CutRauteOptimizer::Window& liveQuads);
  // The current page as an image no larger than limit on either side (0: full size); a null image when
  // the core has no page or its JPEG does not decode (no field changes then).
  static QImage currentImage(int32_t limit);
  // Aspect fit of the last measured image into a view of that size: view scales and offsets.
  static void updateViewScale(double viewWidth, double viewHeight);
  // Cuts the current page along four view points, turned into core pixels. False, with a trace line and
  // without asking the core, while no image is measured into the view (a view scale of 0) or a point
  // lies beyond the core's 32-bit range.
  static bool cutFromViewPoints(const std::array<QPointF, 4>& points);
  // Corner k (0 to 3) of cutRaute in view points; for use after calcCliping and updateViewScale.
  static QPointF cornerPointInView(int corner);
  // Copies of the stabiliser's window, which is emptied in the same step.
  static CutRauteOptimizer::Window takeLiveQuads();

  static CutRaute cutRaute();
  // Replaces the current quadrilateral (the frame delegate, for every frame).
  static void setCutRaute(const CutRaute& quad);
  static CutRaute cutRauteBatch();
  static CutRauteOptimizer& cutRauteOptimizer();
  static Scales scales();
  // The capture completion's sizing of a photo of width x height pixels: image scales 1, image size and
  // detection scales from it (with the reference size in force).
  static void sizeForPhoto(double width, double height);

  // Tests only: every field back to its first value.
  static void resetForTest();
};

/*
 * Keeps the current page's scales and quadrilaterals in one process-wide ImageManagerState and
 * feeds core results into them. Measuring derives the reference frame and detection scales from
 * the core's page size; detection writes reference-frame corners into cutRaute or cutRauteBatch;
 * cut and cutBatch scale a quadrilateral into core pixels for libCut. currentImage and
 * updateViewScale derive the image and view scales that cutFromViewPoints and cornerPointInView
 * use.
 */
#include "ui/shared/ImageManager.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "platform/coreapi/CoreApi.h"

namespace {

struct ImageManagerState {
  std::mutex lock;
  // Guarded by lock.
  CutRaute cutRaute;
  CutRaute cutRauteBatch;
  ImageManager::Scales scales;
  // What calcClipingBatch measured on the photo it detected, for the cutBatch that follows it on the
  // batch worker: a capture completion may size the next photo in between.
  std::optional<ImageManager::Scales> batchScales;
  // Own lock.
  CutRauteOptimizer cutRauteOptimizer;
};

ImageManagerState& imageManagerState() {
  static ImageManagerState* state = new ImageManagerState();  // never destroyed: workers may outlive statics
  return *state;
}

// The reference frame and the sizes of a core image of width x height pixels.
void measureCoreImage(ImageManager::Scales& scales, int width, int height) {
  // A square image counts as portrait. A 2496 x 1872 image is landscape, gets the 416 x 312 frame
  // and detection scales 6 and 6.
  const bool landscape = height < width;
  scales.referenceWidth = landscape ? 416 : 312;
  scales.referenceHeight = landscape ? 312 : 416;
  scales.imageScaleX = scales.imageScaleY = 1;
  scales.imageWidth = width;
  scales.imageHeight = height;
  scales.detectionScaleX = width / scales.referenceWidth;
  scales.detectionScaleY = height / scales.referenceHeight;
}

ImageManager::Scales measureCurrentPage() {
  int width = 0;
  int height = 0;
  // The size is fetched before the lock is taken, so no core call runs under it.
  CoreApi::current().libGetSizeAktImage(&width, &height);
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  measureCoreImage(state.scales, width, height);
  return state.scales;
}

// Detects the current page's corners (reference frame); the found flag and the quadrilateral, all zero
// when nothing was found.
bool detectCorners(CutRaute& quad) {
  // The corner cells live on the stack: detections on the batch worker and a screen's queue at the same
  // time never share them.
  CoreCorners cells;
  const bool found = CoreApi::current().libCalcCliping(&cells);
  quad = CutRaute::fromCoreCorners(cells);
  return found;
}

bool cutAlong(const CutRaute& quad) { return CoreApi::current().libCut(quad.toCoreCorners()); }

// A view coordinate in core pixels, truncated toward zero; nothing when it is not a finite 32-bit value.
std::optional<int> viewToCore(double view, double offset, double scale) {
  // View 110, offset 10, scale 0.5 gives core 200; a scale of 0 makes the quotient infinite or NaN
  // and so gives nothing.
  const double core = std::trunc((view - offset) / scale);
  if (!std::isfinite(core) || core < std::numeric_limits<int>::min() || core > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(core);
}

}  // namespace

std::optional<ImageManager::Filter> ImageManager::filterFromRaw(int64_t raw) {
  if (raw < 0 || raw > static_cast<int64_t>(Filter::Illustration)) return std::nullopt;
  return static_cast<Filter>(raw);
}

void ImageManager::updateReferenceSize() { measureCurrentPage(); }

bool ImageManager::calcCliping() {
  measureCurrentPage();
  // Cleared before the detection, so a reader during it gets an empty quadrilateral rather than
  // the previous page's.
  setCutRaute(CutRaute());
  CutRaute quad;
  const bool found = detectCorners(quad);
  setCutRaute(quad);
  return found;
}

bool ImageManager::calcClipingBatch() {
  const Scales measured = measureCurrentPage();
  ImageManagerState& state = imageManagerState();
  {
    std::lock_guard lock(state.lock);
    state.cutRauteBatch.reset();
    state.batchScales = measured;
  }
  CutRaute quad;
  const bool found = detectCorners(quad);
  std::lock_guard lock(state.lock);
  state.cutRauteBatch = quad;
  return found;
}

bool ImageManager::cut(bool autoCrop) {
  CutRaute quad;
  if (autoCrop) {
    calcCliping();
    const Scales measured = scales();
    quad = cutRaute();
    // Scaled from the reference frame into core pixels and stored that way: after cut, cutRaute
    // holds core pixels, or an empty quadrilateral when autoCrop is false.
    quad.scale(static_cast<float>(measured.detectionScaleX), static_cast<float>(measured.detectionScaleY));
  }
  setCutRaute(quad);
  return cutAlong(quad);
}

bool ImageManager::cutBatch(const CutRauteOptimizer::Window& liveQuads) {
  ImageManagerState& state = imageManagerState();
  CutRaute photoQuad;
  Scales measured;
  {
    std::lock_guard lock(state.lock);
    photoQuad = state.cutRauteBatch;
    // Falls back to the current scales only while no calcClipingBatch has run since start or
    // resetForTest, as batchScales is not cleared after use.
    measured = state.batchScales.value_or(state.scales);
  }
  const CutRaute chosen = CutRauteOptimizer::chooseCaptureQuad(
      photoQuad, liveQuads, static_cast<float>(measured.detectionScaleX), static_cast<float>(measured.detectionScaleY),
      measured.imageWidth, measured.imageHeight);
  {
    std::lock_guard lock(state.lock);
    // The chosen quadrilateral, in photo pixels, replaces the detected one, so cutRauteBatch
    // afterwards holds what is handed to libCut.
    state.cutRauteBatch = chosen;
  }
  return cutAlong(chosen);
}

QImage ImageManager::currentImage(int32_t limit) {
  CoreBytes jpeg;
  int coreWidth = 0;
  int coreHeight = 0;
  // The same limit bounds width and height; the core also reports its own page size, needed for
  // the image scales.
  if (!CoreApi::current().libAktImageJPG(&jpeg, &coreWidth, &coreHeight, limit, limit)) return QImage();
  // Decoded straight from the core's buffer, which is freed when jpeg goes.
  QImage image;
  // loadFromData takes an int length, so a larger buffer is refused rather than truncated.
  if (jpeg.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      !image.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG")) {
    return QImage();
  }
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  Scales& s = state.scales;
  s.imageScaleX = s.imageScaleY = 1;
  s.imageWidth = image.width();
  s.imageHeight = image.height();
  if (coreWidth != 0 && coreHeight != 0) {
    // Image points per core pixel: a 2000-pixel-wide page returned as a 1000-pixel JPEG gives 0.5.
    // A zero core size leaves both at 1.
    s.imageScaleX = image.width() / double(coreWidth);
    s.imageScaleY = image.height() / double(coreHeight);
  }
  return image;
}

void ImageManager::updateViewScale(double viewWidth, double viewHeight) {
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  Scales& s = state.scales;
  s.viewOffsetX = s.viewOffsetY = 0;
  // Offsets are zeroed first; without a measured image the view scales keep their previous values.
  if (s.imageWidth == 0 || s.imageHeight == 0) return;
  const double fittedHeight = viewWidth / s.imageWidth * s.imageHeight;
  double scale = 0;
  // Image 1000 x 2000 in a 400 x 600 view: the width-fitted height 800 does not fit, so scale 0.3,
  // fitted width 300, offset x 50.
  if (viewHeight >= fittedHeight) {
    scale = viewWidth / s.imageWidth;
    s.viewOffsetY = (viewHeight - fittedHeight) * 0.5;
  } else {
    scale = viewHeight / s.imageHeight;
    const double fittedWidth = s.imageWidth * scale;
    if (viewWidth >= fittedWidth) s.viewOffsetX = (viewWidth - fittedWidth) * 0.5;
  }
  // Multiplying by the image scale turns view points per image point into view points per core
  // pixel.
  s.viewScaleX = scale * s.imageScaleX;
  s.viewScaleY = scale * s.imageScaleY;
}

bool ImageManager::cutFromViewPoints(const std::array<QPointF, 4>& points) {
  const Scales s = scales();
  std::array<int, 8> core{};
  for (size_t k = 0; k < points.size(); ++k) {
    const std::optional<int> x = viewToCore(points[k].x(), s.viewOffsetX, s.viewScaleX);
    const std::optional<int> y = viewToCore(points[k].y(), s.viewOffsetY, s.viewScaleY);
    if (!x || !y) {
      CoreApi::current().libWriteTrace(3, "ImageManager cutFromViewPoints() a view point has no place in the page");
      return false;
    }
    core[2 * k] = *x;
    core[2 * k + 1] = *y;
  }
  return CoreApi::current().libCut(CoreCorners{core[0], core[1], core[2], core[3], core[4], core[5], core[6], core[7]});
}

QPointF ImageManager::cornerPointInView(int corner) {
  const Scales s = scales();
  const ImageDetectionPoint p = cutRaute().ap.at(static_cast<size_t>(corner));
  // The reference-frame corner is scaled to image size before the view scale and offset: p.x 156,
  // image width 1248 and reference width 312 give 624.
  return QPointF(s.viewOffsetX + s.viewScaleX * (s.imageWidth * p.x / s.referenceWidth),
                 s.viewOffsetY + s.viewScaleY * (s.imageHeight * p.y / s.referenceHeight));
}

CutRauteOptimizer::Window ImageManager::takeLiveQuads() { return cutRauteOptimizer().takeRauten(); }

CutRaute ImageManager::cutRaute() {
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  return state.cutRaute;
}

void ImageManager::setCutRaute(const CutRaute& quad) {
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  state.cutRaute = quad;
}

CutRaute ImageManager::cutRauteBatch() {
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  return state.cutRauteBatch;
}

CutRauteOptimizer& ImageManager::cutRauteOptimizer() { return imageManagerState().cutRauteOptimizer; }

ImageManager::Scales ImageManager::scales() {
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  return state.scales;
}

void ImageManager::sizeForPhoto(double width, double height) {
  ImageManagerState& state = imageManagerState();
  std::lock_guard lock(state.lock);
  Scales& s = state.scales;
  s.imageScaleX = s.imageScaleY = 1;
  s.imageWidth = width;
  s.imageHeight = height;
  // Keeps the reference frame already in force, unlike measureCoreImage, which picks it from the
  // orientation.
  s.detectionScaleX = width / s.referenceWidth;
  s.detectionScaleY = height / s.referenceHeight;
}

void ImageManager::resetForTest() {
  ImageManagerState& state = imageManagerState();
  {
    std::lock_guard lock(state.lock);
    state.cutRaute.reset();
    state.cutRauteBatch.reset();
    state.scales = Scales();
    state.batchScales.reset();
  }
  // The stabiliser is reset outside state.lock because it takes its own lock.
  state.cutRauteOptimizer.reset();
}

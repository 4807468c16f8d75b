// The core side of a zoomable page view: page changes, rotations and image loads run one after another
// on one serial queue for the whole process, and an image reaches its view (on the main queue) only
// when it belongs to the latest request of that view. Two quick swipes, or a swipe during a rotation,
// therefore end with the view showing the core's current page; overlapping work on the global queues
// could leave an older image on screen while the next edit works on another page.
//
// Held through a shared pointer by the view and by any worker that calls it, so work still queued when
// the view goes does nothing (the view is reached only through a weak context on the main queue).
// loadImage and rotateRight wait for the queue and are called from workers, never the main thread;
// goToPage and swipe only queue their work and may be called from any thread.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/kit/Gestures.h"
#include "platform/runtime/Dispatch.h"

class SerialQueue;
class ViewScalableImage;

class PageImageLoader : public std::enable_shared_from_this<PageImageLoader> {
 public:
  // Made on the main thread by the view it serves.
  explicit PageImageLoader(ViewScalableImage* view);

  // The page views' queue, "ViewScalableImage".
  static SerialQueue& queue();

  // Fetches the core's current page at full size and hands it to the view; false when the core has no
  // current image.
  bool loadImage();
  // One quarter turn to the right in the core, then the page is shown; alerts on failure.
  void rotateRight();
  // Makes page (1-based) current in the core and shows it, with the view's activity indicator.
  void goToPage(uint32_t page);
  // A swipe's page change, decided on the queue from the core's page count and current page when its
  // turn comes (a second swipe queued behind a first moves on from the first one's page).
  void swipe(SwipeDirection direction);

 private:
  enum class Hint { OnePage, FirstPage, LastPage };

  bool loadImageOnQueue();
  void goToPageOnQueue(uint32_t page);
  // Runs fn with the view on the main queue, unless the view is gone by then.
  void onView(std::function<void(ViewScalableImage*)> fn) const;
  void showError(const QString& key, const QString& traceText) const;

  const Dispatch::Context m_view;
  std::atomic<uint64_t> m_latestRequest{0};
};

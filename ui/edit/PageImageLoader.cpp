/*
 * Serializes core page work on one process-wide serial queue and posts the results to the view on
 * the main queue. Every image load takes a new request number, and only the image of the newest
 * request is displayed, so a load that finishes late is dropped. loadImage and rotateRight block
 * their caller until the queue has run them. goToPage and swipe only enqueue work, and that work
 * keeps the loader alive through shared_from_this. View updates and error alerts go through
 * onView, which skips them once the view has gone.
 */
#include "ui/edit/PageImageLoader.h"

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/Screen.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/ImageManager.h"
#include "ui/public/TextConfiguration.h"

namespace {

// Runs before a page change, so the next page starts with an empty cut quadrilateral and a reset
// optimizer.
void resetQuadrilaterals() {
  ImageManager::cutRauteOptimizer().reset();
  ImageManager::setCutRaute(CutRaute());
}

}  // namespace

PageImageLoader::PageImageLoader(ViewScalableImage* view) : m_view(view) {}

SerialQueue& PageImageLoader::queue() {
  // Never destroyed: work may still be queued while the process ends.
  static SerialQueue* const pageViews = new SerialQueue("ViewScalableImage");
  return *pageViews;
}

bool PageImageLoader::loadImage() {
  bool loaded = false;
  // loaded is captured by reference, which is valid only because sync waits for the block to
  // finish.
  queue().sync([&] { loaded = loadImageOnQueue(); });
  return loaded;
}

bool PageImageLoader::loadImageOnQueue() {
  // The number is taken before the image is fetched. With two loads, the first gets 1 and the
  // second 2. When the first's display block runs after 2 was taken, 1 does not equal 2 and that
  // image is skipped.
  const uint64_t request = ++m_latestRequest;
  QImage image = ImageManager::currentImage(0);
  // A null image still uses up a request number, so an earlier image that has not been shown yet
  // is dropped as well.
  if (image.isNull()) return false;
  // self keeps the loader alive until the main-queue block runs, and the image is moved into the
  // block rather than copied.
  onView([self = shared_from_this(), request, image = std::move(image)](ViewScalableImage* view) {
    // A later request's image is on its way: this one may show a page the core has left.
    if (request == self->m_latestRequest.load()) view->displayImage(image);
  });
  return true;
}

void PageImageLoader::rotateRight() {
  queue().sync([this] {
    if (!CoreApi::current().libRotate(1)) {
      showError("ErrorRotatingPage", "ViewScalableImage rotateRight() libRotate returned false");
    } else if (!loadImageOnQueue()) {
      showError("ErrorRotatingPage", "ViewScalableImage rotateRight() loadImage returned false");
    }
  });
}

void PageImageLoader::goToPage(uint32_t page) {
  // The indicator is posted before the work is queued, so it appears even while the queue is still
  // busy with earlier work.
  onView([](ViewScalableImage* view) { view->showActivityIndicator(); });
  // The quadrilaterals are reset on the calling thread, not on the queue.
  resetQuadrilaterals();
  queue().async([self = shared_from_this(), page] {
    self->goToPageOnQueue(page);
    self->onView([](ViewScalableImage* view) { view->stopActivityIndicator(); });
  });
}

void PageImageLoader::goToPageOnQueue(uint32_t page) {
  if (!CoreApi::current().libGoToPage(static_cast<int>(page), false)) {
    showError("ErrorLoadingPage",
              QString("ViewScalableImage goToPage() libGoToPage returned false with page number: %1").arg(page));
  } else if (!loadImageOnQueue()) {
    showError("ErrorLoadingPage",
              QString("ViewScalableImage goToPage() loadImage returned false with page number: %1").arg(page));
  }
}

void PageImageLoader::swipe(SwipeDirection direction) {
  queue().async([self = shared_from_this(), direction] {
    CoreApi& core = CoreApi::current();
    const int pages = core.libNPages();
    std::optional<Hint> hint;
    uint32_t target = 0;
    // With a single page, every swipe only shows the one-page hint and the quadrilaterals are
    // kept.
    if (pages == 1) {
      hint = Hint::OnePage;
    } else {
      resetQuadrilaterals();
      const int current = core.libNAktPage();
      if (direction == SwipeDirection::Left) {
        // A next page exists while pages >= current + 1. With 5 pages at page 4 the target is 5;
        // at page 5 the test 5 >= 6 fails and the last-page hint shows.
        if (pages >= current + 1) {
          target = static_cast<uint32_t>(current + 1);
        } else {
          hint = Hint::LastPage;
        }
      } else if (direction == SwipeDirection::Right) {
        // Page 0 (no current page) has no previous page either.
        if (current > 1) {
          // At page 3 the target is 2; at page 1 the first-page hint shows.
          target = static_cast<uint32_t>(current - 1);
        } else {
          hint = Hint::FirstPage;
        }
      }
    }
    // The target stays 0 when no move is possible, since pages are 1-based. A direction other than
    // Left or Right on a multi-page stack sets neither a target nor a hint, so nothing is shown.
    if (target != 0) {
      self->onView([](ViewScalableImage* view) { view->showActivityIndicator(); });
      self->goToPageOnQueue(target);
      self->onView([](ViewScalableImage* view) { view->stopActivityIndicator(); });
    } else if (hint) {
      self->onView([hint = *hint](ViewScalableImage* view) {
        // The text configuration is read on the main thread, when the hint is actually shown.
        const TextConfiguration* texts = CurrentValues::currentTextConfiguration();
        switch (hint) {
          case Hint::OnePage: view->showHint(texts->textOnePageHint); break;
          case Hint::FirstPage: view->showHint(texts->textFirstPageHint); break;
          case Hint::LastPage: view->showHint(texts->textLastPageHint); break;
        }
      });
    }
  });
}

void PageImageLoader::onView(std::function<void(ViewScalableImage*)> fn) const {
  Dispatch::main(m_view, [view = m_view, fn = std::move(fn)] { fn(static_cast<ViewScalableImage*>(view.data())); });
}

void PageImageLoader::showError(const QString& key, const QString& traceText) const {
  onView([key, traceText](ViewScalableImage* view) {
    // The localized key becomes the alert's message, and traceText is passed along with it. The
    // alert is parented to the view's controller.
    AlertHandler::showError(parentViewController(view), Bundle::localizedString(key), traceText);
  });
}

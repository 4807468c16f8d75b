// The interfaces through which the screens the edit screen opens report back to it (the scan screen's
// is InternalScanPageDelegate). Each is called on the main queue.
#pragma once

#include "ui/scan/InternalScanPageDelegate.h"
#include "ui/shared/ImageManager.h"

class ProgressDialog;

// The cropping screen, after a successful cut and before it leaves.
class CropDelegate {
 public:
  virtual ~CropDelegate() = default;
  virtual void didCrop() = 0;
};

// The arrangement screen.
class PageArrangementDelegate {
 public:
  virtual ~PageArrangementDelegate() = default;
  // On leaving after moves.
  virtual void didChangeOrder() = 0;
  // After a tap; the tapped page is already the core's current page.
  virtual void didSelectItem() = 0;
  // On leaving after deletions with pages left.
  virtual void didDeleteItem() = 0;
  // At once when its last page was deleted.
  virtual void didDeleteAllItems() = 0;
};

// The filter screen, once it has disappeared.
class FilterDelegate {
 public:
  virtual ~FilterDelegate() = default;
  // The filter is already applied to the current page.
  virtual void didChangeFilter(ImageManager::Filter filter) = 0;
  // The filter is to be applied to every page; dialog is on screen, determinate, and is closed by the
  // delegate when done.
  virtual void didChangeFilterAllPages(ImageManager::Filter filter, ProgressDialog* dialog) = 0;
};

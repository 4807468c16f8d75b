// The filter screen: the current page in a page view that does not page, above a strip of seven
// previews of the page, each rendered by the core with one filter. Picking a preview applies its filter
// to the current page at once; leaving hands the choice to the FilterDelegate (the edit screen), for
// this page or, with the all-pages switch on, for every page under a progress dialog. Leaving without a
// change reloads the page from its page file. Main thread; core work on workers and on the page views'
// queue.
#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kit/CollectionStrip.h"
#include "platform/kit/Screen.h"

class ActivityIndicator;
class FilterDelegate;
class FilterItem;
class LabeledUISwitch;
class ViewScalableImage;

class ViewControllerFilter : public Screen, private CollectionStrip::DataSource {
  Q_OBJECT
 public:
  static constexpr int kItemWidth = 115;
  static constexpr int kItemHeight = 170;
  static constexpr int kSwitchHeight = 60;
  static constexpr int kPageViewGap = 6;
  static constexpr int kItemCount = 7;

  // delegate must be a Screen as well (the progress dialog is presented from it).
  explicit ViewControllerFilter(FilterDelegate* delegate);
  ~ViewControllerFilter() override;

  FilterDelegate* filterDelegate() const { return m_delegateScreen ? m_delegate : nullptr; }
  ViewScalableImage* const imageView;
  int16_t mSelectedColorMode = -1;
  CollectionStrip* const collectionView;
  const std::vector<std::shared_ptr<FilterItem>> filterItems;
  bool changedFilter = false;
  ActivityIndicator* const activityIndicator;
  LabeledUISwitch* const filterAllPagesSwitch;
  const double padding = 8;
  const bool multiPageAvailable;

  void loadImage();
  void loadThumbnails();
  void selectCurrentFilter();
  void didSelectItemAt(int row);
  void didDeselectItemAt(int row);
  void loadFilter();
  void applyColors();

 protected:
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  void traitCollectionDidChange() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int numberOfItems() override { return kItemCount; }
  QWidget* makeCell(CollectionStrip* strip) override;
  void prepareCell(QWidget* cell, int index) override;

  void layoutSubviews();
  void showThumbnailFailure(const char* traceText);

  FilterDelegate* const m_delegate;
  const QPointer<Screen> m_delegateScreen;
};

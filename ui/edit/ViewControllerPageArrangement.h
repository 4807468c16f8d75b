// The page arrangement screen: every page of the core's stack as a thumbnail in a grid. A long press
// lifts a page and dragging moves it; a page's delete button removes it; a tap makes it the current
// page and goes back. Every change goes to the core at once; on leaving, the PageArrangementDelegate
// (the edit screen) learns the kind of change, once. At the end of a scan it serves as the
// confirmation screen with a finish button. Main thread; the first store of the current page runs on
// the global queue.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kit/ReorderGrid.h"
#include "platform/kit/Screen.h"

class BarButtonItem;
class NavigationContainer;
class PageArrangementDelegate;

// One page of the grid, 1-based in the core's stack.
class PageArrangementItem {
 public:
  explicit PageArrangementItem(uint32_t page) : pageNumber(page) {}
  uint32_t pageNumber;
};

class ViewControllerPageArrangement : public Screen, private ReorderGrid::DataSource {
  Q_OBJECT
  Q_PROPERTY(bool isInConfirmationMode MEMBER isInConfirmationMode)
 public:
  // delegate must be a Screen as well; it is told nothing once it is gone.
  ViewControllerPageArrangement(PageArrangementDelegate* delegate, bool isInConfirmationMode);
  ~ViewControllerPageArrangement() override;

  // Makes this the screen the edit screen's arrange tab and confirmation open (start-up).
  static void registerAsArrangementScreen();

  PageArrangementDelegate* pageArrangementDelegate() const { return m_delegateScreen ? m_delegate : nullptr; }
  bool orderChanged = false;
  bool itemSelected = false;
  bool itemDeleted = false;
  const double spacingBetweenCells = 16;
  std::vector<std::shared_ptr<PageArrangementItem>> mDataSet;
  ReorderGrid* collectionView = nullptr;
  bool isInConfirmationMode;

  // The side of the square items for a grid of width x height with left and right insets summing to
  // insets; the larger layout on a pad in a regular width.
  static double itemSizeFor(double width, double height, double insets, bool largeLayout);
  // Whether the larger layout applies: a pad, and a regular horizontal size class (at least 600 wide).
  bool usesLargeLayout() const;

  void handleLongPressBegan(QPointF location);
  void handleLongPressChanged(QPointF location);
  void handleLongPressEnded();
  void handleLongPressCancelled();
  Q_INVOKABLE void finishItemClicked();
  void deletePage(int row);
  void movePage(int sourceRow, int destinationRow);
  void selectPage(int row);
  void applyColors();

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void traitCollectionDidChange() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int numberOfItems() override { return static_cast<int>(mDataSet.size()); }
  QWidget* makeCell(ReorderGrid* grid) override;
  void prepareCell(QWidget* cell, int index) override;

  void setupConfirmationButton();
  void storeThenShowGrid();
  void layoutSubviews();
  void renumber();
  void showErrorAndClose(const QString& message, const QString& traceText);
  void reportChanges();

  PageArrangementDelegate* const m_delegate;
  const QPointer<Screen> m_delegateScreen;
  QPointer<NavigationContainer> m_container;
  BarButtonItem* m_finishItem = nullptr;
  // After didDeleteAllItems the edit screen ends or restarts the flow: nothing more is reported.
  bool m_allItemsDeleted = false;
  bool m_reported = false;
};

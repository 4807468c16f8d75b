// A horizontal pager: pages as wide and tall as the view side by side in a scroll area that always
// comes to rest on a whole page. A swipe (the kit's recogniser on the viewport) asks the owner where to
// rest through willEndDragging, then scrolls there; scrollToItem moves to a page, animated on the
// process-wide clock or at once. Main thread only.
#pragma once

#include <QList>
#include <QScrollArea>

class QVariantAnimation;

class SnappingPager : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kScrollMs = 300;

  explicit SnappingPager(QWidget* parent = nullptr);

  // The pager owns the pages.
  void setPages(const QList<QWidget*>& pages);
  int count() const { return static_cast<int>(m_pages.size()); }
  QWidget* page(int index) const { return m_pages.value(index); }
  // The left edge of the view in content coordinates.
  int contentOffsetX() const;
  // Scrolls so that page index fills the view.
  void scrollToItem(int index, bool animated);
  // Lays the pages out again at the view's size, keeping the offset's page (after a size change).
  void invalidateLayout();

 signals:
  // A swipe ended with velocityX (points per second, positive towards later pages); targetX is the
  // left edge of the page it would rest on, and the receiver may move it.
  void willEndDragging(double velocityX, int* targetX);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onSwipe(bool towardsLater);
  void setOffset(int x);

  QWidget* m_strip;
  QList<QWidget*> m_pages;
  QVariantAnimation* m_scroll;
};

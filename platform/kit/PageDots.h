// Page dots (the platform's page control): one dot per page, the current one in its own colour.
// Tapping right of the current dot goes one page on, left of it one page back, and emits
// currentPageChanged; hidden for a single page when asked. Main thread.
#pragma once

#include <QColor>
#include <QWidget>

class PageDots : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDotSize = 7;
  // Distance between the centres of two dots.
  static constexpr int kDotPitch = 16;

  explicit PageDots(QWidget* parent = nullptr);

  int numberOfPages() const { return m_pages; }
  void setNumberOfPages(int pages);
  int currentPage() const { return m_current; }
  // Clamped to the pages; does not emit.
  void setCurrentPage(int page);
  void setHidesForSinglePage(bool hides);
  void setPageIndicatorTintColor(const QColor& color);
  void setCurrentPageIndicatorTintColor(const QColor& color);
  // Centre of dot i in the widget's coordinates.
  QPointF dotCentre(int i) const;
  QSize sizeHint() const override;

 signals:
  void currentPageChanged(int page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void updateVisibility();

  int m_pages = 0;
  int m_current = 0;
  bool m_hidesForSinglePage = false;
  bool m_hiddenForSinglePage = false;
  QColor m_dot;
  QColor m_currentDot;
};

// The bar of a navigation container: back button, the top screen's left items, its title or title
// view centred, its right items. Items belong to the screen; the bar borrows them while the screen is
// on top and hands them back when another screen's item is shown. Main thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class Screen;

class NavigationBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 44;
  // Gap between items and from the bar's edges.
  static constexpr int kItemSpacing = 8;

  explicit NavigationBar(QWidget* parent = nullptr);

  // Shows the navigation item of screen; the back button only when showBack and the screen neither
  // hides it nor has left items. Null shows an empty bar.
  void showItem(Screen* screen, bool showBack);
  void setColors(const QColor& background, const QColor& foreground);
  QColor backgroundColor() const { return m_background; }
  QColor foregroundColor() const { return m_foreground; }

  QSize sizeHint() const override { return QSize(320, kHeight); }
  // A blank bar item of width points ("fixed space").
  static QWidget* fixedSpace(int width);

 signals:
  void backTapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void returnBorrowedItems();
  void layoutItems();
  // An item's size in the bar: its hint, at least its minimum, at most the bar's height.
  static QSize itemSize(const QWidget* item);

  QAbstractButton* m_back;
  QLabel* m_title;
  QPointer<Screen> m_screen;
  QList<QPointer<QWidget>> m_left;
  QList<QPointer<QWidget>> m_right;
  QPointer<QWidget> m_titleView;
  QColor m_background;
  QColor m_foreground;
};

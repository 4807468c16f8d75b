#include "platform/kit/NavigationBar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "platform/kit/Appearance.h"
#include "platform/kit/Screen.h"

namespace {

// The back button: the phone's chevron, drawn in the bar's foreground as tall as a title line and
// centred on the bar's middle, where the items' texts sit (a text chevron in the platform's font is a
// few pixels high and rides on the x-height).
class BackChevronButton : public QAbstractButton {
 public:
  static constexpr double kHeight = 21;
  static constexpr double kWidth = 10.5;
  static constexpr double kStroke = 3;
  static constexpr double kLeft = 6;

  using QAbstractButton::QAbstractButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(QPalette::ButtonText);
    // Pressed, it fades as the phone's bar items do.
    if (isDown()) ink.setAlphaF(ink.alphaF() * 0.3);
    painter.setPen(QPen(ink, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double middle = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(kLeft + kWidth, middle - kHeight / 2);
    chevron.lineTo(kLeft, middle);
    chevron.lineTo(kLeft + kWidth, middle + kHeight / 2);
    painter.drawPath(chevron);
  }
};

}  // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent),
      m_back(new BackChevronButton(this)),
      m_title(new QLabel(this)),
      m_background(SystemColors::color(SystemColor::Background)),
      m_foreground(SystemColors::color(SystemColor::Label)) {
  setObjectName("navigationBar");
  m_back->setObjectName("navigationBackButton");
  m_back->setFocusPolicy(Qt::NoFocus);  // the back title stays empty
  m_title->setObjectName("navigationTitle");
  m_title->setAlignment(Qt::AlignCenter);
  QFont font = m_title->font();
  font.setPixelSize(17);
  font.setBold(true);
  m_title->setFont(font);
  connect(m_back, &QAbstractButton::clicked, this, &NavigationBar::backTapped);
  setColors(m_background, m_foreground);
}

QWidget* NavigationBar::fixedSpace(int width) {
  auto* space = new QWidget();
  space->setObjectName("fixedSpace");
  space->setFixedSize(width, kHeight);
  return space;
}

void NavigationBar::setColors(const QColor& background, const QColor& foreground) {
  m_background = background;
  m_foreground = foreground;
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, foreground);
  palette.setColor(QPalette::ButtonText, foreground);
  setPalette(palette);
  update();
  // The container paints the bar's colour behind the status bar.
  if (parentWidget()) parentWidget()->update();
}

void NavigationBar::showItem(Screen* screen, bool showBack) {
  returnBorrowedItems();
  m_screen = screen;
  // Left items take the back button's place, as on the phone.
  m_back->setVisible(screen && showBack && !screen->hidesBackButton() && screen->leftBarItems().isEmpty());
  m_title->setText(screen ? screen->title() : QString());
  if (screen) {
    for (QWidget* item : screen->leftBarItems()) m_left.append(item);
    for (QWidget* item : screen->rightBarItems()) m_right.append(item);
    m_titleView = screen->titleView();
  }
  for (const auto& item : m_left + m_right) {
    item->setParent(this);
    item->show();
  }
  if (m_titleView) {
    m_titleView->setParent(this);
    m_titleView->show();
  }
  m_title->setVisible(!m_titleView);
  layoutItems();
}

void NavigationBar::returnBorrowedItems() {
  QList<QPointer<QWidget>> borrowed = m_left + m_right;
  borrowed.append(m_titleView);
  for (const auto& item : borrowed) {
    if (!item) continue;
    item->hide();
    item->setParent(m_screen.data());  // a screen gone by now took its items with it
  }
  m_left.clear();
  m_right.clear();
  m_titleView.clear();
}

void NavigationBar::layoutItems() {
  int left = kItemSpacing;
  if (m_back->isVisibleTo(this)) {
    m_back->setGeometry(left, 0, kHeight, kHeight);
    left += kHeight + kItemSpacing;
  }
  for (const auto& item : m_left) {
    if (!item) continue;
    const QSize size = itemSize(item);
    item->setGeometry(left, (kHeight - size.height()) / 2, size.width(), size.height());
    left += size.width() + kItemSpacing;
  }
  int right = width() - kItemSpacing;
  for (const auto& item : m_right) {
    if (!item) continue;
    const QSize size = itemSize(item);
    right -= size.width();
    item->setGeometry(right, (kHeight - size.height()) / 2, size.width(), size.height());
    right -= kItemSpacing;
  }
  // Centred in the bar where it fits, else moved into the room between the items, as on the phone;
  // it gets the bar's height, so that a title that has to wrap has the room for it.
  QWidget* title = m_titleView ? m_titleView.data() : m_title;
  const int w = qMin(title->sizeHint().width(), qMax(0, right - left));
  const int x = qBound(left, width() / 2 - w / 2, qMax(left, right - w));
  title->setGeometry(x, 0, w, kHeight);
}

QSize NavigationBar::itemSize(const QWidget* item) {
  // An item's own minimum counts: its geometry would be raised to it after the centring.
  const QSize size = item->sizeHint().expandedTo(item->minimumSize());
  return QSize(size.width(), qMin(size.height(), kHeight));
}

void NavigationBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), m_background);
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutItems();
}

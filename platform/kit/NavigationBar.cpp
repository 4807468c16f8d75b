#include "platform/kit/NavigationBar.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "platform/kit/Appearance.h"
#include "platform/kit/Screen.h"

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent),
      m_back(new QToolButton(this)),
      m_title(new QLabel(this)),
      m_background(SystemColors::color(SystemColor::Background)),
      m_foreground(SystemColors::color(SystemColor::Label)) {
  m_back->setObjectName("navigationBackButton");
  m_back->setText(QString(QChar(0x2039)));  // the back chevron; the back title stays empty
  m_back->setAutoRaise(true);
  m_title->setObjectName("navigationTitle");
  m_title->setAlignment(Qt::AlignCenter);
  QFont font = m_title->font();
  font.setPixelSize(17);
  font.setBold(true);
  m_title->setFont(font);
  connect(m_back, &QToolButton::clicked, this, &NavigationBar::backTapped);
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
    const int w = item->sizeHint().width();
    item->setGeometry(left, (kHeight - item->sizeHint().height()) / 2, w, item->sizeHint().height());
    left += w + kItemSpacing;
  }
  int right = width() - kItemSpacing;
  for (const auto& item : m_right) {
    if (!item) continue;
    const int w = item->sizeHint().width();
    right -= w;
    item->setGeometry(right, (kHeight - item->sizeHint().height()) / 2, w, item->sizeHint().height());
    right -= kItemSpacing;
  }
  // Centred in the bar, narrowed symmetrically to keep clear of the items on both sides.
  const int half = qMax(0, qMin(width() / 2 - left, right - width() / 2));
  QWidget* title = m_titleView ? m_titleView.data() : m_title;
  const QSize hint = title->sizeHint();
  const int w = qMin(hint.width(), 2 * half);
  const int h = qMin(qMax(hint.height(), 1), kHeight);
  title->setGeometry(width() / 2 - w / 2, (kHeight - h) / 2, w, h);
}

void NavigationBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), m_background);
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutItems();
}

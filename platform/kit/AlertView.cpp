#include "platform/kit/AlertView.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"

namespace {

QLabel* makeLabel(const QString& text, int pixelSize, bool bold, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  label->setVisible(!text.isEmpty());
  return label;
}

}  // namespace

AlertView::AlertView(const QString& title, const QString& message, Style style)
    : m_titleText(title), m_messageText(message), m_style(style), m_panel(new QWidget(this)), m_buttons(new QVBoxLayout()) {
  setObjectName(style == Style::Alert ? "alertView" : "actionSheetView");
  setModalPresentationStyle(PresentationStyle::OverFullScreen);
  m_panel->setObjectName("alertPanel");
  m_panel->setAutoFillBackground(true);
  QPalette palette = m_panel->palette();
  palette.setColor(QPalette::Window, SystemColors::color(SystemColor::SecondaryBackground));
  palette.setColor(QPalette::WindowText, SystemColors::color(SystemColor::Label));
  m_panel->setPalette(palette);
  auto* layout = new QVBoxLayout(m_panel);
  layout->setContentsMargins(16, 16, 16, 8);
  layout->addWidget(makeLabel(title, 17, true, m_panel, "alertTitle"));
  layout->addWidget(makeLabel(message, 13, false, m_panel, "alertMessage"));
  m_buttons->setSpacing(4);
  layout->addLayout(m_buttons);
}

void AlertView::addAction(const QString& title, ActionStyle style, const QString& identifier, std::function<void()> handler) {
  auto* button = new QPushButton(title, m_panel);
  button->setObjectName(identifier);
  button->setFlat(true);
  QFont font = button->font();
  font.setPixelSize(17);
  font.setBold(style == ActionStyle::Cancel);
  button->setFont(font);
  if (style == ActionStyle::Destructive) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(255, 59, 48));
    button->setPalette(palette);
  }
  // The cancel action of a sheet goes last, as on the phone.
  const auto cancels = std::count_if(m_actions.begin(), m_actions.end(),
                                     [](const Action& a) { return a.style == ActionStyle::Cancel; });
  if (m_style == Style::ActionSheet && style != ActionStyle::Cancel) {
    m_buttons->insertWidget(m_buttons->count() - static_cast<int>(cancels), button);
  } else {
    m_buttons->addWidget(button);
  }
  m_actions.append(Action{identifier, style, std::move(handler), button});
  connect(button, &QPushButton::clicked, this, [this, identifier] { triggerAction(identifier); });
  layoutPanel();
}

QStringList AlertView::actionIdentifiers() const {
  QStringList ids;
  for (int i = 0; i < m_buttons->count(); ++i) {
    if (QWidget* button = m_buttons->itemAt(i)->widget()) ids.append(button->objectName());
  }
  return ids;
}

bool AlertView::triggerAction(const QString& identifier) {
  for (const Action& action : m_actions) {
    if (action.identifier != identifier) continue;
    if (m_triggered) return true;  // a second tap during the dismissal does nothing
    m_triggered = true;
    dismiss(true, action.handler);
    return true;
  }
  return false;
}

void AlertView::paintEvent(QPaintEvent*) {
  // Dims what the view covers.
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, m_style == Style::Alert ? 51 : 102));
}

void AlertView::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  layoutPanel();
}

void AlertView::layoutPanel() {
  const QMargins safe = DeviceTraits::safeAreaInsets();
  const QRect area = rect().marginsRemoved(safe);
  if (m_style == Style::Alert) {
    const int w = qMin(kAlertWidth, area.width());
    const int h = m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
    m_panel->setGeometry(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
    return;
  }
  if (DeviceTraits::isPad() && m_source && m_source->window() == window()) {
    const int w = kPopoverWidth;
    const int h = m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
    const QRect source(m_source->mapTo(window(), QPoint(0, 0)), m_source->size());
    // Below the source when it fits, else above; kept inside the view.
    int y = source.bottom() + 1 + kSheetMargin;
    if (y + h > area.bottom()) y = source.top() - kSheetMargin - h;
    const int x = qBound(area.left() + kSheetMargin, source.center().x() - w / 2, area.right() - kSheetMargin - w);
    m_panel->setGeometry(x, qMax(area.top(), y), w, h);
    return;
  }
  const int w = area.width() - 2 * kSheetMargin;
  const int h = m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
  m_panel->setGeometry(area.left() + kSheetMargin, area.bottom() + 1 - kSheetMargin - h, w, h);
}

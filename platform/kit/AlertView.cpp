/*
 * Builds a screen that dims what it covers and holds a panel with a text block, a main button
 * layout and, for sheets, a separate cancel layout. addAction creates a button, puts it in one of
 * the two layouts according to isApart, records it in m_actions, and reapplies colours and layout.
 * triggerAction, reached by a click or by identifier, dismisses at most once and passes the
 * handler to dismiss. The panel's background is painted by this view as rounded rectangles around
 * the button and text geometries, with hairlines between actions. layoutPanel places the panel as
 * a centred alert, a pad popover beside its source, or a bottom sheet, and runs again on every
 * resize.
 */
#include "platform/kit/AlertView.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/TextColor.h"

namespace {

// An empty text hides its label, so a missing title or message takes no space.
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
    : m_titleText(title),
      m_messageText(message),
      m_style(style),
      m_panel(new QWidget(this)),
      m_texts(new QWidget(m_panel)),
      m_title(makeLabel(title, 17, style == Style::Alert, m_texts, "alertTitle")),
      m_message(makeLabel(message, 13, false, m_texts, "alertMessage")),
      m_buttons(new QVBoxLayout()),
      m_cancelButtons(new QVBoxLayout()) {
  setObjectName(style == Style::Alert ? "alertView" : "actionSheetView");
  setModalPresentationStyle(PresentationStyle::OverFullScreen);
  m_panel->setObjectName("alertPanel");
  auto* texts = new QVBoxLayout(m_texts);
  texts->setContentsMargins(16, 20, 16, 16);
  texts->setSpacing(4);
  texts->addWidget(m_title);
  texts->addWidget(m_message);
  // With both texts empty the text block is hidden, and painting then treats the top action as the
  // top of the main group.
  m_texts->setVisible(!title.isEmpty() || !message.isEmpty());
  auto* layout = new QVBoxLayout(m_panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_texts);
  m_buttons->setSpacing(0);
  layout->addLayout(m_buttons);
  m_cancelButtons->setSpacing(0);
  // The kSheetMargin gap above the cancel layout is what separates the two rounded groups of a
  // sheet.
  m_cancelButtons->setContentsMargins(0, kSheetMargin, 0, 0);
  layout->addLayout(m_cancelButtons);
  applyColors();
}

void AlertView::addAction(const QString& title, ActionStyle style, const QString& identifier, std::function<void()> handler) {
  auto* button = new QPushButton(title, m_panel);
  button->setObjectName(identifier);
  button->setFlat(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedHeight(m_style == Style::Alert ? kAlertActionHeight : kSheetActionHeight);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont font = button->font();
  font.setPixelSize(m_style == Style::Alert ? 17 : 20);
  // Cancel actions are bold in both styles, but only a sheet moves them apart.
  font.setBold(style == ActionStyle::Cancel);
  button->setFont(font);
  if (isApart(style)) {
    m_cancelButtons->addWidget(button);
  } else {
    m_buttons->addWidget(button);
  }
  // m_actions keeps insertion order and is what triggerAction, applyColors and paintEvent walk.
  m_actions.append(Action{identifier, style, std::move(handler), button});
  // Two actions of an alert sit side by side, as on the phone.
  const bool sideBySide = m_style == Style::Alert && m_actions.size() == 2;
  m_buttons->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // The lambda captures the identifier, not the button. With duplicate identifiers, triggerAction
  // runs the first matching action's handler.
  connect(button, &QPushButton::clicked, this, [this, identifier] { triggerAction(identifier); });
  applyColors();
  layoutPanel();
}

QStringList AlertView::actionIdentifiers() const {
  QStringList ids;
  // The cast gives the initializer list a single element type. Results follow layout order, the
  // main group then the cancel group: a sheet given Cancel and then Delete reports Delete before
  // Cancel.
  for (QBoxLayout* group : {m_buttons, static_cast<QBoxLayout*>(m_cancelButtons)}) {
    for (int i = 0; i < group->count(); ++i) {
      if (QWidget* button = group->itemAt(i)->widget()) ids.append(button->objectName());
    }
  }
  return ids;
}

bool AlertView::triggerAction(const QString& identifier) {
  for (const Action& action : m_actions) {
    if (action.identifier != identifier) continue;
    // Once any action has fired, later known identifiers return true without running anything,
    // while unknown ones still return false.
    if (m_triggered) return true;  // a second tap during the dismissal does nothing
    m_triggered = true;
    dismiss(true, action.handler);
    return true;
  }
  return false;
}

void AlertView::traitCollectionDidChange() {
  applyColors();
  update();
}

// Called from the constructor before any action exists, so at that point only the labels are
// coloured.
void AlertView::applyColors() {
  TextColor::set(m_title, SystemColors::color(SystemColor::Label));
  TextColor::set(m_message, SystemColors::color(SystemColor::Label));
  for (const Action& action : m_actions) {
    const SystemColor colour = action.style == ActionStyle::Destructive ? SystemColor::Red : SystemColor::Tint;
    TextColor::set(action.button, SystemColors::color(colour));
  }
}

QRect AlertView::groupRect(bool apart) const {
  QRect group;
  // The text block belongs to the main group only while it is visible. Geometries are in panel
  // coordinates and are shifted by the panel's position at the end.
  if (!apart && m_texts->isVisible()) group = m_texts->geometry();
  for (const Action& action : m_actions) {
    if (isApart(action.style) == apart) group = group.united(action.button->geometry());
  }
  // A group with nothing in it, such as a sheet without a cancel action, stays empty, and
  // paintEvent skips it.
  return group.translated(m_panel->pos());
}

void AlertView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Dims what the view covers.
  painter.fillRect(rect(), QColor(0, 0, 0, m_style == Style::Alert ? 51 : 102));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(SystemColors::color(SystemColor::SecondaryBackground));
  const int radius = m_style == Style::Alert ? kAlertCornerRadius : kSheetCornerRadius;
  for (bool apart : {false, true}) {
    const QRect group = groupRect(apart);
    if (!group.isEmpty()) painter.drawRoundedRect(QRectF(group), radius, radius);
  }
  // A hairline above every action that follows something in its group, and between two actions side
  // by side.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QColor separator = SystemColors::color(SystemColor::Separator);
  const QPoint origin = m_panel->pos();
  // The first action of the cancel group has nothing above it, so it gets no hairline.
  bool firstInCancelGroup = true;
  for (const Action& action : m_actions) {
    const QRect r = action.button->geometry().translated(origin);
    const bool apart = isApart(action.style);
    if (apart && firstInCancelGroup) {
      firstInCancelGroup = false;
      continue;
    }
    // Example: in a two-action alert with text, both buttons sit below the text and get a top
    // hairline. Without text, both tops equal the group's top, so neither gets one.
    const bool topOfMainGroup = !apart && !m_texts->isVisible() && r.top() == groupRect(false).top();
    // In a row, only the button whose left edge lies right of the group's left edge, that is the
    // second, gets a vertical hairline.
    if (m_buttons->direction() == QBoxLayout::LeftToRight && r.left() > groupRect(false).left()) {
      painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), separator);
    }
    if (!topOfMainGroup) painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), separator);
  }
}

void AlertView::resizeEvent(QResizeEvent* event) {
  // The base class handles the resize first; then the panel is placed in the new size.
  Screen::resizeEvent(event);
  layoutPanel();
}

void AlertView::layoutPanel() {
  // Insets come from DeviceTraits' single process-wide value, not from this window.
  const QMargins safe = DeviceTraits::safeAreaInsets();
  const QRect area = rect().marginsRemoved(safe);
  if (m_style == Style::Alert) {
    // Example: a 375 px wide area gives a 270 px panel, and a 200 px area gives 200 px.
    const int w = qMin(kAlertWidth, area.width());
    // heightForWidth accounts for word-wrapped labels. When it reports no height (zero or less),
    // the size hint's height is used instead.
    const int h = m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
    m_panel->setGeometry(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
    return;
  }
  // m_source is a QPointer, so a deleted source reads as null and the sheet falls back to the
  // bottom layout, as it also does when the source is in another window.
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
  // Example: a 375 px area gives a 359 px panel at left + 8, with its bottom edge 8 px above the
  // area's bottom.
  const int w = area.width() - 2 * kSheetMargin;
  const int h = m_panel->heightForWidth(w) > 0 ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
  m_panel->setGeometry(area.left() + kSheetMargin, area.bottom() + 1 - kSheetMargin - h, w, h);
}

/*
 * Shows a dimmed modal progress box after a delay, and closes it. The constructor makes only the
 * box and the bar. viewDidLoad fills the box with the message and either a spinner or the bar,
 * paintEvent draws the dimming and the box's rounded background, and resizeEvent keeps the box
 * centred. show presents the dialog after its delay, and close settles the dialog once: m_closed
 * stops a show that is still pending and makes every later close run its completion at once.
 */
#include "ui/shared/ProgressDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/TextColor.h"
#include "platform/runtime/Dispatch.h"
#include "ui/shared/CurrentValues.h"

// The bar is the dialog's child from the start: a dialog closed before it ever showed takes it along.
ProgressDialog::ProgressDialog(const QString& message, bool indeterminate)
    : m_message(message), m_indeterminate(indeterminate), m_box(new QWidget(this)), m_progressBar(new QProgressBar(this)) {
  setObjectName("progressDialog");
  setModalPresentationStyle(PresentationStyle::OverCurrentContext);
  m_progressBar->setObjectName("progressDialogBar");
  m_progressBar->setTextVisible(false);
  m_progressBar->setFixedHeight(kBarHeight);
  m_progressBar->setRange(0, 100);
  m_progressBar->setValue(0);
}

void ProgressDialog::viewDidLoad() {
  m_box->setObjectName("progressDialogBox");
  m_box->setFixedSize(kBoxWidth, kBoxHeight);

  auto* label = new QLabel(m_message, m_box);
  label->setObjectName("progressDialogMessage");
  label->setFont(configuredBoldSystemFont(kLabelFontSize));
  label->setWordWrap(true);

  const int inset = static_cast<int>(padding);
  // Indeterminate: the spinner sits left of the message, with a doubled left margin. The bar moves
  // into the box only to be hidden there.
  if (m_indeterminate) {
    auto* layout = new QHBoxLayout(m_box);
    layout->setContentsMargins(2 * inset, inset, inset, inset);
    layout->setSpacing(24);
    auto* spinner = new ActivityIndicator(ActivityIndicator::Size::Medium, m_box);
    spinner->setObjectName("progressDialogSpinner");
    spinner->startAnimating();
    layout->addWidget(spinner);
    layout->addWidget(label, 1);
    m_progressBar->setParent(m_box);
    m_progressBar->hide();
  } else {
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(inset, inset, inset, inset);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addWidget(m_progressBar);
  }
  // Colours are applied here because the message label exists only from this point on.
  traitCollectionDidChange();
}

void ProgressDialog::traitCollectionDidChange() {
  // Recolours every label found in the box, so a new appearance reaches the message without a
  // stored pointer to it.
  for (QLabel* label : m_box->findChildren<QLabel*>()) TextColor::set(label, SystemColors::color(SystemColor::Label));
  tintProgressBar();
  update();
}

void ProgressDialog::tintProgressBar() {
  // A thin rounded track with the filled part in the primary colour, as on a phone.
  const QColor track = SystemColors::color(SystemColor::Gray5);
  const QColor fill = CurrentValues::colour(ColorConfiguration::Role::Primary);
  const int radius = kBarHeight / 2;
  m_progressBar->setStyleSheet(
      QString("QProgressBar { border: none; border-radius: %1px; background: %2; }"
              "QProgressBar::chunk { border-radius: %1px; background: %3; }")
          .arg(radius)
          .arg(track.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
}

void ProgressDialog::show(QWidget* presenter, std::function<void()> completion, double delaySeconds) {
  QPointer<QWidget> target(presenter);
  // The delay is converted to milliseconds, so 0.5 s gives 500. Because target is a QPointer, a
  // presenter deleted during the delay reads as null and nothing is shown.
  Dispatch::after(qRound64(delaySeconds * 1000), this, [this, target, completion = std::move(completion)] {
    if (m_closed || !target) return;
    Presenter::present(target, this, true, completion);
  });
}

void ProgressDialog::close(std::function<void()> completion) {
  if (m_closed) {
    if (completion) completion();
    return;
  }
  m_closed = true;
  if (!presentingWidget()) {
    // Never came up (closed before its delay, or its presenter was busy): nothing to dismiss, but the
    // caller still gets its completion.
    if (completion) completion();
    deleteLater();
    return;
  }
  Presenter::dismiss(this, true, std::move(completion));
}

void ProgressDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Dims the presenting screen with black at 20% opacity, which is an alpha of 51 out of 255.
  painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.2 * 255)));
  // The box is drawn here so that its corners can be rounded.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(SystemColors::color(SystemColor::SecondaryBackground));
  painter.drawRoundedRect(QRectF(m_box->geometry()), 8, 8);
}

void ProgressDialog::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // Centres the fixed-size box: a 400 x 300 dialog places it at 50, 110.
  m_box->move((width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2);
}

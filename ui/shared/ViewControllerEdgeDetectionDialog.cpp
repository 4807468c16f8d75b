/*
 * Presents the scan hint over the current screen as a fixed-size card centred on a
 * half-transparent dark backdrop. viewDidLoad builds the labels, picture and close button from the
 * current configuration's hint, then applies colours and layout. The layout stacks title, message
 * and picture from the top and pins the close button to the bottom, letting the picture take the
 * height in between. The dialog paints the card and button backgrounds itself.
 */
#include "ui/shared/ViewControllerEdgeDetectionDialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "platform/kit/Appearance.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextColor.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"

namespace {

constexpr int kInset = 16;
constexpr int kMaxLabelHeight = 80;
constexpr int kCloseHeight = 42;
constexpr int kCornerRadius = 8;

// The hint of the current configuration's onboarding, or null.
const ScanHintPopup* currentPopup() {
  BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  Onboarding* onboarding = config ? config->onboarding() : nullptr;
  // Null if there is no scan configuration, it has no onboarding, or that has no scan hint.
  return onboarding ? onboarding->scanHintPopup() : nullptr;
}

bool hasText(const QString& text) { return !text.isEmpty(); }

}  // namespace

ViewControllerEdgeDetectionDialog::ViewControllerEdgeDetectionDialog() {
  setObjectName("edgeDetectionDialog");
  setModalPresentationStyle(PresentationStyle::OverCurrentContext);
}

void ViewControllerEdgeDetectionDialog::viewDidLoad() {
  const ScanHintPopup* popup = currentPopup();
  m_card = new QWidget(this);
  m_card->setObjectName("scanHintCard");
  // Without a hint every text is a null string, so each label or button is empty and its layout
  // slot collapses.
  m_titleLabel = new QLabel(popup ? popup->title : QString(), m_card);
  m_titleLabel->setObjectName("scanHintTitle");
  m_titleLabel->setWordWrap(true);
  m_titleLabel->setFont(configuredBoldSystemFont(18));
  m_messageLabel = new QLabel(popup ? popup->message : QString(), m_card);
  m_messageLabel->setObjectName("scanHintMessage");
  m_messageLabel->setWordWrap(true);
  m_messageLabel->setFont(configuredSystemFont(16));
  m_imageView = new ImageView(m_card);
  m_imageView->setObjectName("scanHintImage");
  m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
  if (popup) m_imageView->setImage(Helper::image(popup->imageSource));
  m_closeButton = new QPushButton(popup ? popup->closeButton : QString(), m_card);
  m_closeButton->setObjectName("closeScanHintButton");
  m_closeButton->setFont(configuredBoldSystemFont(16));
  m_closeButton->setFlat(true);
  m_closeButton->setFocusPolicy(Qt::NoFocus);
  connect(m_closeButton, &QPushButton::clicked, this, [this] { closeButtonTapped(m_closeButton); });
  // Colours and layout run only after the card exists, because both return early while it is null.
  traitCollectionDidChange();
  viewDidLayoutSubviews();
}

void ViewControllerEdgeDetectionDialog::viewDidLayoutSubviews() {
  if (!m_card) return;
  const int cardHeight = hasText(m_titleLabel->text()) ? kCardHeightWithTitle : kCardHeight;
  m_card->setGeometry((width() - kCardWidth) / 2, (height() - cardHeight) / 2, kCardWidth, cardHeight);
  const int inner = kCardWidth - 2 * kInset;
  // Labels grow to fit their wrapped text but stop at 80; an empty label takes no height.
  const int titleHeight = hasText(m_titleLabel->text()) ? qMin(kMaxLabelHeight, m_titleLabel->heightForWidth(inner)) : 0;
  m_titleLabel->setGeometry(kInset, kInset, inner, titleHeight);
  const int messageTop = hasText(m_titleLabel->text()) ? kInset + titleHeight + kInset : kInset;
  const int messageHeight =
      hasText(m_messageLabel->text()) ? qMin(kMaxLabelHeight, m_messageLabel->heightForWidth(inner)) : 0;
  m_messageLabel->setGeometry(kInset, messageTop, inner, messageHeight);
  // The close button: its title with 24 on either side, 42 high, 16 above the card's bottom.
  const int closeWidth = qMin(inner, m_closeButton->fontMetrics().horizontalAdvance(m_closeButton->text()) + 2 * 24);
  // Example with a title: 500 − 16 − 42 gives a close button top of 442.
  const int closeTop = cardHeight - kInset - kCloseHeight;
  m_closeButton->setGeometry((kCardWidth - closeWidth) / 2, closeTop, closeWidth, kCloseHeight);
  // With title 40 and message 60 high, the message starts at 72 and the picture at 148, taking 442
  // − 16 − 148 = 278 of height.
  const int imageTop = hasText(m_messageLabel->text()) ? messageTop + messageHeight + kInset
                                                      : kInset + titleHeight + kInset;
  m_imageView->setGeometry(kInset, imageTop, inner, qMax(0, closeTop - kInset - imageTop));
}

void ViewControllerEdgeDetectionDialog::traitCollectionDidChange() {
  if (!m_card) return;
  TextColor::set(m_titleLabel, SystemColors::color(SystemColor::Label));
  TextColor::set(m_messageLabel, SystemColors::color(SystemColor::Label));
  TextColor::set(m_closeButton, SystemColors::color(SystemColor::Tint));
  update();
}

void ViewControllerEdgeDetectionDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Dims everything behind the card at half opacity.
  painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.5 * 255)));
  if (!m_card) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(SystemColors::color(SystemColor::SecondaryBackground));
  // The card is a plain widget, so its rounded background is drawn here at its geometry.
  painter.drawRoundedRect(QRectF(m_card->geometry()), kCornerRadius, kCornerRadius);
  painter.setBrush(SystemColors::color(SystemColor::Fill));
  // The button's rectangle is in card coordinates and is moved by the card's position into the
  // dialog's.
  painter.drawRoundedRect(QRectF(m_closeButton->geometry().translated(m_card->pos())), kCornerRadius, kCornerRadius);
}

void ViewControllerEdgeDetectionDialog::closeButtonTapped(QObject*) {
  dismiss(true);
  // At once, not after the dismissal: the scan screen goes on while the dialog fades.
  if (onDoneBlock) onDoneBlock();
}

/*
 * Lays out an onboarding page by hand: the title is centred vertically in the widget, the picture
 * sits above it and the message below it, all as wide as the widget less the padding on each side.
 * configure fills the three views from a list item and lays them out at once. The colours follow
 * each appearance change.
 */
#include "ui/shared/PhotoPaymentOnboardingCell.h"

#include <QLabel>

#include "platform/kit/Appearance.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextColor.h"
#include "ui/public/VelunoraListItem.h"
#include "ui/shared/Helper.h"

namespace {

// Every label is centred, top-aligned and wrapping, so heightForWidth gives the height that
// resizeEvent places it with.
QLabel* centredLabel(QWidget* parent, const char* name, int pixelSize, bool bold) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

}  // namespace

PhotoPaymentOnboardingCell::PhotoPaymentOnboardingCell(QWidget* parent)
    : QWidget(parent),
      m_imageView(new ImageView(this)),
      m_titleLabel(centredLabel(this, "onboardingTitle", 20, true)),
      m_subtitleLabel(centredLabel(this, "onboardingMessage", 18, false)) {
  m_imageView->setObjectName("onboardingImage");
  m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
  applyColors();
  connect(&Appearance::instance(), &Appearance::changed, this, [this] { applyColors(); });
}

void PhotoPaymentOnboardingCell::applyColors() {
  TextColor::set(m_titleLabel, SystemColors::color(SystemColor::Label));
  TextColor::set(m_subtitleLabel, SystemColors::color(SystemColor::Gray));
}

void PhotoPaymentOnboardingCell::configure(const VelunoraListItem* item) {
  if (!item) return;
  m_titleLabel->setText(item->title);
  m_subtitleLabel->setText(item->message);
  m_imageView->setImage(Helper::image(item->image));
  // Lays out now, because new texts change the heights that heightForWidth reports even though the
  // widget's size stays the same.
  resizeEvent(nullptr);
}

void PhotoPaymentOnboardingCell::resizeEvent(QResizeEvent*) {
  const int pad = static_cast<int>(padding);
  const int w = qMax(0, width() - 2 * pad);
  const int titleHeight = m_titleLabel->heightForWidth(w);
  // For example, at height 400 with a title 30 high, the title starts at 185, the picture spans 33
  // to 153, and the message starts at 231.
  const int titleTop = (height() - titleHeight) / 2;
  m_titleLabel->setGeometry(pad, titleTop, w, titleHeight);
  m_imageView->setGeometry(pad, titleTop - pad - kImageHeight, w, kImageHeight);
  const int messageTop = titleTop + titleHeight + static_cast<int>(spacing);
  m_subtitleLabel->setGeometry(pad, messageTop, w, m_subtitleLabel->heightForWidth(w));
}

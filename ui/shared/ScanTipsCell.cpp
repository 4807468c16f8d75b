/*
 * Lays out a tip row by hand: a fixed 48-pixel picture at the left, centred vertically, with the
 * title and message in the column to its right. heightForWidth and resizeEvent both use textWidth,
 * so the height a layout asks for matches where the labels are placed. configure fills the views
 * and lays them out at once, and the text colours and painted background follow each appearance
 * change.
 */
#include "ui/shared/ScanTipsCell.h"

#include <QLabel>
#include <QPainter>

#include "platform/kit/Appearance.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextColor.h"
#include "ui/public/VelunoraListItem.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"

ScanTipsCell::ScanTipsCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_imgView(new ImageView(this)), m_titleLabel(new QLabel(this)), m_subtitleLabel(new QLabel(this)) {
  setObjectName(reuseIdentifier);
  m_imgView->setObjectName("scanTipsImage");
  m_imgView->setContentMode(ImageView::ContentMode::AspectFit);
  m_titleLabel->setObjectName("scanTipsTitle");
  m_titleLabel->setFont(configuredBoldSystemFont(16));
  m_titleLabel->setWordWrap(true);
  m_subtitleLabel->setObjectName("scanTipsMessage");
  m_subtitleLabel->setFont(configuredSystemFont(15));
  m_subtitleLabel->setWordWrap(true);
  applyColors();
  // The background is painted from the current colours, so the row must be repainted as well as
  // recoloured.
  connect(&Appearance::instance(), &Appearance::changed, this, [this] {
    applyColors();
    update();
  });
}

void ScanTipsCell::applyColors() {
  TextColor::set(m_titleLabel, SystemColors::color(SystemColor::Label));
  TextColor::set(m_subtitleLabel, SystemColors::color(SystemColor::SecondaryLabel));
}

void ScanTipsCell::configure(const VelunoraListItem* item) {
  if (!item) return;
  m_titleLabel->setText(item->title);
  m_subtitleLabel->setText(item->message);
  m_imgView->setImage(Helper::image(item->image));
  resizeEvent(nullptr);
}

int ScanTipsCell::textWidth(int width) const {
  // For example, a width of 375 leaves 375 - (16 + 48 + 24 + 16) = 271 for the texts; a row
  // narrower than 104 gets 0, not a negative width.
  return qMax(0, width - static_cast<int>(padding + kImageSide + horizontalSpacing + padding));
}

int ScanTipsCell::heightForWidth(int width) const {
  const int w = textWidth(width);
  const int texts = static_cast<int>(padding) + m_titleLabel->heightForWidth(w) + static_cast<int>(verticalSpacing) +
                    m_subtitleLabel->heightForWidth(w) + static_cast<int>(padding);
  // The picture, centred vertically, never reaches past the row.
  return qMax(texts, kImageSide + 2 * static_cast<int>(verticalSpacing));
}

void ScanTipsCell::resizeEvent(QResizeEvent*) {
  const int pad = static_cast<int>(padding);
  m_imgView->setGeometry(pad, (height() - kImageSide) / 2, kImageSide, kImageSide);
  const int left = pad + kImageSide + static_cast<int>(horizontalSpacing);
  const int w = textWidth(width());
  const int titleHeight = m_titleLabel->heightForWidth(w);
  m_titleLabel->setGeometry(left, pad, w, titleHeight);
  const int messageTop = pad + titleHeight + static_cast<int>(verticalSpacing);
  // The message takes whatever height remains above the bottom padding, and never less than 0.
  m_subtitleLabel->setGeometry(left, messageTop, w, qMax(0, height() - pad - messageTop));
}

void ScanTipsCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), SystemColors::color(SystemColor::SecondaryBackground));
}

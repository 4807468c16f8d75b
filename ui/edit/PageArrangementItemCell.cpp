/*
 * Builds and lays out one cell of the page arrangement grid. The constructor reads the current
 * scan configuration once to decide whether the page-number badge and the delete button are shown,
 * and applyColors styles the delete button. resizeEvent places the three children whenever the
 * cell's size changes. setPageNumber steps the badge font down until the text fits, and
 * loadThumbnail fills the image view from the core. A click on the delete button reaches the owner
 * only through the deleteItem callback.
 */
#include "ui/edit/PageArrangementItemCell.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/ImageView.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/PageEditConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"

PageArrangementItemCell::PageArrangementItemCell(QWidget* parent)
    : QWidget(parent), imageView(new ImageView(this)), textView(new QLabel(this)), deleteButton(new QPushButton(this)) {
  setObjectName("pageArrangementItemCell");
  imageView->setObjectName("pageArrangeThumbnail");
  imageView->setContentMode(ImageView::ContentMode::AspectFit);
  // The thumbnail and the badge let mouse events pass through, so presses on them reach the cell
  // underneath.
  imageView->setAttribute(Qt::WA_TransparentForMouseEvents);

  const BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  // With no configuration, or no page-edit part in it, both the badge and the delete button stay
  // hidden.
  const PageEditConfiguration* edit = config ? config->pageEditConfig() : nullptr;
  textView->setObjectName("pageArrangePageNumber");
  textView->setVisible(edit && edit->pageArrangementShowPageNumber);
  textView->setAttribute(Qt::WA_TransparentForMouseEvents);
  textView->setAlignment(Qt::AlignCenter);
  textView->setFont(configuredSystemFont(kBadgeFontSize));
  // An alpha of 179 out of 255 makes the black behind the white text about 70 percent opaque.
  textView->setStyleSheet(QString("QLabel { background-color: rgba(0, 0, 0, 179); color: white; border-radius: %1px; }")
                              .arg(pageNumberCornerRadius));

  deleteButton->setObjectName("deletePageArrangeButton");
  deleteButton->setVisible(edit && edit->pageArrangementShowDeleteButton);
  // The cross drawn white on the error colour, as a template image in the button's tint.
  deleteButton->setIcon(QIcon(QPixmap::fromImage(Helper::image("cross").withTemplateRendering().rendered(Qt::white))));
  deleteButton->setIconSize(QSize(16, 16));  // content insets of 6 inside 28
  connect(deleteButton, &QPushButton::clicked, this, &PageArrangementItemCell::deleteButtonClicked);
  applyColors();
}

void PageArrangementItemCell::applyColors() {
  // Half the 28-pixel side (14) is used as the corner radius, which turns the square button into a
  // circle. HexArgb keeps the alpha of the configured error colour.
  deleteButton->setStyleSheet(QString("QPushButton { background-color: %1; border: none; border-radius: %2px; }")
                                  .arg(CurrentValues::colour(ColorConfiguration::Role::Error).name(QColor::HexArgb))
                                  .arg(deleteButtonSize / 2));
}

void PageArrangementItemCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  imageView->setGeometry(rect());
  // The badge is 50 by 22, centred horizontally and 8 above the bottom edge. In a 100 by 140 cell
  // it lands at x 25 and y 110.
  const int badgeWidth = static_cast<int>(textViewWidth);
  const int badgeHeight = static_cast<int>(pageNumberHeight);
  textView->setGeometry((width() - badgeWidth) / 2, height() - static_cast<int>(pageNumberBottomSpacing) - badgeHeight,
                        badgeWidth, badgeHeight);
  const int side = static_cast<int>(deleteButtonSize);
  // The button sits flush with the cell's top and right edges.
  deleteButton->setGeometry(width() - side, 0, side, side);
}

void PageArrangementItemCell::setPageNumber(uint32_t pageNumber, int pageCount) {
  const QString text = QString("%1 / %2").arg(pageNumber).arg(pageCount);
  // Shrinks to fit the badge, down to size 9 ("1000 / 1000").
  const int room = static_cast<int>(textViewWidth - pageNumberWidthPadding);
  double size = kBadgeFontSize;
  while (size > kBadgeMinimumFontSize && QFontMetricsF(configuredSystemFont(size)).horizontalAdvance(text) > room) size -= 1;
  textView->setFont(configuredSystemFont(size));
  textView->setText(text);
}

void PageArrangementItemCell::loadThumbnail(uint32_t pageNumber) {
  CoreBytes jpeg;
  QImage thumbnail;
  // Three checks can fail: the core call (which takes the page as an int), a size beyond int
  // (loadFromData takes an int length), or the JPEG decode. All three take the same traced path.
  if (!CoreApi::current().libGetStampJPG(static_cast<int>(pageNumber), &jpeg) || jpeg.size() > INT32_MAX ||
      !thumbnail.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG")) {
    CoreApi::current().libWriteTrace(3, "ViewControllerPageArrangement libGetStampJPG(" + std::to_string(pageNumber) + ") failed");
    return;
  }
  imageView->setImage(Image(thumbnail));
}

void PageArrangementItemCell::deleteButtonClicked() {
  // While the callback is unset, a click does nothing.
  if (deleteItem) deleteItem();
}

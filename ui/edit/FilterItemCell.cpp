/*
 * Builds a filter-strip cell from an image view, a wrapped title label and an activity indicator,
 * and animates two things on it: the border colour between the selected and unselected colours,
 * and a fade-in of the preview. loadPreview hides the image through its opacity effect, asks the
 * core for the preview path on a worker when the item has none cached, and hands the path back to
 * the main queue. There showPreview sets the image, stops the indicator and fades the image in.
 * The one border animation is reused, so a new selection change stops the running one.
 */
#include "ui/edit/FilterItemCell.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVariantAnimation>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/ImageView.h"
#include "platform/runtime/Dispatch.h"
#include "ui/edit/FilterItem.h"
#include "ui/shared/CurrentValues.h"

namespace {

constexpr double kLabelFontSize = 12;

}  // namespace

FilterItemCell::FilterItemCell(QWidget* parent)
    : QWidget(parent), imageView(new ImageView(this)), label(new QLabel(this)),
      unselectedColor(SystemColors::color(SystemColor::Gray)),
      activityIndicator(new ActivityIndicator(ActivityIndicator::Size::Medium, this)),
      m_imageOpacity(new QGraphicsOpacityEffect(imageView)), m_borderChange(new QVariantAnimation(this)) {
  activityIndicator->setHidesWhenStopped(true);
  activityIndicator->setColor(QColor(0, 0, 0, 115));
  imageView->setContentMode(ImageView::ContentMode::AspectFill);
  imageView->setBorder(unselectedColor, borderWidth);
  imageView->setGraphicsEffect(m_imageOpacity);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFont(configuredSystemFont(kLabelFontSize));
  m_borderChange->setDuration(kBorderMs);
  m_borderChange->setEasingCurve(QEasingCurve::InOutQuad);
  // Each animation step repaints the border in the interpolated colour at the fixed width.
  connect(m_borderChange, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& colour) { imageView->setBorder(colour.value<QColor>(), borderWidth); });
}

void FilterItemCell::resizeEvent(QResizeEvent*) {
  const int pad = static_cast<int>(padding);
  imageView->setGeometry(pad, pad, width() - 2 * pad, kImageHeight);
  // At most two lines of the title below the image.
  const int lines = 2 * label->fontMetrics().lineSpacing();
  // The height is the smaller of two title lines and the space left below the image; with padding
  // 8 and a cell 160 high, 160 - 8 - 128 = 24 limits it.
  label->setGeometry(pad, pad + kImageHeight, width() - 2 * pad, std::min(lines, height() - pad - (pad + kImageHeight)));
  activityIndicator->move((width() - activityIndicator->width()) / 2, (height() - activityIndicator->height()) / 2);
}

void FilterItemCell::updateBorder(bool animated) {
  const QColor target = mSelected ? CurrentValues::colour(ColorConfiguration::Role::Secondary) : unselectedColor;
  m_borderChange->stop();
  // Without animation, or when the border already shows the target, the colour is set directly and
  // no animation runs.
  if (!animated || imageView->borderColor() == target) {
    imageView->setBorder(target, borderWidth);
    return;
  }
  // From the colour shown now, also when an earlier change is half-way.
  m_borderChange->setStartValue(imageView->borderColor());
  m_borderChange->setEndValue(target);
  m_borderChange->start();
}

void FilterItemCell::applyLabelColour() {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, SystemColors::color(SystemColor::Label));
  label->setPalette(palette);
}

void FilterItemCell::loadPreview(const std::shared_ptr<FilterItem>& item) {
  m_imageOpacity->setOpacity(0);
  Dispatch::global([cell = Dispatch::Context(this), item] {
    if (item->imagePath().isEmpty()) {
      const auto path = CoreApi::current().libGetFilterPreviewImage(static_cast<int>(item->filter));
      // A missing or empty path is traced and not stored, so the next load asks the core again;
      // the main queue still gets the empty path and shows no image.
      if (path && !path->empty()) {
        item->setImagePath(QString::fromStdString(*path));
      } else {
        CoreApi::current().libWriteTrace(3, "ViewControllerFilter libGetFilterPreviewImage returned empty image path");
      }
    }
    Dispatch::main(cell, [cell, path = item->imagePath()] { static_cast<FilterItemCell*>(cell.data())->showPreview(path); });
  });
}

void FilterItemCell::showPreview(const QString& path) {
  imageView->setImage(path.isEmpty() ? Image() : Image(QImage(path)));
  activityIndicator->stopAnimating();
  auto* fade = new QVariantAnimation(this);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setDuration(kFadeMs);
  connect(fade, &QVariantAnimation::valueChanged, m_imageOpacity, [this](const QVariant& v) { m_imageOpacity->setOpacity(v.toDouble()); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

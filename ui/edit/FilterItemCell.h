// A cell of the filter strip: the preview, bordered in the secondary colour when selected and in grey
// otherwise, with the filter's title below it and a small indicator while the preview renders. Main
// thread, except that the preview renders on a worker.
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class ActivityIndicator;
class FilterItem;
class ImageView;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

class FilterItemCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kImageHeight = 120;
  static constexpr int kFadeMs = 300;
  static constexpr int kBorderMs = 200;

  explicit FilterItemCell(QWidget* parent = nullptr);

  ImageView* const imageView;
  QLabel* const label;
  const double padding = 8;
  const double borderWidth = 3;
  const QColor unselectedColor;
  ActivityIndicator* const activityIndicator;
  bool mSelected = false;

  // Shows item's preview, rendering it by the core first when it has none yet.
  void loadPreview(const std::shared_ptr<FilterItem>& item);
  // The border in the colour mSelected asks for: at once, or passing over to it in kBorderMs.
  void updateBorder(bool animated = false);
  // The title in the label colour of the appearance in force.
  void applyLabelColour();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showPreview(const QString& path);

  QGraphicsOpacityEffect* m_imageOpacity;
  QVariantAnimation* m_borderChange;
};

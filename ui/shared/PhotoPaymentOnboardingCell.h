// One page of the introduction: a picture 120 high above a bold title centred vertically and the
// message below it. Main thread only.
#pragma once

#include <QWidget>

class ImageView;
class QLabel;
class VelunoraListItem;

class PhotoPaymentOnboardingCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kImageHeight = 120;

  explicit PhotoPaymentOnboardingCell(QWidget* parent = nullptr);

  void configure(const VelunoraListItem* item);

  ImageView* imageView() const { return m_imageView; }
  QLabel* titleLabel() const { return m_titleLabel; }
  QLabel* subtitleLabel() const { return m_subtitleLabel; }

  const double spacing = 16;
  const double padding = 32;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyColors();

  ImageView* m_imageView;
  QLabel* m_titleLabel;
  QLabel* m_subtitleLabel;
};

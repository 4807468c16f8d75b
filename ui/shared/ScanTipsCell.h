// One row of the scan tips and of the no-result screen's tips: a 48 x 48 picture centred vertically at
// the leading edge, a bold title and a message below it, both wrapping; the row is as tall as its
// texts need. Main thread only.
#pragma once

#include <QWidget>

class ImageView;
class QLabel;
class VelunoraListItem;

class ScanTipsCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kImageSide = 48;

  explicit ScanTipsCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

  // Texts and picture of item (Helper::image of its name; empty when the library has none).
  void configure(const VelunoraListItem* item);

  ImageView* imgView() const { return m_imgView; }
  QLabel* titleLabel() const { return m_titleLabel; }
  QLabel* subtitleLabel() const { return m_subtitleLabel; }

  const double horizontalSpacing = 24;
  const double verticalSpacing = 8;
  const double padding = 16;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int textWidth(int width) const;
  void applyColors();

  ImageView* m_imgView;
  QLabel* m_titleLabel;
  QLabel* m_subtitleLabel;
};

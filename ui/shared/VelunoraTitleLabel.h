// The navigation bar's title: bold, up to four centred lines, shrinking to fit down to 9/17 of its
// size unless the text configuration fixes the title size. Main thread only.
#pragma once

#include <QColor>
#include <QLabel>

class VelunoraTitleLabel : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kMaxLines = 4;

  explicit VelunoraTitleLabel(bool setForIpad);

  // The text shrinks to fit the width down to this factor of the font size; 1 when it never shrinks.
  double minimumScaleFactor() const { return m_minimumScale; }
  // The font the text is drawn in at the current width.
  QFont fittedFont() const;
  // The label's own width but at most the given width, and the given height.
  QSize sizeThatFits(QSize size) const;

  const double defaultFontSize = 17;
  const double topInset = 0;
  const double leftInset = 8;
  const double rightInset = 8;
  const double bottomInset = 0;
  const bool setForIpad;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyColours();

  double m_minimumScale = 1;
};

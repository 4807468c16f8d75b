// A word-wrapped label whose text shrinks to fit: drawn at the largest size, down to a minimum factor of
// its font's size, at which it fits the label's width within a number of lines and within the label's
// height. A word wider than the label makes the text smaller rather than being cut. Main thread only.
#pragma once

#include <QFont>
#include <QLabel>

class ShrinkToFitLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ShrinkToFitLabel(const QString& text = QString(), QWidget* parent = nullptr);

  // The text shrinks down to this factor of the font size: 1 never shrinks, 0 shrinks as far as needed.
  double minimumScaleFactor() const { return m_minimumScale; }
  void setMinimumScaleFactor(double factor);
  // The lines the text may take; 0 for as many as the label's height holds.
  int maximumLines() const { return m_maximumLines; }
  void setMaximumLines(int lines);
  // The font the text is drawn in at the current size.
  QFont fittedFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double m_minimumScale = 1;
  int m_maximumLines = 0;
};

// The navigation bar's title: bold, up to four centred lines, shrinking to fit down to 9/17 of its
// size unless the text configuration fixes the title size. Main thread only.
#pragma once

#include <QColor>

#include "ui/shared/ShrinkToFitLabel.h"

class VelunoraTitleLabel : public ShrinkToFitLabel {
  Q_OBJECT
 public:
  static constexpr int kMaxLines = 4;

  explicit VelunoraTitleLabel(bool setForIpad);

  // The label's own width but at most the given width, and the given height.
  QSize sizeThatFits(QSize size) const;
  // The text on one line: the bar narrows the label when it has less room, and only then does the
  // text wrap or shrink (a word-wrapping label's own hint wraps a title of some length early).
  QSize sizeHint() const override;

  const double defaultFontSize = 17;
  const double topInset = 0;
  const double leftInset = 8;
  const double rightInset = 8;
  const double bottomInset = 0;
  const bool setForIpad;

 private:
  void applyColours();
};

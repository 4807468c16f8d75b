// A button with an icon above a caption (the scan and edit screens' bar buttons), optionally with a
// rounded border. The owning screen colours it (applyTintColor, setSelectedColors). Main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QPointer>

#include <optional>

class ImageView;
class QLabel;
class QVBoxLayout;

class ButtonImageAboveText : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kBorderRadius = 5;
  static constexpr int kCaptionFontSize = 12;

  ButtonImageAboveText(bool border, QMargins stackInsets, const QColor& colorTint, const QColor& colorSelected);

  // The library's (else the host's) image of that name as a template; a null name hides the icon for
  // good, an unknown name leaves it empty.
  void setIcon(const QString& name);
  // A null or empty text hides the caption.
  void setText(const QString& text);
  void setSelectedColors(bool selected);
  void applyTintColor();

  ImageView* imgView() const { return m_imgView; }
  QLabel* label() const { return m_label; }
  bool hasBorder() const { return m_border; }
  QColor borderColour() const { return m_borderColour; }

  QColor colorTint;
  std::optional<QColor> colorSelected;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tint(const QColor& colour);

  const bool m_border;
  QColor m_borderColour;
  ImageView* m_imgView;
  QLabel* m_label;
};

// The base of the two themed text buttons (PrimaryButton, SecondaryButton): corner radius 8, content
// insets 8/16, the system font at 15 points, unlimited title lines; the title always goes to the normal
// state. An image and a title are spaced by imageSpacing, split between them as the spacing helper says.
// Colours follow the current colour configuration and are re-applied on an appearance change. Main
// thread only.
#pragma once

#include <QAbstractButton>
#include <QMap>
#include <QMarginsF>

#include "platform/kit/Image.h"

class ThemedButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class State { Normal, Highlighted, Disabled, Selected };
  static constexpr int kCornerRadius = 8;
  static constexpr QMargins kContentInsets{16, 8, 16, 8};  // left, top, right, bottom
  // The platform's button title, as on the phone: not the host's application font, which on a desktop
  // is a third smaller than the phone's.
  static constexpr double kTitleFontSize = 15;

  // Sets the normal-state title, whatever state is passed; a null title clears it.
  void setTitle(const QString& title, State state = State::Normal);
  QString title() const { return text(); }
  // A null image clears the state's image.
  void setImage(const Image& image, State state = State::Normal);
  Image image(State state) const { return m_images.value(state); }
  // The spacing applied last between image and title.
  double spacing() const { return m_spacing; }
  QMarginsF imageEdgeInsets() const { return m_imageInsets; }
  QMarginsF titleEdgeInsets() const { return m_titleInsets; }
  QSize sizeHint() const override;

  const double padding = 8;
  const double imageSpacing = 16;

 protected:
  ThemedButton();
  virtual void applyColours() = 0;
  void paintEvent(QPaintEvent* event) override;

  QColor m_background;  // invalid: none
  QColor m_titleColour;
  bool m_bordered = false;

 private:
  void applySpacing(double spacing);
  Image currentImage() const;

  QMap<State, Image> m_images;
  double m_spacing = 0;
  QMarginsF m_imageInsets;
  QMarginsF m_titleInsets;
};

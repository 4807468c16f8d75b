// A switch with a caption 16 points behind it, both vertically centred. The accessibility identifier
// belongs to the switch. Main thread only.
#pragma once

#include <QWidget>

class QLabel;
class Switch;

class LabeledUISwitch : public QWidget {
  Q_OBJECT
 public:
  explicit LabeledUISwitch(const QString& caption);

  Switch* toggleSwitch() const { return m_switch; }
  QLabel* label() const { return m_label; }
  QString accessibilityIdentifier() const;
  void setAccessibilityIdentifier(const QString& identifier);
  // A tap anywhere on the view toggles the switch.
  Q_INVOKABLE void handleTap();
  QSize sizeHint() const override;

  const double defaultFontSize = 17;
  const double labelSpacing = 16;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Switch* m_switch;
  QLabel* m_label;
};

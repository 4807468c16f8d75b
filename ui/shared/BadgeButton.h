// The scan screen's finish button: a ButtonImageAboveText with a page-count badge centred on its top
// right corner. Half the badge lies outside the button, where Qt clips a child, so the badge is a
// sibling above the button in the button's parent, kept on the corner as the button moves, resizes,
// shows and hides. Main thread only.
#pragma once

#include <QFont>
#include <QPointer>

#include <cstdint>
#include <optional>

#include "ui/shared/ButtonImageAboveText.h"

class QLabel;

class BadgeButton : public ButtonImageAboveText {
  Q_OBJECT
 public:
  static constexpr int kMinBadgeSide = 18;

  BadgeButton(bool border, QMargins stackInsets);
  ~BadgeButton() override;

  // Shows text in the badge, centred on the top right corner; a null text hides it.
  void updateBadge(const QString& text);
  // The badge, a child of the button's parent (of the button itself while it has no parent).
  QLabel* badgeLabel() const { return m_badgeLabel; }
  std::optional<int64_t> badge;

  const QColor badgeBackgroundColor = Qt::red;
  const QColor badgeTextColor = Qt::white;
  const QFont badgeFont;

 protected:
  bool event(QEvent* event) override;

 private:
  void placeBadge();

  QPointer<QLabel> m_badgeLabel;
  bool m_badgeShown = false;
};

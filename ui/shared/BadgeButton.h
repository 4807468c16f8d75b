// The scan screen's finish button: a ButtonImageAboveText with a page-count badge centred on its top
// right corner. Main thread only.
#pragma once

#include <QFont>

#include <cstdint>
#include <optional>

#include "ui/shared/ButtonImageAboveText.h"

class QLabel;

class BadgeButton : public ButtonImageAboveText {
  Q_OBJECT
 public:
  static constexpr int kMinBadgeSide = 18;

  BadgeButton(bool border, QMargins stackInsets);

  // Shows text in the badge, centred on the top right corner; a null text hides it.
  void updateBadge(const QString& text);
  QLabel* badgeLabel() const { return m_badgeLabel; }
  std::optional<int64_t> badge;

  const QColor badgeBackgroundColor = Qt::red;
  const QColor badgeTextColor = Qt::white;
  const QFont badgeFont;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBadge();

  QLabel* m_badgeLabel;
};

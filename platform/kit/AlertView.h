// Alerts and action sheets as overlays inside the window: a title, a message and actions, each action a
// button whose objectName is its identifier ("errorOkAction", ...). An alert is centred; a sheet sits
// at the bottom, or on a pad next to its source widget (the popover). As on the phone the panel is
// rounded, hairlines part the actions, actions are drawn in the tint colour (destructive ones red,
// cancel ones bold), an alert with two actions sets them side by side and a sheet's cancel action
// sits apart below the others. Tapping an action dismisses the
// view and then runs the action's handler. Present it like any screen (over the full screen, the
// presenter stays). Main thread only.
#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>

#include "platform/kit/Screen.h"

class QLabel;
class QPushButton;
class QBoxLayout;
class QVBoxLayout;

class AlertView : public Screen {
  Q_OBJECT
 public:
  enum class Style { Alert, ActionSheet };
  enum class ActionStyle { Default, Cancel, Destructive };

  static constexpr int kAlertWidth = 270;
  static constexpr int kPopoverWidth = 304;
  static constexpr int kSheetMargin = 8;
  static constexpr int kAlertCornerRadius = 14;
  static constexpr int kSheetCornerRadius = 13;
  static constexpr int kAlertActionHeight = 44;
  static constexpr int kSheetActionHeight = 57;

  AlertView(const QString& title, const QString& message, Style style);

  void addAction(const QString& title, ActionStyle style, const QString& identifier, std::function<void()> handler = {});
  // Where a sheet points on a pad: the sender's rectangle.
  void setSourceWidget(QWidget* source) { m_source = source; }

  QString alertTitle() const { return m_titleText; }
  QString message() const { return m_messageText; }
  Style style() const { return m_style; }
  QStringList actionIdentifiers() const;
  // Dismisses the view (animated), then runs the action's handler. False for an unknown identifier.
  bool triggerAction(const QString& identifier);
  // The panel holding title, message and buttons (and a sheet's cancel group below them).
  QWidget* panel() const { return m_panel; }

 protected:
  void traitCollectionDidChange() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Action {
    QString identifier;
    ActionStyle style;
    std::function<void()> handler;
    QPushButton* button;
  };

  void layoutPanel();
  void applyColors();
  bool isApart(ActionStyle style) const { return m_style == Style::ActionSheet && style == ActionStyle::Cancel; }
  // The rounded groups in this view's coordinates: the main group and a sheet's cancel group.
  QRect groupRect(bool apart) const;

  const QString m_titleText;
  const QString m_messageText;
  const Style m_style;
  QWidget* m_panel;
  QWidget* m_texts;
  QLabel* m_title;
  QLabel* m_message;
  QBoxLayout* m_buttons;
  QVBoxLayout* m_cancelButtons;
  QList<Action> m_actions;
  QPointer<QWidget> m_source;
  bool m_triggered = false;
};

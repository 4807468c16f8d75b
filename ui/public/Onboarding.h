// The content of the paged introduction shown once before a camera scan or photo payment starts, and
// of the one-time edge-detection hint (scanHintPopup). Both are marked as shown in the user defaults;
// reset clears the marks. Without items there is no introduction. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/public/ScanHintPopup.h"
#include "ui/public/VelunoraButton.h"
#include "ui/public/VelunoraListItem.h"

class NavigationControllerVelunora;

class Onboarding : public QObject {
  Q_OBJECT
  Q_PROPERTY(VelunoraListItems items READ items WRITE setItems)
  Q_PROPERTY(VelunoraButton* buttonNext READ buttonNext WRITE setButtonNext)
  Q_PROPERTY(VelunoraButton* buttonFinish READ buttonFinish WRITE setButtonFinish)
  Q_PROPERTY(VelunoraButton* buttonSkip READ buttonSkip WRITE setButtonSkip)
  Q_PROPERTY(VelunoraButton* buttonBack READ buttonBack WRITE setButtonBack)
  Q_PROPERTY(ScanHintPopup* scanHintPopup READ scanHintPopup WRITE setScanHintPopup)
 public:
  // No items and no back button; next, finish and skip buttons titled with the localized "Next",
  // "LetsGo" and "Skip"; a new hint popup.
  Q_INVOKABLE explicit Onboarding(QObject* parent = nullptr);

  // Six introduction pages; built once.
  static const VelunoraListItems& defaultItems();
  // Seven pages: the first five of defaultItems, one on payment QR codes, then the last; built once.
  static const VelunoraListItems& defaultItemsPhotoPayment();

  // Clears the shown mark of the introduction (onboarding) and of the edge-detection hint
  // (scanHintPopup), so that each appears again.
  Q_INVOKABLE void reset(bool onboarding, bool scanHintPopup);

  // Library-internal: presents the introduction over the key window's top-most screen when it has items
  // and was not shown yet, marks it shown and returns true; closing it presents flow (presentOnTop).
  bool showIfNeeded(NavigationControllerVelunora* flow);

  VelunoraListItems items() const { return m_items.items(); }
  void setItems(const VelunoraListItems& items) { m_items.set(this, items); }
  // Null is ignored for next, finish and skip: those buttons are never absent.
  VelunoraButton* buttonNext() const { return m_buttonNext; }
  void setButtonNext(VelunoraButton* button);
  VelunoraButton* buttonFinish() const { return m_buttonFinish; }
  void setButtonFinish(VelunoraButton* button);
  VelunoraButton* buttonSkip() const { return m_buttonSkip; }
  void setButtonSkip(VelunoraButton* button);
  // Null: no back button.
  VelunoraButton* buttonBack() const { return m_buttonBack; }
  void setButtonBack(VelunoraButton* button);
  // Null: no edge-detection hint.
  ScanHintPopup* scanHintPopup() const { return m_scanHintPopup; }
  void setScanHintPopup(ScanHintPopup* popup);

 private:
  // The user-defaults key that marks the introduction as shown.
  const QString ONBOARDING_SHOWN_KEY = QStringLiteral("OnboardingShown");

  ListItemsField m_items;
  QPointer<VelunoraButton> m_buttonNext;
  QPointer<VelunoraButton> m_buttonFinish;
  QPointer<VelunoraButton> m_buttonSkip;
  QPointer<VelunoraButton> m_buttonBack;
  QPointer<ScanHintPopup> m_scanHintPopup;
};

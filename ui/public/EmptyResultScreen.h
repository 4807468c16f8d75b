// The content of the screen a photo payment shows when it found no usable payment data: a title, tips
// for a better photo and the button that repeats the scan. Texts are QStrings where a null string is
// absent. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/public/VelunoraButton.h"
#include "ui/public/VelunoraListItem.h"

class EmptyResultScreen : public QObject {
  Q_OBJECT
  Q_PROPERTY(VelunoraListItems items READ items WRITE setItems)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(VelunoraButton* repeatButton READ repeatButton WRITE setRepeatButton)
 public:
  // Lists defaultItems, titled with the localized "RecognizedInfo"; the repeat button is titled with
  // the localized "RepeatScan" and has no icon.
  Q_INVOKABLE explicit EmptyResultScreen(QObject* parent = nullptr);

  // Five tips: light, a flat page, page detection, one page at a time and payment QR codes; built once.
  static const VelunoraListItems& defaultItems();

  VelunoraListItems items() const { return m_items.items(); }
  void setItems(const VelunoraListItems& items) { m_items.set(this, items); }
  VelunoraButton* repeatButton() const { return m_repeatButton; }
  // A null button is ignored: the repeat button is never absent.
  void setRepeatButton(VelunoraButton* button);

  QString title;

 private:
  ListItemsField m_items;
  QPointer<VelunoraButton> m_repeatButton;
};

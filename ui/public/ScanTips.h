// The content of the scan-tips screen: the tips and the bar button that opens it. A scan configuration
// without scan tips offers no such button. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "ui/public/VelunoraButton.h"
#include "ui/public/VelunoraListItem.h"

class ScanTips : public QObject {
  Q_OBJECT
  Q_PROPERTY(VelunoraListItems items READ items WRITE setItems)
  Q_PROPERTY(VelunoraButton* toolbarItem READ toolbarItem WRITE setToolbarItem)
 public:
  // Lists defaultItems; the bar button has no title and the icon "help".
  Q_INVOKABLE explicit ScanTips(QObject* parent = nullptr);

  // The library's tips on light, a flat page, page detection and one page at a time; built once.
  static const VelunoraListItems& defaultItems();
  // defaultItems and a tip on payment QR codes; built once.
  static const VelunoraListItems& defaultItemsPhotoPayment();

  VelunoraListItems items() const { return m_items.items(); }
  void setItems(const VelunoraListItems& items) { m_items.set(this, items); }
  VelunoraButton* toolbarItem() const { return m_toolbarItem; }
  // A null button is ignored: the bar button is never absent.
  void setToolbarItem(VelunoraButton* button);

 private:
  ListItemsField m_items;
  QPointer<VelunoraButton> m_toolbarItem;
};

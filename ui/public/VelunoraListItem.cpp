#include "ui/public/VelunoraListItem.h"

#include "ui/public/Bundle.h"

VelunoraListItems sharedListItems(std::initializer_list<ListItemKeys> entries) {
  static QObject* owner = new QObject();  // never destroyed: the shared lists live for the process
  VelunoraListItems items;
  for (const ListItemKeys& entry : entries) {
    items.append(new VelunoraListItem(entry.image, Bundle::localizedString(entry.titleKey),
                                      Bundle::localizedString(entry.messageKey), owner));
  }
  return items;
}

VelunoraListItems ListItemsField::items() const {
  VelunoraListItems live;
  for (const QPointer<VelunoraListItem>& item : m_items) {
    if (item) live.append(item);
  }
  return live;
}

void ListItemsField::set(QObject* holder, const VelunoraListItems& items) {
  m_items.clear();
  for (VelunoraListItem* item : items) {
    if (!item) continue;
    if (!item->parent()) item->setParent(holder);
    m_items.append(item);
  }
}

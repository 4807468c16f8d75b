/*
 * Reading drops items deleted elsewhere; setting skips nulls and makes the holder the parent of
 * each parentless item, so it is deleted with the holder.
 */
#include "ui/public/VelunoraListItem.h"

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

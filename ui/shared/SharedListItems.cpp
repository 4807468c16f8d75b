/*
 * Builds one list item for each key entry, in order, looking up the title and message now, so
 * later language changes do not reach the built items.
 */
#include "ui/shared/SharedListItems.h"

#include "ui/shared/Bundle.h"

VelunoraListItems sharedListItems(std::initializer_list<ListItemKeys> entries) {
  static QObject* owner = new QObject();  // never destroyed: the shared lists live for the process
  VelunoraListItems items;
  for (const ListItemKeys& entry : entries) {
    items.append(new VelunoraListItem(entry.image, Bundle::localizedString(entry.titleKey),
                                      Bundle::localizedString(entry.messageKey), owner));
  }
  return items;
}

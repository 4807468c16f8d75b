/*
 * Strips everything up to the last "::" from the Qt class name; a name without a namespace comes
 * back unchanged.
 */
#include "ui/shared/ScreenClass.h"

#include <QMetaObject>
#include <QObject>

QString screenClass(const QObject* screen) {
  const QString name = QString::fromLatin1(screen->metaObject()->className());
  const qsizetype colons = name.lastIndexOf("::");
  return colons < 0 ? name : name.mid(colons + 2);
}

#include "platform/kit/LibraryFolder.h"

#include <QDir>
#include <QStandardPaths>

QString LibraryFolder::path() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty()) return folder;
  // A phone's library folder always exists; here it is made on first use (the core makes only the
  // last level of its data folder).
  QDir().mkpath(folder);
  return QDir::cleanPath(folder);
}

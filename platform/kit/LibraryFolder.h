// The application's library folder in the user domain, where the core keeps its data folder
// ("Velunora" beneath it): Qt's writable application-data location (XDG_DATA_HOME on Linux). Any thread.
#pragma once

#include <QString>

class LibraryFolder {
 public:
  // The folder's path without a trailing separator, made when missing; empty when the platform reports
  // none.
  static QString path();
};

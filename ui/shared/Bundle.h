// The library's resource bundle, built into the library as Qt resources under ":/velunora":
//   strings/<language>.json  one text table per language, key -> text
//   images/<name>.svg|png     icons and list images (name@2x.png for a ratio of 2)
//   data/<file>               files copied into the data folder at start-up ("model.onnx", ...)
// Texts come only from the library; images from the library first, then from the folders the host
// registered. Main thread, except installDataFile (any thread).
#pragma once

#include <QString>
#include <QStringList>

#include "platform/kit/Image.h"

class Bundle {
 public:
  // The text of key in the user's preferred language (English when no table fits); the key itself
  // when the table lacks it.
  static QString localizedString(const QString& key);
  // The localized format of key with its one integer placeholder (%d, %i, %ld or %lld) filled in.
  static QString localizedFormat(const QString& key, long long value);
  // Fills the first integer placeholder of format with value; "%%" gives "%". Other conversions are
  // left as they stand, so a text can never read arguments that are not there.
  static QString formatInteger(const QString& format, long long value);

  // The library's image of that name, or a null image.
  static Image libraryImage(const QString& name);
  // The host's image of that name from its registered folders (in order), or a null image.
  static Image hostImage(const QString& name);
  // A folder (or resource prefix such as ":/host/images") where the host keeps its own images.
  static void addHostImageFolder(const QString& folder);

  // The resource path of a shipped data file ("model.onnx"), or empty when the bundle lacks it.
  static QString dataFilePath(const QString& fileName);
  // Copies the shipped data file fileName into folder unless a file of that name exists there. The
  // copy goes to a temporary name first and is renamed into place, so nobody ever reads a half-written
  // file and, when several copies race, the first rename wins and the others leave it alone. True
  // when the file exists afterwards; otherwise false and *error says why.
  static bool installDataFile(const QString& fileName, const QString& folder, QString* error);

  // Tests only: the preferred languages to use instead of the system's; empty restores them.
  static void setPreferredLanguagesForTest(const QStringList& languages);
  // Tests only: true makes every text table empty (each key gives itself), false restores them.
  static void setEmptyStringTablesForTest(bool empty);
  // Tests only: forgets the registered host folders.
  static void clearHostImageFoldersForTest();
};

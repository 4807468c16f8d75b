// Where the flows get the screens they start with: the scan screen, the edit screen and the external
// import screen live in modules above this one, which register their constructors here at start-up
// (tests register plain screens), with the reset of the batch worker's error count. A factory that is
// not registered gives null. Main thread only.
#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class Screen;

class ScreenFactories {
 public:
  // A scan screen neither rescanning nor adding a page, without an internal delegate.
  using ScanFactory = std::function<Screen*()>;
  // An edit screen; importedImages are photos picked when the flow started (empty: none).
  using EditFactory = std::function<Screen*(const QList<QUrl>& importedImages)>;
  // The screen that imports and analyses one file of a photo payment.
  using ExternalImportFactory = std::function<Screen*(const QUrl& fileURL)>;

  static void setScan(ScanFactory factory);
  static void setEdit(EditFactory factory);
  static void setExternalImport(ExternalImportFactory factory);

  // The batch worker's error count goes back to 0 when a flow starts; the scan module registers how.
  static void setBatchErrorReset(std::function<void()> reset);
  static void resetBatchErrors();

  static Screen* makeScan();
  static Screen* makeEdit(const QList<QUrl>& importedImages);
  static Screen* makeExternalImport(const QUrl& fileURL);
};

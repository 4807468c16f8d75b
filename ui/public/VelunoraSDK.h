// The library's start: hands the application's library folder to the core, installs the data files
// the core reads from its data folder (copied out of the library's resource bundle where missing),
// reads the auto-capture setting and starts the text-recognition worker. Also the core's version,
// its last error and the removal of temporary files. Class-level only; hosts that call by name find
// the operations as invokable methods ("version", "getLastError", "getLastErrorCode",
// "deleteTempFilesWithDeleteTraceFileContent").
#pragma once

#include <QObject>
#include <QString>

#include "ui/public/VelunoraError.h"

class VelunoraSDK : public QObject {
  Q_OBJECT
 public:
  // The version the library starts the core with.
  static constexpr int kAppVersion = 11000;

  // Starts the library; false when the core does not start (the reason in getLastError). May be
  // called again: files present are left alone and the worker starts only once.
  Q_INVOKABLE static bool initSDK();
  Q_INVOKABLE static int version();
  // The core's last error text; empty when none.
  Q_INVOKABLE static QString getLastError();
  // The core's last error when it is one a host acts on (1, 7, 12); None for every other code.
  Q_INVOKABLE static VelunoraError getLastErrorCode();
  static bool deleteTempFiles(bool deleteTraceFileContent);

  // Copies the bundle's data file fileName (name and type, "Matcher.Dat") into the data folder in the
  // background unless it is there; problems are traced. Also queues "Matcher.Dat" when it is missing.
  static void installDataFile(const QString& fileName);
  // The data folder of the library folder the platform reports.
  static QString dataFolder();

  Q_INVOKABLE explicit VelunoraSDK(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE static bool deleteTempFilesWithDeleteTraceFileContent(bool deleteTraceFileContent) {
    return deleteTempFiles(deleteTraceFileContent);
  }

 private:
  static void installModel();
};

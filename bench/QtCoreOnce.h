// For the benchmarks of the public layer: one offscreen Qt application and one core started in a
// temporary folder for the whole run, made by the first benchmark that asks. Main thread.
#pragma once

#include <QApplication>

#include <memory>

#include "core/foundation/testing/TempFolder.h"
#include "core/interface/velunora.h"

// True when the core runs; the name is the application's and, prefixed, the folder's.
inline bool StartQtAndCoreOnce(const char* name) {
  static std::unique_ptr<CTempFolder> folder;
  static bool started = false;
  if (!folder) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    new QApplication(argc, argv);  // lives for the whole run
    folder = std::make_unique<CTempFolder>((std::string("velunora-") + name).c_str());
    started = libInitSDK(folder->Path().c_str(), 11000);
  }
  return started;
}

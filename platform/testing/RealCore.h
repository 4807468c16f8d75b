// The process's real core for tests: started once per test binary in a temporary library folder and
// shut down (its folder removed) when the binary's tests have run. XDG_DATA_HOME points into that
// folder, so the library folder the public layer asks the platform for (LibraryFolder) is the one the
// core runs in.
// The core accepts one data folder per process, hence one start for the whole binary.
#pragma once

#include <QString>

class CoreApi;

class RealCore {
 public:
  // Starts the core on first use (libInitSDK in LibraryFolder::path() with the app version 11000);
  // the CoreApi that forwards to it. Fails the calling test when the core does not start.
  static CoreApi& start();
  // LibraryFolder::path() and its "Velunora" data folder.
  static QString libraryFolder();
  static QString dataFolder();
};

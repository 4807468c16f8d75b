// A store of two documents in a temporary folder (removed at exit), made once per process through the flat
// functions, against which the image fuzz targets run: whatever the bytes, the local store keeps
// its rows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/foundation/Tracer.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/interface/velunora.h"

// The core's folder for the whole process: at exit the core is shut down, then the folder removed.
struct SFuzzStoreFolder {
  CTempFolder folder{"velunora-image-fuzz"};
  ~SFuzzStoreFolder() { CoreShutdown(); }
};

inline void EnsureFuzzStore() {
  static const SFuzzStoreFolder base;
  static const bool bReady = [] {
    const std::string& sBase = base.folder.Path();
    libInitSDK((sBase + "/library").c_str(), 1);
    Tracer().SetTraceLevel(kTraceLevelOff);
    const std::string sStore = sBase + "/store";
    if (!libCreateDB(sStore.c_str(), sStore.c_str(), "Fuzz", "anna", "", 5, "")) std::abort();
    const int nKey = libAddRow(0, 20260314, 1, 1000, false, "Miete", "", 1, false);
    if (nKey == 0 || libAddRow(0, 20260315, 1, 2000, false, "Strom", "", 1, false) == 0) std::abort();
    // Saves the rows.
    if (!libUpdateRow(false, static_cast<uint32_t>(nKey), 0, 20260316, 1, 1000, false, "Miete", "", 1, false))
      std::abort();
    return true;
  }();
  (void)bReady;
}

inline uint32_t FuzzStoreRows() {
  uint32_t nRows = 0, nPages = 0;
  if (!libGetDocsPages(&nRows, &nPages)) std::abort();
  return nRows;
}

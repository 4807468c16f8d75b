// A store of two documents in a temporary folder, made once per process through the flat
// functions, against which the image fuzz targets run: whatever the bytes, the local store keeps
// its rows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/foundation/Tracer.h"
#include "core/interface/velunora.h"

inline void EnsureFuzzStore() {
  static const bool bReady = [] {
    char szTemplate[] = "/tmp/velunora-image-fuzz-XXXXXX";
    const std::string sBase = mkdtemp(szTemplate);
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

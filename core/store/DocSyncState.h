// CDocSyncState: which stored documents are still to be uploaded and downloaded, kept in
// "<base>/ClientState.DAT" (plain, 28 bytes, little-endian): u32 version 10, LastDocToLoad,
// AktDocToLoad, LastDocToUpload, AktDocToUpload, last sync time, last sync-update time.
// Upload positions are 0-based row positions; download counters are keys.
// Written through the safe save (".TMP" renamed into place, ".bak" kept). Not thread-safe: the
// main database's lock guards it.
#pragma once

#include <cstdint>

#include "core/foundation/Serializer.h"

class CDocSyncState : public CSerializer {
public:
    static constexpr uint32_t kVersion = 10;
    static constexpr uint32_t kFileSize = 28;

    explicit CDocSyncState(CEnv* pEnv = nullptr);

    // Initial values: nothing to load (AktDocToLoad 1), nothing to upload, never synced.
    void Reset();
    void SetBasePath(const char* szBasePath);
    // Reads the file; its values are taken only when all 28 bytes read and the version is 10,
    // otherwise the current values stay and the result is false.
    bool Load(const char* szBasePath);
    // Writes the file. Mode 0 writes the counters as they are; any other mode stamps the last
    // sync time with nNow first, mode 1 also the last sync-update time.
    bool Update(uint32_t nMode, uint32_t nNow);
    // Reset, path, and a write with mode 0.
    bool Init(const char* szBasePath);

    uint32_t LastDocToLoad = 0;
    uint32_t AktDocToLoad = 1;
    uint32_t LastDocToUpload = 0;
    uint32_t AktDocToUpload = 0;
    uint32_t LastSync = 0;
    uint32_t LastSyncUpdate = 0;
};

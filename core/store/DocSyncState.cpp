/*
 * Keeps the document upload and download counters and two sync times in one 28-byte file under a
 * base path. Load and Init set the path themselves, while Update writes to whichever path was set
 * last. Load takes values only from a complete file of the current version, and Update always
 * rewrites the whole record.
 */
#include "core/store/DocSyncState.h"

#include <string>

#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

CDocSyncState::CDocSyncState(CEnv* pEnv) : CSerializer(nullptr, true, pEnv) {
    SetClassName("CDocSyncState");
    m_bBackup = 1;
}

void CDocSyncState::Reset() {
    LastDocToLoad = 0;
    AktDocToLoad = 1;
    LastDocToUpload = 0;
    AktDocToUpload = 0;
    LastSync = 0;
    LastSyncUpdate = 0;
}

void CDocSyncState::SetBasePath(const char* szBasePath) {
    // A null base path counts as empty, which gives "/ClientState.DAT".
    SetFilePath((std::string(szBasePath ? szBasePath : "") + "/ClientState.DAT").c_str());
}

bool CDocSyncState::Load(const char* szBasePath) {
    SetBasePath(szBasePath);
    bool bMissing = false;
    if (!OpenReadCheckExists(&bMissing)) return false;
    uint8_t bytes[kFileSize];
    // The size check runs first, so a short file is rejected without asking Read for 28 bytes. The
    // file is closed in every case, and a failed close only records an error; the bytes already
    // read are still used.
    const bool bRead = nBytesLeft() >= kFileSize && Read(bytes, kFileSize);
    if (!Close()) SetLastError(eFailed, "Load Close failed");
    // The version is at offset 0 and each counter follows in 4-byte steps, so LastSyncUpdate is at
    // 24..27.
    if (!bRead || LoadLE32(bytes) != kVersion) return false;
    LastDocToLoad = LoadLE32(bytes + 4);
    AktDocToLoad = LoadLE32(bytes + 8);
    LastDocToUpload = LoadLE32(bytes + 12);
    AktDocToUpload = LoadLE32(bytes + 16);
    LastSync = LoadLE32(bytes + 20);
    LastSyncUpdate = LoadLE32(bytes + 24);
    if (AktDocToLoad <= LastDocToLoad)
        Tracer().Write(21, "CDocSyncState::Load neue Dokumente zum Nachladen. LastDocToLoad:%d AktDocToLoad:%d",
                       LastDocToLoad, AktDocToLoad);
    else
        Tracer().Write(21, "CDocSyncState::Load LastDocToLoad:%d AktDocToLoad:%d", LastDocToLoad, AktDocToLoad);
    if (AktDocToUpload < LastDocToUpload)
        Tracer().Write(21, "CDocSyncState::Load neue Dokumente zum Hochladen. LastDocToUpload:%d AktDocToUpload:%d",
                       LastDocToUpload, AktDocToUpload);
    else
        Tracer().Write(21, "CDocSyncState::Load LastDocToUpload:%d AktDocToUpload:%d", LastDocToUpload, AktDocToUpload);
    return true;
}

bool CDocSyncState::Update(uint32_t nMode, uint32_t nNow) {
    if (nMode != 0) LastSync = nNow;
    if (nMode == 1) LastSyncUpdate = nNow;
    uint8_t bytes[kFileSize];
    const uint32_t values[7] = {kVersion, LastDocToLoad, AktDocToLoad, LastDocToUpload, AktDocToUpload, LastSync,
                                LastSyncUpdate};
    // Value i goes to offset 4*i; for example AktDocToUpload (i 4) lands at 16, the offset Load
    // reads it from.
    for (int i = 0; i < 7; ++i) StoreLE32(values[i], bytes + 4 * i);
    if (!OpenWrite(kFileSize) || !Write(bytes, kFileSize)) return Abort();
    if (!Close()) return SetLastError(eFailed, "Update Close failed");
    return true;
}

bool CDocSyncState::Init(const char* szBasePath) {
    Tracer().Write(21, "CDocSyncState::Init");
    Reset();
    SetBasePath(szBasePath);
    // Mode 0 leaves LastSync and LastSyncUpdate at the zero Reset gave them.
    return Update(0, 0);
}

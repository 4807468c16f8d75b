// StatusData: the store's status as the host receives it (40 bytes, the host's memory layout).
// The image engine fills the document and thumbnail fields, the main database the others; the
// flat interface zeroes the record before both.
#pragma once

#include <cstddef>
#include <cstdint>

struct StatusData {
    uint32_t LastSync;
    uint32_t LastSyncUpdate;
    uint32_t nkBDocuments;
    uint32_t nkBThumbnails;
    uint32_t nkBVolltexteDB;
    uint32_t nkBDB;
    uint32_t LastCreated;  // created time of the last row
    uint32_t nDocs;        // rows minus deleted rows
    uint16_t nDocFiles;
    uint16_t nThumbnailFiles;
    int16_t nDocsToLoad;
    int16_t nDocsToUpload;
};

static_assert(sizeof(StatusData) == 40);
static_assert(offsetof(StatusData, nkBVolltexteDB) == 16 && offsetof(StatusData, nDocFiles) == 32);
static_assert(offsetof(StatusData, nDocsToLoad) == 36 && offsetof(StatusData, nDocsToUpload) == 38);

// What the document store needs of the image engine: storing a document under the new file name a
// row change gave it, and opening a stored document for the full-text rebuild. The image engine
// registers its implementation with
// CMainDatabase::SetImageLink at start-up; until then such changes are refused, so that no row
// names a file that was never written.
#pragma once

#include <cstdint>

class CStoreImageLink {
public:
    virtual ~CStoreImageLink() = default;

    // Stores the document nKey, found under szOldFilename, under the row's current file name and
    // queues it for upload; false (with the engine's error published) when that failed.
    virtual bool CopyAndUploadOnly(uint32_t nKey, const char* szOldFilename) = 0;
    // Opens the document nKey from this device's document folder for editing, so that its pages
    // can be indexed; false when it cannot be read.
    virtual bool LoadFileLocalDocument(uint32_t nKey) = 0;
};

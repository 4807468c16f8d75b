// What the document store needs of the image engine when a row change gives a stored document a
// new file name. The image engine registers its implementation with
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
};

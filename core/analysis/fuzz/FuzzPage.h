// What the page fuzz targets share: the input bytes as a page's word record (no file header),
// loaded into a loader's words and lines on an A4 page at 300 dpi.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/analysis/OCRPageLoader.h"
#include "core/store/OCRTextePageBuilder.h"

class CEnv;

// False for bytes that are no word record, a record of more than 5,000 words (kept out so that a
// run stays short) or words the loader refuses.
inline bool LoadFuzzPage(const uint8_t* pData, size_t nSize, CEnv* pEnv, COCRPageLoader& loader) {
    COCRTextePageBuilder page(pEnv);
    return page.LoadDocumentPage(pData, static_cast<uint32_t>(nSize)) && page.nWordCount() <= 5000 &&
           loader.LoadWords(page, 2480, 3508);
}

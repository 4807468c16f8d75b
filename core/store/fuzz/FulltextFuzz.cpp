// Fuzz target of the full-text index file: any bytes as the plain content of FulltextDB.dat
// (wrapped here into a plain container) and as a page-text record of a stored document. An index
// that loads must save and load again to the same words.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/foundation/IntArray.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/VolltextDB.h"

namespace {

std::vector<uint8_t> PlainContainer(const uint8_t* pData, size_t nSize) {
    std::vector<uint8_t> file = {0x00, 'V', 'e', 'L', 'u', 0xFF, 1, 0, 0, 0, 0x9C, 0xFF};
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(nSize >> (8 * i)));
    file.insert(file.end(), pData, pData + nSize);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    (void)env.CreateDir("/data");
    (void)env.CreateDir("/data/database");
    if (env.WriteBytesToFile("/data/database/FulltextDB.dat", PlainContainer(pData, nSize)) != kEnvOk) return 0;
    CVolltextDB db(&env);
    db.SetBasePath("/data", "Pixel", "anna");
    CIntArray keys;
    if (db.Load()) {
        const uint32_t nWords = db.nWords();
        db.Search("MIETE ZINS", keys, false);
        if (!db.Save()) std::abort();
        CVolltextDB again(&env);
        again.SetBasePath("/data", "Pixel", "anna");
        if (!again.Load() || again.nWords() != nWords) std::abort();
    } else if (db.Search("MIETE", keys, false)) {
        std::abort();
    }
    if (db.Create()) db.AddPageData(1, pData, static_cast<uint32_t>(nSize));
    return 0;
}

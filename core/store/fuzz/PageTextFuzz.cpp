// Fuzz target of the page text reader: any bytes as a page text file and as a stored document's
// record. What reads back must write and read back to the same words and texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/foundation/testing/MemEnv.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

struct SPage {
    std::vector<OCRWord> aWords;
    std::vector<char> aTexts;
};

SPage Snapshot(const COCRTextePageBuilder& page) {
    SPage snapshot;
    for (uint32_t i = 0; i < page.nWordCount(); ++i)
        snapshot.aWords.push_back(page.Word(i));
    for (uint32_t i = 0; i < page.nWordCount(); ++i) {
        const char* szText = page.sWordText(i);
        snapshot.aTexts.insert(snapshot.aTexts.end(), szText, szText + std::strlen(szText) + 1);
    }
    return snapshot;
}

bool operator==(const SPage& a, const SPage& b) {
    return a.aTexts == b.aTexts && a.aWords.size() == b.aWords.size() &&
           (a.aWords.empty() || std::memcmp(a.aWords.data(), b.aWords.data(), a.aWords.size() * sizeof(OCRWord)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    if (env.WriteBytesToFile("/Text_1.dat", std::span<const uint8_t>(pData, nSize)) != kEnvOk)
        return 0;
    COCRTextePageBuilder page(&env);
    if (page.ReadPageFile("/Text_1.dat")) {
        SPage before = Snapshot(page);
        if (!page.WriteOCRFile("/Text_2.dat") || !page.ReadPageFile("/Text_2.dat") || !(Snapshot(page) == before))
            std::abort();
    }
    page.IsEmpty("/Text_1.dat");
    std::vector<uint8_t> record;
    page.ReadForPDF("/Text_1.dat", record);
    if (nSize >= sizeof(OCRTextePageHeader))
        page.LoadDocumentPage(pData + sizeof(OCRTextePageHeader), static_cast<uint32_t>(nSize - sizeof(OCRTextePageHeader)));
    return 0;
}

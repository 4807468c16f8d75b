// Fuzz target of the search for an e-invoice in the streams of a PDF.
#include <cstdint>
#include <vector>

#include "core/foundation/Tracer.h"
#include "core/pdf/XMLExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Tracer().SetTraceLevel(kTraceLevelOff);
    if (nSize == 0 || nSize > (1u << 24))
        return 0;
    const std::vector<char> bytes(pData, pData + nSize);
    CXMLExtractor reader;
    reader.ReadZUGFeRD(bytes.data(), static_cast<int>(bytes.size()));
    return 0;
}

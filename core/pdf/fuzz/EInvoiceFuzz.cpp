// Fuzz target of the e-invoice reader: any bytes read as an invoice, then written as payment JSON.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/foundation/Tracer.h"
#include "core/pdf/XMLExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Tracer().SetTraceLevel(kTraceLevelOff);
    if (nSize == 0 || nSize > (1u << 24))
        return 0;
    const std::vector<char> bytes(pData, pData + nSize); // exactly nSize bytes, no NUL behind them
    CXMLExtractor reader;
    reader.GetType(bytes.data(), static_cast<int>(bytes.size()));
    if (reader.ExtractText(bytes.data(), static_cast<int>(bytes.size())))
        std::free(reader.GenJsonData());
    return 0;
}

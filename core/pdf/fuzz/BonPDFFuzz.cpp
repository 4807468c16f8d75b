// Fuzz target of the receipt fitter: any bytes as a receipt PDF, fitted in place.
#include <cstdint>
#include <vector>

#include "core/foundation/Tracer.h"
#include "core/pdf/eBonPDF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Tracer().SetTraceLevel(kTraceLevelOff);
    if (nSize == 0 || nSize > (1u << 24))
        return 0;
    std::vector<unsigned char> bytes(pData, pData + nSize);
    CeBonPDF bon;
    bon.OptimizeAndStorePDF(bytes.data(), static_cast<int>(bytes.size()));
    return 0;
}

// Fuzz target of the XML reader: any bytes (no NUL at the end), read the way the e-invoice and
// product-XML readers walk them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/Tracer.h"
#include "core/pdf/XMLSerializerEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Tracer().SetTraceLevel(kTraceLevelOff); // no trace file beside the inputs
    if (nSize == 0)
        return 0;
    const std::vector<uint8_t> bytes(pData, pData + nSize); // exactly nSize bytes for the sanitizers
    CXMLSerializerEx reader;
    if (!reader.OpenRead(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return 0;
    std::string sValue;
    std::string sTag;
    unsigned int nDate = 0;
    bool bNoValue = false;
    reader.ReadElementScheme(":ApplicableTradeTax", ":CalculatedAmount CategoryCode=S", sValue);
    reader.ResetOffset();
    if (reader.ReadToElementLike(":SellerTradeParty", false, false))
        reader.ReadElementValueLike(":Name", sValue);
    reader.ReadAttribute("schemeID", sValue);
    reader.ReadElementDate("Datum", nDate);
    reader.ReadElement("Title", sValue);
    reader.ResetOffset();
    CXMLSerializerEx item;
    const char* pNext = nullptr;
    while (reader.ReadElementLike(":IncludedSupplyChainTradeLineItem", item, &pNext))
    {
        item.ReadElementValueLike(":LineTotalAmount", sValue);
        reader.SetOffset(pNext);
    }
    reader.ResetOffset();
    for (int i = 0; i < 1000 && reader.ReadElementLikeRekursiv(sTag, sValue, bNoValue); ++i)
    {
    }
    reader.ReadToElementEnd("rsm:CrossIndustryInvoice");
    return 0;
}

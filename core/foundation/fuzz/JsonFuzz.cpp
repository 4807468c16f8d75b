// Fuzz target of the JSON reader: any bytes, looked up the way the analysis reads its results.
#include <cstdint>
#include <string>

#include "core/foundation/JsonBase.h"
#include "core/foundation/JsonItem.h"
#include "core/foundation/Tracer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Tracer().SetTraceLevel(kTraceLevelOff);  // no trace file beside the inputs
  std::string text(reinterpret_cast<const char*>(pData), nSize);
  JsonBase reader;
  reader.Read(text.c_str(), false);
  if (JsonItem* pRoot = reader.pRoot()) {
    for (const char* szName : {"Address", "IBAN", "Amount", "Date"}) {
      pRoot->GetValueString(szName, true);
      pRoot->GetValueString(szName, false);
      if (JsonItem* pValue = pRoot->GetValue(szName)) pValue->GetValueString("", false);
    }
  }
  return 0;
}

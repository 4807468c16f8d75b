// Fuzz target of the container reader: any bytes as a memory image of every container type.
// What reads back is written again and must read back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/Tracer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Tracer().SetTraceLevel(kTraceLevelOff);  // no trace file beside the inputs
  if (nSize > UINT32_MAX) return 0;
  CMemEnv env;
  for (uint32_t nTyp = CSerializer::eMainDB; nTyp <= CSerializer::ePasswordCheck; ++nTyp) {
    auto typ = static_cast<CSerializer::ContainerTyp>(nTyp);
    CSerializer reader(nullptr, false, &env);
    bool bEncrypted = false;
    reader.IsEncrypted(typ, pData, static_cast<uint32_t>(nSize), bEncrypted);
    if (!reader.OpenReadEncrypted(typ, nullptr, 5, pData, static_cast<uint32_t>(nSize))) continue;
    std::vector<uint8_t> content(reader.FileSize());
    if (!reader.Read(content.data(), content.size()) || content.empty()) continue;

    CSerializer writer("/container", false, &env);
    if (!writer.WriteBlobEncrypted(content.data(), content.size(), typ) || !writer.Close(true)) abort();
    CSerializer again("/container", false, &env);
    uint8_t* pAgain = nullptr;
    uint32_t nAgain = 0;
    if (!again.OpenRead() || !again.ReadBlobEncrypted(&pAgain, &nAgain, typ)) abort();
    if (nAgain != content.size() || std::vector<uint8_t>(pAgain, pAgain + nAgain) != content) abort();
    free(pAgain);
  }
  return 0;
}

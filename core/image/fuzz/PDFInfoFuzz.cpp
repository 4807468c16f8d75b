// Fuzz target of the PDF origin reader: any bytes as a PDF whose information entries are searched
// in the last 4096 bytes. It must answer with one of its results and read nothing outside them.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/foundation/testing/MemEnv.h"
#include "core/image/ImageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > (1u << 16)) return 0;
  CMemEnv env;
  if (env.WriteBytesToFile("/x.pdf", std::span<const uint8_t>(pData, nSize)) != kEnvOk) std::abort();
  CImageManager engine(&env);
  uint32_t nKey = 12345;
  if (engine.ReadVelunoraPDFInfo("/x.pdf", &nKey, 0) != nullptr) std::abort();
  // Without a store to ask, a key entry found is error 8 and the key stays 0.
  if (nKey != 0 && nKey != 0xFFFFFFFF) std::abort();
  return 0;
}

// Fuzz target of the key store's readers: any bytes as a key block followed by chunks, read with
// the password and with its hash text, and as one encrypted chunk in memory. A key block that
// reads must write and read back with the same keys.
#include <cstdint>
#include <cstdlib>

#include "core/foundation/Crypto.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/Tracer.h"

namespace {

// The password of the seeds (see seeds/KeyStoreFuzz).
constexpr char kPassword[] = "Fuzz#2024";

void ReadChunksToTheEnd(CCrypto& crypto, CSerializer& reader) {
  while (reader.nBytesLeft() > 0) {
    uint8_t* pChunk = nullptr;
    uint32_t nChunk = 0;
    if (!crypto.Decrypt(&pChunk, &nChunk, reader)) return;
    free(pChunk);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Tracer().SetTraceLevel(kTraceLevelOff);  // no trace file beside the inputs
  if (nSize > UINT32_MAX) return 0;
  const auto nImage = static_cast<uint32_t>(nSize);
  CMemEnv env;
  CCrypto hashSource(&env);
  bool bOk = false;
  const auto sHash = hashSource.GenHash(kPassword, &bOk);
  if (!sHash) abort();

  for (const char* sSecret : {kPassword, sHash->c_str()}) {
    const uint8_t nStore = sSecret == kPassword ? ePasswordStorePassword : ePasswordStoreHashText;
    CCrypto crypto(&env);
    CSerializer reader(nullptr, false, &env);
    if (!reader.OpenRead(pData, nImage) || !crypto.ReadKeys(reader, sSecret, nStore, false)) continue;
    ReadChunksToTheEnd(crypto, reader);

    CSerializer writer("/keys", false, &env);
    if (!writer.OpenWrite(0) || !crypto.WriteKeys(writer, true) || !writer.Close(false)) abort();
    CCrypto again(&env);
    CSerializer block("/keys", false, &env);
    if (!block.OpenRead() || !again.ReadKeys(block, sSecret, nStore, false)) abort();
  }

  CCrypto memory(&env);
  memory.InitKeyStorage("fuzz", "/", kPassword, ePasswordStorePassword, false);
  uint8_t* pChunk = nullptr;
  uint32_t nChunk = 0;
  if (memory.Decrypt(&pChunk, &nChunk, pData, nImage)) free(pChunk);
  return 0;
}

// The chunk cipher in use while no key store is registered: encryption off. Writes plain chunks
// (i16 -100, u32 length, content), reads them back, writes no key block and refuses encrypted
// chunks and password modes. Used through ChunkCipher(); see ChunkCipher.h for threads.
#pragma once

#include "core/foundation/ChunkCipher.h"
#include "core/foundation/ErrorHandler.h"

class CPlainChunkCipher : public CErrorHandler, public CChunkCipher {
 public:
  CPlainChunkCipher();

  bool Encrypt(const uint8_t* pData, uint32_t nLen, CSerializer& serializer) override;
  bool Decrypt(uint8_t** ppOut, uint32_t* pnLen, CSerializer& serializer) override;
  // Nothing to write; forcing a key block fails, as there is no key.
  bool WriteKeys(CSerializer& serializer, bool bForce) override;
  // Succeeds for the password-store values that mean "off" (5) or "keep the mode" (255).
  bool ReadKeys(CSerializer& serializer, const char* szPassword, uint8_t nPasswordStore,
                bool bLocalKeyStorage) override;
  bool CheckPassword(CSerializer& serializer, const char* szPassword, uint8_t nPasswordStore) override;
  const CErrorHandler& ErrorSource() const override { return *this; }
};

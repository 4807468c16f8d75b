/*
 * Supplies the chunk cipher in use and the plain, unencrypted implementation. ChunkCipher()
 * returns the cipher set by SetChunkCipher if there is one, otherwise a plain instance built on
 * first use. Encrypt writes format tag, length and content, and Decrypt reads them back in the
 * same order.
 */
#include "core/foundation/PlainChunkCipher.h"

#include <cstdlib>

#include "core/foundation/ContainerFormat.h"
#include "core/foundation/Serializer.h"

namespace {

constexpr uint8_t kPasswordStoreOff = 5;
constexpr uint8_t kPasswordStoreKeep = 255;

CChunkCipher* g_pRegisteredCipher = nullptr;

}  // namespace

CChunkCipher& ChunkCipher() {
  static CPlainChunkCipher* pPlain = new CPlainChunkCipher();  // never destroyed
  return g_pRegisteredCipher ? *g_pRegisteredCipher : *pPlain;
}

// The pointer is stored but not owned; passing nullptr makes ChunkCipher() return the plain cipher
// again.
void SetChunkCipher(CChunkCipher* pCipher) { g_pRegisteredCipher = pCipher; }

CPlainChunkCipher::CPlainChunkCipher() { SetClassName("CPlainChunkCipher"); }

bool CPlainChunkCipher::Encrypt(const uint8_t* pData, uint32_t nLen, CSerializer& serializer) {
  // Empty chunks are refused, so Encrypt never writes a zero length.
  if (pData == nullptr || nLen == 0) return SetLastError(eInvalidData, "Encrypt pBuffer:%p, nLen:%u", pData, nLen);
  if (!serializer.Write(ContainerFormat::kPlainChunk) || !serializer.Write(nLen) || !serializer.Write(pData, nLen))
    return SetLastError(serializer);
  return true;
}

bool CPlainChunkCipher::Decrypt(uint8_t** ppOut, uint32_t* pnLen, CSerializer& serializer) {
  *ppOut = nullptr;
  *pnLen = 0;
  int16_t nFormat = 0;
  if (!serializer.Read(&nFormat)) return SetLastError(serializer);
  // An encrypted chunk is reported separately from unknown formats.
  if (nFormat == ContainerFormat::kEncryptedChunk)
    return SetLastError(eInvalidData, "Decrypt verschluesselter Chunk, aber keine Verschluesselung aktiv");
  if (nFormat != ContainerFormat::kPlainChunk)
    return SetLastError(eInvalidData, "Decrypt ungueltiges Format:%d", nFormat);
  uint32_t nLen = 0;
  if (!serializer.Read(&nLen)) return SetLastError(serializer);
  // The length is checked against the bytes left before allocating, so a damaged length field
  // cannot request a huge buffer.
  uint64_t nLeft = serializer.nBytesLeft();
  if (nLen > nLeft)
    return SetLastError(eInvalidData, "Decrypt Chunk Len:%u > %llu Bytes uebrig", nLen, (unsigned long long)nLeft);
  // A zero length, which Decrypt accepts, still gets a one-byte buffer, so on success the caller
  // always receives a non-null pointer to release with free().
  uint8_t* pBuffer = static_cast<uint8_t*>(malloc(nLen ? nLen : 1));
  if (pBuffer == nullptr) return SetLastError(eOutOfMemory, "Decrypt malloc failed. Len:%u", nLen);
  if (!serializer.Read(pBuffer, nLen)) {
    free(pBuffer);
    return SetLastError(serializer);
  }
  *ppOut = pBuffer;
  *pnLen = nLen;
  return true;
}

bool CPlainChunkCipher::WriteKeys(CSerializer&, bool bForce) {
  if (bForce) return SetLastError(eFailed, "WriteKeys 12");
  return true;
}

bool CPlainChunkCipher::ReadKeys(CSerializer&, const char*, uint8_t nPasswordStore, bool bLocalKeyStorage) {
  // Only without local key storage and with store value 5 or 255 is there nothing to read; every
  // other combination fails.
  if (!bLocalKeyStorage && (nPasswordStore == kPasswordStoreOff || nPasswordStore == kPasswordStoreKeep)) return true;
  return SetLastError(eInvalidState, "ReadKeys PasswordStore:%u ohne Schluesselspeicher nicht moeglich",
                      nPasswordStore);
}

bool CPlainChunkCipher::CheckPassword(CSerializer&, const char*, uint8_t nPasswordStore) {
  return SetLastError(eInvalidState, "CheckPassword PasswordStore:%u ohne Schluesselspeicher nicht moeglich",
                      nPasswordStore);
}

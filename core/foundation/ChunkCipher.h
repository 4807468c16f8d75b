// Hook through which the serializer writes and reads the chunks and the key block of its
// container files. The key store registers itself here at start-up (SetChunkCipher); until
// then, and whenever encryption is off, chunks are plain: i16 -100, u32 length, content.
//
// Calls come from any thread that saves or loads a container; the owners of those files
// serialise them, and a cipher must not be swapped while a container is open.
#pragma once

#include <cstdint>

class CErrorHandler;
class CSerializer;

class CChunkCipher {
 public:
  virtual ~CChunkCipher() = default;

  // Writes one chunk holding the nLen content bytes through serializer.Write.
  // False with the cipher's last error set (nLen 0 or data null is an error).
  virtual bool Encrypt(const uint8_t* pData, uint32_t nLen, CSerializer& serializer) = 0;
  // Reads one chunk at the serializer's read position into a new buffer (malloc) of
  // *pnLen content bytes that the caller frees. Lengths are bounded by the bytes left
  // (CSerializer::nBytesLeft). False with the cipher's last error set.
  virtual bool Decrypt(uint8_t** ppOut, uint32_t* pnLen, CSerializer& serializer) = 0;

  // Writes the key block of a main database (nothing while encryption is off, unless forced).
  virtual bool WriteKeys(CSerializer& serializer, bool bForce) = 0;
  // Sets the mode from the password-store value and reads the key block (nothing while
  // encryption is off).
  virtual bool ReadKeys(CSerializer& serializer, const char* pPassword, uint8_t nPasswordStore,
                        bool bLocalKeyStorage) = 0;
  // Checks a password against the key block at the read position with a key store of its
  // own; the registered cipher's keys and mode stay untouched.
  virtual bool CheckPassword(CSerializer& serializer, const char* pPassword, uint8_t nPasswordStore) = 0;

  // The handler whose last error a failed call above has set.
  virtual const CErrorHandler& ErrorSource() const = 0;
};

// The registered cipher, or the built-in plain one. Never null.
CChunkCipher& ChunkCipher();
// Registers the key store (null restores the built-in plain cipher). Not thread-safe:
// called at start-up and by tests.
void SetChunkCipher(CChunkCipher* pCipher);

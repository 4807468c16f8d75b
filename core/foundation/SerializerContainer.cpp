// The container operations of CSerializer: header, key block and chunks.
#include <cstdlib>
#include <cstring>

#include "core/foundation/ChunkCipher.h"
#include "core/foundation/Serializer.h"

namespace {

// Name shown in header errors when a caller's memory image is read, since no path applies to it.
constexpr const char* kMemFileName = "MemFile";

}  // namespace

// Reads the magic from the current read position and compares it byte by byte. On a mismatch it
// sets error 7 with the bytes it found, either as details (bWithDetails) or inside the message
// itself.
bool CSerializer::CheckMagic(const char* szMessage, bool bWithDetails) {
  // Zeroed, so a read that fails early reports zeros instead of leftover stack bytes.
  uint8_t magic[ContainerFormat::kMagicSize] = {};
  bool bRead = Read(magic, sizeof(magic));
  if (bRead && memcmp(magic, ContainerFormat::kMagic, sizeof(magic)) == 0) return true;
  // An image joined from chunks came from the file (m_bOwnsImage), so its path is named; only a
  // caller's own image is shown as kMemFileName.
  const char* szName = IsReadingMemory() && !m_bOwnsImage ? kMemFileName : m_sFilePath.c_str();
  if (bWithDetails)
    return SetLastErrorDetails(eInvalidData, szMessage, "File:%s Dateiheader:0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X",
                               szName, magic[0], magic[1], magic[2], magic[3], magic[4], magic[5]);
  return SetLastError(eInvalidData, "%s File:%s ungueltiger Dateiheader:0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X",
                      szMessage, szName, magic[0], magic[1], magic[2], magic[3], magic[4], magic[5]);
}

// Header bytes go into the buffer first and are then flushed as plain bytes. m_bEncrypted is set
// only afterwards, so magic, type and key block never become a chunk, and everything written later
// leaves through WriteChunk when the buffer spills or at Close.
bool CSerializer::OpenWriteEncrypted(ContainerTyp typ) {
  if (!OpenWrite(ContainerFormat::kBlockSize)) return false;
  // Forces the safe save: the container is built in path + ".TMP", and only Close moves it onto
  // the path.
  m_bTmpSave = 1;
  if (!Write(ContainerFormat::kMagic, ContainerFormat::kMagicSize) || !Write(static_cast<uint32_t>(typ))) return false;
  if (typ == eMainDB) {
    CChunkCipher& cipher = ChunkCipher();
    if (!cipher.WriteKeys(*this, false)) return SetLastError(cipher.ErrorSource());
  }
  if (!Flush()) return false;
  m_bEncrypted = 1;
  return true;
}

// Writes unbuffered into path + ".TMP": magic, type, then the whole blob as a single chunk. The
// path keeps its old file until the caller's Close.
bool CSerializer::WriteBlobEncrypted(const void* pData, uint64_t nLen, ContainerTyp typ) {
  ResetState();
  m_bTmpSave = 1;
  m_bWrite = 1;
  // Checked before any file is opened, because WriteChunk takes a 32-bit length; a larger blob is
  // error 3 and leaves no ".TMP" behind.
  if (nLen > UINT32_MAX)
    return SetLastError(eTooLong, "WriteBlobEncrypted nLen:%llu zu gross", (unsigned long long)nLen);
  if (!OpenFileWrite())
    return SetLastErrorDetails(eFailed, "OpenWrite File open failed", "File %s errno:%d ", m_sFilePath.c_str(),
                               m_nLastErrno);
  if (!Write(ContainerFormat::kMagic, ContainerFormat::kMagicSize) || !Write(static_cast<uint32_t>(typ))) return false;
  return WriteChunk(static_cast<const uint8_t*>(pData), static_cast<uint32_t>(nLen));
}

// Decrypts chunk after chunk until the read position reaches the end and joins their content. The
// first chunk's buffer is adopted without a copy, and each later one is appended through realloc.
// Example: chunks of 5 and 3 bytes give one 8-byte buffer. On any failure every buffer is freed,
// and the outputs stay null and 0.
bool CSerializer::ReadAllChunks(uint8_t** ppOut, uint32_t* pnLen) {
  *ppOut = nullptr;
  *pnLen = 0;
  CChunkCipher& cipher = ChunkCipher();
  uint8_t* pJoined = nullptr;
  uint64_t nJoined = 0;
  // Content larger than one write buffer was stored as several chunks; all belong to it.
  while (nBytesLeft() > 0) {
    uint8_t* pChunk = nullptr;
    uint32_t nChunk = 0;
    if (!cipher.Decrypt(&pChunk, &nChunk, *this)) {
      free(pJoined);
      return SetLastError(cipher.ErrorSource());
    }
    if (pJoined == nullptr) {
      pJoined = pChunk;
      nJoined = nChunk;
      continue;
    }
    // An empty later chunk adds nothing; only its buffer needs freeing.
    if (nChunk == 0) {
      free(pChunk);
      continue;
    }
    // The joined length must fit the 32-bit *pnLen; the sum is taken in 64 bits so the test itself
    // cannot wrap.
    if (nJoined + nChunk > UINT32_MAX) {
      free(pChunk);
      free(pJoined);
      return SetLastError(eTooLong, "ReadChunks Inhalt zu gross. %llu + %u", (unsigned long long)nJoined, nChunk);
    }
    uint8_t* pGrown = static_cast<uint8_t*>(realloc(pJoined, nJoined + nChunk));
    if (pGrown == nullptr) {
      free(pChunk);
      free(pJoined);
      return SetLastError(eOutOfMemory, "ReadChunks realloc failed. Len:%llu", (unsigned long long)(nJoined + nChunk));
    }
    pJoined = pGrown;
    memcpy(pJoined + nJoined, pChunk, nChunk);
    nJoined += nChunk;
    free(pChunk);
  }
  // Ensures success always hands back a non-null buffer, here with length 0, so callers can free
  // it without a null check.
  if (pJoined == nullptr) {
    // A container without chunks holds empty content.
    pJoined = static_cast<uint8_t*>(malloc(1));
    if (pJoined == nullptr) return SetLastError(eOutOfMemory, "ReadChunks malloc failed. Len:%d", 1);
  }
  *ppOut = pJoined;
  *pnLen = static_cast<uint32_t>(nJoined);
  return true;
}

// A size passed without data is ignored, so the file at the path is opened. A matching type
// produces a fully joined in-memory image. ePasswordCheck reads only the key block of a main
// database (or of a file of that type) to test the password. Any other pairing of requested and
// stored type is error 7.
bool CSerializer::OpenReadEncrypted(ContainerTyp typ, const char* szPassword, uint8_t nPasswordStore,
                                    const uint8_t* pData, uint32_t nSize) {
  if (!OpenRead(pData, pData ? nSize : 0)) return false;
  if (!CheckMagic("OpenReadEncrypted ungueltiger Dateiheader", true)) return false;
  uint32_t nFileTyp = 0;
  if (!Read(&nFileTyp)) return false;
  CChunkCipher& cipher = ChunkCipher();
  // ePasswordCheck is excluded here, so a file stored with that type never gets its chunks joined.
  if (nFileTyp == typ && typ != ePasswordCheck) {
    if (typ == eMainDB && !cipher.ReadKeys(*this, szPassword, nPasswordStore, false))
      return SetLastError(cipher.ErrorSource());
    m_bEncrypted = 1;
    uint8_t* pContent = nullptr;
    uint32_t nContent = 0;
    if (!ReadAllChunks(&pContent, &nContent)) return false;
    // From now on every Read comes from the joined content, released by Close or Abort.
    m_DBFile.reset();
    m_pData = pContent;
    m_nSize = nContent;
    m_nAktOffset = 0;
    m_bOwnsImage = true;
    return true;
  }
  if (typ == ePasswordCheck && (nFileTyp == eMainDB || nFileTyp == ePasswordCheck)) {
    if (!cipher.CheckPassword(*this, szPassword, nPasswordStore)) return SetLastError(cipher.ErrorSource());
    return true;
  }
  // Example: asking for eFulltextDB (1) on a main database file gives "1 expected, 0 present".
  return SetLastErrorDetails(eInvalidData, "ungueltiger Dateityp", "%u erwartet, %u vorhanden", typ, nFileTyp);
}

// Needs an instance already opened for reading; checks the header and returns the chunks in a
// caller-owned buffer. No key block is read, so chunks must follow the type directly. Unlike
// OpenReadEncrypted, the instance keeps reading from its file or image.
bool CSerializer::ReadBlobEncrypted(uint8_t** ppOut, uint32_t* pnLen, ContainerTyp typ) {
  if (ppOut == nullptr || pnLen == nullptr) return SetLastError(eNullPointer, "ReadBlobEncrypted NullPointer");
  *ppOut = nullptr;
  *pnLen = 0;
  if (!CheckMagic("ReadBlobEncrypted", false)) return false;
  uint32_t nFileTyp = 0;
  if (!Read(&nFileTyp)) return false;
  if (nFileTyp != typ)
    return SetLastError(eInvalidData, "ungueltiger Dateityp. %u erwartet, %u vorhanden", typ, nFileTyp);
  return ReadAllChunks(ppOut, pnLen);
}

// Opens, checks magic and type, then peeks at the next 16-bit field. Any value other than
// kPlainChunk counts as encrypted.
bool CSerializer::IsEncrypted(ContainerTyp typ, const uint8_t* pData, uint32_t nSize, bool& bEncrypted) {
  bEncrypted = false;
  if (!OpenRead(pData, nSize)) return false;
  if (!CheckMagic("IsEncrypted ungueltiger Dateiheader", true)) return false;
  uint32_t nFileTyp = 0;
  if (!Read(&nFileTyp)) return false;
  if (nFileTyp != typ)
    return SetLastErrorDetails(eInvalidData, "IsEncrypted ungueltiger Dateityp", "%u erwartet, %u vorhanden", typ,
                               nFileTyp);
  // In a plain file the first chunk's format follows; in an encrypted main database the low
  // half of the key block's first field (1).
  int16_t nFormat = 0;
  if (!Read(&nFormat)) return false;
  bEncrypted = nFormat != ContainerFormat::kPlainChunk;
  return true;
}

// Memory images only: a null pData is refused before anything is opened.
bool CSerializer::OpenReadHeaderOnly(const uint8_t* pData, uint32_t nSize) {
  if (pData == nullptr) return SetLastError(eInvalidData, "OpenReadHeaderOnly nur f\xFCr DB in Cloud");
  if (!OpenRead(pData, nSize)) return false;
  if (!CheckMagic("OpenReadEncrypted ungueltiger Dateiheader", true)) return false;
  uint32_t nFileTyp = 0;
  if (!Read(&nFileTyp)) return false;
  if (nFileTyp != eMainDB) return SetLastErrorDetails(eInvalidData, "ungueltiger Dateityp", "Dateityp %u", nFileTyp);
  CChunkCipher& cipher = ChunkCipher();
  // Reads the key block without a password, only to step past it to the first chunk's format.
  if (!cipher.ReadKeys(*this, nullptr, 255, false)) return SetLastError(cipher.ErrorSource());
  int16_t nFormat = 0;
  if (!Read(&nFormat)) return false;
  // Only a negative format value is accepted here; any other value is refused with error 7 and the
  // value found.
  if (nFormat >= 0)
    return SetLastErrorDetails(eInvalidData,
                               "OpenReadHeaderOnly ungueltiges Format. Nur bei unverschl\xFCsselten Daten m\xF6glich",
                               "Format:%d", nFormat);
  uint32_t nChunkLen = 0;
  if (!Read(&nChunkLen)) return false;
  // Makes sure the whole first chunk lies in the image, so the caller can load the header behind
  // the length without running past the end.
  if (nChunkLen > nBytesLeft())
    return SetLastError(eInvalidData, "OpenReadHeaderOnly Chunk Len:%u > %llu Bytes uebrig", nChunkLen,
                        (unsigned long long)nBytesLeft());
  return true;
}

/*
 * Reads and writes a stored file through a CEnv, or reads a memory image handed in by the caller.
 * Writing either goes straight to the file or collects bytes in a block buffer that spills to the
 * file when full. When m_bEncrypted is set, each spill goes through the chunk cipher as one chunk.
 * m_pData is shared by the read image and the write buffer; m_nAktOffset is the position inside
 * it, m_nFlushed counts the bytes already passed to the file, and m_nFilePos is the file offset
 * for the next ReadAt or WriteAt. With m_bTmpSave, writes go to a temporary path that Close syncs
 * and renames over the real file after a backup copy; readers that find the real file missing fall
 * back to the temporary file or the backup.
 */
#include "core/foundation/Serializer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/foundation/ChunkCipher.h"
#include "core/foundation/Env.h"
#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"

const uint8_t* const sVelunoraFileHeader = ContainerFormat::kMagic;

namespace {

// Pause between open attempts while the file does not exist yet.
constexpr uint32_t kReadRetryMillis = 100;

}  // namespace

CSerializer::CSerializer(const char* szPath, bool bTmpSave, CEnv* pEnv)
    : m_bTmpSave(bTmpSave ? 1 : 0), m_pEnv(pEnv ? pEnv : CEnv::Default()), m_sFilePath(szPath ? szPath : "") {
  SetClassName("CSerializer");
}

CSerializer::~CSerializer() {
  // An unfinished write is dropped, never committed: a half-written file must not replace the
  // stored one. Readers are simply closed.
  if (m_bWrite && (m_DBFile || m_pData))
    Abort();
  else
    Close(false);
}

bool CSerializer::IsReadingMemory() const { return !m_bWrite && m_pData != nullptr; }

// Buffered writing needs all three: write mode, a non-zero block size and the allocated block.
bool CSerializer::IsWritingBuffered() const { return m_bWrite && m_nBlockSize != 0 && m_pData != nullptr; }

// Frees m_pData only while it is the write buffer; in every case the pointer and the block size
// are cleared.
void CSerializer::ReleaseWriteBuffer() {
  if (IsWritingBuffered()) free(m_pData);
  m_pData = nullptr;
  m_nBlockSize = 0;
}

void CSerializer::ReleaseOwnedImage() {
  if (m_bOwnsImage) free(m_pData);
  m_bOwnsImage = false;
  m_pData = nullptr;
}

// Returns to the closed state; resetting m_DBFile releases any open file. Each Open call starts
// with this, so a serializer can be reopened.
void CSerializer::ResetState() {
  ReleaseWriteBuffer();
  ReleaseOwnedImage();
  m_DBFile.reset();
  m_nFilePos = 0;
  m_nSize = 0;
  m_nAktOffset = 0;
  m_nBlockSize = 0;
  m_nFlushed = 0;
  m_bEncrypted = 0;
  m_bDirect = 0;
  m_bWrite = 0;
  m_bReadRecovered = false;
}

// ---------------------------------------------------------------------------------------------
// Opening for reading

bool CSerializer::OpenRead(const uint8_t* pData, uint32_t nSize) {
  ResetState();
  if (pData != nullptr) {
    // The same member also holds the write buffer, hence the cast; the image is only read and
    // stays the caller's.
    m_pData = const_cast<uint8_t*>(pData);  // read only: m_bWrite is 0 and the image is not owned
    m_nSize = nSize;
    return true;
  }
  EnvErrno nErr = OpenFileForReading();
  if (nErr != kEnvOk)
    return SetLastErrorDetails(eFailed, "OpenRead open failed", "File %s errno:%d ", m_sFilePath.c_str(), nErr);
  return true;
}

bool CSerializer::OpenReadRetry(int nRetries) {
  ResetState();
  // nRetries of 2 gives 3 attempts with up to 3 pauses of 100 ms; a negative count still tries
  // once.
  int nAttempts = nRetries < 0 ? 1 : nRetries + 1;
  EnvErrno nErr = kEnvOk;
  for (int i = 0; i < nAttempts; ++i) {
    nErr = OpenFileForReading();
    if (nErr == kEnvOk) return true;
    // Only a missing file is worth waiting for; any other error ends at once.
    if (nErr != ENOENT)
      return SetLastErrorDetails(eFailed, "OpenReadRetry open failed", "File %s errno:%d ", m_sFilePath.c_str(), nErr);
    m_pEnv->SleepMillis(kReadRetryMillis);
  }
  return SetLastErrorDetails(eFailed, "OpenReadRetry open failed exit", "File %s errno:%d Retries:%d",
                             m_sFilePath.c_str(), nErr, nRetries);
}

bool CSerializer::OpenReadCheckExists(bool* pbMissing) {
  ResetState();
  if (pbMissing) *pbMissing = false;
  EnvErrno nErr = OpenFileForReading();
  if (nErr == kEnvOk) return true;
  // A missing file is reported through *pbMissing and a level 41 trace, not as an error. Without
  // pbMissing it counts as a failure.
  if (nErr == ENOENT && pbMissing) {
    *pbMissing = true;
    Tracer().Write(41, "CSerializer::OpenReadCheckExists File not Exists: %s", m_sFilePath.c_str());
    return false;
  }
  return SetLastErrorDetails(eFailed, "OpenReadCheckExists open failed", "File %s errno:%d ", m_sFilePath.c_str(),
                             nErr);
}

EnvErrno CSerializer::OpenFileForReading() {
  m_nFilePos = 0;
  EnvErrno nErr = m_pEnv->OpenFile(m_sFilePath, CEnv::enOpenMode::eRead, &m_DBFile);
  // Only a missing file triggers recovery. If the recovery file cannot be opened either, the
  // original ENOENT is returned.
  if (nErr != ENOENT) return nErr;
  // A crash between the steps of a safe save can leave only the temporary file or the backup.
  std::string sRecovered = sRecoveryPath();
  if (sRecovered.empty()) return nErr;
  if (m_pEnv->OpenFile(sRecovered, CEnv::enOpenMode::eRead, &m_DBFile) != kEnvOk) return nErr;
  Tracer().Write(5, "CSerializer %s fehlt, gelesen wird %s", m_sFilePath.c_str(), sRecovered.c_str());
  m_bReadRecovered = true;
  return kEnvOk;
}

std::string CSerializer::sRecoveryPath() {
  if (m_sFilePath.empty()) return {};
  std::vector<uint8_t> tmp;
  // The temporary file is chosen only when it holds a complete container, which means reading it
  // whole. The backup is taken whenever it exists.
  if (m_pEnv->FileExists(sTmpPath()) && m_pEnv->ReadFileToBytes(sTmpPath(), &tmp) == kEnvOk &&
      ContainerFormat::IsCompleteContainer(tmp))
    return sTmpPath();
  if (m_pEnv->FileExists(sBakPath())) return sBakPath();
  return {};
}

bool CSerializer::OpenReadWrite() {
  ResetState();
  m_bWrite = 1;
  EnvErrno nErr = m_pEnv->OpenFile(m_sFilePath, CEnv::enOpenMode::eReadWrite, &m_DBFile);
  if (nErr != kEnvOk)
    return SetLastErrorDetails(eFailed, "OpenReadWrite File open failed", "File %s errno:%d ", m_sFilePath.c_str(),
                               nErr);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Opening for writing

bool CSerializer::OpenWrite(uint32_t nBlockSize) {
  ResetState();
  m_bWrite = 1;
  // With a block size the file is not opened here; the first spill, Flush or Close opens it. With
  // 0, the file is opened now and every Write goes straight to it.
  if (nBlockSize != 0) {
    m_pData = static_cast<uint8_t*>(malloc(nBlockSize));
    if (m_pData == nullptr) return SetLastError(eOutOfMemory, "OpenWrite malloc(%u) failed", nBlockSize);
    m_nBlockSize = nBlockSize;
    return true;
  }
  if (!OpenFileWrite())
    return SetLastErrorDetails(eFailed, "OpenWrite File open failed", "File %s errno:%d ", m_sFilePath.c_str(),
                               m_nLastErrno);
  return true;
}

bool CSerializer::OpenFileWrite() {
  std::string sTarget = m_sFilePath;
  // A temporary save leaves the real file alone until CommitTmpFile makes the backup; otherwise
  // the backup is copied before the target is opened with eCreate.
  if (m_bTmpSave)
    sTarget = sTmpPath();
  else
    BackupCopy();
  m_nFilePos = 0;
  m_nLastErrno = m_pEnv->OpenFile(sTarget, CEnv::enOpenMode::eCreate, &m_DBFile);
  if (m_nLastErrno == kEnvOk) return true;
  // What the file system allows at the target, for the diagnosis (0 = yes, -1 = no).
  std::unique_ptr<CEnvFile> probe;
  // The probes only feed the trace; the second one reuses probe, which releases the first handle.
  int nExists = m_pEnv->FileExists(sTarget) ? 0 : -1;
  int nRead = m_pEnv->OpenFile(sTarget, CEnv::enOpenMode::eRead, &probe) == kEnvOk ? 0 : -1;
  int nWrite = m_pEnv->OpenFile(sTarget, CEnv::enOpenMode::eReadWrite, &probe) == kEnvOk ? 0 : -1;
  return SetLastError(eFailed, "OpenFileWrite File %s open failed. errno:%d, Exists:%d, Read:%d, Write:%d",
                      sTarget.c_str(), m_nLastErrno, nExists, nRead, nWrite);
}

bool CSerializer::Flush() {
  if (!m_DBFile && !OpenFileWrite())
    return SetLastError(eFailed, "Flush failed Write File %s open failed. errno:%d ", m_sFilePath.c_str(),
                        m_nLastErrno);
  // Everything buffered goes out, also bytes behind a Seek back; writing continues at the end.
  uint32_t nBuffered = m_nSize - m_nFlushed;
  if (nBuffered < m_nAktOffset) nBuffered = m_nAktOffset;
  if (!WriteToFile(m_pData, nBuffered)) return false;
  m_nFlushed += nBuffered;
  m_nAktOffset = 0;
  if (m_nSize < m_nFlushed) m_nSize = m_nFlushed;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool CSerializer::WriteToFile(const void* pData, uint32_t n) {
  if (n == 0) return true;
  if (!m_DBFile) return SetLastError(eFailed, "Write failed %u m_DBFile== NULL", n);
  // Positional write: m_nFilePos, not the handle, decides where the bytes land, and it advances
  // only on success.
  EnvErrno nErr = m_DBFile->WriteAt(m_nFilePos, {static_cast<const uint8_t*>(pData), n});
  if (nErr != kEnvOk) {
    m_nLastErrno = nErr;
    return SetLastError(eFailed, "Write failed %u toWrite, %d written. errno:%d m_DBFile:%d", n, 0, nErr, 1);
  }
  m_nFilePos += n;
  return true;
}

bool CSerializer::WriteChunk(const uint8_t* pData, uint32_t n) {
  CChunkCipher& cipher = ChunkCipher();
  // The cipher gets this serializer as its output. Callers set m_bDirect first, so the cipher's
  // writes through Write go straight to the file instead of back into the buffer.
  if (cipher.Encrypt(pData, n, *this)) return true;
  SetLastError(cipher.ErrorSource());
  return false;
}

bool CSerializer::Write(const void* pData, uint32_t n) {
  if (n == 0) return true;
  if (pData == nullptr) return SetLastError(eNullPointer, "Write pData==NULL");
  if (!IsWritingBuffered() || m_bDirect) return WriteToFile(pData, n);
  // The 64-bit sum cannot wrap. With a 4096-byte block and the offset at 4000, a 50-byte write is
  // copied, while a 200-byte one spills.
  if (uint64_t{m_nAktOffset} + n <= m_nBlockSize) {
    memcpy(m_pData + m_nAktOffset, pData, n);
    m_nAktOffset += n;
    // m_nSize is a high-water mark, so overwriting after a Seek back does not shrink it.
    if (m_nSize < m_nFlushed + m_nAktOffset) m_nSize = m_nFlushed + m_nAktOffset;
    return true;
  }
  return SpillBuffer(static_cast<const uint8_t*>(pData), n);
}

bool CSerializer::SpillBuffer(const uint8_t* pData, uint32_t n) {
  // Sizes and offsets are 32-bit, so the total output is capped at UINT32_MAX bytes.
  if (uint64_t{m_nFlushed} + m_nAktOffset + n > UINT32_MAX)
    return SetLastError(eTooLong, "Write Datei zu gross. Flushed:%u, AktOffset:%u, nLen:%u", m_nFlushed, m_nAktOffset,
                        n);
  if (!m_DBFile && !OpenFileWrite())
    return SetLastError(eFailed, "Write File %s open failed. errno:%d BlockSize:%u, AktOffset:%u, Size:%u",
                        m_sFilePath.c_str(), m_nLastErrno, m_nBlockSize, m_nAktOffset, m_nSize);
  bool bOk;
  if (m_bEncrypted) {
    // Each spill is a chunk of its own; a write too large for the buffer is one more chunk.
    m_bDirect = 1;
    // The buffered part is written first, then the new data on its own; the new data is not copied
    // into the block.
    bOk = (m_nAktOffset == 0 || WriteChunk(m_pData, m_nAktOffset)) && WriteChunk(pData, n);
    m_bDirect = 0;
  } else {
    bOk = WriteToFile(m_pData, m_nAktOffset) && WriteToFile(pData, n);
  }
  if (!bOk) return false;
  m_nFlushed += m_nAktOffset + n;
  m_nAktOffset = 0;
  if (m_nSize < m_nFlushed) m_nSize = m_nFlushed;
  return true;
}

bool CSerializer::Write(uint32_t nValue) {
  uint8_t bytes[4];
  // Little-endian whatever the host: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(nValue >> (8 * i));
  return Write(bytes, 4);
}

bool CSerializer::Write(uint16_t nValue) {
  uint8_t bytes[2] = {static_cast<uint8_t>(nValue), static_cast<uint8_t>(nValue >> 8)};
  return Write(bytes, 2);
}

bool CSerializer::Write(int16_t nValue) { return Write(static_cast<uint16_t>(nValue)); }

bool CSerializer::Write(const std::string& sValue) {
  if (sValue.size() > UINT32_MAX) return SetLastError(eTooLong, "Write String zu lang. Len:%zu", sValue.size());
  uint32_t nLen = static_cast<uint32_t>(sValue.size());
  // A 4-byte length prefix, then the bytes without a terminator.
  return Write(nLen) && Write(sValue.data(), nLen);
}

bool CSerializer::WriteString(const char* szText) {
  if (szText == nullptr) return SetLastError(eNullPointer, "WriteString NullPointer");
  // Neither a length prefix nor a terminator is written, so a reader must know the length another
  // way.
  return Write(szText, static_cast<uint32_t>(strlen(szText)));
}

bool CSerializer::WriteFormatedString(const char* szFormat, ...) {
  va_list args;
  va_start(args, szFormat);
  va_list argsCopy;
  va_copy(argsCopy, args);
  // The first call only measures. A mismatch on the second call is treated as an error instead of
  // writing a cut text.
  int nLen = VFormatC(nullptr, 0, szFormat, argsCopy);
  va_end(argsCopy);
  if (nLen < 0) {
    va_end(args);
    return SetLastError(eInvalidState, "WriteFormatedString failed Size %d not valid. Written:%d", nLen, 0);
  }
  std::vector<char> text(static_cast<size_t>(nLen) + 1);
  int nWritten = VFormatC(text.data(), text.size(), szFormat, args);
  va_end(args);
  if (nWritten != nLen)
    return SetLastError(eInvalidState, "WriteFormatedString failed Size %d not valid. Written:%d", nLen, nWritten);
  return Write(text.data(), static_cast<uint32_t>(nLen));
}

// ---------------------------------------------------------------------------------------------
// Reading and positioning

bool CSerializer::Read(void* pData, uint64_t n) {
  if (n == 0) return true;
  if (pData == nullptr) return SetLastError(eNullPointer, "Read pData== NULL, Size:%llu ", (unsigned long long)n);
  if (IsReadingMemory()) {
    // n is 64-bit, so the sum does not wrap. Reading 10 bytes at offset 95 of a 100-byte image
    // fails with 5 bytes behind the end.
    if (m_nAktOffset + n > m_nSize)
      return SetLastErrorDetails(eFailed, "CSerializer::Read memory failed, read behind end",
                                 "AktOffset:%u, toRead:%llu, Size:%u, %llu Bytes behind end. File:%s", m_nAktOffset,
                                 (unsigned long long)n, m_nSize, (unsigned long long)(m_nAktOffset + n - m_nSize),
                                 m_sFilePath.c_str());
    memcpy(pData, m_pData + m_nAktOffset, n);
    m_nAktOffset += static_cast<uint32_t>(n);
    return true;
  }
  if (!m_DBFile) return SetLastError(eFailed, "Read failed m_DBFile == NULL. Size:%llu", (unsigned long long)n);
  size_t nRead = 0;
  EnvErrno nErr = m_DBFile->ReadAt(m_nFilePos, {static_cast<uint8_t*>(pData), static_cast<size_t>(n)}, &nRead);
  // A short read counts as a failure: the caller always gets exactly n bytes or false.
  if (nErr != kEnvOk || nRead != n)
    return SetLastError(eFailed, "Read %s failed %llu toRead, %zu Read. errno:%d ", m_sFilePath.c_str(),
                        (unsigned long long)n, nRead, nErr);
  m_nFilePos += n;
  return true;
}

bool CSerializer::Read(uint32_t* pValue) {
  uint8_t bytes[4];
  if (pValue == nullptr) return SetLastError(eNullPointer, "Read pData== NULL, Size:%d ", 4);
  if (!Read(bytes, 4)) return false;
  *pValue = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  return true;
}

bool CSerializer::Read(uint16_t* pValue) {
  uint8_t bytes[2];
  if (pValue == nullptr) return SetLastError(eNullPointer, "Read pData== NULL, Size:%d ", 2);
  if (!Read(bytes, 2)) return false;
  *pValue = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

bool CSerializer::Read(int16_t* pValue) {
  uint16_t nValue = 0;
  if (pValue == nullptr) return SetLastError(eNullPointer, "Read pData== NULL, Size:%d ", 2);
  if (!Read(&nValue)) return false;
  *pValue = static_cast<int16_t>(nValue);
  return true;
}

bool CSerializer::ReadSizedBuffer(uint8_t** ppOut, uint32_t* pnLen) {
  if (ppOut == nullptr || pnLen == nullptr) return SetLastError(eNullPointer, "ReadSizedBuffer NullPointer");
  *ppOut = nullptr;
  *pnLen = 0;
  uint32_t nLen = 0;
  if (!Read(&nLen)) return SetLastError(eTooLong, "ReadSizedBuffer ReadSize failed");
  // The length is checked against the bytes left before allocating, so a corrupt prefix cannot
  // request a huge block.
  uint64_t nLeft = nBytesLeft();
  if (nLen > nLeft)
    return SetLastError(eInvalidData, "ReadSizedBuffer Len:%u > %llu Bytes uebrig", nLen, (unsigned long long)nLeft);
  // At least one byte is allocated, so a zero length still returns a non-null buffer that the
  // caller frees.
  uint8_t* pBuffer = static_cast<uint8_t*>(malloc(nLen ? nLen : 1));
  if (pBuffer == nullptr) return SetLastError(eTooLong, "ReadSizedBuffer malloc failed. Len:%u", nLen);
  if (!Read(pBuffer, nLen)) {
    free(pBuffer);
    return false;
  }
  *ppOut = pBuffer;
  *pnLen = nLen;
  return true;
}

bool CSerializer::Seek(long nOffset) {
  if (IsReadingMemory()) {
    // Only offsets inside the image are allowed; seeking to exactly m_nSize is refused.
    if (nOffset < 0 || static_cast<uint64_t>(nOffset) >= m_nSize)
      return SetLastError(eFailed, "Seek Memfile to %ld failed. m_nSize:%u ", nOffset, m_nSize);
    m_nAktOffset = static_cast<uint32_t>(nOffset);
    return true;
  }
  if (IsWritingBuffered()) {
    // Only inside the bytes not yet passed to the file.
    uint64_t nEnd = m_nSize;
    // The window runs from m_nFlushed to m_nSize. With 4096 flushed and size 5000, Seek(4100) sets
    // the buffer offset to 4, and Seek(100) is refused.
    if (nOffset < 0 || static_cast<uint64_t>(nOffset) < m_nFlushed || static_cast<uint64_t>(nOffset) > nEnd)
      return SetLastError(eFailed, "Seek Memfile to %ld failed. m_nSize:%u ", nOffset, m_nSize);
    m_nAktOffset = static_cast<uint32_t>(nOffset) - m_nFlushed;
    return true;
  }
  if (!m_DBFile || nOffset < 0) return SetLastError(eFailed, "Seek to %ld failed. errno:%d ", nOffset, EBADF);
  // On a file any non-negative offset is taken, even one past the end.
  m_nFilePos = static_cast<uint64_t>(nOffset);
  return true;
}

uint32_t CSerializer::FileSize() {
  // A known m_nSize, the logical size while writing, wins over asking the file.
  if (IsReadingMemory() || m_nSize != 0) return m_nSize;
  uint64_t nSize = 0;
  if (m_DBFile) {
    if (m_DBFile->Size(&nSize) != kEnvOk) return 0;
  } else if (m_sFilePath.empty() || m_pEnv->GetFileSize(m_sFilePath, &nSize) != kEnvOk) {
    return 0;
  }
  uint32_t nClamped = nSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(nSize);
  // The size is cached only while a file is open; a size read by path is not stored.
  if (m_DBFile) m_nSize = nClamped;
  return nClamped;
}

uint64_t CSerializer::nBytesLeft() {
  if (IsReadingMemory()) return m_nSize - m_nAktOffset;
  uint64_t nSize = 0;
  // 0 when the size is unknown or the position lies past the end.
  if (!m_DBFile || m_DBFile->Size(&nSize) != kEnvOk || nSize < m_nFilePos) return 0;
  return nSize - m_nFilePos;
}

uint8_t* CSerializer::pData() {
  // A pointer is handed out only while all data is still in the block and one spare byte is left
  // for the terminator: a 100-byte block holding 100 bytes is refused.
  if (!IsWritingBuffered() || m_nFlushed != 0 || m_nSize >= m_nBlockSize) {
    SetLastError(eTooLong, "pData() Buffer zu klein. Daten m\xFCssen alle im Memory vorliegen. BlockSize:%u",
                 m_nBlockSize);
    return nullptr;
  }
  m_pData[m_nSize] = 0;
  return m_pData;
}

// ---------------------------------------------------------------------------------------------
// Finishing

bool CSerializer::Close(bool bReplaceOnExists) {
  if (IsWritingBuffered()) {
    if (!m_DBFile && !OpenFileWrite())
      return SetLastError(eFailed, "Close Buffer %u Bytes speichern. File %s open failed. errno:%d ",
                          m_nSize - m_nFlushed, m_sFilePath.c_str(), m_nLastErrno);
    // What is left in the block goes out, as one last chunk when encrypted.
    uint32_t nRest = m_nSize - m_nFlushed;
    if (m_bEncrypted) {
      m_bDirect = 1;
      bool bOk = nRest == 0 || WriteChunk(m_pData, nRest);
      m_bDirect = 0;
      if (!bOk) return false;
    } else if (!WriteToFile(m_pData, nRest)) {
      return SetLastError(eFailed, "CSerializer Close failed %u toWrite, %d written. errno:%d m_DBFile:%d", nRest, 0,
                          m_nLastErrno, 1);
    }
    m_nFlushed += nRest;
    ReleaseWriteBuffer();
  }
  ReleaseOwnedImage();
  m_nSize = 0;
  m_nAktOffset = 0;
  // Taken before the flags are cleared below; only a write on a temporary save is committed.
  bool bCommit = m_bTmpSave && m_bWrite;
  m_bWrite = 0;
  m_bEncrypted = 0;
  if (!m_DBFile) return true;

  std::unique_ptr<CEnvFile> file = std::move(m_DBFile);
  if (bCommit) {
    // The new version must be on disk before it takes the place of the old one.
    EnvErrno nErr = file->Sync();
    if (nErr != kEnvOk) {
      SetLastError(eFailed, "Close Sync %s failed. errno:%d ", sTmpPath().c_str(), nErr);
      file.reset();
      // The temporary file is removed and false returned, so the stored file is not replaced.
      return DropTmpFile();
    }
  }
  EnvErrno nErr = file->Close();
  if (nErr != kEnvOk) {
    SetLastError(eFailed, "Close File %s failed. errno:%d ", m_sFilePath.c_str(), nErr);
    return bCommit ? DropTmpFile() : false;
  }
  return bCommit ? CommitTmpFile(bReplaceOnExists) : true;
}

// Always returns false, so callers can return its result as their failure.
bool CSerializer::DropTmpFile() {
  (void)m_pEnv->RemoveFile(sTmpPath());
  return false;
}

bool CSerializer::CommitTmpFile(bool bReplaceOnExists) {
  // The backup copy is made only now, right before the rename, from the version about to be
  // replaced.
  BackupCopy();
  EnvErrno nErr = m_pEnv->RenameFile(sTmpPath(), m_sFilePath);
  if (nErr == kEnvOk) return true;
  // The remove-then-rename path is used only when the caller allows it and the rename failed with
  // EEXIST.
  if (!bReplaceOnExists || nErr != EEXIST) {
    SetLastError(eFailed, "Close File %s kann nicht in %s umbenannt werden. errno:%d ", sTmpPath().c_str(),
                 m_sFilePath.c_str(), nErr);
    return DropTmpFile();
  }
  // Only for file systems whose rename does not replace an existing file.
  SetLastError(eNotMovedIntoPlace,
               "Close File %s kann nicht in %s umbenannt werden errno:%d. Alte Datei wird gel\xF6scht",
               sTmpPath().c_str(), m_sFilePath.c_str(), nErr);
  nErr = m_pEnv->RemoveFile(m_sFilePath);
  if (nErr != kEnvOk) {
    SetLastError(eFailed, "Close File Org %s delete failed. errno:%d ", m_sFilePath.c_str(), nErr);
    return DropTmpFile();
  }
  nErr = m_pEnv->RenameFile(sTmpPath(), m_sFilePath);
  // The old file is gone: the ".TMP" file stays as the only version, for readers to recover.
  if (nErr != kEnvOk)
    return SetLastError(eFailed, "Close File %s kann nicht nach L\xF6schen in %s umbenannt werden. errno:%d ",
                        sTmpPath().c_str(), m_sFilePath.c_str(), nErr);
  return true;
}

bool CSerializer::Abort() {
  // Decided before ResetState, which clears m_bWrite and closes the file.
  bool bDropTmp = m_bWrite && m_bTmpSave && m_DBFile;
  ResetState();
  if (bDropTmp) (void)m_pEnv->RemoveFile(sTmpPath());
  return false;
}

void CSerializer::BackupCopy() {
  // Failures below are recorded but do not stop the save, since this returns nothing.
  if (!m_bBackup || m_sFilePath.empty() || !m_pEnv->FileExists(m_sFilePath)) return;
  // A copy, not a rename: the current version stays at the path until the new one replaces it.
  EnvErrno nErr = m_pEnv->RemoveFile(sBakPath());
  if (nErr != kEnvOk && nErr != ENOENT)
    SetLastError(eFailed, "BackupCopy Backup %s delete failed. errno:%d ", sBakPath().c_str(), nErr);
  nErr = CopyWholeFile(m_sFilePath, sBakPath());
  if (nErr != kEnvOk)
    SetLastError(eFailed, "BackupCopy File %s kann nicht nach %s kopiert werden. errno:%d ", m_sFilePath.c_str(),
                 sBakPath().c_str(), nErr);
}

EnvErrno CSerializer::CopyWholeFile(const std::string& sFrom, const std::string& sTo) {
  std::unique_ptr<CEnvFile> src;
  std::unique_ptr<CEnvFile> dst;
  if (EnvErrno nErr = m_pEnv->OpenFile(sFrom, CEnv::enOpenMode::eRead, &src)) return nErr;
  if (EnvErrno nErr = m_pEnv->OpenFile(sTo, CEnv::enOpenMode::eCreate, &dst)) return nErr;
  std::vector<uint8_t> block(kAppendBlockSize);
  uint64_t nPos = 0;
  // Reads in kAppendBlockSize blocks until a read returns no bytes; any non-zero result ends the
  // copy and is returned.
  for (;;) {
    size_t nRead = 0;
    if (EnvErrno nErr = src->ReadAt(nPos, block, &nRead)) return nErr;
    if (nRead == 0) break;
    if (EnvErrno nErr = dst->Append({block.data(), nRead})) return nErr;
    nPos += nRead;
  }
  // The copy is synced before it is closed.
  if (EnvErrno nErr = dst->Sync()) return nErr;
  return dst->Close();
}

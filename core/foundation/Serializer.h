// Binary reader and writer under every data file of the core: raw bytes and little-endian
// integers, buffered writes spilled to the file when the buffer is full, the safe save
// through a temporary file, and the container files (magic, type, key block, chunks; see
// ContainerFormat.h). One instance works on one file path or one memory image at a time and
// is used by one thread at a time; it takes no lock. All file access goes through CEnv.
//
// Every operation returning bool returns true on success; on failure the instance's last
// error is set (codes: 1 input/output, 3 size, 6 null pointer, 7 invalid container or data,
// 8 formatting, 10 memory, 22 the rename fallback of Close) and false is returned.
//
// Safe save (bTmpSave): data goes to path + ".TMP"; Close syncs it to disk, refreshes
// path + ".bak" from the current file when m_bBackup is set (the file stays at the path),
// and renames the ".TMP" file onto the path in one atomic step. A reader that finds no file
// at the path recovers the last complete version from ".TMP" (a complete container) or
// ".bak".
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "core/foundation/ContainerFormat.h"
#include "core/foundation/Env.h"
#include "core/foundation/ErrorHandler.h"

class CSerializer : public CErrorHandler {
 public:
  enum ContainerTyp : uint32_t {
    eMainDB = 0,             // "MainDB.dat"
    eFulltextDB = 1,         // "FulltextDB.dat"
    eDocumentContainer = 2,  // stored-document container
    eStampImage = 3,         // thumbnail
    ePasswordCheck = 4,      // never stored: verifies a password against a main database
  };

  // szPath may be null for pure memory use. pEnv null means the real environment.
  explicit CSerializer(const char* szPath = nullptr, bool bTmpSave = false, CEnv* pEnv = nullptr);
  // Closes a reader. An unfinished write is dropped like Abort (its ".TMP" removed), never
  // committed: only Close commits.
  ~CSerializer() override;
  CSerializer(const CSerializer&) = delete;
  CSerializer& operator=(const CSerializer&) = delete;

  // --- Opening for reading ---
  // With data: reads the caller's memory image (the caller keeps it alive and owns it).
  // Without: opens the file at the path.
  virtual bool OpenRead(const uint8_t* pData = nullptr, uint32_t nSize = 0);
  // Opens the file, waiting 100 ms and trying again (nRetries more times) while it is missing.
  bool OpenReadRetry(int nRetries);
  // Opens the file; a missing file sets *pbMissing and returns false without an error.
  bool OpenReadCheckExists(bool* pbMissing = nullptr);

  // --- Opening for writing ---
  // nBlockSize != 0: writes are buffered; the file is opened when the buffer first spills
  // or at Close (so a path-less instance can build data in memory). 0: opens the file now.
  bool OpenWrite(uint32_t nBlockSize);
  // Opens an existing file for reading and writing in place (no truncation).
  bool OpenReadWrite();
  // Opens the write target: path + ".TMP" with m_bTmpSave, else the path (after BackupCopy).
  bool OpenFileWrite();
  // Writes all buffered bytes straight to the file (never as a chunk); later writes go on at
  // the end.
  bool Flush();

  // --- Containers ---
  // Starts a container: header (and the key block of a main database) into path + ".TMP";
  // everything written afterwards leaves as chunks; Close writes the last and commits.
  bool OpenWriteEncrypted(ContainerTyp typ);
  // Writes a whole container of one chunk into path + ".TMP"; the caller commits with Close.
  bool WriteBlobEncrypted(const void* pData, uint64_t nLen, ContainerTyp typ);
  // Opens a container (the given memory image, or the file), checks magic and type, reads
  // the key block of a main database and joins all chunks into the image that later Reads
  // come from. Type ePasswordCheck on a main database only verifies the password.
  bool OpenReadEncrypted(ContainerTyp typ, const char* szPassword, uint8_t nPasswordStore,
                         const uint8_t* pData = nullptr, uint32_t nSize = 0);
  // On an opened instance: checks magic and type and returns the joined content of all
  // chunks in a new buffer (malloc) that the caller frees.
  bool ReadBlobEncrypted(uint8_t** ppOut, uint32_t* pnLen, ContainerTyp typ);
  // Whether a container (memory image, or the file when pData is null) starts with a key
  // block or an encrypted chunk.
  bool IsEncrypted(ContainerTyp typ, const uint8_t* pData, uint32_t nSize, bool& bEncrypted);
  // Opens a main database held in memory without decrypting and positions the read at its
  // database header (behind the first plain chunk's length); the caller loads the header.
  bool OpenReadHeaderOnly(const uint8_t* pData, uint32_t nSize);

  // --- Data ---
  bool Write(const void* pData, uint32_t n);
  bool Write(uint32_t nValue);
  bool Write(uint16_t nValue);
  bool Write(int16_t nValue);
  // u32 length, then the bytes.
  bool Write(const std::string& sValue);
  // The bytes of the text only: no length, no terminator.
  bool WriteString(const char* szText);
  bool WriteFormatedString(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
  bool Read(void* pData, uint64_t n);
  bool Read(uint32_t* pValue);
  bool Read(int16_t* pValue);
  bool Read(uint16_t* pValue);
  // u32 length, then that many bytes into a new buffer (malloc) that the caller frees.
  // A length beyond the bytes left is error 7.
  bool ReadSizedBuffer(uint8_t** ppOut, uint32_t* pnLen);

  // --- Position ---
  bool Seek(long nOffset);
  uint32_t FileSize();
  // Bytes left to read from the read position (memory image or file).
  uint64_t nBytesLeft();
  // The write buffer, NUL-terminated after the buffered bytes, while nothing was flushed;
  // null (error 3) otherwise. Owned by the instance.
  uint8_t* pData();

  // --- Finish ---
  // Commits: writes what is buffered (the last chunk of a container), closes, and with
  // m_bTmpSave moves path + ".TMP" onto the path (see the safe save above). When the sync,
  // close or rename of a safe save fails, the ".TMP" file is removed and the path keeps its
  // old file; only when the rename fallback already deleted the old file does ".TMP" stay.
  bool Close(bool bReplaceOnExists = false);
  // Drops the write: releases the buffer, closes the file without backup or rename and
  // removes the ".TMP" file of a safe save; the path and its ".bak" stay untouched.
  // Always false, so callers can return its result.
  bool Abort();
  // With m_bBackup: path + ".bak" becomes a copy of the current file. Errors are recorded;
  // callers go on regardless.
  void BackupCopy();

  // --- Copies ---
  // Hands the write buffer and state to other; this instance forgets its buffer.
  bool MoveToMemory(CSerializer& other);
  // Copies n bytes (0 = all) from the read position to other.Write, in 32 KiB blocks.
  bool AppendTo(CSerializer& other, int32_t n);
  // Appends a whole file as one sized block (u32 length, then the bytes).
  bool AppendFile(const char* szPath);
  // Copies src to dst (through dst + ".TMP" and a rename with bTmp).
  bool CopyFile(const char* szSrcPath, const char* szDstPath, bool bTmp);

  const char* sFilePath() const { return m_sFilePath.c_str(); }
  CEnv* pEnv() const { return m_pEnv; }
  // The last open for reading found no file at the path and read what a crashed save left
  // (".TMP" or ".bak"); the path itself is still missing until the next write.
  bool bReadRecovered() const { return m_bReadRecovered; }

 protected:
  // For classes that move between files (a new base folder): takes effect at the next open.
  void SetFilePath(const char* szPath) { m_sFilePath = szPath ? szPath : ""; }

  uint8_t m_bDirect = 0;
  uint8_t m_bBackup = 0;
  uint8_t m_bTmpSave = 0;

 private:
  static constexpr uint32_t kAppendBlockSize = 32768;
  static constexpr uint32_t kCopyBlockSize = 4096;

  bool IsReadingMemory() const;
  bool IsWritingBuffered() const;
  // Releases buffer, image and file and clears the state of the previous use.
  void ResetState();
  void ReleaseWriteBuffer();
  void ReleaseOwnedImage();
  // Opens the path (or what a crashed save left of it) for reading.
  EnvErrno OpenFileForReading();
  // ".TMP" when it holds a complete container, else ".bak" when present, else empty.
  std::string sRecoveryPath();
  bool SpillBuffer(const uint8_t* pData, uint32_t n);
  bool WriteChunk(const uint8_t* pData, uint32_t n);
  bool WriteToFile(const void* pData, uint32_t n);
  // Reads every chunk up to the end and joins their content into one new buffer (malloc).
  bool ReadAllChunks(uint8_t** ppOut, uint32_t* pnLen);
  bool CheckMagic(const char* szMessage, bool bWithDetails);
  bool CommitTmpFile(bool bReplaceOnExists);
  // Removes path + ".TMP" after a failed commit; always false.
  bool DropTmpFile();
  EnvErrno CopyWholeFile(const std::string& sFrom, const std::string& sTo);
  std::string sTmpPath() const { return m_sFilePath + ".TMP"; }
  std::string sBakPath() const { return m_sFilePath + ".bak"; }

  CEnv* m_pEnv;
  std::unique_ptr<CEnvFile> m_DBFile;
  std::string m_sFilePath;
  uint8_t* m_pData = nullptr;
  uint32_t m_nSize = 0;
  uint32_t m_nAktOffset = 0;
  uint32_t m_nBlockSize = 0;
  uint32_t m_nFlushed = 0;
  uint8_t m_bEncrypted = 0;
  uint8_t m_bWrite = 0;
  // The image being read was allocated here (joined chunks) and is released by Close.
  bool m_bOwnsImage = false;
  bool m_bReadRecovered = false;
  // Read or write position in the open file.
  uint64_t m_nFilePos = 0;
  // errno of the last failed open or write, for the messages of the callers.
  EnvErrno m_nLastErrno = 0;
};

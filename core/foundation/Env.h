// The one seam between the core and the operating system: files, folders, clocks, sleep and random
// bytes. Every core class that touches the OS takes a CEnv* (default: CEnv::Default()), so tests can
// run the same code on the in-memory and fault-injecting environments of core/foundation/testing.
// All operations may be called from any thread; an open CEnvFile is used by one thread at a time.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Result of every fallible operation below: 0 on success, otherwise the errno value that describes
// the failure (ENOENT for a missing file, EIO for an injected fault), so callers can trace it.
using EnvErrno = int;
inline constexpr EnvErrno kEnvOk = 0;

// Files and folders the core creates are private to the user: traces and data name people and paths.
inline constexpr uint32_t kPrivateFileMode = 0600;
inline constexpr uint32_t kPrivateDirMode = 0700;

// An open file. Positions are explicit, so one handle serves sequential and in-place work.
class CEnvFile {
 public:
  virtual ~CEnvFile() = default;

  // Reads up to out.size() bytes at nOffset; *pnRead gets the count (0 at or past the end).
  [[nodiscard]] virtual EnvErrno ReadAt(uint64_t nOffset, std::span<uint8_t> out, size_t* pnRead) = 0;
  // Writes all bytes at the end of the file.
  [[nodiscard]] virtual EnvErrno Append(std::span<const uint8_t> data) = 0;
  // Writes all bytes at nOffset, growing the file when needed.
  [[nodiscard]] virtual EnvErrno WriteAt(uint64_t nOffset, std::span<const uint8_t> data) = 0;
  [[nodiscard]] virtual EnvErrno Truncate(uint64_t nSize) = 0;
  // Makes the written bytes durable (what survives a power loss).
  [[nodiscard]] virtual EnvErrno Sync() = 0;
  [[nodiscard]] virtual EnvErrno Size(uint64_t* pnSize) = 0;
  // Closes the handle; later calls fail with EBADF. The destructor closes silently.
  [[nodiscard]] virtual EnvErrno Close() = 0;
};

class CEnv {
 public:
  enum class enOpenMode {
    eRead,       // existing file, read only
    eReadWrite,  // existing file, read and write, nothing truncated
    eCreate,     // create or truncate, read and write (mode 0600 when created)
    eAppend,     // create when missing, keep the content, read and write (mode 0600 when created)
  };

  virtual ~CEnv() = default;

  // The real environment; built on first use and never destroyed.
  static CEnv* Default();

  // Files. pFile is set only on success.
  [[nodiscard]] virtual EnvErrno OpenFile(const std::string& sPath, enOpenMode eMode,
                                          std::unique_ptr<CEnvFile>* pFile) = 0;
  virtual bool FileExists(const std::string& sPath) = 0;
  [[nodiscard]] virtual EnvErrno GetFileSize(const std::string& sPath, uint64_t* pnSize) = 0;
  // Replaces sTo atomically when it exists.
  [[nodiscard]] virtual EnvErrno RenameFile(const std::string& sFrom, const std::string& sTo) = 0;
  [[nodiscard]] virtual EnvErrno RemoveFile(const std::string& sPath) = 0;

  // Folders. CreateDir fails with EEXIST when the folder is already there.
  [[nodiscard]] virtual EnvErrno CreateDir(const std::string& sPath, uint32_t nMode = kPrivateDirMode) = 0;
  [[nodiscard]] virtual EnvErrno RemoveDir(const std::string& sPath) = 0;
  // Names (not paths) of the entries of a folder, without "." and "..", in no particular order.
  [[nodiscard]] virtual EnvErrno ListDir(const std::string& sPath, std::vector<std::string>* pNames) = 0;

  // Clocks. Wall time in seconds since 1970; monotonic and processor time in microseconds.
  virtual int64_t NowSeconds() = 0;
  virtual int64_t MonotonicMicros() = 0;
  virtual int64_t ProcessorMicros() = 0;
  // Breaks a wall time into local calendar fields; false when it cannot be represented.
  virtual bool LocalTime(int64_t nSeconds, std::tm* pTm) = 0;
  virtual void SleepMillis(uint32_t nMillis) = 0;

  // Fills out with random bytes from the system's secure source.
  [[nodiscard]] virtual EnvErrno RandomBytes(std::span<uint8_t> out) = 0;

  // Whole-file helpers built on the operations above.
  [[nodiscard]] EnvErrno ReadFileToBytes(const std::string& sPath, std::vector<uint8_t>* pData);
  // Writes, syncs and closes; the file is created with mode 0600 or truncated.
  [[nodiscard]] EnvErrno WriteBytesToFile(const std::string& sPath, std::span<const uint8_t> data);
};

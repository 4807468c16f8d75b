// The real environment on POSIX: plain file descriptors, no buffering (callers buffer).
#include "core/foundation/Env.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Owns one descriptor and closes it in the destructor unless Close already did. All reads and
// writes use explicit offsets, so no shared file position is involved.
class CPosixFile final : public CEnvFile {
 public:
  explicit CPosixFile(int nFd) : m_nFd(nFd) {}
  ~CPosixFile() override {
    if (m_nFd >= 0) ::close(m_nFd);
  }

  EnvErrno ReadAt(uint64_t nOffset, std::span<uint8_t> out, size_t* pnRead) override {
    *pnRead = 0;
    // pread may return fewer bytes than asked, so it loops. A return of 0 means end of file; the
    // call then returns kEnvOk with *pnRead below out.size().
    while (*pnRead < out.size()) {
      ssize_t n = ::pread(m_nFd, out.data() + *pnRead, out.size() - *pnRead,
                          static_cast<off_t>(nOffset + *pnRead));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      *pnRead += static_cast<size_t>(n);
    }
    return kEnvOk;
  }

  // Writes at the size fstat reports rather than through O_APPEND, which this class never sets.
  EnvErrno Append(std::span<const uint8_t> data) override {
    uint64_t nSize = 0;
    if (EnvErrno nErr = Size(&nSize)) return nErr;
    return WriteAt(nSize, data);
  }

  EnvErrno WriteAt(uint64_t nOffset, std::span<const uint8_t> data) override {
    size_t nDone = 0;
    // Loops over short writes and retries after EINTR. Any other error returns at once, possibly
    // after part of data was already written.
    while (nDone < data.size()) {
      ssize_t n = ::pwrite(m_nFd, data.data() + nDone, data.size() - nDone,
                           static_cast<off_t>(nOffset + nDone));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      nDone += static_cast<size_t>(n);
    }
    return kEnvOk;
  }

  EnvErrno Truncate(uint64_t nSize) override {
    return ::ftruncate(m_nFd, static_cast<off_t>(nSize)) == 0 ? kEnvOk : errno;
  }

  EnvErrno Sync() override { return ::fsync(m_nFd) == 0 ? kEnvOk : errno; }

  EnvErrno Size(uint64_t* pnSize) override {
    struct stat st;
    if (::fstat(m_nFd, &st) != 0) return errno;
    *pnSize = static_cast<uint64_t>(st.st_size);
    return kEnvOk;
  }

  EnvErrno Close() override {
    if (m_nFd < 0) return EBADF;
    int nFd = m_nFd;
    // The field is cleared before closing, so the destructor does not close again and a second
    // Close returns EBADF.
    m_nFd = -1;
    return ::close(nFd) == 0 ? kEnvOk : errno;
  }

 private:
  int m_nFd;
};

class CPosixEnv final : public CEnv {
 public:
  EnvErrno OpenFile(const std::string& sPath, enOpenMode eMode, std::unique_ptr<CEnvFile>* pFile) override {
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int nFlags = O_CLOEXEC;
    switch (eMode) {
      case enOpenMode::eRead: nFlags |= O_RDONLY; break;
      case enOpenMode::eReadWrite: nFlags |= O_RDWR; break;
      // eCreate empties an existing file; eAppend creates a missing file but keeps existing
      // content.
      case enOpenMode::eCreate: nFlags |= O_RDWR | O_CREAT | O_TRUNC; break;
      case enOpenMode::eAppend: nFlags |= O_RDWR | O_CREAT; break;
    }
    // The mode only matters when O_CREAT makes a new file. On failure *pFile is left unchanged.
    int nFd = ::open(sPath.c_str(), nFlags, kPrivateFileMode);
    if (nFd < 0) return errno;
    *pFile = std::make_unique<CPosixFile>(nFd);
    return kEnvOk;
  }

  bool FileExists(const std::string& sPath) override { return ::access(sPath.c_str(), F_OK) == 0; }

  EnvErrno GetFileSize(const std::string& sPath, uint64_t* pnSize) override {
    struct stat st;
    if (::stat(sPath.c_str(), &st) != 0) return errno;
    *pnSize = static_cast<uint64_t>(st.st_size);
    return kEnvOk;
  }

  EnvErrno RenameFile(const std::string& sFrom, const std::string& sTo) override {
    return ::rename(sFrom.c_str(), sTo.c_str()) == 0 ? kEnvOk : errno;
  }

  EnvErrno RemoveFile(const std::string& sPath) override {
    return ::unlink(sPath.c_str()) == 0 ? kEnvOk : errno;
  }

  EnvErrno CreateDir(const std::string& sPath, uint32_t nMode) override {
    return ::mkdir(sPath.c_str(), static_cast<mode_t>(nMode)) == 0 ? kEnvOk : errno;
  }

  EnvErrno RemoveDir(const std::string& sPath) override {
    return ::rmdir(sPath.c_str()) == 0 ? kEnvOk : errno;
  }

  EnvErrno ListDir(const std::string& sPath, std::vector<std::string>* pNames) override {
    pNames->clear();
    DIR* pDir = ::opendir(sPath.c_str());
    if (pDir == nullptr) return errno;
    // The loop ends when readdir returns null. Names come in the directory's own order, without .
    // and ..
    while (const dirent* pEntry = ::readdir(pDir)) {
      if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
        pNames->emplace_back(pEntry->d_name);
    }
    ::closedir(pDir);
    return kEnvOk;
  }

  // Wall-clock seconds since the epoch; MonotonicMicros and ProcessorMicros serve for measuring
  // intervals instead.
  int64_t NowSeconds() override { return static_cast<int64_t>(::time(nullptr)); }

  int64_t MonotonicMicros() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  int64_t ProcessorMicros() override {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Process CPU time, not wall time: 2 s and 500,000 ns give 2,000,500 microseconds.
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }

  bool LocalTime(int64_t nSeconds, std::tm* pTm) override {
    time_t t = static_cast<time_t>(nSeconds);
    return ::localtime_r(&t, pTm) != nullptr;
  }

  void SleepMillis(uint32_t nMillis) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMillis));
  }

  EnvErrno RandomBytes(std::span<uint8_t> out) override {
    size_t nDone = 0;
    while (nDone < out.size()) {
      // getrandom can return fewer bytes than asked or be interrupted, so the loop runs until out
      // is full. Flags 0 makes it wait until the kernel's random pool is initialised.
      ssize_t n = ::getrandom(out.data() + nDone, out.size() - nDone, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      nDone += static_cast<size_t>(n);
    }
    return kEnvOk;
  }
};

}  // namespace

CEnv* CEnv::Default() {
  static CEnv* pEnv = new CPosixEnv();  // never destroyed: threads may still trace at exit
  return pEnv;
}

// In-memory environment for tests: files and folders in a map, a fake clock that only moves when told
// (or when code sleeps), local time = UTC, and reproducible "random" bytes. Thread-safe. Each file
// remembers its content at the last Sync, so a crash can be simulated (CFaultEnv).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "core/foundation/Env.h"

class CMemEnv : public CEnv {
 public:
  // 2026-01-02 03:04:05 UTC: a day and an hour below ten, so time formats show their padding.
  static constexpr int64_t kStartSeconds = 1767323045;

  CMemEnv();
  ~CMemEnv() override;

  EnvErrno OpenFile(const std::string& sPath, enOpenMode eMode, std::unique_ptr<CEnvFile>* pFile) override;
  bool FileExists(const std::string& sPath) override;
  EnvErrno GetFileSize(const std::string& sPath, uint64_t* pnSize) override;
  EnvErrno RenameFile(const std::string& sFrom, const std::string& sTo) override;
  EnvErrno RemoveFile(const std::string& sPath) override;
  EnvErrno CreateDir(const std::string& sPath, uint32_t nMode = kPrivateDirMode) override;
  EnvErrno RemoveDir(const std::string& sPath) override;
  EnvErrno ListDir(const std::string& sPath, std::vector<std::string>* pNames) override;

  int64_t NowSeconds() override;
  int64_t MonotonicMicros() override;
  int64_t ProcessorMicros() override;
  bool LocalTime(int64_t nSeconds, std::tm* pTm) override;
  // Advances the clocks instead of blocking.
  void SleepMillis(uint32_t nMillis) override;
  // A fixed sequence that starts again with SetRandomSeed.
  EnvErrno RandomBytes(std::span<uint8_t> out) override;

  // Test controls.
  void SetNowSeconds(int64_t nSeconds);
  void AdvanceMicros(int64_t nMicros);
  void SetRandomSeed(uint64_t nSeed);
  // Mode a folder was created with; 0 when it does not exist.
  uint32_t DirMode(const std::string& sPath);
  // The file's content; empty when missing.
  std::string sFileContent(const std::string& sPath);

  struct SMemFile;

 protected:
  // Fault hooks: a non-zero result fails the operation before it changes anything.
  virtual EnvErrno BeforeWrite() { return kEnvOk; }
  virtual EnvErrno BeforeSync() { return kEnvOk; }
  virtual EnvErrno BeforeRename() { return kEnvOk; }
  // Every file goes back to its content at its last Sync (empty when never synced).
  void RevertToSynced();

 private:
  friend class CMemFile;

  std::mutex m_mutex;  // guards everything below and the content of every file
  std::map<std::string, std::shared_ptr<SMemFile>> m_files;
  std::map<std::string, uint32_t> m_dirs;
  int64_t m_nWallMicros = kStartSeconds * 1000000;
  int64_t m_nMonotonicMicros = 1000000;
  int64_t m_nProcessorMicros = 0;
  uint64_t m_nRandomState = 0;
};

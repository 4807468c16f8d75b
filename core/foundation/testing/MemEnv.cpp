/*
 * Keeps each file as a shared pair of byte vectors in a path map: the live content, and a snapshot
 * taken at each Sync. Folder modes sit in a second map, and one environment mutex guards both.
 * File handles hold a shared pointer to their pair and lock the environment's mutex for each call,
 * so a handle keeps working after its path is renamed or removed. Writes, syncs and renames first
 * ask the virtual Before hooks, which a subclass overrides to inject failures.
 */
#include "core/foundation/testing/MemEnv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// The live content, and the copy taken at the last successful Sync that RevertToSynced restores. A
// file that was never synced has an empty copy.
struct CMemEnv::SMemFile {
  std::vector<uint8_t> data;
  std::vector<uint8_t> synced;
};

class CMemFile final : public CEnvFile {
 public:
  CMemFile(CMemEnv* pEnv, std::shared_ptr<CMemEnv::SMemFile> file, bool bWritable)
      : m_pEnv(pEnv), m_file(std::move(file)), m_bWritable(bWritable) {}

  // Reading at or past the end succeeds with zero bytes. A read that runs over the end is cut
  // short: 10 bytes, offset 7 and an 8-byte buffer give 3 bytes.
  EnvErrno ReadAt(uint64_t nOffset, std::span<uint8_t> out, size_t* pnRead) override {
    std::lock_guard<std::mutex> lock(m_pEnv->m_mutex);
    *pnRead = 0;
    if (!m_file) return EBADF;
    const auto& data = m_file->data;
    if (nOffset >= data.size()) return kEnvOk;
    *pnRead = std::min<size_t>(out.size(), data.size() - static_cast<size_t>(nOffset));
    std::memcpy(out.data(), data.data() + nOffset, *pnRead);
    return kEnvOk;
  }

  EnvErrno Append(std::span<const uint8_t> data) override {
    std::lock_guard<std::mutex> lock(m_pEnv->m_mutex);
    // Writability is checked before the hook, so a write on a read-only handle fails with EBADF
    // without using up a fault countdown.
    if (EnvErrno nErr = CheckWritable()) return nErr;
    if (EnvErrno nErr = m_pEnv->BeforeWrite()) return nErr;
    m_file->data.insert(m_file->data.end(), data.begin(), data.end());
    return kEnvOk;
  }

  EnvErrno WriteAt(uint64_t nOffset, std::span<const uint8_t> data) override {
    std::lock_guard<std::mutex> lock(m_pEnv->m_mutex);
    if (EnvErrno nErr = CheckWritable()) return nErr;
    if (EnvErrno nErr = m_pEnv->BeforeWrite()) return nErr;
    auto& bytes = m_file->data;
    // Writing past the end grows the file and fills the gap with zero bytes: 5 bytes, offset 8 and
    // 4 new bytes give 12 bytes, with bytes 5 to 7 zero.
    if (bytes.size() < nOffset + data.size()) bytes.resize(static_cast<size_t>(nOffset + data.size()));
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<ptrdiff_t>(nOffset));
    return kEnvOk;
  }

  // Passes through no fault hook, and it can grow the file with zero bytes as well as shrink it.
  EnvErrno Truncate(uint64_t nSize) override {
    std::lock_guard<std::mutex> lock(m_pEnv->m_mutex);
    if (EnvErrno nErr = CheckWritable()) return nErr;
    m_file->data.resize(static_cast<size_t>(nSize));
    return kEnvOk;
  }

  EnvErrno Sync() override {
    std::lock_guard<std::mutex> lock(m_pEnv->m_mutex);
    if (!m_file) return EBADF;
    if (EnvErrno nErr = m_pEnv->BeforeSync()) return nErr;
    // The snapshot is taken only after the hook passes, so a failed Sync keeps the older snapshot
    // for a simulated crash.
    m_file->synced = m_file->data;
    return kEnvOk;
  }

  EnvErrno Size(uint64_t* pnSize) override {
    std::lock_guard<std::mutex> lock(m_pEnv->m_mutex);
    if (!m_file) return EBADF;
    *pnSize = m_file->data.size();
    return kEnvOk;
  }

  // Drops only this handle's reference. The file stays in the environment, and every later call on
  // this handle returns EBADF.
  EnvErrno Close() override {
    std::lock_guard<std::mutex> lock(m_pEnv->m_mutex);
    if (!m_file) return EBADF;
    m_file.reset();
    return kEnvOk;
  }

 private:
  EnvErrno CheckWritable() const {
    if (!m_file) return EBADF;
    return m_bWritable ? kEnvOk : EBADF;
  }

  CMemEnv* m_pEnv;
  std::shared_ptr<CMemEnv::SMemFile> m_file;  // kept alive after a remove, as on POSIX
  bool m_bWritable;
};

CMemEnv::CMemEnv() = default;
CMemEnv::~CMemEnv() = default;

// Every mode except eRead and eReadWrite creates a missing file. eCreate on an existing file
// empties its live content but keeps its synced copy, and handles already open see the emptied
// content. Only eRead handles are read-only.
EnvErrno CMemEnv::OpenFile(const std::string& sPath, enOpenMode eMode, std::unique_ptr<CEnvFile>* pFile) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_files.find(sPath);
  if (m_dirs.count(sPath)) return EISDIR;
  if (it == m_files.end()) {
    if (eMode == enOpenMode::eRead || eMode == enOpenMode::eReadWrite) return ENOENT;
    it = m_files.emplace(sPath, std::make_shared<SMemFile>()).first;
  } else if (eMode == enOpenMode::eCreate) {
    it->second->data.clear();
  }
  *pFile = std::make_unique<CMemFile>(this, it->second, eMode != enOpenMode::eRead);
  return kEnvOk;
}

bool CMemEnv::FileExists(const std::string& sPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_files.count(sPath) > 0 || m_dirs.count(sPath) > 0;
}

// Folders are not in m_files, so a folder path gives ENOENT.
EnvErrno CMemEnv::GetFileSize(const std::string& sPath, uint64_t* pnSize) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_files.find(sPath);
  if (it == m_files.end()) return ENOENT;
  *pnSize = it->second->data.size();
  return kEnvOk;
}

// Renames are durable at once (the crash model covers file content, not folder entries).
EnvErrno CMemEnv::RenameFile(const std::string& sFrom, const std::string& sTo) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_files.find(sFrom);
  if (it == m_files.end()) return ENOENT;
  // The hook runs only after the source is known to exist. An existing target is replaced, and
  // open handles keep the moved content.
  if (EnvErrno nErr = BeforeRename()) return nErr;
  std::shared_ptr<SMemFile> file = it->second;
  m_files.erase(it);
  m_files[sTo] = std::move(file);
  return kEnvOk;
}

// Open handles keep the content through their shared pointers. A folder path gives ENOENT.
EnvErrno CMemEnv::RemoveFile(const std::string& sPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_files.erase(sPath) ? kEnvOk : ENOENT;
}

// No parent folder is required. The mode is only stored, for DirMode.
EnvErrno CMemEnv::CreateDir(const std::string& sPath, uint32_t nMode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_dirs.count(sPath) || m_files.count(sPath)) return EEXIST;
  m_dirs[sPath] = nMode;
  return kEnvOk;
}

EnvErrno CMemEnv::RemoveDir(const std::string& sPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_dirs.count(sPath)) return ENOENT;
  // The trailing slash keeps siblings out: "/a/x" blocks removing "/a", but "/ab" does not.
  std::string sPrefix = sPath + "/";
  auto inside = [&sPrefix](const auto& entry) { return entry.first.compare(0, sPrefix.size(), sPrefix) == 0; };
  if (std::any_of(m_files.begin(), m_files.end(), inside) || std::any_of(m_dirs.begin(), m_dirs.end(), inside))
    return ENOTEMPTY;
  m_dirs.erase(sPath);
  return kEnvOk;
}

EnvErrno CMemEnv::ListDir(const std::string& sPath, std::vector<std::string>* pNames) {
  std::lock_guard<std::mutex> lock(m_mutex);
  pNames->clear();
  if (!m_dirs.count(sPath)) return ENOENT;
  std::string sPrefix = sPath + "/";
  // Lists only direct children, by name: for "/d", "/d/x" gives "x", while "/d/s/y" gives nothing.
  // Files come first, then folders, each in the maps' sorted order.
  auto collect = [&](const std::string& sEntry) {
    if (sEntry.compare(0, sPrefix.size(), sPrefix) == 0 && sEntry.find('/', sPrefix.size()) == std::string::npos)
      pNames->push_back(sEntry.substr(sPrefix.size()));
  };
  for (const auto& entry : m_files) collect(entry.first);
  for (const auto& entry : m_dirs) collect(entry.first);
  return kEnvOk;
}

int64_t CMemEnv::NowSeconds() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Whole seconds, cut down, so 1.9 s of wall microseconds reads as 1.
  return m_nWallMicros / 1000000;
}

int64_t CMemEnv::MonotonicMicros() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nMonotonicMicros;
}

int64_t CMemEnv::ProcessorMicros() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nProcessorMicros;
}

bool CMemEnv::LocalTime(int64_t nSeconds, std::tm* pTm) {
  time_t t = static_cast<time_t>(nSeconds);
  // Local time is UTC here, whatever time zone the machine has.
  return gmtime_r(&t, pTm) != nullptr;
}

// Each millisecond moves all three clocks by 1000 microseconds, and nothing blocks.
void CMemEnv::SleepMillis(uint32_t nMillis) { AdvanceMicros(int64_t{nMillis} * 1000); }

EnvErrno CMemEnv::RandomBytes(std::span<uint8_t> out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Each output byte is the low byte of one full mixing step, so n bytes advance the state n
  // times. The state starts at 0, so every new environment gives the same bytes until a seed is
  // set.
  for (uint8_t& b : out) {
    // splitmix64: reproducible, and different bytes for every call.
    uint64_t z = (m_nRandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    b = static_cast<uint8_t>(z ^ (z >> 31));
  }
  return kEnvOk;
}

// Only the wall clock moves; monotonic and processor time keep their values.
void CMemEnv::SetNowSeconds(int64_t nSeconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nWallMicros = nSeconds * 1000000;
}

void CMemEnv::AdvanceMicros(int64_t nMicros) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nWallMicros += nMicros;
  m_nMonotonicMicros += nMicros;
  m_nProcessorMicros += nMicros;
}

void CMemEnv::SetRandomSeed(uint64_t nSeed) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nRandomState = nSeed;
}

uint32_t CMemEnv::DirMode(const std::string& sPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_dirs.find(sPath);
  return it == m_dirs.end() ? 0 : it->second;
}

// Returns the live content, not the synced copy. A missing file and an empty one both give an
// empty string.
std::string CMemEnv::sFileContent(const std::string& sPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_files.find(sPath);
  if (it == m_files.end()) return std::string();
  return std::string(it->second->data.begin(), it->second->data.end());
}

void CMemEnv::RevertToSynced() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only files still in the map are reverted: removed files do not come back, and renames stay.
  for (auto& entry : m_files) entry.second->data = entry.second->synced;
}

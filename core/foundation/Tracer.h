// The process-wide trace file: levelled lines, opened and closed per line, capped in size and trimmed
// to its newest part. Reached through Tracer(); any thread may call any operation (one mutex
// serialises the file work; level and tick settings are atomics read outside it).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/foundation/Env.h"

// Debug-output hooks: every traced message passes through them, and the tracer reports its own
// failures (a file that cannot be opened) there. They print nothing.
void TRACE(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
void TRACE2(const char* szText);

// Folder prefix (with its trailing separator) of the trace copy and of image dumps; empty by default.
void SetDumpPath(const char* szPath);
std::string sDumpPath();

inline constexpr int kTraceLevelOff = 0;
inline constexpr int kTraceLevelDefault = 88;
inline constexpr int kTraceLevelQuiet = 77;  // lets only level-77 and level-0 lines through
inline constexpr int kTraceLevelRaw = 55;    // raw table lines: no time prefix from Write
inline constexpr int kTraceLevelBanner = 999;
inline constexpr int32_t kTraceDefaultMaxSize = 5000000;
inline constexpr int32_t kTraceMinMaxSize = 5000;
inline constexpr int32_t kTraceMaxMaxSize = 100240000;
inline constexpr int32_t kTraceKeepPercent = 90;
inline constexpr size_t kTraceMaxMessage = 4095;

class CTraceFile {
 public:
  // Level 88, path "TRACE.TXT", cap 5,000,000 bytes. pEnv must outlive the object.
  explicit CTraceFile(CEnv* pEnv = CEnv::Default());
  virtual ~CTraceFile() = default;
  CTraceFile(const CTraceFile&) = delete;
  CTraceFile& operator=(const CTraceFile&) = delete;

  // Writes one formatted line (message cut at 4,095 bytes) when nLevel passes the current level.
  void Write(int nLevel, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));
  // Writes szText unformatted, always with the time prefix; null writes nothing.
  void WriteString(int nLevel, const char* szText);
  // Hexadecimal dump, 16 bytes a line, each line written formatted and then plain.
  void DumpBinary(int nLevel, const void* pData, int nLength);

  // Sets path, application name and version (decimal AABBCCDD), writes the start banner unless
  // nLevel is 0, and sets the level.
  void OpenTrace(int nLevel, const char* szPath, const char* szAppName, uint32_t nVersion);
  void SetTraceLevel(int nLevel);
  int GetTraceLevel() const { return m_nTraceLevel.load(); }
  void SetTraceFile(const char* szPath);
  std::string sTraceFile() const;
  // Clamped to 5,000 … 100,240,000 bytes.
  void SetTraceFileSize(int32_t nSize);
  int32_t GetTraceFileSize() const { return m_nMaxFileSize.load(); }
  // Empties the file and writes the reset banner; false when the file cannot be opened.
  bool Reset();
  void StartPerform();
  void FinishPerform();
  // Copies the trace file to sDumpPath() + "VelunoraTrace.TXT".
  void CopyToPicture();

  // The environment the file and clocks go through; set once at start-up (or by a test).
  void SetEnv(CEnv* pEnv);
  CEnv* Env() const { return m_pEnv.load(); }

 protected:
  // Whether a line of nLevel passes the current level.
  bool Passes(int nLevel) const;
  // Sets the level without the trace line SetTraceLevel writes (per-task logs use the level alone).
  void StoreTraceLevel(int nLevel) { m_nTraceLevel.store(nLevel); }

 private:
  std::string sTimePrefix();
  std::string sTickStamp();
  // Appends the finished line and trims the file; takes m_mutex.
  void AppendLine(const std::string& sLine);
  void TrimLocked(CEnvFile& file);
  void WriteBanner(const std::string& sBanner);

  std::atomic<int> m_nTraceLevel{kTraceLevelDefault};
  std::atomic<int32_t> m_nMaxFileSize{kTraceDefaultMaxSize};
  std::atomic<int32_t> m_nKeepPercent{kTraceKeepPercent};
  std::atomic<bool> m_bTicks{false};
  std::atomic<int64_t> m_nStartTicks{0};
  std::atomic<int64_t> m_nLastTicks{0};
  std::atomic<CEnv*> m_pEnv;

  mutable std::mutex m_mutex;  // guards the file work and the three fields below
  std::string m_sTraceFile = "TRACE.TXT";
  std::string m_sAppName;
  uint32_t m_nVersion = 0;
};

// The global trace file; built on first use and never destroyed.
CTraceFile& Tracer();

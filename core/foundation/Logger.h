// Per-task log files (one page analysis at a time): a plain file of formatted lines, without time
// prefix, level filter or lock. An object is used by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "core/foundation/Tracer.h"

class CLogger : public CTraceFile {
 public:
  // Closed; level 88 and path "TRACE.TXT" are placeholders until Open.
  explicit CLogger(CEnv* pEnv = CEnv::Default());
  ~CLogger() override;

  // Closes an open log, sets the level and, unless it is 0, opens szPath appending or new.
  // Level 0 leaves the log closed and returns true; false when the file cannot be opened.
  virtual bool Open(const char* szPath, int nLevel, bool bAppend);
  // One formatted line (at most 4,095 bytes) and "\n", written at once; nothing while closed.
  void WriteLog(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
  // Level 0 and no file; false when closing the file failed (traced).
  bool Close();
  bool IsOpen() const { return m_pFile != nullptr; }

 protected:
  // Text in front of every line; CLoggerIdent puts its number there.
  virtual std::string sLinePrefix() const { return std::string(); }

 private:
  std::unique_ptr<CEnvFile> m_pFile;
};

class CLoggerIdent : public CLogger {
 public:
  explicit CLoggerIdent(CEnv* pEnv = CEnv::Default()) : CLogger(pEnv) {}
  // Resets the number to 0 and opens as CLogger does.
  bool Open(const char* szPath, int nLevel, bool bAppend) override;
  void Increment() { ++m_nIdent; }
  uint32_t GetIdent() const { return m_nIdent; }

 protected:
  // "%d: " with the number.
  std::string sLinePrefix() const override;

 private:
  uint32_t m_nIdent = 0;
};

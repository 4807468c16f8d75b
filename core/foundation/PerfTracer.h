// CPerfTracer writes named performance steps (level 88) on the processor clock. The global
// PerfTrace()/PT() instances may be used from any thread (marks are atomics); other objects belong to
// one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class CPerfTracer {
 public:
  // The formatted text (at most 4,095 bytes) becomes the name; both marks are set to now. Steps go to
  // Tracer(), and the clock is the tracer's environment's.
  explicit CPerfTracer(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
  // " PERFORMANCE <name> <step>, Last:<ms since last mark>, Start:<ms since start>"; sets the last mark.
  void Write(const char* szStep);
  // " PERFORMANCE <name> Anz <count>, Last:…, Start:…"; sets the last mark.
  void Write(int nCount);
  // Both marks to now, then " PERFORMANCE <name> RESTART <text>".
  void Restart(const char* szText);

 private:
  static int64_t NowMillis();

  std::atomic<int64_t> m_nStart;
  std::atomic<int64_t> m_nLast;
  std::string m_sName;
};

// The two global performance tracers; built on first use and never destroyed.
CPerfTracer& PerfTrace();
CPerfTracer& PT();

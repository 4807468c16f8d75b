/*
 * Names a tracer with printf-style text and writes timed steps to Tracer() at level 88. Times are
 * measured in milliseconds on the processor clock of the tracer's environment. Each Write reports
 * the time since the last mark and since the start, then moves the last mark; Restart moves both
 * marks.
 */
#include "core/foundation/PerfTracer.h"

#include <cstdarg>

#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"

namespace {
constexpr int kPerformanceLevel = 88;
}  // namespace

// m_nStart is declared before m_nLast, so it is initialised first and m_nLast can copy it. If
// formatting fails, the name stays empty.
CPerfTracer::CPerfTracer(const char* szFormat, ...) : m_nStart(NowMillis()), m_nLast(m_nStart.load()) {
  char szName[kTraceMaxMessage + 1] = {};
  if (szFormat != nullptr) {
    va_list args;
    va_start(args, szFormat);
    if (VFormatC(szName, sizeof(szName), szFormat, args) < 0) szName[0] = '\0';
    va_end(args);
  }
  m_sName = szName;
}

int64_t CPerfTracer::NowMillis() { return Tracer().Env()->ProcessorMicros() / 1000; }

void CPerfTracer::Write(const char* szStep) {
  int64_t nNow = NowMillis();
  Tracer().Write(kPerformanceLevel, " PERFORMANCE %s %s, Last:%d, Start:%d", m_sName.c_str(), szStep ? szStep : "",
                 static_cast<int>(nNow - m_nLast.load()), static_cast<int>(nNow - m_nStart.load()));
  m_nLast.store(nNow);
}

void CPerfTracer::Write(int nCount) {
  int64_t nNow = NowMillis();
  Tracer().Write(kPerformanceLevel, " PERFORMANCE %s Anz %d, Last:%d, Start:%d", m_sName.c_str(), nCount,
                 static_cast<int>(nNow - m_nLast.load()), static_cast<int>(nNow - m_nStart.load()));
  m_nLast.store(nNow);
}

void CPerfTracer::Restart(const char* szText) {
  int64_t nNow = NowMillis();
  m_nStart.store(nNow);
  m_nLast.store(nNow);
  Tracer().Write(kPerformanceLevel, " PERFORMANCE %s RESTART %s", m_sName.c_str(), szText ? szText : "");
}

CPerfTracer& PerfTrace() {
  // The heap object is never deleted, so it still works while static objects are being destroyed
  // at exit.
  static CPerfTracer* pPerfTrace = new CPerfTracer("PerfTrace");
  return *pPerfTrace;
}

CPerfTracer& PT() {
  static CPerfTracer* pPT = new CPerfTracer("PT");
  return *pPT;
}

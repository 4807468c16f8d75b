/*
 * Measures elapsed time on the environment's monotonic microsecond clock, keeping a start mark and
 * a last mark and returning differences cut to whole milliseconds.
 */
#include "core/foundation/Timer.h"

CTimer::CTimer(CEnv* pEnv) : m_pEnv(pEnv) { Start(); }

void CTimer::Start() {
  m_nStartMicros = m_pEnv->MonotonicMicros();
  m_nLastMicros = m_nStartMicros;
}

int64_t CTimer::Last() {
  int64_t nNow = m_pEnv->MonotonicMicros();
  int64_t nMillis = (nNow - m_nLastMicros) / 1000;
  m_nLastMicros = nNow;
  return nMillis;
}

int64_t CTimer::Total() const { return (m_pEnv->MonotonicMicros() - m_nStartMicros) / 1000; }

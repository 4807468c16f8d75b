// CTimer measures intervals in whole milliseconds on the monotonic clock. One thread per object.
#pragma once

#include <cstdint>

#include "core/foundation/Env.h"

class CTimer {
 public:
  explicit CTimer(CEnv* pEnv = CEnv::Default());
  void Start();
  void Restart() { Start(); }
  // Whole milliseconds since the last call (or the start); moves the last mark to now.
  int64_t Last();
  // Whole milliseconds since the start.
  int64_t Total() const;

 private:
  CEnv* m_pEnv;
  int64_t m_nStartMicros = 0;
  int64_t m_nLastMicros = 0;
};

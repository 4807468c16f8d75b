// The SDK object's waits for the host's text recognition and the background jobs. The platform these
// waits were sized for reads a page in a fraction of a second; a recogniser here may take seconds a page
// on a busy machine. So a wait follows progress: it ends as soon as what it waits for holds, and gives
// up only when nothing moved on for the span the fixed waits had.
#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/VelunoraSDK.h"

uint64_t CVelunoraSDK::nProgressStamp() const {
  const SSchedulerService& scheduler = SchedulerService();
  return m_nRecognitionProgress.load(std::memory_order_relaxed) + (scheduler.fnJobsDone ? scheduler.fnJobsDone() : 0);
}

bool CVelunoraSDK::BackgroundIdle() {
  const SSchedulerService& scheduler = SchedulerService();
  return !scheduler.fnIsIdle || scheduler.fnIsIdle();
}

bool CVelunoraSDK::WaitWhileProgress(const std::function<bool()>& fnStill, int nSpanMillis) {
  uint64_t nSeen = nProgressStamp();
  int64_t nLastMoveMicros = m_pEnv->MonotonicMicros();
  for (;;) {
    if (!fnStill()) return true;
    if (m_bEndWaits) return false;
    SleepMillis(kPollMillis);
    const int64_t nNow = m_pEnv->MonotonicMicros();
    if (const uint64_t nStamp = nProgressStamp(); nStamp != nSeen) {
      nSeen = nStamp;
      nLastMoveMicros = nNow;
    }
    // A job still running (a load, a page's analysis) is given the scheduler's own bound.
    const int64_t nAllowedMillis = BackgroundIdle() ? nSpanMillis : CBackgroundScheduler::kUnboundedWaitMillis;
    if (nNow - nLastMoveMicros >= nAllowedMillis * 1000) return !fnStill();
  }
}

bool CVelunoraSDK::WaitForBackgroudReady() {
  if (!CheckInit()) return false;
  const SSchedulerService& scheduler = SchedulerService();
  if (scheduler.fnWaitToFinishedJob) scheduler.fnWaitToFinishedJob(2000);
  Tracer().Write(100, "WaitForBackgroundReady m_OCRReaderQueue.Count:%u", m_OCRReaderQueue.nCount());
  // A page still loading enters the queue when its job ends: the jobs are waited for too.
  if (!WaitWhileProgress([this] { return m_OCRReaderQueue.nCount() != 0 || !BackgroundIdle(); }, kProgressSpanMillis))
    return SetLastError(eNotFound, "WaitForBackgroundReady Timeout OCR Queue Len:%u", m_OCRReaderQueue.nCount());
  Tracer().Write(100, "WaitForBackgroundReady Ende Loop m_OCRReaderQueue.Count:%u", m_OCRReaderQueue.nCount());
  return scheduler.fnWaitToFinishedJob ? scheduler.fnWaitToFinishedJob(5000) : true;
}

bool CVelunoraSDK::WaitForBackgroundJobs(int nSpanMillis) {
  const bool bDone = WaitWhileProgress([] { return !BackgroundIdle(); }, nSpanMillis);
  if (!bDone) Tracer().Write(11, "CVelunoraSDK::WaitForBackgroundJobs background jobs made no progress for %d ms", nSpanMillis);
  return bDone;
}

bool CVelunoraSDK::NothingToAnalyse() const {
  const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
  return m_OCRReaderQueue.nCount() == 0 && BackgroundIdle() &&
         (!analyzer.fnPagesStarted || analyzer.fnPagesStarted() == 0);
}

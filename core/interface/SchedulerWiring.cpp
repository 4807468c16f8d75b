/*
 * Gives the global background scheduler its image-job and auto-fill handlers once per process,
 * then registers a scheduler service whose functions all forward to that scheduler.
 */
#include "core/interface/SchedulerWiring.h"

#include <mutex>

#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/IntQueue.h"
#include "core/image/ImageBackgroundJobs.h"
#include "core/image/ImageManager.h"
#include "core/interface/FacadeServices.h"
#include "core/store/MainDatabase.h"
#include "core/store/MatcherAutoFill.h"
#include "core/store/TextMatcher.h"
#include "core/store/VolltextDB.h"

void RegisterBackgroundScheduler() {
  static std::once_flag once;
  // call_once keeps a repeated registration from replacing handlers that a worker may be using.
  std::call_once(once, [] {
    // Never destroyed: the workers may still hold it while the process ends.
    static auto* pImageJobs = new CImageBackgroundJobs(ImageManager());
    BackgroundScheduler().SetImageJobs(pImageJobs);
    static auto* pAutoFill = new CMatcherAutoFill(MainDatabase(), TextMatcher(), VolltextDB());
    BackgroundScheduler().SetAutoFill(pAutoFill);
  });
  SSchedulerService service;
  // The lambdas capture nothing and look the scheduler up on each call, so the service keeps no
  // pointer of its own.
  service.fnStartup = [](const char* szDataPath) { return BackgroundScheduler().Startup(szDataPath); };
  service.fnLoadOrgFile = [](const char* szPath, CIntQueue& feed) {
    return BackgroundScheduler().LoadOrgFile(szPath, &feed);
  };
  // True is returned whatever happens to the queued entry.
  service.fnAddAnalyzePage = [](uint32_t nPage) {
    BackgroundScheduler().Add(CQueueEntry(CQueueEntry::eAnalyzeDocPageJson, uint32_t{0}, nPage));
    return true;
  };
  service.fnWaitToFinishedJob = [](int nMillis) { return BackgroundScheduler().WaitToFinishedJob(nMillis); };
  service.fnQueueLen = [] { return BackgroundScheduler().QueueLen(); };
  service.fnIsIdle = [] { return BackgroundScheduler().IsIdle(); };
  service.fnJobsDone = [] { return BackgroundScheduler().nJobsDone(); };
  // The service is replaced on every call, unlike the handlers above.
  SetSchedulerService(std::move(service));
}

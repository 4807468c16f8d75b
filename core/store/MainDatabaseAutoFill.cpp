/*
 * Queues an auto-fill search for the background scheduler and cancels it. The search text is
 * handed to the auto-fill service before the queue entry is added, so the job finds the text when
 * it runs. Abort sets the service's abort flag and then waits for the running job with a limit of
 * 500.
 */
#include "core/store/MainDatabase.h"

#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/Tracer.h"

bool CMainDatabase::SearchAutoFill(const char* szSearch, uint32_t nFlags) {
    // A null search is treated as an empty text.
    const char* szText = szSearch ? szSearch : "";
    CBackgroundScheduler& scheduler = BackgroundScheduler();
    Tracer().Write(100, "101 Interface Autofill Text einh\xE4ngen Flags:%X sSearch:%s", nFlags, szText);
    // Without a matcher the queued job finds no text and the host would wait for a callback that never comes.
    CBackgroundAutoFill* pAutoFill = scheduler.AutoFill();
    if (pAutoFill == nullptr) return SetLastError(eFailed, "SearchAutoFill: the auto-fill service is not started");
    pAutoFill->AddSearchText(szText);
    Tracer().Write(100, "110 Interface Autofill Queue Entry einh\xE4ngen Flags:%X sSearch:%s", nFlags, szText);
    scheduler.Add(CQueueEntry(CQueueEntry::eSearchAutoFill, szText, nFlags));
    Tracer().Write(100, "120 Interface Autofill return Flags:%X sSearch:%s", nFlags, szText);
    return true;
}

bool CMainDatabase::SearchAutoFillAbort() {
    Tracer().Write(41, "SearchAutoFillAbort");
    CBackgroundScheduler& scheduler = BackgroundScheduler();
    if (CBackgroundAutoFill* pAutoFill = scheduler.AutoFill()) pAutoFill->SetAbort();
    scheduler.WaitToFinishedJob(500);
    return true;
}

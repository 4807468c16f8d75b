// Pages of one document analysed on the scheduler's workers while the document is stopped and
// reset in between: run under ThreadSanitizer by tools/test.sh. No value of an earlier document
// may reach the current one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/analysis/DocumentAnalysisJobs.h"
#include "core/analysis/tests/DocumentFixtures.h"
#include "core/foundation/BackgroundScheduler.h"

namespace {

constexpr int kRounds = 200;
constexpr uint32_t kPages = 8;

TEST(DocumentStressTest, PagesOnWorkersWithStopAndFreeBetween) {
    CScriptedDocument d;
    CFakeMasterData master;
    std::atomic<int> nRecords{0};
    // The document a page belongs to is the one current when its analysis began.
    std::atomic<int> nDocument{0};
    std::atomic<int> nStarted{0};
    CDocumentAnalysisJobs jobs([&](const char*, const void*, const void*, const void*) { ++nRecords; }, &d.doc, &master);
    // Destroyed first: its workers stop before the jobs and the document go.
    CBackgroundScheduler scheduler(&d.env);
    scheduler.TEST_SetHardwareThreads(5);  // four workers
    d.doc.SetQueueRemover([&] {
        scheduler.RemoveAll(CQueueEntry::eAnalyzeDocPage);
        scheduler.RemoveAll(CQueueEntry::eAnalyzeDocPageJson);
    });
    d.doc.SetJobWaiter([&](int nMillis) { return scheduler.WaitToFinishedJob(nMillis); });
    scheduler.SetAnalysisJobs(&jobs);

    PageScript page = [&](CPageScript& s) {
        const std::string sMark = "D" + std::to_string(nDocument.load());
        ++nStarted;
        for (int i = 0; i < 3; ++i) {
            if (s.Page().ShouldAbort()) return false;
            std::this_thread::yield();
        }
        // Some pages hang in a re-read for longer than a reset waits, deaf to the stop request.
        if (s.Page().m_nPage % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        s.RechnNr(sMark.c_str());
        s.KundenNr(sMark.c_str());
        s.IBAN("NL91ABNA0417164300");
        s.Betrag(1000 + s.Page().m_nPage, "SUMME");
        s.Betraege(1000, 840, 160, false);
        return true;
    };
    for (uint32_t i = 1; i <= kPages; ++i) d.scripts[static_cast<int>(i)] = page;
    ASSERT_TRUE(scheduler.Startup("/stress"));
    ASSERT_EQ(scheduler.nThreadCount(), 4);

    for (int nRound = 0; nRound < kRounds; ++nRound) {
        ++nDocument;
        d.doc.Free();
        nStarted = 0;
        for (uint32_t nPage = 1; nPage <= kPages; ++nPage) {
            const int32_t nCommand = nPage % 2 ? CQueueEntry::eAnalyzeDocPageJson : CQueueEntry::eAnalyzeDocPage;
            scheduler.Add(CQueueEntry(nCommand, uint32_t{0}, nPage));
            if (nPage == kPages / 2 && nRound % 3 != 2) {
                // Mid-document: once the first pages run, one of them hung.
                for (int nWait = 0; nStarted.load() < 3 && nWait < 20000; ++nWait) std::this_thread::yield();
                ++nDocument;
                if (nRound % 3 == 0) d.doc.Stop(true);
                else d.doc.Free();
            }
        }
        ASSERT_TRUE(scheduler.WaitToFinishedJob(60000));
        const std::string sMark = "D" + std::to_string(nDocument.load());
        int16_t nLevel = 0;
        const std::string sRechnNr = d.doc.sGetRechnNr(nLevel);
        EXPECT_TRUE(sRechnNr.empty() || sRechnNr == sMark) << "round " << nRound << ": " << sRechnNr;
        const std::string sKundenNr = d.doc.sGetKundenNr();
        EXPECT_TRUE(sKundenNr.empty() || sKundenNr == sMark) << "round " << nRound << ": " << sKundenNr;
    }
    scheduler.Shutdown();
    d.doc.Free();
    EXPECT_GT(nRecords.load(), 0);
}

}  // namespace

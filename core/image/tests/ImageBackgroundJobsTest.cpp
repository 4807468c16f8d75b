/*
 * Checks that the background image jobs restore an opened stored document's pages into
 * /data/aktDokuPages, either one command at a time through CImageBackgroundJobs or all at once
 * through the scheduler. The fixture builds a two-page stored document and loads it for viewing.
 * The first page holds the word "Rechnung" and the second has no text. The jobs object is bound to
 * the fixture's engine and environment, so each test must call OpenDocument before asking it for
 * anything.
 */
#include "core/image/ImageBackgroundJobs.h"

#include "core/foundation/BackgroundScheduler.h"
#include "core/image/tests/StoredDocumentFixture.h"

namespace {

// One key serves the link row, the built document and the load, so all three refer to the same
// document.
constexpr uint32_t kJobDocumentKey = 9;

class CImageBackgroundJobsTest : public CStoredDocumentTest {
 protected:
  // A stored document of a page with text and a page without, opened for viewing.
  void OpenDocument() {
    m_link.AddRow(kJobDocumentKey);
    MakeStack({{"Rechnung"}, {}});
    ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kJobDocumentKey, false, CImageManager::eDocNew, 0, false));
    ASSERT_TRUE(m_engine.LoadFileLocalDocument(kJobDocumentKey)) << m_engine.sLastError();
  }
  // For example, Restored("StampImage", 2) checks for "/data/aktDokuPages/StampImage_2.dat".
  bool Restored(const char* szKind, uint32_t n) {
    return m_env.FileExists("/data/aktDokuPages/" + std::string(szKind) + "_" + std::to_string(n) + ".dat");
  }

  CImageBackgroundJobs m_jobs{m_engine, &m_env};
};

TEST_F(CImageBackgroundJobsTest, RestoresWhatEachCommandAsksFor) {
  OpenDocument();
  CBackgroundImageJobs::SHeldDocument held;
  // The held record describes the loaded document: its key, its two pages from the stack in
  // OpenDocument, and document type 0.
  ASSERT_TRUE(m_jobs.TakeAktDocument(held));
  EXPECT_EQ(held.nAccessKey, kJobDocumentKey);
  EXPECT_EQ(held.nPages, 2u);
  EXPECT_EQ(held.nDocType, 0);

  // Page 3 is past the two-page document, so the call fails and writes no file.
  EXPECT_FALSE(m_jobs.AktImageRestorePage(3, CQueueEntry::eRestorePage));
  EXPECT_FALSE(Restored("OrgCutImage", 3));

  // This command writes the page image and its text file, but no stamp image.
  ASSERT_TRUE(m_jobs.AktImageRestorePage(2, CQueueEntry::eRestorePageNoStamp)) << m_jobs.sLastError();
  EXPECT_TRUE(Restored("OrgCutImage", 2));
  EXPECT_FALSE(Restored("StampImage", 2));
  // A page without text gets a page text the readers take: no words.
  COCRTextePageBuilder text(&m_env);
  EXPECT_TRUE(text.IsEmpty("/data/aktDokuPages/Text_2.dat")) << text.sLastError();

  // The stamp command writes only the stamp image, not the cut image.
  ASSERT_TRUE(m_jobs.AktImageRestorePage(1, CQueueEntry::eRestoreStamp));
  EXPECT_TRUE(Restored("StampImage", 1));
  EXPECT_FALSE(Restored("OrgCutImage", 1));

  ASSERT_TRUE(m_jobs.AktImageRestorePage(1, 42));  // any other number restores everything
  // The text file of page 1 carries the single word from the first page of the stack.
  ASSERT_TRUE(text.ReadPageFile("/data/aktDokuPages/Text_1.dat"));
  ASSERT_EQ(text.nWordCount(), 1u);
  EXPECT_STREQ(text.sWordText(0), "Rechnung");
}

TEST_F(CImageBackgroundJobsTest, SchedulerRestoresTheOpenDocumentIntoTheEditFolder) {
  OpenDocument();
  CBackgroundScheduler scheduler;  // real sleeps: the workers need the time the waits give them
  scheduler.SetImageJobs(&m_jobs);
  // Fixing the hardware thread count at 3 keeps the scheduler's setup the same on every machine.
  scheduler.TEST_SetHardwareThreads(3);
  ASSERT_TRUE(scheduler.Startup("/data"));
  // Stamps are loaded before the restore; the loop below expects all three file kinds for both
  // pages.
  ASSERT_TRUE(scheduler.LoadDocStamps(kJobDocumentKey));
  ASSERT_TRUE(scheduler.LoadDocToAktDokuPage(kJobDocumentKey)) << scheduler.sLastError();
  for (uint32_t n = 1; n <= 2; ++n) {
    for (const char* szKind : {"OrgCutImage", "StampImage", "Text"}) EXPECT_TRUE(Restored(szKind, n)) << szKind << n;
  }
  EXPECT_TRUE(scheduler.Shutdown());
}

}  // namespace

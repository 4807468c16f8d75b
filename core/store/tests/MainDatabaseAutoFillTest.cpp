/*
 * Checks that SearchAutoFill hands its text to the auto-fill registered with the global
 * BackgroundScheduler and queues an eSearchAutoFill entry that carries the flags in nPage. It also
 * checks that SearchAutoFillAbort reaches the same object, and that without a registered auto-fill
 * the call fails, sets an error and queues nothing.
 */
#include "core/store/MainDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

// Records the texts and the abort request; every search reports success without doing any work.
class CRecordingAutoFill : public CBackgroundAutoFill {
 public:
  void AddSearchText(const char* szText) override { m_texts.emplace_back(szText); }
  bool SearchAutoFillThread(const char*, uint32_t) override { return true; }
  std::string sText() override { return ""; }
  void SetReady() override {}
  void SetAbort() override { m_bAbort = true; }
  bool AbortRequested() override { return m_bAbort; }
  std::vector<std::string> m_texts;
  bool m_bAbort = false;
};

TEST(MainDatabaseAutoFillTest, SearchHandsTheTextToTheMatcherAndQueuesIt) {
  CMemEnv env;
  CMainDatabase db(&env);
  CRecordingAutoFill autoFill;
  CBackgroundScheduler& scheduler = BackgroundScheduler();  // not started: the entry stays queued
  scheduler.SetAutoFill(&autoFill);

  EXPECT_TRUE(db.SearchAutoFill("Mue", 0x13));
  EXPECT_EQ(autoFill.m_texts, std::vector<std::string>{"Mue"});
  CQueueEntry entry;
  ASSERT_TRUE(scheduler.RemoveFirst(entry));
  EXPECT_EQ(entry.nCommand, CQueueEntry::eSearchAutoFill);
  EXPECT_EQ(entry.sText, "Mue");
  EXPECT_EQ(entry.nPage, 0x13u);

  EXPECT_TRUE(db.SearchAutoFillAbort());
  EXPECT_TRUE(autoFill.m_bAbort);
  // Unregisters the local object from the global scheduler before it is destroyed.
  scheduler.SetAutoFill(nullptr);
}

TEST(MainDatabaseAutoFillTest, SearchWithoutAMatcherFailsAndQueuesNothing) {
  CMemEnv env;
  CMainDatabase db(&env);
  CBackgroundScheduler& scheduler = BackgroundScheduler();
  // Cleared explicitly because the scheduler is shared with the other tests.
  scheduler.SetAutoFill(nullptr);

  EXPECT_FALSE(db.SearchAutoFill("Mue", 0x13));
  EXPECT_NE(db.nLastError(), 0u);
  CQueueEntry entry;
  EXPECT_FALSE(scheduler.RemoveFirst(entry));
}

}  // namespace

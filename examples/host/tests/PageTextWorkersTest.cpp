/*
 * Tests the page text feed and its worker pool against a real CVolltextDB that writes under a
 * per-process temporary folder. One test feeds recognised lines directly and reads the written
 * text file back. The others drive CPageTextWorkers through Add and Finish, then check the reports
 * and, through TEST_nThreadsStarted, how many workers the pace of pages started.
 */
#include "examples/host/PageTextWorkers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include <unistd.h>

#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"

namespace fs = std::filesystem;

namespace {

class PageTextWorkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test runs apart, and remove_all first clears anything left at
    // that path.
    m_data = fs::temp_directory_path() / ("page-text-" + std::to_string(::getpid()));
    fs::remove_all(m_data);
    // The text files go to scannedPages, where ReadText looks for Text_<page>.dat.
    fs::create_directories(m_data / "scannedPages");
    m_feed.SetBasePath(m_data.c_str(), "", "");
  }
  void TearDown() override { fs::remove_all(m_data); }

  bool ReadText(uint32_t nPage, COCRTextePageBuilder& page) {
    return page.ReadPageFile((m_data / "scannedPages" / ("Text_" + std::to_string(nPage) + ".dat")).c_str());
  }

  fs::path m_data;
  CVolltextDB m_feed;
};

TEST_F(PageTextWorkersTest, WordsReachThePageTextWithTheirOwnBoxes) {
  std::vector<SRecognisedLine> lines(2);
  lines[0].words = {{"Rechnung", {100, 50, 300, 40}, 80}, {"2026-0142", {420, 52, 250, 38}, 80}};
  // The 256-character word is longer than a word record holds, so the feed drops it and the page
  // keeps three words.
  lines[1].words = {{"Größe", {100, 150, 180, 40}, 180}, {std::string(256, 'x'), {300, 150, 900, 40}, 180}};
  SPageTextResult result;
  ASSERT_TRUE(FeedPageWords(m_feed, 3, {1240, 1754}, lines, result)) << result.sError;
  EXPECT_EQ(result.nPage, 3u);
  EXPECT_EQ(result.nWords, 3u);
  EXPECT_EQ(result.nDropped, 1u);  // longer than a word record holds

  COCRTextePageBuilder page;
  ASSERT_TRUE(ReadText(3, page));
  EXPECT_EQ(page.Header().nWidth, 1240);
  EXPECT_EQ(page.Header().nHeight, 1754);
  ASSERT_EQ(page.nWordCount(), 3u);
  EXPECT_STREQ(page.sWordText(1), "2026-0142");
  EXPECT_STREQ(page.sWordText(2), "Größe");
  const OCRWord& word = page.Word(1);
  // The box {420, 52, 250, 38} is left, top, width, height, which gives right 420 + 250 = 670 and
  // baseline 52 + 38 = 90.
  EXPECT_EQ(word.nLeft, 420);
  EXPECT_EQ(word.nRight, 670);
  EXPECT_EQ(word.nBaseline, 90);  // the box's bottom edge
  EXPECT_EQ(word.nHeight, 38);
}

TEST_F(PageTextWorkersTest, EveryPageIsReportedOnceAndABadPageHasNoText) {
  std::map<uint32_t, SPageTextResult> reports;
  {
    CPageTextWorkers workers(m_feed, "eng", 2, [&](const SPageTextResult& result) {
      // No lock around reports: the workers make one report call at a time, and the map is read
      // only after the workers' scope has closed.
      EXPECT_TRUE(reports.emplace(result.nPage, result).second) << result.nPage;
    });
    workers.Add(1, cv::Mat(200, 150, CV_8UC3, cv::Scalar::all(255)));
    // The empty image is the bad page, which is reported with eInvalidData and gets no text file.
    workers.Add(2, cv::Mat());
    workers.Add(3, cv::Mat(200, 150, CV_8UC1, cv::Scalar(255)));
    workers.Finish();
  }
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_TRUE(reports[1].bRead);
  EXPECT_EQ(reports[1].nWords, 0u);
  EXPECT_FALSE(reports[2].bRead);
  EXPECT_EQ(reports[2].nErrorCode, uint32_t(eInvalidData));
  EXPECT_TRUE(reports[3].bRead);
  COCRTextePageBuilder page;
  EXPECT_TRUE(ReadText(1, page));
  EXPECT_FALSE(fs::exists(m_data / "scannedPages" / "Text_2.dat"));
}

// Workers start as the page making needs them. Pages made more slowly than they are read keep one
// worker (one engine) busy; pages that pile up while the workers are busy start more, up to the limit.
TEST_F(PageTextWorkersTest, WorkersStartOnlyWhilePagesWaitForThem) {
  const cv::Mat blank(200, 150, CV_8UC1, cv::Scalar(255));
  {
    std::mutex mutex;
    std::condition_variable reported;
    uint32_t nLast = 0;
    CPageTextWorkers workers(m_feed, "eng", 3, [&](const SPageTextResult& result) {
      std::lock_guard lock(mutex);
      nLast = result.nPage;
      reported.notify_all();
    });
    for (uint32_t nPage = 1; nPage <= 4; ++nPage) {
      workers.Add(nPage, blank);
      std::unique_lock lock(mutex);
      // Each Add waits until that page is reported, so no page ever waits while a worker is busy
      // and no second worker starts.
      reported.wait(lock, [&] { return nLast == nPage; });
    }
    EXPECT_EQ(workers.TEST_nThreadsStarted(), 1u);
  }
  {
    // The first page's report holds its worker (and every later report) until all pages are added.
    std::mutex mutex;
    std::condition_variable added;
    bool bAllAdded = false;
    CPageTextWorkers workers(m_feed, "eng", 3, [&](const SPageTextResult& result) {
      if (result.nPage != 1) return;
      std::unique_lock lock(mutex);
      // Holds the first worker inside its report, so later pages wait while it is busy and more
      // workers start, up to the limit of 3.
      added.wait(lock, [&] { return bAllAdded; });
    });
    for (uint32_t nPage = 1; nPage <= 6; ++nPage) workers.Add(nPage, blank);
    {
      std::lock_guard lock(mutex);
      // Set under the same mutex the waiting report checks, so its wake-up cannot be missed.
      bAllAdded = true;
    }
    added.notify_all();
    workers.Finish();
    EXPECT_EQ(workers.TEST_nThreadsStarted(), 3u);
  }
}

}  // namespace

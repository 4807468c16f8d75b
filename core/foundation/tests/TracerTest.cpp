/*
 * Checks CTraceFile against a CMemEnv, whose in-memory files and settable clock make every written
 * byte and tick stamp exact. The cases cover level filtering and tags, tick stamps, cut messages,
 * trimming at the size cap, banners, hex dumps, copying, unopenable files, the crash-report hook
 * and whole lines under threads. CLogger, CLoggerIdent, CTimer and CPerfTracer follow; CPerfTracer
 * writes through the global Tracer(), whose state the test saves and restores.
 */
#include "core/foundation/Tracer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/foundation/HostCallbacks.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PerfTracer.h"
#include "core/foundation/Timer.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

constexpr const char* kTraceFilePath = "trace.txt";
// CMemEnv's clock: 2 January, 03:04:05 (UTC stands in for local time).
constexpr const char* kTraceLinePrefix = "2.01 3:04:05 ";

class CTraceFileTest : public ::testing::Test {
 protected:
  CTraceFileTest() : m_tracer(&m_env) {
    m_tracer.SetTraceFile(kTraceFilePath);
    // FinishPerform switches tick stamps off, so lines end right after the message unless a test
    // calls StartPerform.
    m_tracer.FinishPerform();
  }
  std::string Content() { return m_env.sFileContent(kTraceFilePath); }

  CMemEnv m_env;
  CTraceFile m_tracer;
};

// At level 41, the levels 0, 1, 3, 7, 12 and 41 are written and 88 is not. At 77 only 77 and 0
// pass, not 3. At 0 nothing is written, not even levels 0 and 1.
TEST_F(CTraceFileTest, FiltersByLevelAndTagsErrorsAndWarnings) {
  struct {
    int nCurrent;
    int nLine;
    const char* szExpected;  // null: nothing written
  } cases[] = {
      {41, 41, "2.01 3:04:05 msg\n"},
      {41, 88, nullptr},
      {41, 3, "2.01 3:04:05  ERROR msg\n"},
      {41, 1, "2.01 3:04:05  *** FATAL ERROR *** msg\n"},
      {41, 7, "2.01 3:04:05  WARNUNG msg\n"},
      {41, 12, "2.01 3:04:05  WORAROUND msg\n"},
      {41, 0, "2.01 3:04:05  ERROR msg\n"},
      {77, 77, "2.01 3:04:05 msg\n"},
      {77, 0, "2.01 3:04:05  ERROR msg\n"},
      {77, 3, nullptr},
      {0, 0, nullptr},
      {0, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "current " << c.nCurrent << " line " << c.nLine);
    m_tracer.SetTraceLevel(c.nCurrent);
    // SetTraceLevel can start tick stamps (it does for 88), so they are switched off again before
    // each case.
    m_tracer.FinishPerform();
    (void)m_env.RemoveFile(kTraceFilePath);  // drop the level-change line
    m_tracer.Write(c.nLine, "%s", "msg");
    EXPECT_EQ(Content(), c.szExpected ? c.szExpected : "");
  }
}

TEST_F(CTraceFileTest, RawLevelHasNoPrefixInWriteButInWriteString) {
  m_tracer.StartPerform();
  m_tracer.Write(55, "a;b;%d", 1);
  m_tracer.WriteString(55, "a;b;1");
  m_tracer.WriteString(41, nullptr);
  // Level 55 in Write gives the bare formatted text without a date or tick stamp, while
  // WriteString adds both. A null string writes nothing.
  EXPECT_EQ(Content(), std::string("a;b;1\n") + kTraceLinePrefix + "a;b;1\tTicks 0 0\n");
}

TEST_F(CTraceFileTest, AppendsTickStampsWhileStarted) {
  m_tracer.StartPerform();
  m_env.AdvanceMicros(5000);
  m_tracer.Write(41, "one");
  m_env.AdvanceMicros(2000);
  m_tracer.Write(41, "two");
  m_tracer.FinishPerform();
  m_tracer.Write(41, "three");
  // The stamps are whole milliseconds since StartPerform and since the previous line: 5000 µs
  // gives 5 5, and 2000 more give 7 2.
  EXPECT_EQ(Content(), std::string(kTraceLinePrefix) + "one\tTicks 5 5\n" + kTraceLinePrefix + "two\tTicks 7 2\n" + kTraceLinePrefix + "three\n");
}

TEST_F(CTraceFileTest, CutsLongMessages) {
  std::string sLong(5000, 'x');
  m_tracer.Write(41, "%s", sLong.c_str());
  EXPECT_EQ(Content(), kTraceLinePrefix + std::string(kTraceMaxMessage, 'x') + "\n");
}

// Each line is 13 prefix bytes, 86 text bytes and a newline, so 49 lines make 4,900 bytes. The
// 200-byte last line would pass the 5,000 cap, so the file is cut from the front to 4,500 bytes,
// 90 % of the cap, and still ends with that line.
TEST_F(CTraceFileTest, TrimsToTheNewestNinetyPercentAtTheCap) {
  m_tracer.SetTraceFileSize(5000);
  std::string sLine(86, 'a');  // with prefix and "\n": 100 bytes a line
  for (int i = 0; i < 49; ++i) m_tracer.Write(41, "%s", sLine.c_str());
  ASSERT_EQ(Content().size(), 4900u);
  std::string sLast(186, 'z');  // takes the file to 5,100 bytes
  m_tracer.Write(41, "%s", sLast.c_str());
  std::string sContent = Content();
  ASSERT_EQ(sContent.size(), 4500u);
  EXPECT_EQ(sContent.substr(sContent.size() - 200), kTraceLinePrefix + sLast + "\n");
}

TEST_F(CTraceFileTest, ClampsTheSizeCap) {
  struct {
    int32_t nIn, nOut;
  } cases[] = {{100, 5000}, {5000, 5000}, {5001, 5001}, {200000000, 100240000}, {-1, 5000}};
  for (const auto& c : cases) {
    m_tracer.SetTraceFileSize(c.nIn);
    EXPECT_EQ(m_tracer.GetTraceFileSize(), c.nOut) << c.nIn;
  }
}

TEST_F(CTraceFileTest, OpenTraceWritesStartBannerWithPaddedVersions) {
  m_tracer.OpenTrace(41, kTraceFilePath, "Scan", 10600);
  EXPECT_EQ(Content(), std::string(kTraceLinePrefix) +
                           "***** Start Scan Version  0.01.06.00 Dll-Version  1.06.00.06 Apple *****\n");
  EXPECT_EQ(m_tracer.GetTraceLevel(), 41);
}

TEST_F(CTraceFileTest, LevelZeroWritesNothingButReset) {
  m_tracer.OpenTrace(0, kTraceFilePath, "Scan", 1020304);
  m_tracer.SetTraceLevel(0);
  m_tracer.Write(0, "hidden");
  EXPECT_FALSE(m_env.FileExists(kTraceFilePath));
  m_tracer.Write(41, "before reset");
  // At level 0, neither the open banner nor any line is written. Reset still writes its banner,
  // returns true and leaves the level at 0.
  ASSERT_TRUE(m_tracer.Reset());
  EXPECT_EQ(Content(), std::string(kTraceLinePrefix) +
                           "***** Reset Scan Version  1.02.03.04 Dll-Version  1.06.00.06 x64 *****\n");
  EXPECT_EQ(m_tracer.GetTraceLevel(), 0);
}

TEST_F(CTraceFileTest, SetTraceLevelIsTracedAndStartsTicksForPerformanceLevels) {
  m_tracer.SetTraceLevel(88);
  m_tracer.Write(41, "x");
  // Level 88 turns tick stamps on, and the level change is itself traced.
  EXPECT_EQ(Content(), std::string(kTraceLinePrefix) + "SetTraceLevel 88\tTicks 0 0\n" + kTraceLinePrefix + "x\tTicks 0 0\n");
}

TEST_F(CTraceFileTest, DumpsBinaryAsHexLines) {
  const uint8_t bytes[] = {0x00, 0x9F, 0xFF};
  m_tracer.DumpBinary(41, bytes, 3);
  EXPECT_EQ(Content(), std::string(kTraceLinePrefix) + "DumpBinary 0 00 9F FF \n" + kTraceLinePrefix + "00 9F FF \n");

  (void)m_env.RemoveFile(kTraceFilePath);
  std::vector<uint8_t> seventeen(17, 0xAB);
  m_tracer.DumpBinary(41, seventeen.data(), 17);
  m_tracer.DumpBinary(41, nullptr, 3);
  m_tracer.DumpBinary(41, bytes, 0);
  std::string sRow(16 * 3, ' ');
  for (int i = 0; i < 16; ++i) sRow.replace(i * 3, 2, "AB");
  // Each row of up to 16 bytes is written twice: once after DumpBinary and its offset in hex (10
  // is the 17th byte), and once bare. A null pointer or a size of 0 writes one note line instead.
  EXPECT_EQ(Content(), std::string(kTraceLinePrefix) + "DumpBinary 0 " + sRow + "\n" + kTraceLinePrefix + sRow + "\n" + kTraceLinePrefix +
                           "DumpBinary 10 AB \n" + kTraceLinePrefix + "AB \n" + kTraceLinePrefix + "DumpBinary pData == NULL\n" +
                           kTraceLinePrefix + "DumpBinary nSize = 0\n");
}

TEST_F(CTraceFileTest, CopiesTheTraceBehindTheDumpPath) {
  m_tracer.Write(41, "line");
  SetDumpPath("dumps/");
  m_tracer.CopyToPicture();
  // The dump path is global, so it is set back before the checks.
  SetDumpPath("");
  EXPECT_EQ(m_env.sFileContent("dumps/VelunoraTrace.TXT"), Content());
}

TEST_F(CTraceFileTest, LosesTheLineQuietlyWhenTheFileCannotBeOpened) {
  // A folder at the trace path makes every open fail: Write drops its line without an error, and
  // Reset reports false.
  ASSERT_EQ(m_env.CreateDir(kTraceFilePath), kEnvOk);  // a folder where the file should be
  m_tracer.Write(41, "lost");
  EXPECT_FALSE(m_tracer.Reset());
}

// This is a global because the hook is a plain function pointer and cannot capture state.
std::vector<std::string> g_hookMessages;
void RecordHook(uint32_t nCode, const char* szClass, const char* szMessage, const char*) {
  g_hookMessages.push_back(std::to_string(nCode) + " " + szClass + " " + szMessage);
}

TEST_F(CTraceFileTest, WarningLevel10FromWriteReachesTheCrashReportHook) {
  SHostCallbacks callbacks;
  callbacks.pfnSendToAppCenter = RecordHook;
  SetHostCallbacks(callbacks);
  g_hookMessages.clear();
  m_tracer.Write(10, "slow %d", 1);
  m_tracer.WriteString(10, "plain");
  m_tracer.Write(11, "other");
  SetHostCallbacks(SHostCallbacks());
  // Only Write at level 10 reaches the hook, as code 10 with class TRACE and the formatted text.
  // WriteString at level 10 and Write at level 11 do not.
  EXPECT_EQ(g_hookMessages, (std::vector<std::string>{"10 TRACE slow 1"}));
}

// Four threads write 200 lines each, made of 50 + t copies of one letter. Every line must hold the
// full prefix and one thread's whole text, 800 lines in all.
TEST_F(CTraceFileTest, LinesFromManyThreadsNeverInterleave) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      std::string sText(50 + t, static_cast<char>('a' + t));
      for (int i = 0; i < 200; ++i) m_tracer.Write(41, "%s", sText.c_str());
    });
  }
  for (auto& writer : writers) writer.join();
  std::string sContent = Content();
  size_t nLines = 0;
  for (size_t nPos = 0; nPos < sContent.size(); ++nLines) {
    size_t nEnd = sContent.find('\n', nPos);
    ASSERT_NE(nEnd, std::string::npos);
    std::string sLine = sContent.substr(nPos, nEnd - nPos);
    ASSERT_EQ(sLine.compare(0, strlen(kTraceLinePrefix), kTraceLinePrefix), 0);
    std::string sText = sLine.substr(strlen(kTraceLinePrefix));
    ASSERT_FALSE(sText.empty());
    ASSERT_EQ(sText, std::string(sText.size(), sText[0]));
    ASSERT_EQ(sText.size(), 50u + static_cast<size_t>(sText[0] - 'a'));
    nPos = nEnd + 1;
  }
  EXPECT_EQ(nLines, 800u);
}

TEST(CLoggerTest, WritesPlainLinesOnlyWhileOpen) {
  CMemEnv env;
  CLogger logger(&env);
  logger.WriteLog("closed %d", 1);
  // Open with level 0 succeeds but leaves the logger closed, so nothing is written. Lines carry no
  // date prefix; append true keeps the file and false empties it.
  EXPECT_TRUE(logger.Open("page.log", 0, false));
  EXPECT_FALSE(logger.IsOpen());
  logger.WriteLog("level zero");
  EXPECT_FALSE(env.FileExists("page.log"));

  ASSERT_TRUE(logger.Open("page.log", 41, false));
  logger.WriteLog("a %d", 1);
  ASSERT_TRUE(logger.Close());
  ASSERT_TRUE(logger.Open("page.log", 41, true));
  logger.WriteLog("b");
  EXPECT_EQ(env.sFileContent("page.log"), "a 1\nb\n");
  ASSERT_TRUE(logger.Open("page.log", 41, false));
  EXPECT_EQ(env.sFileContent("page.log"), "");
}

TEST(CLoggerTest, IdentLoggerNumbersItsLines) {
  CMemEnv env;
  CLoggerIdent logger(&env);
  ASSERT_TRUE(logger.Open("words.log", 88, false));
  logger.WriteLog("first");
  logger.Increment();
  logger.WriteLog("second");
  ASSERT_TRUE(logger.Open("words.log", 88, true));
  logger.WriteLog("again");
  // Each line carries the counter, which Increment raises and Open sets back to 0.
  EXPECT_EQ(env.sFileContent("words.log"), "0: first\n1: second\n0: again\n");
}

TEST(CLoggerTest, OpenFailsForAnUnopenablePath) {
  CMemEnv env;
  ASSERT_EQ(env.CreateDir("dir"), kEnvOk);
  CLogger logger(&env);
  EXPECT_FALSE(logger.Open("dir", 41, false));
  EXPECT_FALSE(logger.IsOpen());
}

TEST(CTimerTest, MeasuresOnTheMonotonicClock) {
  CMemEnv env;
  CTimer timer(&env);
  env.AdvanceMicros(1500);
  // Times are whole milliseconds, truncated, so 1500 µs gives 1. Last measures from its previous
  // call, and Total from construction or Restart (1500 + 2000 µs gives 3).
  EXPECT_EQ(timer.Last(), 1);
  EXPECT_EQ(timer.Last(), 0);
  env.AdvanceMicros(2000);
  EXPECT_EQ(timer.Total(), 3);
  timer.Restart();
  EXPECT_EQ(timer.Total(), 0);
}

TEST(CPerfTracerTest, WritesPerformanceLinesAtLevel88) {
  CMemEnv env;
  CEnv* pPrevious = Tracer().Env();
  std::string sPreviousPath = Tracer().sTraceFile();
  int nPreviousLevel = Tracer().GetTraceLevel();
  Tracer().SetEnv(&env);
  Tracer().SetTraceFile("perf.txt");
  Tracer().SetTraceLevel(88);
  Tracer().FinishPerform();
  (void)env.RemoveFile("perf.txt");

  CPerfTracer perf("Load %d", 3);
  env.AdvanceMicros(4000);
  perf.Write("decode");
  env.AdvanceMicros(1000);
  perf.Write(12);
  perf.Restart("next");
  Tracer().SetTraceLevel(41);
  perf.Write("hidden");

  // The environment is restored before the level, so the line for the restored level does not land
  // in perf.txt.
  Tracer().SetEnv(pPrevious);
  Tracer().SetTraceFile(sPreviousPath.c_str());
  Tracer().SetTraceLevel(nPreviousLevel);
  // Each line holds the title, the text (an integer appears as Anz n), Last since the previous
  // Write and Start since construction. At level 41, Write writes nothing.
  EXPECT_EQ(env.sFileContent("perf.txt"), std::string(kTraceLinePrefix) + " PERFORMANCE Load 3 decode, Last:4, Start:4\n" +
                                              kTraceLinePrefix + " PERFORMANCE Load 3 Anz 12, Last:1, Start:5\n" + kTraceLinePrefix +
                                              " PERFORMANCE Load 3 RESTART next\n" + kTraceLinePrefix +
                                              "SetTraceLevel 41\n");
}

}  // namespace

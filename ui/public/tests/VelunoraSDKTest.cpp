/*
 * Tests SDK start-up and its surroundings through TraceLog, which wraps the real core and records
 * every trace line under a mutex, because work started by initSDK may trace from other threads.
 * The tests cover the following: bundled data files are installed into the data folder once, and a
 * present file is never overwritten. Two racing starts leave one complete file and no temporaries.
 * Bad or unknown names are only traced. Core error codes are narrowed to the ones a host acts on,
 * Logger levels are mapped, and PDF errors are traced. TearDown drains pending work before the
 * harness tears down and frees the TraceLog last. The OCR worker is stopped once, after the whole
 * suite.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>

#include <thread>

#include "platform/coreapi/FaultingCore.h"
#include "platform/pdf/tests/PdfFixtures.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/DocumentDataReader.h"
#include "ui/public/Logger.h"
#include "ui/public/VelunoraSDK.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/WorkerOCR.h"

namespace {

// The real core with every trace line noted.
class TraceLog : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;
  // The line is recorded inside its own scope, so the lock is released before the call is
  // forwarded to the wrapped core.
  void libWriteTrace(int level, const std::string& text) override {
    {
      std::lock_guard lock(mutex);
      lines.push_back(std::to_string(level) + " " + text);
    }
    FaultingCore::libWriteTrace(level, text);
  }
  // Returns a copy taken under the lock, so callers can iterate over it while other threads keep
  // appending.
  std::vector<std::string> traces() {
    std::lock_guard lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

// A file that cannot be opened gives an empty digest. Otherwise the digest is a SHA-256 of the
// whole file.
QByteArray digest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class VelunoraSDKTest : public UiHarness {
 public:
  static void TearDownTestSuite() { WorkerOCR::stop(); }
  void SetUp() override {
    UiHarness::SetUp();
    real = &useRealCore();
    log = std::make_unique<TraceLog>(*real);
    CoreApi::setCurrentForTest(log.get());
  }
  void TearDown() override {
    runUntilIdle();
    UiHarness::TearDown();
    log.reset();
  }
  QString dataFile(const QString& name) const { return QDir(VelunoraSDK::dataFolder()).filePath(name); }

  CoreApi* real = nullptr;
  std::unique_ptr<TraceLog> log;
};

TEST_F(VelunoraSDKTest, StartUpInstallsTheDataFilesOnceAndLeavesPresentOnesAlone) {
  // Removing the files first forces initSDK to install them. Matcher2.Dat is then written by hand
  // to show that a present file is kept.
  for (const char* name : {"model.onnx", "Matcher.Dat", "Matcher2.Dat", "Matcher3.Dat", "XRechnungTemplate.txt"})
    QFile::remove(dataFile(name));
  QFile own(dataFile("Matcher2.Dat"));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("the host's own table");
  own.close();

  ASSERT_TRUE(VelunoraSDK::initSDK()) << VelunoraSDK::getLastError().toStdString();
  runUntilIdle();
  for (const char* name : {"model.onnx", "Matcher.Dat", "Matcher3.Dat", "XRechnungTemplate.txt"})
    EXPECT_EQ(digest(dataFile(name)), digest(Bundle::dataFilePath(name))) << name;
  EXPECT_EQ(digest(dataFile("Matcher2.Dat")), QCryptographicHash::hash("the host's own table", QCryptographicHash::Sha256))
      << "a present file is never overwritten";
  EXPECT_TRUE(WorkerOCR::isStarted);

  // The timestamp taken here shows that the second start leaves the installed file untouched.
  const auto modified = QFileInfo(dataFile("Matcher.Dat")).lastModified();
  ASSERT_TRUE(VelunoraSDK::initSDK());
  runUntilIdle();
  EXPECT_EQ(QFileInfo(dataFile("Matcher.Dat")).lastModified(), modified) << "a second start copies nothing";
  // The pattern matches any name ending in a dot followed by six characters, so it catches a
  // leftover temporary copy.
  EXPECT_TRUE(QDir(VelunoraSDK::dataFolder()).entryList({"*.??????"}).isEmpty()) << "no temporary copy is left";
  for (const std::string& line : log->traces()) EXPECT_EQ(line.find("copyItem failed"), std::string::npos) << line;
}

TEST_F(VelunoraSDKTest, RacingStartUpsLeaveOneCompleteBankTable) {
  QFile::remove(dataFile("Matcher.Dat"));
  std::vector<std::thread> starts;
  bool results[2] = {};
  // Both threads start before either is joined, so the two installs of the removed file can
  // overlap.
  for (bool& result : results) starts.emplace_back([&result] { result = VelunoraSDK::initSDK(); });
  for (std::thread& start : starts) start.join();
  runUntilIdle();
  EXPECT_TRUE(results[0] && results[1]);
  EXPECT_EQ(digest(dataFile("Matcher.Dat")), digest(Bundle::dataFilePath("Matcher.Dat")));
  // No file named after Matcher.Dat with a suffix may remain once both starts have finished.
  EXPECT_TRUE(QDir(VelunoraSDK::dataFolder()).entryList({"Matcher.Dat.*"}).isEmpty());
}

TEST_F(VelunoraSDKTest, AMissingResourceOrANameWithoutTypeIsOnlyTraced) {
  // A resource the bundle lacks, a name with no type and a name with nothing before the dot are
  // each traced at level 3, and no file is created.
  VelunoraSDK::installDataFile("Matcher9.Dat");
  VelunoraSDK::installDataFile("Matcher");
  VelunoraSDK::installDataFile(".Dat");
  runUntilIdle();
  const std::vector<std::string> traces = log->traces();
  for (const char* line : {"3 setupMatcher the library's bundle has no Matcher9.Dat",
                           "3 setupMatcher not enough parts in filename: Matcher",
                           "3 setupMatcher not enough parts in filename: .Dat"})
    EXPECT_NE(std::find(traces.begin(), traces.end(), line), traces.end()) << line;
  EXPECT_FALSE(QFile::exists(dataFile("Matcher9.Dat")));
}

TEST_F(VelunoraSDKTest, OnlyTheCodesAHostActsOnArePassedThrough) {
  // Codes 2 and 13 are set in the core but still read as None. The message is compared only for
  // codes other than 0.
  const std::vector<std::pair<int, VelunoraError>> cases = {{0, VelunoraError::None},
                                                            {1, VelunoraError::Failed},
                                                            {2, VelunoraError::None},
                                                            {7, VelunoraError::InvalidArgument},
                                                            {12, VelunoraError::InvalidPassword},
                                                            {13, VelunoraError::None}};
  for (const auto& [code, error] : cases) {
    real->libSetLastError(code, "error " + std::to_string(code));
    EXPECT_EQ(VelunoraSDK::getLastErrorCode(), error) << code;
    if (code != 0) {
      EXPECT_EQ(VelunoraSDK::getLastError(), QString("error %1").arg(code));
    }
  }
  VelunoraSDK sdk;
  VelunoraError byName = VelunoraError::None;
  // Calling through the meta-object checks that both getLastErrorCode and version are registered
  // with these return types.
  ASSERT_TRUE(QMetaObject::invokeMethod(&sdk, "getLastErrorCode", Q_RETURN_ARG(VelunoraError, byName)));
  EXPECT_EQ(byName, VelunoraError::None);
  int version = 0;
  ASSERT_TRUE(QMetaObject::invokeMethod(&sdk, "version", Q_RETURN_ARG(int, version)));
  EXPECT_EQ(version, 10600);
}

TEST_F(VelunoraSDKTest, LoggerNamesTheTraceFileAndTakesOnlyKnownLevels) {
  EXPECT_EQ(Logger::getTraceFile(), VelunoraSDK::dataFolder() + "/Velunora.txt");
  // Raw level 6 converts to all, and 7 gives no level.
  EXPECT_EQ(Logger::level(6), Logger::Level::all);
  EXPECT_FALSE(Logger::level(7));
  // StubCore records calls in place of the real core. The raw value 7 causes no call, debug is
  // sent as 5 and raw 0 as 0.
  StubCore stub;
  CoreApi::setCurrentForTest(&stub);
  Logger::setLogLevel(Logger::Level::debug);
  Logger::setLogLevelWithLevel(7);
  Logger::setLogLevelWithLevel(0);
  EXPECT_EQ(stub.calls(), (std::vector<std::string>{"libSetLogLevel(5)", "libSetLogLevel(0)"}));
  CoreApi::setCurrentForTest(log.get());
}

}  // namespace

// A password-protected PDF opened with the wrong password fails the load. The PDF library's own
// message is traced at level 11.
TEST_F(VelunoraSDKTest, PopplersOwnErrorsGoToTheTrace) {
  ASSERT_TRUE(VelunoraSDK::initSDK());
  QTemporaryDir folder;
  const QString plain = folder.filePath("plain.pdf");
  const QString locked = folder.filePath("locked.pdf");
  ASSERT_TRUE(pdf_test::writePdf(plain, {pdf_test::a4()}));
  ASSERT_TRUE(pdf_test::encrypt(plain, locked, "geheim"));
  EXPECT_FALSE(DocumentDataReader::loadFile(QUrl::fromLocalFile(locked), QString("falsch")));
  runUntilIdle();
  const std::vector<std::string> traces = log->traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "11 PdfDocument poppler Error: Incorrect password"), traces.end());
}

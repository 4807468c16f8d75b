#include "platform/testing/RealCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/interface/velunora.h"
#include "platform/coreapi/FlatCore.h"
#include "platform/kit/LibraryFolder.h"

namespace {

constexpr int kAppVersion = 11000;

std::string& temporaryRoot() {
  static std::string* root = new std::string();  // never destroyed: read at exit
  return *root;
}

void stopRealCore() {
  CoreShutdown();
  std::error_code error;
  std::filesystem::remove_all(temporaryRoot(), error);
}

// Stops the core when the tests have run, before the process's static objects are destroyed: a
// page still loading on a core worker uses OpenCV's codec tables, which exit destroys first.
class StopCoreAtProgramEnd : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest&) override { stopRealCore(); }
};

}  // namespace

CoreApi& RealCore::start() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    char pattern[] = "/tmp/velunora-core-XXXXXX";
    if (!mkdtemp(pattern)) return;
    temporaryRoot() = pattern;
    setenv("XDG_DATA_HOME", (temporaryRoot() + "/data").c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StopCoreAtProgramEnd);
    std::filesystem::create_directories(libraryFolder().toStdString());
    started = FlatCore::instance().libInitSDK(libraryFolder().toStdString(), kAppVersion);
  });
  EXPECT_TRUE(started) << "the real core did not start: " << FlatCore::instance().libGetLastError(nullptr);
  return FlatCore::instance();
}

QString RealCore::libraryFolder() { return LibraryFolder::path(); }

QString RealCore::dataFolder() { return libraryFolder() + "/Velunora"; }

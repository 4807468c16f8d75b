#include "platform/coreapi/CoreApi.h"

#include <atomic>

#include "platform/coreapi/StubCore.h"

namespace {

std::atomic<CoreApi*> g_testCore{nullptr};

CoreApi& defaultCore() {
  static StubCore* core = new StubCore();  // never destroyed
  return *core;
}

}  // namespace

CoreApi& CoreApi::current() {
  CoreApi* core = g_testCore.load();
  return core ? *core : defaultCore();
}

void CoreApi::setCurrentForTest(CoreApi* core) { g_testCore.store(core); }

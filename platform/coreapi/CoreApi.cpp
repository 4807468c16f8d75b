/*
 * Picks the core that every public call goes to: a test-installed CoreApi when one is set,
 * otherwise the FlatCore singleton.
 */
#include "platform/coreapi/CoreApi.h"

#include <atomic>

#include "platform/coreapi/FlatCore.h"

namespace {

std::atomic<CoreApi*> g_testCore{nullptr};

}  // namespace

CoreApi& CoreApi::current() {
  CoreApi* core = g_testCore.load();
  return core ? *core : FlatCore::instance();
}

void CoreApi::setCurrentForTest(CoreApi* core) { g_testCore.store(core); }

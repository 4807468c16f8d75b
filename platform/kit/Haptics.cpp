/*
 * Picks the process's haptics: a test recorder when one is stored in the atomic pointer, else a
 * silent instance that plays nothing.
 */
#include "platform/kit/Haptics.h"

#include <atomic>

namespace {

class SilentHaptics : public Haptics {
 public:
  void play(Feedback) override {}
};

std::atomic<Haptics*> g_testHaptics{nullptr};

}  // namespace

Haptics& Haptics::current() {
  static SilentHaptics* silent = new SilentHaptics();  // never destroyed: any thread may play at exit
  Haptics* haptics = g_testHaptics.load();
  return haptics ? *haptics : *silent;
}

void Haptics::setCurrentForTest(Haptics* haptics) { g_testHaptics.store(haptics); }

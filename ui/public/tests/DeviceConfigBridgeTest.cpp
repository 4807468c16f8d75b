/*
 * Tests the shared device-configuration bridge against a stub core. A read copies the core's
 * stored byte into the automatischAusloesen flag only when the core can supply one, and a write
 * passes the flag down as 0 or 1. Both core calls must run on the bridge's own named queue,
 * whichever thread calls them. The bridge is a process-wide singleton, so TearDown resets the
 * flag, and the thread test restores the harness core before it checks.
 */
#include <QThread>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Dispatch.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/DeviceConfigBridge.h"

namespace {

// Notes the thread of every device-configuration call.
class ThreadRecordingCore : public StubCore {
 public:
  // Records the calling thread, then defers to the stub so the stored byte and call log behave as
  // usual.
  bool libReadDeviceConfig(uint8_t* autoCapture) override {
    note();
    return StubCore::libReadDeviceConfig(autoCapture);
  }
  bool libWriteDeviceConfig(uint8_t autoCapture) override {
    note();
    return StubCore::libWriteDeviceConfig(autoCapture);
  }
  // Returns a copy taken under the lock, because the queue thread may still be appending.
  std::vector<QString> threads() const {
    std::lock_guard lock(m_threadMutex);
    return m_threads;
  }

 private:
  // Records the current QThread's objectName, which is the queue name when the bridge dispatches
  // correctly.
  void note() {
    std::lock_guard lock(m_threadMutex);
    m_threads.push_back(QThread::currentThread()->objectName());
  }
  mutable std::mutex m_threadMutex;
  std::vector<QString> m_threads;
};

class DeviceConfigBridgeTest : public UiHarness {
 public:
  void TearDown() override {
    // The flag lives on the shared bridge, so it is set back to true to keep the next test from
    // inheriting a changed value.
    bridge.setAutomatischAusloesen(true);
    UiHarness::TearDown();
  }
  DeviceConfigBridge& bridge = DeviceConfigBridge::shared();
};

TEST_F(DeviceConfigBridgeTest, ReadTakesTheStoredByteOnlyWhenTheCoreHasIt) {
  struct Case {
    std::optional<uint8_t> stored;  // absent: the core cannot read its device configuration
    bool flagBefore;
    bool result;
    bool flagAfter;
  };
  // Any nonzero byte sets the flag: stored 2 with the flag false gives read true and flag true.
  // With no stored byte the read fails and the flag keeps whatever value it had before.
  for (const Case& c : {Case{0, true, true, false}, Case{1, false, true, true}, Case{2, false, true, true},
                        Case{std::nullopt, false, false, false}, Case{std::nullopt, true, false, true}}) {
    SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? int(*c.stored) : -1) << ", flag " << c.flagBefore);
    core().setDeviceConfig(c.stored);
    bridge.setAutomatischAusloesen(c.flagBefore);
    EXPECT_EQ(bridge.read(), c.result);
    EXPECT_EQ(bridge.automatischAusloesen(), c.flagAfter);
  }
}

TEST_F(DeviceConfigBridgeTest, WriteStoresTheFlagAsOneOrZero) {
  bridge.setAutomatischAusloesen(false);
  EXPECT_TRUE(bridge.write());
  EXPECT_EQ(core().deviceConfig(), 0);
  bridge.setAutomatischAusloesen(true);
  EXPECT_TRUE(bridge.write());
  EXPECT_EQ(core().deviceConfig(), 1);
  EXPECT_EQ(core().calls(), (std::vector<std::string>{"libWriteDeviceConfig(0)", "libWriteDeviceConfig(1)"}));

  // Once the core can no longer store the configuration, write fails but leaves the bridge's flag
  // untouched.
  core().setDeviceConfig(std::nullopt);
  EXPECT_FALSE(bridge.write());
  EXPECT_TRUE(bridge.automatischAusloesen()) << "the flag in force is not the core's business";
}

TEST_F(DeviceConfigBridgeTest, CoreCallsRunOnTheBridgeQueueFromAnyThread) {
  ThreadRecordingCore recording;
  CoreApi::setCurrentForTest(&recording);
  EXPECT_TRUE(bridge.read());
  std::atomic<bool> written{false};
  // The write runs from another thread, hence the atomic result; runUntilIdle drains the queues
  // before it is read.
  Dispatch::global([&] { written = bridge.write(); });
  runUntilIdle();
  EXPECT_TRUE(written);
  // The harness core is restored before `recording`, a local, goes out of scope.
  CoreApi::setCurrentForTest(&core());
  EXPECT_EQ(recording.threads(), (std::vector<QString>{"com.velunora.sdk.DeviceConfig", "com.velunora.sdk.DeviceConfig"}));
}

}  // namespace

// The public layer's copy of the core's auto-capture setting: one shared instance, made on first use
// and kept for the process. The flag is written on the main thread (configurations, the scan screen)
// and read on the capture and batch threads, hence atomic. The core's device configuration is read
// and written only on libQueue, so the public layer never reads and writes its file at once.
#pragma once

#include <atomic>

#include "platform/runtime/SerialQueue.h"

class DeviceConfigBridge {
 public:
  static DeviceConfigBridge& shared();

  bool automatischAusloesen() const { return bAutomatischAusloesen.load(); }
  void setAutomatischAusloesen(bool on) { bAutomatischAusloesen.store(on); }

  // Reads the core's auto-capture byte on libQueue and waits for it; on success the flag follows it
  // (any byte but 0 is on). False when the core cannot read its device configuration: the flag stays.
  // A slow core blocks the caller: the scan screen calls from a worker.
  bool read();
  // Stores the flag (1 or 0) in the core's device configuration on libQueue and waits for it; the
  // core's result. Only the default of the next start-up changes: the flag is in force already.
  bool write();

  // Automatic capture of steady pages; on after creation.
  std::atomic<bool> bAutomatischAusloesen{true};
  // Runs every core call of the bridge, one at a time.
  SerialQueue libQueue{"com.velunora.sdk.DeviceConfig"};

 private:
  DeviceConfigBridge() = default;
};

/*
 * Provides the process-wide bridge and copies its auto-capture flag from and to the core, each
 * core call run on libQueue with the caller blocked until it ends.
 */
#include "ui/public/DeviceConfigBridge.h"

#include <cstdint>

#include "platform/coreapi/CoreApi.h"

DeviceConfigBridge& DeviceConfigBridge::shared() {
  // Created on the first call and never deleted.
  static DeviceConfigBridge* bridge = new DeviceConfigBridge();  // never destroyed
  return *bridge;
}

bool DeviceConfigBridge::read() {
  bool ok = false;
  libQueue.sync([&] {
    uint8_t autoCapture = 0;
    ok = CoreApi::current().libReadDeviceConfig(&autoCapture);
    if (ok) bAutomatischAusloesen.store(autoCapture != 0);
  });
  return ok;
}

bool DeviceConfigBridge::write() {
  bool ok = false;
  libQueue.sync([&] { ok = CoreApi::current().libWriteDeviceConfig(bAutomatischAusloesen.load() ? 1 : 0); });
  return ok;
}

#include "ui/public/DeviceConfigBridge.h"

DeviceConfigBridge& DeviceConfigBridge::shared() {
  static DeviceConfigBridge* bridge = new DeviceConfigBridge();  // never destroyed
  return *bridge;
}

// The public layer's copy of the core's auto-capture setting: one shared instance, made on first use
// and kept for the process. The flag is written on the main thread (configurations, the scan screen)
// and read on the capture and batch threads, hence atomic.
#pragma once

#include <atomic>

class DeviceConfigBridge {
 public:
  static DeviceConfigBridge& shared();

  bool automatischAusloesen() const { return bAutomatischAusloesen.load(); }
  void setAutomatischAusloesen(bool on) { bAutomatischAusloesen.store(on); }

  // Automatic capture of steady pages; on after creation.
  std::atomic<bool> bAutomatischAusloesen{true};

 private:
  DeviceConfigBridge() = default;
};

// CMemEnv with injected faults: the Nth write, sync or rename from now fails with EIO, and a crash
// drops whatever was not synced. Thread-safe.
#pragma once

#include "core/foundation/testing/MemEnv.h"

class CFaultEnv : public CMemEnv {
 public:
  // n = 1 fails the next call; 0 switches the fault off. Counting starts at the call.
  void FailNthWrite(int n);
  void FailNthSync(int n);
  void FailNthRename(int n);
  // Every later call of that kind fails too (a full disk, a pulled card), until the fault is reset.
  void SetFaultsSticky(bool bSticky);
  // Simulates a power loss: every file goes back to its content at its last Sync.
  void DropUnsyncedData();

 protected:
  EnvErrno BeforeWrite() override;
  EnvErrno BeforeSync() override;
  EnvErrno BeforeRename() override;

 private:
  struct SFault {
    int nCountdown = 0;  // 0 = off
    bool bTripped = false;
  };
  EnvErrno Check(SFault& fault);

  // Read and written under the CMemEnv mutex (the hooks run there) or before any I/O starts.
  SFault m_write;
  SFault m_sync;
  SFault m_rename;
  bool m_bSticky = false;
};

/*
 * Fails the chosen write, sync or rename with EIO by counting calls that reach the memory
 * environment's hooks. Once a fault has tripped, later calls fail too only when faults are sticky.
 */
#include "core/foundation/testing/FaultEnv.h"

#include <cerrno>

void CFaultEnv::FailNthWrite(int n) { m_write = SFault{n, false}; }
void CFaultEnv::FailNthSync(int n) { m_sync = SFault{n, false}; }
void CFaultEnv::FailNthRename(int n) { m_rename = SFault{n, false}; }
void CFaultEnv::SetFaultsSticky(bool bSticky) { m_bSticky = bSticky; }
void CFaultEnv::DropUnsyncedData() { RevertToSynced(); }

// Example: a countdown of 2 lets one call pass and fails the next. A countdown of 0 or below never
// trips.
EnvErrno CFaultEnv::Check(SFault& fault) {
  if (fault.bTripped) return m_bSticky ? EIO : kEnvOk;
  if (fault.nCountdown <= 0) return kEnvOk;
  if (--fault.nCountdown > 0) return kEnvOk;
  fault.bTripped = true;
  return EIO;
}

EnvErrno CFaultEnv::BeforeWrite() { return Check(m_write); }
EnvErrno CFaultEnv::BeforeSync() { return Check(m_sync); }
EnvErrno CFaultEnv::BeforeRename() { return Check(m_rename); }

// Fuzz target of the device configuration reader: any bytes as "ConfigData.DAT". What reads
// back is written again and must read back the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/Tracer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Tracer().SetTraceLevel(kTraceLevelOff);  // no trace file beside the inputs
  CMemEnv env;
  if (env.WriteBytesToFile("/data/ConfigData.DAT", {pData, nSize}) != kEnvOk) return 0;
  CDeviceConfigStorage storage(&env);
  storage.SetMainDBProbe([](const std::string&, bool*) { return false; });
  if (!storage.Read("/data")) return 0;
  DeviceConfig first = storage.m_Configdata;
  if (!storage.Write(false)) abort();
  CDeviceConfigStorage again(&env);
  again.SetMainDBProbe([](const std::string&, bool*) { return false; });
  if (!again.Read("/data")) abort();
  first.MaxResultSet = again.m_Configdata.MaxResultSet;  // raised on every read of a current file
  if (memcmp(&first, &again.m_Configdata, sizeof(first)) != 0) abort();
  return 0;
}

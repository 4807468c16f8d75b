/*
 * Connects the flat interface's device-configuration calls to the core. Auto-capture is read and
 * written through the SDK's whole DeviceConfig record. Capture templates are copied byte for byte
 * between a caller's plain buffer and the core's CaptureTemplate record. The signature and
 * cloud-config texts pass straight to the configuration storage.
 */
#include "core/interface/DeviceConfigAccess.h"

#include <cstring>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/interface/VelunoraSDK.h"

// Every copy below moves sizeof record.Data bytes between the record and a caller buffer sized by
// kTemplateSize. The assert stops the build if the core's record ever has a different size.
static_assert(sizeof(CaptureTemplate) == device_config::kTemplateSize);

namespace device_config {

bool ReadAutoCapture(uint8_t& nAutoCapture) {
  DeviceConfig config;
  if (!VelunoraSDK().ReadDeviceConfig(config)) return false;
  nAutoCapture = config.bAutoCapture;
  return true;
}

// Reads the whole stored record and writes all of it back, changing only bAutoCapture, so the
// other fields keep their stored values. A failed read returns false before anything is written.
bool WriteAutoCapture(uint8_t nAutoCapture) {
  CVelunoraSDK& sdk = VelunoraSDK();
  DeviceConfig config;
  if (!sdk.ReadDeviceConfig(config)) return false;
  config.bAutoCapture = nAutoCapture;
  CDeviceConfigStorage& storage = DeviceConfigStorage();
  // When WriteConfig fails, the storage's error is handed to the SDK, and the result of
  // SetLastError becomes the return value.
  return storage.WriteConfig(config) || sdk.SetLastError(storage);
}

const char* GetCaptureTemplate(uint32_t nTemplate, uint8_t* pTemplate) {
  if (pTemplate == nullptr) return nullptr;
  CaptureTemplate record{};
  const char* szName = DeviceConfigStorage().GetCaptureTemplate(nTemplate, &record);
  // The caller's buffer is filled only when the storage returns a name. Otherwise it keeps its
  // previous contents.
  if (szName) std::memcpy(pTemplate, record.Data, sizeof record.Data);
  return szName;
}

bool UpdateCaptureTemplate(uint32_t nTemplate, const uint8_t* pTemplate, const char* szName) {
  CaptureTemplate record{};
  // pTemplate must point at sizeof record.Data readable bytes. It is not checked for null here.
  std::memcpy(record.Data, pTemplate, sizeof record.Data);
  return DeviceConfigStorage().UpdateCaptureTemplate(nTemplate, record, szName);
}

bool InsertCaptureTemplate(const uint8_t* pTemplate, const char* szName) {
  CaptureTemplate record{};
  std::memcpy(record.Data, pTemplate, sizeof record.Data);
  // Any nonzero result from the storage counts as success.
  return DeviceConfigStorage().InsertCaptureTemplate(record, szName) != 0;
}

bool WriteShareSignature(const char* szSignature) { return DeviceConfigStorage().WriteShareSignature(szSignature); }
char* ReadShareSignature() { return DeviceConfigStorage().ReadShareSignature(); }
bool WriteCloudConfig(uint32_t nNumber, const char* szText) {
  return DeviceConfigStorage().WriteCloudConfig(nNumber, szText);
}
char* ReadCloudConfig(uint32_t nNumber) { return DeviceConfigStorage().ReadCloudConfig(nNumber); }

}  // namespace device_config

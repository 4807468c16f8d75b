// Flat functions: the device configuration.
#include "core/interface/DeviceConfigAccess.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/velunora.h"

using interface_guard::Call;

extern "C" {

// Reads into a local first, so *pnAutoCapture is written only on success. A null pointer fails
// before the configuration is read.
bool libReadDeviceConfig(uint8_t* pnAutoCapture) {
  return Call("libReadDeviceConfig", false, [&] {
    uint8_t nAutoCapture = 0;
    if (pnAutoCapture == nullptr || !device_config::ReadAutoCapture(nAutoCapture)) return false;
    *pnAutoCapture = nAutoCapture;
    return true;
  });
}

bool libWriteDeviceConfig(uint8_t nAutoCapture) {
  return Call("libWriteDeviceConfig", false, [&] { return device_config::WriteAutoCapture(nAutoCapture); });
}

// Both values are narrowed by static_cast. The quality keeps only its low 16 bits, so 65616
// becomes 80. A negative colour mode wraps to a large unsigned value.
bool libSetScanConfig(int nJpegQuality, int nOCRColorMode) {
  return Call("libSetScanConfig", false, [&] {
    return VelunoraSDK().SetScanConfig(static_cast<uint16_t>(nJpegQuality), static_cast<uint32_t>(nOCRColorMode));
  });
}

// A null pTemplate passes a null buffer on, and GetCaptureTemplate then returns null without
// asking the storage. On success the template's name is returned.
const char* libGetCaptureTemplate(int nTemplate, CaptureTemplate* pTemplate) {
  return Call("libGetCaptureTemplate", static_cast<const char*>(nullptr), [&] {
    return device_config::GetCaptureTemplate(static_cast<uint32_t>(nTemplate), pTemplate ? pTemplate->Data : nullptr);
  });
}

// The template arrives by value and its Data is copied once more into the core's record. The int
// index is reinterpreted as unsigned.
bool libUpdateCaptureTemplate(int nTemplate, CaptureTemplate captureTemplate, const char* szName) {
  return Call("libUpdateCaptureTemplate", false, [&] {
    return device_config::UpdateCaptureTemplate(static_cast<uint32_t>(nTemplate), captureTemplate.Data, szName);
  });
}

bool libInsertCaptureTemplate(CaptureTemplate captureTemplate, const char* szName) {
  return Call("libInsertCaptureTemplate", false,
              [&] { return device_config::InsertCaptureTemplate(captureTemplate.Data, szName); });
}

bool libWriteShareSignature(const char* szSignature) {
  return Call("libWriteShareSignature", false, [&] { return device_config::WriteShareSignature(szSignature); });
}

char* libReadShareSignature(void) {
  return Call("libReadShareSignature", static_cast<char*>(nullptr), [] { return device_config::ReadShareSignature(); });
}

// A negative nNumber wraps on the cast, so -1 reaches the storage as 4294967295.
bool libWriteCloudConfig(int nNumber, const char* szText) {
  return Call("libWriteCloudConfig", false,
              [&] { return device_config::WriteCloudConfig(static_cast<uint32_t>(nNumber), szText); });
}

char* libReadCloudConfig(int nNumber) {
  return Call("libReadCloudConfig", static_cast<char*>(nullptr),
              [&] { return device_config::ReadCloudConfig(static_cast<uint32_t>(nNumber)); });
}

}  // extern "C"

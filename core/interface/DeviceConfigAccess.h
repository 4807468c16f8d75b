// The device-configuration operations of the flat interface, in plain types: the flat header and
// the core each define the 24-byte capture template, so the two never meet in one file.
#pragma once

#include <cstdint>

namespace device_config {
inline constexpr int kTemplateSize = 24;

bool ReadAutoCapture(uint8_t& nAutoCapture);
bool WriteAutoCapture(uint8_t nAutoCapture);
const char* GetCaptureTemplate(uint32_t nTemplate, uint8_t* pTemplate);
bool UpdateCaptureTemplate(uint32_t nTemplate, const uint8_t* pTemplate, const char* szName);
bool InsertCaptureTemplate(const uint8_t* pTemplate, const char* szName);
bool WriteShareSignature(const char* szSignature);
char* ReadShareSignature();
bool WriteCloudConfig(uint32_t nNumber, const char* szText);
char* ReadCloudConfig(uint32_t nNumber);
}  // namespace device_config

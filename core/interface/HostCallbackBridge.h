// The bridge between the core's callback trampolines (core/foundation/HostCallbacks.h) and the
// host's exported callback variables of the flat interface. The forwarders read the variables
// atomically at each call; what they do without a host function is said beside each.
#pragma once

#include <cstdint>

namespace host_forward {
// Without a renderer: null and 0, traced "FirstPDFPageJPG== NULL".
void FirstPDFPageJPG(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnSize);
// False without a region reader.
int ReadOCRAusschnitt(const char* szImagePath);
// The host receives its own malloc'ed copy; without a JSON callback the SDK object keeps a copy.
void DataAnalyzerReadyJson(const char* szJson);
// The host receives its own malloc'ed copy; 0 without a callback.
int SearchAutoFillReady(const char* szResult);
void SendToAppCenter(uint32_t nCode, const char* szClass, const char* szMessage, const char* szDetail);
void SendEventToAppCenter(const char* szEvent, uint32_t nValue);
}  // namespace host_forward

// The exported cancel flag bCancelReadOCR, read and written atomically.
bool CancelReadOCR();
void SetCancelReadOCR(bool bCancel);

// Registers the forwarders with the core's trampolines.
void RegisterHostCallbackForwarders();

// The host's callback variables, their setters and the exported trampolines. The variables are
// plain exported pointers (and bCancelReadOCR a plain bool) so a C host can reach them; the core
// reads and writes them only with atomic builtins. Texts handed to a callback belong to the
// receiver, which frees them with ExternDataFree.
#include <cstdlib>
#include <cstring>

#include "core/foundation/Tracer.h"
#include "core/interface/HostCallbackBridge.h"
#include "core/interface/VelunoraSDK.h"
#include "core/interface/velunora.h"

extern "C" {
DataAnalyzerReadyCallback libDataAnalyzerReady = nullptr;
DataAnalyzerReadyJsonCallback libDataAnalyzerReadyJson = nullptr;
SearchAutoFillReadyCallback libSearchAutoFillReady = nullptr;
ReadOCRAusschnittCallback libReadOCRAusschnitt = nullptr;
FirstPDFPageJPGCallback libFirstPDFPage = nullptr;
SendToAppCenterCallback libSendToAppCenter = nullptr;
SendEventToAppCenterCallback libSendEventToAppCenter = nullptr;
bool bCancelReadOCR = false;
}

namespace {
template <typename T>
T Load(T& variable) {
  return __atomic_load_n(&variable, __ATOMIC_ACQUIRE);
}
template <typename T>
void Store(T& variable, T value) {
  __atomic_store_n(&variable, value, __ATOMIC_RELEASE);
}

// A copy the receiver owns; null stays null.
char* ReceiverCopy(const char* szText) { return szText ? strdup(szText) : nullptr; }
}  // namespace

bool CancelReadOCR() { return Load(bCancelReadOCR); }
void SetCancelReadOCR(bool bCancel) { Store(bCancelReadOCR, bCancel); }

// ---- Forwarders behind the core's own trampolines ----

void host_forward::FirstPDFPageJPG(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnSize) {
  ::FirstPDFPageJPG(pPdf, nSize, ppJpeg, pnSize);
}

int host_forward::ReadOCRAusschnitt(const char* szImagePath) { return ::ReadOCRAusschnitt(szImagePath) ? 1 : 0; }

// The core's trampoline hands over its own copy; the host gets another, so this one ends here.
void host_forward::DataAnalyzerReadyJson(const char* szJson) {
  ::DataAnalyzerReadyJson(szJson);
  free(const_cast<char*>(szJson));
}

int host_forward::SearchAutoFillReady(const char* szResult) { return ::SearchAutoFillReady(szResult); }

void host_forward::SendToAppCenter(uint32_t nCode, const char* szClass, const char* szMessage, const char* szDetail) {
  ::SendToAppCenter(static_cast<int>(nCode), szClass, szMessage, szDetail);
}

void host_forward::SendEventToAppCenter(const char* szEvent, uint32_t nValue) {
  ::SendEventToAppCenter(szEvent, static_cast<int>(nValue));
}

// ---- Exported setters and trampolines ----

extern "C" {
void libSetCallbackDataAnalyzerReady(DataAnalyzerReadyCallback pfn) { Store(libDataAnalyzerReady, pfn); }
void libSetCallbackSearchAutoFillReady(SearchAutoFillReadyCallback pfn) { Store(libSearchAutoFillReady, pfn); }
void libSetCallbackReadOCRAusschnitt(ReadOCRAusschnittCallback pfn) { Store(libReadOCRAusschnitt, pfn); }
void libSetCallbackFirstPDFPageJPG(FirstPDFPageJPGCallback pfn) { Store(libFirstPDFPage, pfn); }
void libSetCallback(SendToAppCenterCallback pfn) { Store(libSendToAppCenter, pfn); }
void libSetAppCenterEventCallback(SendEventToAppCenterCallback pfn) { Store(libSendEventToAppCenter, pfn); }

int DataAnalyzerReady(const char* szResult, ReturnDataRow row, ReturnAdressRow address, ReturnAnalyzeData data) {
  DataAnalyzerReadyCallback pfn = Load(libDataAnalyzerReady);
  return pfn ? pfn(ReceiverCopy(szResult), row, address, data) : 0;
}

void DataAnalyzerReadyJson(const char* szJson) {
  if (DataAnalyzerReadyJsonCallback pfn = Load(libDataAnalyzerReadyJson)) {
    pfn(ReceiverCopy(szJson));
    return;
  }
  try {
    VelunoraSDK().DataAnalyzerReadyJsonInternal(szJson);
  } catch (...) {
    TRACE2("DataAnalyzerReadyJson: the result could not be kept");
  }
}

int SearchAutoFillReady(const char* szResult) {
  SearchAutoFillReadyCallback pfn = Load(libSearchAutoFillReady);
  return pfn ? pfn(ReceiverCopy(szResult)) : 0;
}

bool ReadOCRAusschnitt(const char* szImagePath) {
  ReadOCRAusschnittCallback pfn = Load(libReadOCRAusschnitt);
  return pfn != nullptr && pfn(szImagePath);
}

void FirstPDFPageJPG(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnSize) {
  if (FirstPDFPageJPGCallback pfn = Load(libFirstPDFPage)) {
    pfn(pPdf, nSize, ppJpeg, pnSize);
    return;
  }
  if (ppJpeg) *ppJpeg = nullptr;
  if (pnSize) *pnSize = 0;
  Tracer().Write(3, "FirstPDFPageJPG== NULL");
}

// Crash reports and usage events are not sent anywhere: both only exist for hosts that set them.
void SendToAppCenter(int, const char*, const char*, const char*) {}
void SendEventToAppCenter(const char*, int) {}
}

/*
 * Forwards work to function pointers the host registers, keeping each pointer in its own atomic.
 * SetHostCallbacks replaces all six with separate stores, so a call running at the same time may
 * see some old and some new pointers. Each forwarding function loads its pointer once and calls
 * it. With none registered it does nothing or returns 0, and FirstPDFPageJPG also clears its
 * outputs and writes a trace. Result texts reach the host as fresh copies from ExternDataAlloc,
 * which nothing here frees.
 */
#include "core/foundation/HostCallbacks.h"

#include <atomic>

#include <cstring>

#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"

namespace {

// The receiver's own copy of a result text; null when memory runs out.
char* CopyForReceiver(const char* szText) {
  // A null result is passed on as an empty text.
  if (szText == nullptr) szText = "";
  size_t nSize = std::strlen(szText) + 1;
  auto* pCopy = static_cast<char*>(ExternDataAlloc(nSize));
  if (pCopy) std::memcpy(pCopy, szText, nSize);
  return pCopy;
}

// One atomic per pointer: a trampoline reads the pointer it calls in one step, and nothing is freed
// while a worker may still be inside a callback.
struct SAtomicCallbacks {
  std::atomic<decltype(SHostCallbacks::pfnFirstPDFPageJPG)> pfnFirstPDFPageJPG{nullptr};
  std::atomic<decltype(SHostCallbacks::pfnReadOCRAusschnitt)> pfnReadOCRAusschnitt{nullptr};
  std::atomic<decltype(SHostCallbacks::pfnDataAnalyzerReadyJson)> pfnDataAnalyzerReadyJson{nullptr};
  std::atomic<decltype(SHostCallbacks::pfnSearchAutoFillReady)> pfnSearchAutoFillReady{nullptr};
  std::atomic<decltype(SHostCallbacks::pfnSendToAppCenter)> pfnSendToAppCenter{nullptr};
  std::atomic<decltype(SHostCallbacks::pfnSendEventToAppCenter)> pfnSendEventToAppCenter{nullptr};
};

SAtomicCallbacks& Callbacks() {
  static SAtomicCallbacks callbacks;  // constant-initialised atomics; safe in static destruction
  return callbacks;
}

}  // namespace

void SetHostCallbacks(const SHostCallbacks& callbacks) {
  SAtomicCallbacks& c = Callbacks();
  c.pfnFirstPDFPageJPG.store(callbacks.pfnFirstPDFPageJPG);
  c.pfnReadOCRAusschnitt.store(callbacks.pfnReadOCRAusschnitt);
  c.pfnDataAnalyzerReadyJson.store(callbacks.pfnDataAnalyzerReadyJson);
  c.pfnSearchAutoFillReady.store(callbacks.pfnSearchAutoFillReady);
  c.pfnSendToAppCenter.store(callbacks.pfnSendToAppCenter);
  c.pfnSendEventToAppCenter.store(callbacks.pfnSendEventToAppCenter);
}

void FirstPDFPageJPG(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnJpegSize) {
  // Without a callback the outputs are cleared, so the caller never reads stale values; ppJpeg and
  // pnJpegSize are written without a null check.
  if (auto pfn = Callbacks().pfnFirstPDFPageJPG.load()) {
    pfn(pPdf, nSize, ppJpeg, pnJpegSize);
    return;
  }
  *ppJpeg = nullptr;
  *pnJpegSize = 0;
  Tracer().Write(3, "FirstPDFPageJPG== NULL");
}

int ReadOCRAusschnitt(const char* szImagePath) {
  auto pfn = Callbacks().pfnReadOCRAusschnitt.load();
  return pfn ? pfn(szImagePath) : 0;
}

void DataAnalyzerReadyJson(const char* szJson) {
  auto pfn = Callbacks().pfnDataAnalyzerReadyJson.load();
  if (pfn == nullptr) return;
  // When the copy cannot be allocated, the result is dropped and no call is made.
  if (char* pCopy = CopyForReceiver(szJson)) pfn(pCopy);
}

int SearchAutoFillReady(const char* szResult) {
  auto pfn = Callbacks().pfnSearchAutoFillReady.load();
  if (pfn == nullptr) return 0;
  // A failed copy returns 0 without a call, the same value as a missing callback.
  char* pCopy = CopyForReceiver(szResult);
  return pCopy ? pfn(pCopy) : 0;
}

void SendToAppCenter(uint32_t nCode, const char* szClass, const char* szMessage, const char* szDetail) {
  // The texts are passed as they are, not copied.
  if (auto pfn = Callbacks().pfnSendToAppCenter.load()) pfn(nCode, szClass, szMessage, szDetail);
}

void SendEventToAppCenter(const char* szEvent, uint32_t nValue) {
  if (auto pfn = Callbacks().pfnSendEventToAppCenter.load()) pfn(szEvent, nValue);
}

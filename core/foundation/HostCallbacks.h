// Trampolines through which the core calls back into the host. The flat interface registers the host's
// function pointers at start-up (SetHostCallbacks); foundation cannot link upwards, so it keeps only the
// pointers. Each trampoline runs on its caller's thread; registration is one atomic swap.
#pragma once

#include <cstdint>

struct SHostCallbacks {
  // Renders page 1 of a native PDF document as JPEG; sets *ppJpeg/*pnJpegSize (null and 0 on failure).
  void (*pfnFirstPDFPageJPG)(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnJpegSize) = nullptr;
  // Recognises the text of a region image and feeds the words back before it returns.
  int (*pfnReadOCRAusschnitt)(const char* szImagePath) = nullptr;
  // Delivers an analysis result as JSON; when null the flat interface keeps it (see below).
  void (*pfnDataAnalyzerReadyJson)(const char* szJson) = nullptr;
  int (*pfnSearchAutoFillReady)(const char* szResult) = nullptr;
  void (*pfnSendToAppCenter)(uint32_t nCode, const char* szClass, const char* szMessage,
                             const char* szDetail) = nullptr;
  void (*pfnSendEventToAppCenter)(const char* szEvent, uint32_t nValue) = nullptr;
};

// Replaces the registered set (copied). Call before the core's threads start or while they are idle.
void SetHostCallbacks(const SHostCallbacks& callbacks);

// Without a renderer: *ppJpeg = null, *pnJpegSize = 0 and the level-3 trace "FirstPDFPageJPG== NULL".
// The caller copies the bytes and never frees the host's buffer.
void FirstPDFPageJPG(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnJpegSize);
// 0 when nothing is registered.
int ReadOCRAusschnitt(const char* szImagePath);
// The two result trampolines below hand the receiver its own copy of the text (ExternDataAlloc):
// the receiver owns it and frees it with ExternDataFree. Without a receiver nothing is copied.
// Without a registered receiver the text is dropped here; the flat interface registers the receiver
// that keeps it for libAnalyze.
void DataAnalyzerReadyJson(const char* szJson);
// 0 when nothing is registered or the copy cannot be made.
int SearchAutoFillReady(const char* szResult);
// Crash-report hook; does nothing unless the host registered one.
void SendToAppCenter(uint32_t nCode, const char* szClass, const char* szMessage, const char* szDetail);
// Usage-event hook; does nothing unless the host registered one.
void SendEventToAppCenter(const char* szEvent, uint32_t nValue);

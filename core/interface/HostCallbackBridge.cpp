/*
 * Fills one SHostCallbacks record with the six host_forward functions and hands it to the core in
 * a single SetHostCallbacks call, so the forwarders are registered together.
 */
#include "core/interface/HostCallbackBridge.h"

#include "core/foundation/HostCallbacks.h"

void RegisterHostCallbackForwarders() {
  SHostCallbacks callbacks;
  callbacks.pfnFirstPDFPageJPG = &host_forward::FirstPDFPageJPG;
  callbacks.pfnReadOCRAusschnitt = &host_forward::ReadOCRAusschnitt;
  callbacks.pfnDataAnalyzerReadyJson = &host_forward::DataAnalyzerReadyJson;
  callbacks.pfnSearchAutoFillReady = &host_forward::SearchAutoFillReady;
  callbacks.pfnSendToAppCenter = &host_forward::SendToAppCenter;
  callbacks.pfnSendEventToAppCenter = &host_forward::SendEventToAppCenter;
  SetHostCallbacks(callbacks);
}

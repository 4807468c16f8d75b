/*
 * Records a caught exception as the SDK object's last error and copies the last error's code and
 * text out for the host.
 */
#include "core/interface/InterfaceGuard.h"

#include "core/foundation/Tracer.h"

void interface_guard::RecordCaught(const char* szFunction, const char* szWhat) noexcept {
  try {
    VelunoraSDK().SetLastError(eNotCompleted, "%s: %s", szFunction, szWhat ? szWhat : "");
  } catch (...) {
    TRACE2("interface_guard: the caught exception could not be recorded");
  }
}

const char* interface_guard::HandOutLastError(const CErrorHandler& handler, char (&szBuffer)[kMaxErrorText + 1],
                                              int* pnCode) {
  // Code and text come from one CopyLastError call, so the code handed out matches the text.
  const uint32_t nCode = handler.CopyLastError(szBuffer, sizeof(szBuffer));
  if (pnCode) *pnCode = static_cast<int>(nCode);
  return szBuffer;
}

// Flat functions: the trace file and the language of the core's texts.
#include <cstring>

#include "core/foundation/ExceptionManager.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/Tracer.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/velunora.h"

using interface_guard::Call;
using interface_guard::CallVoid;

extern "C" {

// A null text is traced as an empty one, and the guard turns any exception into the SDK object's
// last error instead of letting it reach the host.
void libWriteTrace(int nLevel, const char* szText) {
  // The host's text is written as it stands, never used as a format.
  CallVoid("libWriteTrace", [&] { Tracer().WriteString(nLevel, szText ? szText : ""); });
}

// Takes a log level, which CVelunoraSDK::SetLogLevel maps onto a trace level; libSetTraceLevel
// below sets the trace level directly.
void libSetLogLevel(int nLevel) {
  CallVoid("libSetLogLevel", [&] { VelunoraSDK().SetLogLevel(nLevel); });
}

void libSetTraceLevel(int nLevel) {
  CallVoid("libSetTraceLevel", [&] { Tracer().SetTraceLevel(nLevel); });
}

// The caller owns the strdup copy and releases it with free; the guard returns null when the body
// throws.
char* libLoggerFilename(void) {
  return Call("libLoggerFilename", static_cast<char*>(nullptr), [] { return strdup(Tracer().sTraceFile().c_str()); });
}

// The exception manager is set up only after the trace is open, in the same guarded call; a null
// path or name is passed as an empty string.
void libOpenTrace(int nLevel, const char* szPath, const char* szAppName, int nVersion) {
  CallVoid("libOpenTrace", [&] {
    Tracer().OpenTrace(nLevel, szPath ? szPath : "", szAppName ? szAppName : "", static_cast<uint32_t>(nVersion));
    ExceptionManager().Init();
  });
}

void libSetTraceFile(const char* szPath) {
  CallVoid("libSetTraceFile", [&] { Tracer().SetTraceFile(szPath ? szPath : ""); });
}

// False both when the reset fails and when it throws.
bool libResetTraceFile(void) {
  return Call("libResetTraceFile", false, [] { return Tracer().Reset(); });
}

// A null language is passed as empty; false on failure or exception.
bool libSetSprache(const char* szLanguage) {
  return Call("libSetSprache", false, [&] { return TextResourcen().SetSprache(szLanguage ? szLanguage : ""); });
}

}  // extern "C"

// The one guard every flat function runs through: it holds the SDK object's start-up lock shared
// for the call (CInterfaceCall) and turns any exception into the SDK object's last error, code 2
// with the exception's text, and the function's failure value. Nothing unwinds into the host.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "core/interface/VelunoraSDK.h"

namespace interface_guard {
// Where a caught exception is recorded; never throws.
using CaughtRecorder = void (*)(const char* szFunction, const char* szWhat) noexcept;

// Records a caught exception as code 2; never throws.
void RecordCaught(const char* szFunction, const char* szWhat) noexcept;

// For a flat function that hands out a last error text: the handler's code (through pnCode when
// given) and text copied together into szBuffer, that function's buffer for the calling thread, so
// no other thread's error rewrites the text while the host reads it.
const char* HandOutLastError(const CErrorHandler& handler, char (&szBuffer)[kMaxErrorText + 1], int* pnCode);

// The call itself, for any error target (the SDK object's here, the stores' in store_guard).
template <CaughtRecorder Record, typename R, typename Body>
R GuardedCall(const char* szFunction, R failValue, Body&& body) noexcept {
  try {
    CInterfaceCall call;
    return body();
  } catch (const std::exception& e) {
    Record(szFunction, e.what());
  } catch (...) {
    Record(szFunction, "unknown exception");
  }
  return failValue;
}

template <CaughtRecorder Record, typename Body>
void GuardedCallVoid(const char* szFunction, Body&& body) noexcept {
  try {
    CInterfaceCall call;
    body();
  } catch (const std::exception& e) {
    Record(szFunction, e.what());
  } catch (...) {
    Record(szFunction, "unknown exception");
  }
}

template <typename R, typename Body>
R Call(const char* szFunction, R failValue, Body&& body) noexcept {
  return GuardedCall<&RecordCaught>(szFunction, failValue, std::forward<Body>(body));
}

template <typename Body>
void CallVoid(const char* szFunction, Body&& body) noexcept {
  GuardedCallVoid<&RecordCaught>(szFunction, std::forward<Body>(body));
}
}  // namespace interface_guard

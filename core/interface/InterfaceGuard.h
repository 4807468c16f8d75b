// The one guard every flat function runs through: it holds the SDK object's start-up lock shared
// for the call (CInterfaceCall) and turns any exception into the SDK object's last error, code 2
// with the exception's text, and the function's failure value. Nothing unwinds into the host.
#pragma once

#include <exception>
#include <type_traits>

#include "core/interface/VelunoraSDK.h"

namespace interface_guard {
// Records a caught exception as code 2; never throws.
void RecordCaught(const char* szFunction, const char* szWhat) noexcept;

template <typename R, typename Body>
R Call(const char* szFunction, R failValue, Body&& body) noexcept {
  try {
    CInterfaceCall call;
    return body();
  } catch (const std::exception& e) {
    RecordCaught(szFunction, e.what());
  } catch (...) {
    RecordCaught(szFunction, "unknown exception");
  }
  return failValue;
}

template <typename Body>
void CallVoid(const char* szFunction, Body&& body) noexcept {
  try {
    CInterfaceCall call;
    body();
  } catch (const std::exception& e) {
    RecordCaught(szFunction, e.what());
  } catch (...) {
    RecordCaught(szFunction, "unknown exception");
  }
}
}  // namespace interface_guard

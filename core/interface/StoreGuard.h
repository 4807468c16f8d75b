// The guard of the flat functions of the stores and services: like interface_guard it holds the
// start-up lock shared for the call, but a caught exception becomes the stores' published error
// (code 2 with the exception's text), which the host reads with libDBGetLastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "core/foundation/ErrorHandler.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/VelunoraSDK.h"

namespace store_guard {
// Records a caught exception as the main database's error 2; never throws.
void RecordCaught(const char* szFunction, const char* szWhat) noexcept;

// Longest text the stores keep from the host (subjects, names, URLs, messages).
inline constexpr size_t kMaxHostText = 65534;
// False with error 3 on the main database when a non-null text is longer than kMaxHostText.
bool TextFits(const char* szFunction, const char* szText);
// A failed service's error becomes the main database's (kept as it is when the service has none);
// always false.
bool Failed(const CErrorHandler& source);
// A text from the host; null reads as "".
inline const char* Text(const char* sz) { return sz ? sz : ""; }
// A copy the caller frees (malloc), of "" for null; null only when memory runs out.
char* CopyForHost(const char* szText);

template <typename R, typename Body>
R StoreCall(const char* szFunction, R failValue, Body&& body) noexcept {
  return interface_guard::GuardedCall<&RecordCaught>(szFunction, failValue, std::forward<Body>(body));
}

template <typename Body>
void StoreCallVoid(const char* szFunction, Body&& body) noexcept {
  interface_guard::GuardedCallVoid<&RecordCaught>(szFunction, std::forward<Body>(body));
}
}  // namespace store_guard

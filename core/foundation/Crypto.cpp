/*
 * Builds CCrypto instances with an environment for random bytes and provides the process-wide
 * instance. CryptoFactory creates that instance once on the heap, never deletes it, and hands it
 * to SetChunkCipher before any caller gets it. The remaining functions write byte arrays to the
 * trace.
 */
#include "core/foundation/Crypto.h"

#include "core/foundation/Encoding.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"

#include <cstdio>

CCrypto::CCrypto(CEnv* pEnv) : m_pEnv(pEnv ? pEnv : CEnv::Default()) { SetClassName("CCrypto"); }

// The key buffers wipe themselves; nothing else holds secrets.
CCrypto::~CCrypto() = default;

bool CCrypto::RandomBytes(std::span<std::uint8_t> out, const char* sWhat) {
  if (const EnvErrno nErr = m_pEnv->RandomBytes(out); nErr != kEnvOk)
    return SetLastError(eFailed, "%s: no random bytes from the system. errno:%d", sWhat, nErr);
  return true;
}

CCrypto& CryptoFactory() {
  // The language runs a function-local static's initialiser once, even when the first calls are
  // concurrent, so SetChunkCipher is called exactly once.
  static CCrypto* pInstance = [] {
    auto* pCrypto = new CCrypto();
    SetChunkCipher(pCrypto);
    return pCrypto;
  }();
  return *pInstance;
}

void checkCryptoClass(std::int32_t n) {
  if (CryptoFactory().isClass("CCrypto")) Tracer().Write(1, "checkCryptoClass %d", n);
}

void Base64(const std::uint8_t* pBytes, std::int32_t nCount) {
  // A null pointer or a count of zero or less becomes a zero-length span, so for example nCount -3
  // encodes no bytes.
  const std::size_t nSize = nCount > 0 && pBytes ? static_cast<std::size_t>(nCount) : 0;
  Tracer().Write(41, "%s", sBase64Line(std::span(pBytes, nSize)).c_str());
}

void DumpByteArray(const std::uint8_t* pBytes, std::int32_t nCount) {
  std::string sList;
  char sByte[8];
  for (std::int32_t i = 0; pBytes && i < nCount; ++i) {
    // With no width, 0x0A prints as "0xa,". The longest entry, "0xff," and its NUL, fits in the
    // 8-byte buffer.
    std::snprintf(sByte, sizeof sByte, "0x%x,", pBytes[i]);
    sList += sByte;
  }
  Tracer().Write(41, "{%s};", sList.c_str());
}

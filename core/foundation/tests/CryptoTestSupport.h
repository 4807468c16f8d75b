// Helpers for the CCrypto tests: files in an in-memory environment, written and read through
// CSerializer exactly as the core does.
#pragma once

#include "core/foundation/Crypto.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace crypto_test {

inline std::vector<std::uint8_t> ReadAll(CEnv& env, const std::string& sPath) {
  std::vector<std::uint8_t> bytes;
  if (env.ReadFileToBytes(sPath, &bytes) != kEnvOk) bytes.clear();
  return bytes;
}

inline void WriteAll(CEnv& env, const std::string& sPath, const std::vector<std::uint8_t>& bytes) {
  (void)env.WriteBytesToFile(sPath, bytes);
}

// Runs writer on a serializer opened for direct writing to sPath and returns the file's bytes.
inline std::vector<std::uint8_t> WriteFile(CEnv& env, const std::string& sPath,
                                           const std::function<bool(CSerializer&)>& writer,
                                           bool* pbOk = nullptr) {
  CSerializer out(sPath.c_str(), false, &env);
  bool bOk = out.OpenWrite(0) && writer(out);
  bOk = out.Close(false) && bOk;
  if (pbOk) *pbOk = bOk;
  return ReadAll(env, sPath);
}

// Reads one chunk of the file at sPath with crypto.
inline bool ReadChunk(CCrypto& crypto, CEnv& env, const std::string& sPath, std::vector<std::uint8_t>& out) {
  CSerializer in(sPath.c_str(), false, &env);
  std::uint8_t* pOut = nullptr;
  std::uint32_t nLen = 0;
  out.clear();
  if (!in.OpenRead(nullptr, 0) || !crypto.Decrypt(&pOut, &nLen, in))
    return pOut == nullptr && nLen == 0 ? false : (ADD_FAILURE() << "failed Decrypt handed out bytes", false);
  out.assign(pOut, pOut + nLen);
  std::free(pOut);
  return true;
}

inline std::vector<std::uint8_t> Bytes(const std::string& sText) {
  return std::vector<std::uint8_t>(sText.begin(), sText.end());
}

inline std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t nOffset) {
  std::uint32_t n = 0;
  std::memcpy(&n, bytes.data() + nOffset, 4);
  return n;
}

inline std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t nOffset) {
  std::uint16_t n = 0;
  std::memcpy(&n, bytes.data() + nOffset, 2);
  return n;
}

// Sends every trace line into an in-memory file for the guard's lifetime.
class CTraceCapture {
 public:
  CTraceCapture(CEnv& env, const char* sPath)
      : m_pEnv(Tracer().Env()), m_nLevel(Tracer().GetTraceLevel()), m_sFile(Tracer().sTraceFile()) {
    Tracer().SetEnv(&env);
    Tracer().SetTraceFile(sPath);
    Tracer().SetTraceLevel(100000);
  }
  ~CTraceCapture() {
    Tracer().SetTraceLevel(m_nLevel);
    Tracer().SetTraceFile(m_sFile.c_str());
    Tracer().SetEnv(m_pEnv);
  }

 private:
  CEnv* m_pEnv;
  int m_nLevel;
  std::string m_sFile;
};

}  // namespace crypto_test

// CInstallationIdent: the two numbers that identify this installation, the document key written
// into every PDF (so the installation recognises its own documents again) and the anonymous
// installation identifier. The main database owns one instance and calls it under its own lock.
//
// The numbers are made once per installation from the secure random source and kept in
// "InstallIdent.DAT" beside the device configuration; they must never change afterwards.
#pragma once

#include "core/foundation/ErrorHandler.h"

#include <cstdint>
#include <functional>
#include <string>

class CEnv;

class CInstallationIdent : public CErrorHandler {
 public:
  // Writes the history signature (at most nSize - 1 characters and a NUL) into pBuffer and
  // returns its number; supplied by the document store, which owns the history.
  using SignatureSource = std::function<std::uint32_t(char* pBuffer, std::uint32_t nSize)>;

  // Results of GetAccessKeyFromUniqueKey besides the access key.
  static constexpr std::int32_t kNotAKey = -1;             // first byte below 254
  static constexpr std::int32_t kOtherInstallationA = -2;  // number A differs
  static constexpr std::int32_t kOtherInstallationB = -3;  // number B differs
  static constexpr std::int32_t kNotHex = -4;              // not 32 upper-case hex digits

  explicit CInstallationIdent(CEnv* pEnv = nullptr);

  // Reads the numbers from sBasePath + "/InstallIdent.DAT", or creates and saves new ones when the
  // file does not exist. A damaged file is an error (code 7) and is left as it is, since new
  // numbers would disown every earlier document. Codes 1, 7 or the serializer's.
  bool Load(const char* sBasePath);

  // The 32 upper-case hex digits of the document key of nAccessKey.
  std::string GetUniqueKey(std::uint32_t nAccessKey) const;

  // The access key inside a document key of this installation, or one of the negative results.
  std::int32_t GetAccessKeyFromUniqueKey(const char* sKey) const;

  void SetSignatureSource(SignatureSource source) { m_SignatureSource = std::move(source); }

  // The 28-character anonymous identifier made from the history signature; empty with code 4
  // when no signature source is set.
  std::string GetAnonymousIdent();

  std::uint32_t NumberA() const { return m_nNumberA; }
  std::uint32_t NumberB() const { return m_nNumberB; }

  void TEST_SetNumbers(std::uint32_t nNumberA, std::uint32_t nNumberB);

 private:
  bool Create(const std::string& sPath);

  CEnv* m_pEnv;
  std::uint32_t m_nNumberA = 0;
  std::uint32_t m_nNumberB = 0;
  SignatureSource m_SignatureSource;
};

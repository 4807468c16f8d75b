// CCrypto's password rules, password and identity hashes, key files and string encryption.
#include "core/foundation/Crypto.h"

#include "core/foundation/CryptoAlgorithms.h"
#include "core/foundation/Encoding.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/String.h"
#include "core/foundation/Tracer.h"

#include <cryptopp/cryptlib.h>

#include <array>
#include <cstring>

namespace {

// The special characters a password may contain. CharType, the strength check and the charset
// error text all use this list, and SymbolAt picks generated specials from it by index.
constexpr char kSpecialChars[] = "!$%&/()=?+\\[]{};#*~'.><-:,_@\"";
constexpr std::size_t kSpecialCount = sizeof(kSpecialChars) - 1;
static_assert(kSpecialCount == 29);

enum enCharClass { eUpper = 0, eLower = 1, eDigit = 2, eSpecial = 3, eInvalid = 4 };

// The 91 symbols a generated password draws from, in this order: specials, digits, A-Z, a-z.
constexpr std::size_t kSymbolCount = kSpecialCount + 10 + 26 + 26;
static_assert(kSymbolCount == 91);

// Maps 0..90 onto the symbol order: 0..28 are specials, 29..38 digits, 39..64 A-Z and 65..90 a-z.
// For example, 40 gives 40-29=11, then 11-10=1, so 'B'.
char SymbolAt(std::size_t nIndex) {
  if (nIndex < kSpecialCount) return kSpecialChars[nIndex];
  nIndex -= kSpecialCount;
  if (nIndex < 10) return static_cast<char>('0' + nIndex);
  nIndex -= 10;
  if (nIndex < 26) return static_cast<char>('A' + nIndex);
  return static_cast<char>('a' + nIndex - 26);
}

constexpr std::size_t kStringIvSize = 12;
constexpr std::size_t kMd5HexBufferSize = 33;

// Cuts a Base64 text at its first '=', so "QUI=" becomes "QUI".
std::string sUpToFirstPad(const std::string& sBase64) {
  const std::size_t nPad = sBase64.find('=');
  return nPad == std::string::npos ? sBase64 : sBase64.substr(0, nPad);
}

}  // namespace

int CCrypto::CharType(char c) {
  if (c >= 'A' && c <= 'Z') return eUpper;
  if (c >= 'a' && c <= 'z') return eLower;
  if (c >= '0' && c <= '9') return eDigit;
  // The terminator '\0' counts as special. memchr cannot match it, because kSpecialCount excludes
  // the terminator.
  if (c == '\0' || std::memchr(kSpecialChars, c, kSpecialCount) != nullptr) return eSpecial;
  return eInvalid;
}

std::string CCrypto::ValidPasswordSpecChar() { return kSpecialChars; }

bool CCrypto::SetPasswordCharsetError() {
  return SetLastError(ePasswordRule, CTextResourcen::eTextPasswordInvalidChars, kSpecialChars);
}

// A password is usable only when it converts from UTF-8 to CString's single-byte text. Any other
// character gives the charset error.
bool CCrypto::SinglebyteAllowed(const char* sPassword, std::string& sSingleByte) {
  if (sPassword == nullptr) return SetLastError(eNullPointer, "SetTempKey sPassword==NULL");
  CString sConverted;
  if (!sConverted.SetUTF8Value(sPassword)) return SetPasswordCharsetError();
  sSingleByte.assign(sConverted.c_str(), sConverted.GetLength());
  return true;
}

bool CCrypto::CheckPasswordPolicy(const char* sPassword) {
  std::string sSingleByte;
  return SinglebyteAllowed(sPassword, sSingleByte);
}

std::int32_t CCrypto::CheckPasswordStrength(const char* sPassword) {
  std::string sSingleByte;
  if (!SinglebyteAllowed(sPassword, sSingleByte)) return -1;
  std::array<std::uint32_t, 5> counts{};
  for (char c : sSingleByte) ++counts[CharType(c)];
  if (counts[eInvalid] > 0) {
    SetPasswordCharsetError();
    return -1;
  }
  // Length is scored against the minimum length, with 20 points off for each class below its
  // minimum. The result is floored at 0, and capped at 100 minus the penalty only when something
  // is missing. With minimum length 8, 12 characters score 150. Missing one class gives 80, and
  // missing none returns 150. 6 characters missing two classes give 75-40=35.
  const std::int64_t nScore = static_cast<std::int64_t>(100) * sSingleByte.size() / m_nMinLength;
  std::int64_t nPenalty = 0;
  if (counts[eSpecial] < m_nMinSpecial) nPenalty += 20;
  if (counts[eDigit] < m_nMinDigits) nPenalty += 20;
  if (counts[eUpper] < m_nMinUpper) nPenalty += 20;
  if (counts[eLower] < m_nMinLower) nPenalty += 20;
  if (nScore < nPenalty) return 0;
  if (nPenalty > 0 && nScore > 100) return static_cast<std::int32_t>(100 - nPenalty);
  return static_cast<std::int32_t>(nScore - nPenalty);
}

bool CCrypto::RandomIndex(std::size_t nBound, std::size_t& nIndex) {
  // Rejection sampling keeps every index equally likely (no modulo bias); nBound <= 256.
  const unsigned nLimit = 256 - 256 % nBound;
  for (;;) {
    std::uint8_t b = 0;
    if (!RandomBytes(std::span(&b, 1), "CreatePassword")) return false;
    if (b < nLimit) {
      nIndex = b % nBound;
      return true;
    }
  }
}

std::optional<std::string> CCrypto::CreatePassword() {
  // A draw's replacement passes can overwrite the one character of a class they need (about 3
  // passwords in 1000 with the default minima), so a password that misses a minimum is drawn again.
  constexpr int kMaxDraws = 1000;
  for (int nDraw = 0; nDraw < kMaxDraws; ++nDraw) {
    std::optional<std::string> sPassword = DrawPassword();
    if (!sPassword || MeetsClassMinima(*sPassword)) return sPassword;
  }
  SetLastError(eInvalidState, "CreatePassword no password of %d draws meets the rules", kMaxDraws);
  return std::nullopt;
}

bool CCrypto::MeetsClassMinima(const std::string& sPassword) const {
  std::array<std::uint32_t, 5> counts{};
  for (char c : sPassword) ++counts[CharType(c)];
  return counts[eSpecial] >= m_nMinSpecial && counts[eDigit] >= m_nMinDigits && counts[eUpper] >= m_nMinUpper &&
         counts[eLower] >= m_nMinLower;
}

std::optional<std::string> CCrypto::DrawPassword() {
  std::size_t nExtra = 0;
  // The length is the minimum plus 0 to 9 extra characters.
  if (!RandomIndex(10, nExtra)) return std::nullopt;
  std::string sPassword(m_nMinLength + nExtra, '\0');
  std::array<std::uint32_t, 5> counts{};
  for (char& c : sPassword) {
    std::size_t nSymbol = 0;
    if (!RandomIndex(kSymbolCount, nSymbol)) return std::nullopt;
    c = SymbolAt(nSymbol);
    ++counts[CharType(c)];
  }

  // The dominant class is the most frequent of lower, upper and digits, with ties going to lower
  // and then upper. Specials are never dominant, so only letters or digits are overwritten.
  int nDominant;
  if (counts[eLower] < counts[eUpper])
    nDominant = counts[eDigit] > counts[eUpper] ? eDigit : eUpper;
  else
    nDominant = counts[eDigit] > counts[eLower] ? eDigit : eLower;

  struct SPass {
    int nClass;
    std::uint32_t nMinimum;
    std::size_t nFirst;  // first symbol index of the class
    std::size_t nCount;
  };
  const SPass passes[] = {
      {eSpecial, m_nMinSpecial, 0, kSpecialCount},
      {eDigit, m_nMinDigits, kSpecialCount, 10},
      {eLower, m_nMinLower, kSpecialCount + 36, 26},
      {eUpper, m_nMinUpper, kSpecialCount + 10, 26},
  };
  // Each pass replaces dominant-class characters, from the front, with symbols of its own class
  // until that class meets its minimum. The dominant class's count is not lowered, and
  // CreatePassword checks the finished password again.
  for (const SPass& pass : passes) {
    for (char& c : sPassword) {
      if (counts[pass.nClass] >= pass.nMinimum) break;
      if (CharType(c) != nDominant) continue;
      std::size_t nPick = 0;
      if (!RandomIndex(pass.nCount, nPick)) return std::nullopt;
      c = SymbolAt(pass.nFirst + nPick);
      ++counts[pass.nClass];
    }
  }
  return sPassword;
}

// The hash is the Base64 of the key that DeriveKey gets from the password and this object's salt,
// which is created if absent. The hash therefore depends on the salt, and DecodeHashText accepts
// it back. pbOk becomes true only on success.
std::optional<std::string> CCrypto::GenHash(const char* sPassword, bool* pbOk) {
  if (pbOk) *pbOk = false;
  std::string sSingleByte;
  if (!SinglebyteAllowed(sPassword, sSingleByte)) return std::nullopt;
  if (!EnsureSalt("CCrypto::GenHash 31241")) return std::nullopt;
  CSecretBytes<kKeySize> key;
  if (!DeriveKey(sPassword, m_pSalt, key)) return std::nullopt;
  if (pbOk) *pbOk = true;
  return sBase64Line(key.Bytes());
}

bool CCrypto::GenMD5Hash(const char* sText, char* pOut, std::int32_t nSize) {
  // 33 bytes hold the 32 hex digits of the 16-byte digest and the terminator.
  if (nSize < static_cast<std::int32_t>(kMd5HexBufferSize))
    return SetLastError(eTooLong, "GetMD5 Hash zu lang. Laenge:%d, Max:%d", 16, nSize / 2);
  if (sText == nullptr || pOut == nullptr) return SetLastError(eNullPointer, "GenMD5Hash NULL Pointer");
  const auto digest =
      CryptoAlgorithms::Md5({std::span(reinterpret_cast<const std::uint8_t*>(sText), std::strlen(sText))});
  const std::string sHex = sBytesToHex(digest);
  std::memcpy(pOut, sHex.c_str(), sHex.size() + 1);
  return true;
}

std::string CCrypto::GenIdentHash(const char* sText, std::int32_t nSeed) {
  std::array<std::uint8_t, 16> salt{};
  // The 16-byte salt is four 32-bit words, each stored low byte first. Each next word is the
  // complement of the last, shifted right by 1 to 3 bits. Seed 0 gives bytes 0,0,0,0, then the
  // word 0x7FFFFFFF.
  std::uint32_t nWord = static_cast<std::uint32_t>(nSeed);
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t b = 0; b < 4; ++b) salt[4 * i + b] = static_cast<std::uint8_t>(nWord >> (8 * b));
    nWord = ~nWord >> (nWord % 3 + 1);
  }
  std::array<std::uint8_t, 16> key{};
  const char* sSafeText = sText ? sText : "";
  try {
    CryptoAlgorithms::DeriveKeyPbkdf2Sha1(
        std::span(reinterpret_cast<const std::uint8_t*>(sSafeText), std::strlen(sSafeText)), salt, key);
  } catch (const CryptoPP::Exception& e) {
    SetLastError(eException, "GenIdentHash Exception %s", e.what());
    return std::string();
  }
  const std::array<std::uint8_t, 4> seedBytes = {salt[0], salt[1], salt[2], salt[3]};
  // The result is the unpadded Base64 of the derived key followed by the unpadded Base64 of the
  // first four salt bytes. Those four bytes are the seed itself, low byte first.
  return sUpToFirstPad(sBase64Line(key)) + sUpToFirstPad(sBase64Line(seedBytes));
}

bool CCrypto::CreateKeyFile(const char* sPath, const char* sBase64) {
  std::vector<std::uint8_t> content = Base64Decode(sBase64 ? sBase64 : "");
  if (content.empty()) return SetLastError(eInvalidState, "Password ist leer");
  CSerializer file(sPath, false, m_pEnv);
  if (!file.OpenWrite(0)) return SetLastError(file);
  const auto nLen = static_cast<std::uint32_t>(content.size());
  if (!file.Write(nLen) || !file.Write(content.data(), nLen)) {
    SetLastError(file);
    return file.Abort();
  }
  if (!file.Close(false)) return SetLastError(eFailed, "CreateKeyFile Close failed");
  return true;
}

// A text is returned in both cases, and on failure it is a message. Callers must check pbOk to
// tell a message from key data.
std::string CCrypto::OpenKeyFile(const char* sPath, const char* /*sUnused*/, bool* pbOk) {
  if (pbOk) *pbOk = false;
  CSerializer file(sPath, false, m_pEnv);
  if (!file.OpenRead(nullptr, 0))
    return "Die Schl\xFC"
           "sseldatei kann nicht ge\xF6"
           "ffnet werden";
  std::vector<std::uint8_t> content;
  if (!ReadSized(file, content) || content.empty())
    return "Die Schl\xFC"
           "sseldatei ist defekt";
  if (pbOk) *pbOk = true;
  return sBase64Line(content);
}

bool CCrypto::SetStringKey(std::int32_t nProvider, std::span<const std::uint8_t> key) {
  if ((nProvider != 1 && nProvider != 2) || key.size() != kStringKeySize)
    return SetLastError(eInvalidState, "SetStringKey Provider:%d, key size %d invalid", nProvider,
                        static_cast<int>(key.size()));
  // Providers 1 and 2 use slots 0 and 1.
  m_StringKeys[nProvider - 1].Assign(
      std::span<const std::uint8_t, kStringKeySize>(key.data(), kStringKeySize));
  return true;
}

std::optional<std::string> CCrypto::EncryptString(std::int32_t nProvider, const char* sText) {
  ResetLastError();
  if (nProvider != 1 && nProvider != 2) {
    SetLastError(eInvalidState, "EncryptString Provider:%d ung\xFCltig", nProvider);
    return std::nullopt;
  }
  const CSecretBytes<kStringKeySize>& key = m_StringKeys[nProvider - 1];
  if (!key.IsPresent()) {
    SetLastError(eNotFound, "EncryptString no key set for provider %d", nProvider);
    return std::nullopt;
  }
  const char* sSafeText = sText ? sText : "";
  const std::size_t nLen = std::strlen(sSafeText);
  // The message starts with a fresh 12-byte random IV, and the sealed text is appended to it. The
  // output is the IV followed by the AES-GCM output.
  std::vector<std::uint8_t> message(kStringIvSize);
  if (!RandomBytes(message, "EncryptString")) return std::nullopt;
  try {
    const std::vector<std::uint8_t> sealed =
        CryptoAlgorithms::AesGcmSeal(key.Bytes(), std::span(message.data(), kStringIvSize),
                                     std::span(reinterpret_cast<const std::uint8_t*>(sSafeText), nLen));
    message.insert(message.end(), sealed.begin(), sealed.end());
  } catch (const CryptoPP::Exception& e) {
    SetLastError(eException, "EncryptString nLen:%d Exception %s", static_cast<int>(nLen), e.what());
    return std::nullopt;
  }
  Tracer().Write(41, "CryptString nLen:%d to %d", static_cast<int>(nLen), static_cast<int>(message.size()));
  // Provider 1's output is URL-safe Base64, and provider 2's is standard Base64.
  return nProvider == 1 ? sBase64Url(message) : sBase64Line(message);
}

std::string CCrypto::GetByteToHex(const std::uint8_t* pBytes, std::uint32_t nCount) {
  std::string sHex = sBytesToHex(std::span(pBytes, nCount));
  Tracer().Write(100, "MD5: %s", sHex.c_str());
  return sHex;
}

std::string CCrypto::GetUser() { return m_sUser; }

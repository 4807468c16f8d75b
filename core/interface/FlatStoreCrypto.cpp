// Flat functions: key store, passwords, key files, string encryption and the token.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Crypto.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"

using store_guard::StoreCall;
using store_guard::Text;
using store_guard::StoreCallVoid;
using store_guard::CopyForHost;

namespace {

// An empty optional becomes nullptr for the host; a present text is copied with CopyForHost.
char* CopyOrNull(const std::optional<std::string>& sText) { return sText ? CopyForHost(sText->c_str()) : nullptr; }

// The integrator's 32-byte string keys, 64 hex digits each, set when the library is built
// (VELUNORA_STRING_KEY1 / VELUNORA_STRING_KEY2); the library itself ships none.
const char* StringKeyHex(int nProvider) {
  // Only providers 1 and 2 have a key; any other provider gets no key text.
  switch (nProvider) {
    case 1: return VELUNORA_STRING_KEY1;
    case 2: return VELUNORA_STRING_KEY2;
    default: return "";
  }
}

bool HexKey(const char* szHex, std::vector<uint8_t>& key) {
  // The length check comes first, so only texts of exactly two digits per key byte are parsed.
  if (std::strlen(szHex) != 2 * CCrypto::kStringKeySize) return false;
  key.clear();
  for (size_t i = 0; i < CCrypto::kStringKeySize; ++i) {
    // Each pair is copied with its own terminator, so strtoul reads exactly two characters.
    const char aDigits[3] = {szHex[2 * i], szHex[2 * i + 1], '\0'};
    char* pEnd = nullptr;
    const unsigned long nByte = std::strtoul(aDigits, &pEnd, 16);
    // The end pointer must sit after both digits. For "0a" the byte is 10; for "g1" parsing stops
    // at once and the key is rejected.
    if (pEnd != aDigits + 2) return false;
    key.push_back(static_cast<uint8_t>(nByte));
  }
  return true;
}

constexpr uint32_t kEmptyToken = 0x0001A5A5;  // three empty texts: a fixed value, never 0
}  // namespace

extern "C" {

bool libCreateKeyFile(const char* szPath, const char* szKeyBase64) {
  return StoreCall("libCreateKeyFile", false, [&] {
    // When CreateKeyFile returns false, Failed puts the crypto service's error on the database.
    return CryptoFactory().CreateKeyFile(Text(szPath), Text(szKeyBase64)) || store_guard::Failed(CryptoFactory());
  });
}

char* libOpenKeyFile(const char* szPath, const char* szUnused, bool* pbOk) {
  return StoreCall("libOpenKeyFile", static_cast<char*>(nullptr), [&] {
    bool bOk = false;
    // The second text is forwarded to OpenKeyFile as it is, and pbOk is optional. The key text is
    // copied for the host even when bOk is false.
    const std::string sText = CryptoFactory().OpenKeyFile(Text(szPath), Text(szUnused), &bOk);
    if (pbOk) *pbOk = bOk;
    return CopyForHost(sText.c_str());
  });
}

char* libGenHash(const char* szPassword, bool* pbOk) {
  return StoreCall("libGenHash", static_cast<char*>(nullptr), [&] {
    bool bOk = false;
    const std::optional<std::string> sHash = CryptoFactory().GenHash(Text(szPassword), &bOk);
    if (pbOk) *pbOk = bOk;
    // The error is recorded only when GenHash reports failure. The hash, if present, is still
    // handed out.
    if (!bOk) store_guard::Failed(CryptoFactory());
    return CopyOrNull(sHash);
  });
}

char* libEncryptString(int nProvider, const char* szText) {
  return StoreCall("libEncryptString", static_cast<char*>(nullptr), [&]() -> char* {
    std::vector<uint8_t> key;
    // Without a valid key the crypto service is never touched, and the error names the provider.
    if (!HexKey(StringKeyHex(nProvider), key)) {
      MainDatabase().SetLastError(eInvalidData, "libEncryptString: no key for provider %d", nProvider);
      return nullptr;
    }
    CCrypto& crypto = CryptoFactory();
    std::optional<std::string> sEncrypted;
    // EncryptString runs only after SetStringKey accepts the key. A rejected key and a failed
    // encryption both end in Failed and null.
    if (crypto.SetStringKey(nProvider, key)) sEncrypted = crypto.EncryptString(nProvider, Text(szText));
    if (!sEncrypted) store_guard::Failed(crypto);
    return CopyOrNull(sEncrypted);
  });
}

char* libCreatePassword(void) {
  return StoreCall("libCreatePassword", static_cast<char*>(nullptr), [] {
    const std::optional<std::string> sPassword = CryptoFactory().CreatePassword();
    if (!sPassword) store_guard::Failed(CryptoFactory());
    // A failed generation records the service's error and gives the host null.
    return CopyOrNull(sPassword);
  });
}

char* libValidPasswordSpecChar(void) {
  return StoreCall("libValidPasswordSpecChar", static_cast<char*>(nullptr),
              [] { return CopyForHost(CCrypto::ValidPasswordSpecChar().c_str()); });
}

char* libGetUser(void) {
  // The user text is copied, so the host owns its own buffer.
  return StoreCall("libGetUser", static_cast<char*>(nullptr), [] { return CopyForHost(CryptoFactory().GetUser().c_str()); });
}

int libCheckPasswordStrength(const char* szPassword) {
  // The fallback -1 separates a failed call from any strength value the database returns.
  return StoreCall("libCheckPasswordStrength", -1,
              [&] { return static_cast<int>(MainDatabase().CheckPasswordStrength(Text(szPassword))); });
}

bool libChangePassword(const char* szOldPassword, const char* szNewPassword) {
  return StoreCall("libChangePassword", false,
              [&] { return MainDatabase().ChangePassword(Text(szOldPassword), Text(szNewPassword)); });
}

void libCreateLocalKeyStorage(const char* szUser, const char* szPassword) {
  StoreCallVoid("libCreateLocalKeyStorage", [&] {
    CDeviceConfigStorage& config = DeviceConfigStorage();
    // The configuration's modes are read directly from the running storage and traced together
    // before they are checked.
    const uint8_t nMode = config.m_Configdata.PasswordStore;
    const uint8_t nLockMode = config.m_Configdata.LockMode;
    Tracer().Write(41, "libCreateLocalKeyStorage %d %d", nMode, nLockMode);
    // A local key store is only created when PasswordStore is 5 and LockMode is not 0; each other
    // case records its own error and returns.
    if (nMode != 5) {
      MainDatabase().SetLastError(eInvalidData, "libCreateLocalKeyStorage PasswordStore:%d not Valid", nMode);
      return;
    }
    if (nLockMode == 0) {
      MainDatabase().SetLastError(eInvalidData, "libCreateLocalKeyStorage LockMode:%d not Valid", nLockMode);
      return;
    }
    // The mode passed is always 5 here, and the final true is passed, while libCreateDB passes
    // false.
    if (!CryptoFactory().InitKeyStorage(Text(szUser), config.sBasePath(), Text(szPassword), nMode, true))
      store_guard::Failed(CryptoFactory());
  });
}

// A checksum for the host's own change tracking; the core never takes it as a credential.
uint32_t libGetToken(const char* szText1, const char* szText2, const char* szText3) {
  return StoreCall("libGetToken", 0u, [&] {
    uint32_t nSum = 0;
    bool bAnyText = false;
    // The three texts are summed as signed bytes, wrapping modulo 2^32. "AB" gives 65+66=131, and
    // a byte 0xFF counts as -1.
    for (const char* szText : {szText1, szText2, szText3}) {
      for (const char* p = Text(szText); *p != '\0'; ++p) {
        nSum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        bAnyText = true;
      }
    }
    // Only when all three texts are empty is the fixed kEmptyToken returned.
    return bAnyText ? nSum : kEmptyToken;
  });
}

}  // extern "C"

// Password operations of the main database: the strength rating and the check of the current
// password against the database file or, without encryption, the key store.
#include <cstring>

#include "core/foundation/Crypto.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"

CCrypto& CMainDatabase::Crypto() { return m_pCrypto ? *m_pCrypto : CryptoFactory(); }

bool CMainDatabase::ChangePassword(const char*, const char*) { return false; }

int32_t CMainDatabase::CheckPasswordStrength(const char* szPassword) {
    return Crypto().CheckPasswordStrength(szPassword ? szPassword : "");
}

bool CMainDatabase::CheckAktPassword(const char* szPassword) {
    CStoreLockGuard guard(m_lock, "CheckAktPassword");
    Tracer().Write(41, "CheckAktPassword sBasePath:%s sDBFile:%s", m_sBasePath.c_str(), sFilePath());
    const char* szText = szPassword ? szPassword : "";
    const int nLen = static_cast<int>(std::strlen(szText));
    if (!Crypto().CheckPasswordPolicy(szText)) return SetLastError(Crypto());
    if (Config().m_Configdata.PasswordStore != ePasswordStoreNone) {
        // A reader of its own, so the database's serializer is left as it is.
        CSerializer check(sFilePath(), false, pEnv());
        const bool bOk = check.OpenReadEncrypted(ePasswordCheck, szText, Config().m_Configdata.PasswordStore);
        check.Close();
        if (bOk) return true;
        Tracer().Write(21, "CheckAktPassword Len : %d, nLastError:%d", nLen, check.nLastError());
        return SetLastError(check);
    }
    if (Crypto().CheckPasswordLocalStorage(szText)) return true;
    Tracer().Write(21, "CheckPasswordLocalStorage Len : %d, nLastError:%d", nLen, Crypto().nLastError());
    return SetLastError(Crypto());
}

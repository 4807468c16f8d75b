// The host's address operations: each takes the database lock and runs on the address block.
#include "core/foundation/DeviceConfigStorage.h"
#include "core/store/MainDatabase.h"

// The owner accessors give the address block its view of the database: the shared history, the
// current user-device value used as creator, the database clock, the result limit from the device
// config, saving, the base folder and the environment.
CHistory& CMainDatabaseAdressOwner::AdressHistory() { return m_db.m_history; }
uint32_t CMainDatabaseAdressOwner::nAdressCreator() { return m_db.m_nAktUserDevice; }
uint32_t CMainDatabaseAdressOwner::nAdressNow() { return m_db.nNow(); }
uint32_t CMainDatabaseAdressOwner::nAdressSearchLimit() { return m_db.Config().m_Configdata.MaxResultSet; }
bool CMainDatabaseAdressOwner::SaveAdressStamm() { return m_db.Save(); }
std::string CMainDatabaseAdressOwner::sAdressDataFolder() { return m_db.m_sBasePath; }
CEnv* CMainDatabaseAdressOwner::pAdressEnv() { return m_db.pEnv(); }

// Counts the live rows whose partner is nKey; a row with AccessKey 0 is deleted and is skipped.
// For example, three rows with Partner 7, one of them deleted, give 2.
uint32_t CMainDatabaseAdressOwner::CountRowsAdresse(uint32_t nKey) {
    uint32_t nCount = 0;
    for (const CMainData& row : m_db.m_db->rows)
        if (row.AccessKey != 0 && row.Partner == nKey) ++nCount;
    return nCount;
}

// The owner is set again on every access, so the address block always calls back into this
// database before any of the wrappers below uses it.
CAdressStamm& CMainDatabase::Adressen() {
    CAdressStamm& adressen = m_db->adressStamm;
    adressen.SetOwner(&m_adressOwner);
    return adressen;
}

uint32_t CMainDatabase::AdressAddRow(uint16_t nType, CAdressStamm::Texte aszTexte) {
    // Each wrapper holds m_lock for the whole call into the address block, so the rows and lists
    // it reads through the owner do not change during that call.
    CStoreLockGuard guard(m_lock, "AdressAddRow");
    return Adressen().AddRow(nType, aszTexte);
}

bool CMainDatabase::AdressUpdate(uint32_t nKey, uint16_t nType, CAdressStamm::Texte aszTexte) {
    CStoreLockGuard guard(m_lock, "AdressUpdate");
    return Adressen().Update(nKey, nType, aszTexte);
}

bool CMainDatabase::AdressDelete(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "AdressDelete");
    return Adressen().Delete(nKey, true);
}

char* CMainDatabase::AdressGet(uint32_t nKey, ReturnAdressRow* pRow) {
    CStoreLockGuard guard(m_lock, "AdressGet");
    return Adressen().Get(nKey, pRow);
}

int CMainDatabase::AdressSearch(uint32_t nFrom, uint32_t nTo, uint16_t nType, const char* szName, const char* szPLZ,
                                const char* szOrt, const char* szStrasse, const char* szKundenNr) {
    CStoreLockGuard guard(m_lock, "AdressSearch");
    return Adressen().Search(nFrom, nTo, nType, szName, szPLZ, szOrt, szStrasse, szKundenNr);
}

// FetchNext takes no handle, so the position of the walk over the last Search result is state kept
// between calls. The lock is released between Search and each fetch.
char* CMainDatabase::AdressFetchNext(ReturnAdressRow* pRow) {
    CStoreLockGuard guard(m_lock, "AdressFetchNext");
    return Adressen().FetchNext(pRow);
}

int CMainDatabase::AdressAutofill(const char* szText) {
    CStoreLockGuard guard(m_lock, "AdressAutofill");
    return Adressen().Autofill(szText);
}

// Walks the result of the last Autofill in the same way that FetchNext walks the result of Search.
char* CMainDatabase::AdressFetchNextAutoFill(ReturnAdressAutoFillRow* pRow) {
    CStoreLockGuard guard(m_lock, "AdressFetchNextAutoFill");
    return Adressen().FetchNextAutoFill(pRow);
}

bool CMainDatabase::GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass) {
    CStoreLockGuard guard(m_lock, "GetAdressData");
    return Adressen().GetAdressData(pRow, pGen, bSizePass);
}

int32_t CMainDatabase::SearchAdresse(SAdressMatch& found) {
    CStoreLockGuard guard(m_lock, "SearchAdresse");
    return Adressen().SearchAdresse(found);
}

int32_t CMainDatabase::SearchAdresse(const CXMLAdresse& adresse) {
    CStoreLockGuard guard(m_lock, "SearchAdresse");
    return Adressen().SearchAdresse(adresse);
}

bool CMainDatabase::GetAdresse(uint32_t nKey, CXMLAdresse& adresse) {
    CStoreLockGuard guard(m_lock, "GetAdresse");
    return Adressen().Get(nKey, adresse);
}

uint32_t CMainDatabase::FindAdresse(const CXMLAdresse& adresse) {
    CStoreLockGuard guard(m_lock, "FindAdresse");
    return Adressen().Find(adresse);
}

/*
 * Implements the master-data interface by forwarding each address and document-type query to the
 * global main database, and the title suggestion to the global template manager. No state is held
 * here; every call goes to those shared objects.
 */
#include "core/analysis/DocumentMasterData.h"

#include "core/store/DocTemplateManager.h"
#include "core/store/MainDatabase.h"
#include "core/store/XMLAdresse.h"

int32_t CStoreMasterData::SearchAdresse(const CXMLAdresse& adresse) { return MainDatabase().SearchAdresse(adresse); }

bool CStoreMasterData::Get(uint32_t nKey, CXMLAdresse& adresse) { return MainDatabase().GetAdresse(nKey, adresse); }

uint32_t CStoreMasterData::Find(const CXMLAdresse& adresse) { return MainDatabase().FindAdresse(adresse); }

bool CStoreMasterData::GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass) {
    return MainDatabase().GetAdressData(pRow, pGen, bSizePass);
}

bool CStoreMasterData::DokuTypValid(uint32_t nType) { return MainDatabase().DokuTypValid(nType); }

bool CStoreMasterData::SearchTemplate(uint32_t nPartner, ReturnDataRow* pRow, std::string& sTags, int& nResult,
                                      std::string& sTitle, std::string& sMessage) {
    CDocTemplateManager& manager = DocTemplateManager();
    // Title and message are read from the manager only after a successful search. On failure,
    // sTitle and sMessage keep what the caller passed in.
    if (!manager.bSearchTemplate(nPartner, pRow, sTags, nResult)) return false;
    sTitle = manager.sTitle();
    sMessage = manager.sMessage();
    return true;
}

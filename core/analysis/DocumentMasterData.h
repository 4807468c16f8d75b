// CDocumentMasterData: what the document analysis asks of the store once a document is read: the
// partner in the address master, its row, its "Adresse" object, the defined document types and the
// title suggestion. CStoreMasterData reaches the global store; tests give their own.
#pragma once

#include <cstdint>
#include <string>

#include "core/store/AdressRecords.h"
#include "core/store/ReturnDataRow.h"

class CReturnTextGenerator;
class CXMLAdresse;

class CDocumentMasterData {
public:
    virtual ~CDocumentMasterData() = default;

    // The row of an address by an IBAN of its bank connection, else by phone; -1 when none.
    virtual int32_t SearchAdresse(const CXMLAdresse& adresse) = 0;
    // The row copied into an address record; false when there is none.
    virtual bool Get(uint32_t nKey, CXMLAdresse& adresse) = 0;
    // The row holding the record's e-mail, else 0.
    virtual uint32_t Find(const CXMLAdresse& adresse) = 0;
    // The row pRow->AccessKey as the object "Adresse" (size pass: the lengths go to the row).
    virtual bool GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass) = 0;
    virtual bool DokuTypValid(uint32_t nType) = 0;
    // A title suggestion for the document of the partner: title, message and tags; nResult gets
    // the result bits.
    virtual bool SearchTemplate(uint32_t nPartner, ReturnDataRow* pRow, std::string& sTags, int& nResult,
                                std::string& sTitle, std::string& sMessage) = 0;
};

class CStoreMasterData : public CDocumentMasterData {
public:
    int32_t SearchAdresse(const CXMLAdresse& adresse) override;
    bool Get(uint32_t nKey, CXMLAdresse& adresse) override;
    uint32_t Find(const CXMLAdresse& adresse) override;
    bool GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass) override;
    bool DokuTypValid(uint32_t nType) override;
    bool SearchTemplate(uint32_t nPartner, ReturnDataRow* pRow, std::string& sTags, int& nResult, std::string& sTitle,
                        std::string& sMessage) override;
};

// CDataAnalzyer: the front of one analysis request. AnalyzeDoc analyses a page of the scan stack
// (or every page of a stored document) through the document collector and returns the document's
// result as the payment JSON or, in record mode, as a text block whose lengths stand in three
// records. Keeps no state besides its last error; any thread.
#pragma once

#include <cstdint>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/VelunoraRecords.h"  // ReturnAnalyzeData
#include "core/store/AdressRecords.h"
#include "core/store/ReturnDataRow.h"

class CDataAnalyzerDokument;
class CDocumentMasterData;

class CDataAnalzyer : public CErrorHandler {
public:
    // Null: the process's collector and the store.
    explicit CDataAnalzyer(CDataAnalyzerDokument* pDoc = nullptr, CDocumentMasterData* pMaster = nullptr);

    // True for a valid IBAN (blanks allowed).
    static bool CheckIBAN(const char* szText);

    // The result text (malloc'ed; the caller frees it), or null with pData->nState 2 when no
    // result is produced. accessKey 0: the current scan stack.
    char* AnalyzeDoc(uint32_t nAccessKey, int nPage, ReturnDataRow* pRow, ReturnAdressRow* pAdresse,
                     ReturnAnalyzeData* pData, bool bJson);

    // What a stored document says of itself: the stored-document container image pData (nSize
    // bytes) holds a PDF whose product XML gives the row's subject ("Title"), date ("Datum",
    // d.m.yyyy), tags, document type and amount ("Betrag", the whole number it begins with), the
    // document's address ("Adresse") and the sender's ("Sender"), each with the key of the address
    // master row holding its e-mail (0 none; -1 when the XML has no such address). The texts come
    // back as one block (malloc'ed; the caller frees it): partner name and place (empty), subject,
    // tags, then the twelve texts of each address; their lengths stand in the records. Null, with
    // last error 4, when the image holds no such PDF or XML.
    char* LoadVelunoraPDF(const uint8_t* pData, int nSize, ReturnDataRow* pRow, ReturnAdressRow* pAdresse,
                          ReturnAdressRow* pSender);

private:
    CDataAnalyzerDokument& m_doc;
    CDocumentMasterData& m_master;
};

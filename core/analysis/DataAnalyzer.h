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

private:
    CDataAnalyzerDokument& m_doc;
    CDocumentMasterData& m_master;
};

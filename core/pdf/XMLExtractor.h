// CXMLExtractor: reads the payment fields of an e-invoice (CII, UBL 2 Invoice, ZUGFeRD 1) into its
// CAnalyzeData part, and finds such an invoice inside the streams of a PDF. The document-level
// collector owns one and calls GetType, then ExtractText. One object per thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/VelunoraRecords.h"
#include "core/pdf/AnalyzeData.h"
#include "core/pdf/EInvoiceValue.h"
#include "core/pdf/XMLTree.h"

class CXMLExtractor : public CErrorHandler, public CAnalyzeData
{
public:
    CXMLExtractor();

    // The syntax of the first nLength bytes (enEInvoiceType), also stored for ExtractText: an XMP
    // packet ("<?xpacket") is 0; ":CrossIndustryDocument" 3; else
    // "GuidelineSpecifiedDocumentContextParameter" 1; else the UBL Invoice namespace 2; else 0.
    // Byte-exact tests; never fails.
    int GetType(const char* pXML, int nLength);
    int nType() const { return m_nType; }

    // Reads the fields of the stored type from a copy of the nLength bytes into the record
    // (fields not found keep their value). False, last error 7, for an unknown type
    // ("XML keine gültigen XRechnungsdaten"), a root that is not the type's, or XML that does not
    // parse.
    bool ExtractText(const char* pXML, int nLength);

    // One value of the text last read by ExtractText: element within parent, formatted as the
    // record stores it. Not found or malformed: last error 7, false.
    bool GetValueFromXML(std::string& sValue, const std::string& sParent, const std::string& sElement);

    // The parent and element of a row (0 to kEInvoiceRows - 1) of the stored type's table; false
    // for another row or type 0.
    bool GetTextEntry(int nRow, std::string& sParent, std::string& sElement) const;

    // A debugging aid: with a dump path set, ExtractText first copies each invoice it reads to that
    // file. Empty (the default): nothing is written.
    void SetDumpPath(const std::string& sPath) { m_sDumpPath = sPath; }
    // Writes the nLength bytes to the dump path, replacing the file. Failures (last error 1):
    // "WriteXML Open failed" (also without a dump path), "WriteXML Write failed", "WriteXML Close
    // failed".
    bool WriteXML(const char* pData, int nLength);

    // Offset of the first occurrence of pText within the first nSize bytes of pData; -1 when
    // absent, 0 for an empty text.
    static long FindStringInBuffer(const char* pData, const char* pText, unsigned long nSize);

    // Clears the record and reads the first e-invoice found in the PDF's streams (deflated
    // streams are inflated up to kMaxInflated bytes each). False when no stream holds one, or the
    // result of ExtractText for the one found.
    bool ReadZUGFeRD(const char* pPDF, int nSize);
    static constexpr size_t kMaxInflated = 64u << 20;

    // The payment data of the e-invoice inside the PDF file at pPath (ReadZUGFeRD) as a result text
    // owned by this object (valid until its next AnalyzePDF): the "Address" object with the bank
    // value as a list of one object with BIC and IBAN, Date (yyyy-mm-dd), Amount (with a point),
    // InvoiceId and Reference. The three records are cleared; the address record takes the
    // lengths of the address texts. Null on failure: the file unreadable or larger than
    // kMaxPDFSize, or last error 7 "Kein XML gefunden: %s".
    const char* AnalyzePDF(const char* pPath, ReturnDataRow* pRow, ReturnAdressRow* pAddress,
                           ReturnAnalyzeData* pAnalysis);
    static constexpr uint32_t kMaxPDFSize = 256u << 20;

private:
    bool ReadRow(int nRow, std::string& sValue, int nScope = -1);

    int m_nType = eEInvoiceUnknown;
    std::string m_sXML; // owned copy of the text being read
    std::string m_sResult; // the text AnalyzePDF hands out
    std::string m_sDumpPath;
    CXMLTree m_Tree;
};

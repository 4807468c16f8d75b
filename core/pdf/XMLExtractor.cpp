/*
 * Implements e-invoice reading. GetType classifies the text by substring tests and stores the
 * type, which selects one of three cell tables through ExtractionTableOf. ExtractText parses the
 * text into m_Tree and fills the CAnalyzeData fields row by row through ReadRow. ReadRow finds
 * each cell with FindEInvoiceElement and formats it with FormatEInvoiceValue. GetValueFromXML and
 * GetTextEntry work on the same tree and type afterwards, so they depend on earlier GetType and
 * ExtractText calls. Failures are kept as the last error of the CErrorHandler base.
 */
#include "core/pdf/XMLExtractor.h"

#include <cstring>
#include <string_view>

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"

namespace {

const SEInvoiceCell* ExtractionTableOf(int nType)
{
    // Null for unknown types; callers reach the table only after the type has been checked.
    switch (nType)
    {
    case eEInvoiceCII:
        return _sCII;
    case eEInvoiceUBL:
        return _sUBL;
    case eEInvoiceZUGFeRD1:
        return _sZUGFeRD_Alt;
    default:
        return nullptr;
    }
}

bool Contains(std::string_view s, const char* pText)
{
    return s.find(pText) != std::string_view::npos;
}

} // namespace

CXMLExtractor::CXMLExtractor()
{
    SetClassName("CXMLExtractor");
}

int CXMLExtractor::GetType(const char* pXML, int nLength)
{
    // Reset first, so an empty or unmatched text leaves the type unknown and a following
    // ExtractText refuses it.
    m_nType = eEInvoiceUnknown;
    if (pXML == nullptr || nLength <= 0)
        return m_nType;
    const std::string_view s(pXML, static_cast<size_t>(nLength));
    // The tests run in this order and the first match wins, so an XMP packet counts as unknown
    // even when it also holds one of the later markers.
    if (Contains(s, "<?xpacket"))
        m_nType = eEInvoiceUnknown;
    else if (Contains(s, ":CrossIndustryDocument"))
        m_nType = eEInvoiceZUGFeRD1;
    else if (Contains(s, "GuidelineSpecifiedDocumentContextParameter"))
        m_nType = eEInvoiceCII;
    else if (Contains(s, "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"))
        m_nType = eEInvoiceUBL;
    return m_nType;
}

bool CXMLExtractor::ExtractText(const char* pXML, int nLength)
{
    if (m_nType == eEInvoiceUnknown || pXML == nullptr || nLength <= 0)
        return SetLastError(eInvalidData, "XML keine g\xFCltigen XRechnungsdaten");
    // Without a dump path there is nothing to write, and no failure to leave as the last error.
    if (!m_sDumpPath.empty())
        WriteXML(pXML, nLength);
    // The tree is parsed from this owned copy, not from the caller's buffer.
    m_sXML.assign(pXML, static_cast<size_t>(nLength));
    if (!m_Tree.Parse(m_sXML))
        return SetLastError(m_Tree);
    // A credit note or any other document that merely mentions an invoice namespace is no invoice.
    if (m_Tree[0].sLocal != sEInvoiceRootName(m_nType))
        return SetLastError(eInvalidData, "XML keine g\xFCltigen XRechnungsdaten");

    struct SField
    {
        int nRow;
        std::string* pField;
    };
    // Each field changes only when its row reads successfully. A missing row leaves its last error
    // set but does not stop the others, and ExtractText still returns true.
    const SField fields[] = {
        {eRowSellerName, &Name1}, {eRowSellerStreet, &Street}, {eRowSellerPostcode, &Zipcode},
        {eRowSellerCity, &City},  {eRowBuyerId, &CustomerId},
    };
    // Reused for every row; only read after a successful ReadRow.
    std::string sValue;
    for (const SField& field : fields)
        if (ReadRow(field.nRow, sValue))
            *field.pField = sValue;
    // The payee's phone, not the buyer's: looked for within the seller only.
    const int nSeller = m_Tree.FindFirst(-1, ExtractionTableOf(m_nType)[eRowSellerName].pParent);
    // nSeller limits the phone search to the first element named as the seller row's parent.
    if (nSeller >= 0 && ReadRow(eRowPhone, sValue, nSeller))
        Phone = sValue;
    // A malformed BIC is only traced; a malformed IBAN sets last error 7. Neither makes
    // ExtractText fail.
    if (ReadRow(eRowBIC, sValue) && !SetBIC(sValue.c_str()))
        Tracer().Write(41, "CXMLExtractor BIC %s not of BIC form", sValue.c_str());
    if (ReadRow(eRowIBAN, sValue) && !SetIBAN(sValue.c_str()))
        SetLastError(eInvalidData, "IBAN %s ung\xFCltig", sValue.c_str());
    if (ReadRow(eRowInvoiceId, sValue))
        InvoiceId = sValue;
    if (ReadRow(eRowIssueDate, sValue))
        Date = sValue;
    // The amount due; the grand total only for invoices that do not state it (a malformed amount
    // due is an error, not a reason to show another amount).
    const bool bHasAmountDue = FindEInvoiceElement(m_Tree, -1, ExtractionTableOf(m_nType)[eRowAmountDue]) >= 0;
    // If the amount-due element exists, only it is read, even if it fails to format. The grand
    // total row is used only when that element is absent.
    if (ReadRow(bHasAmountDue ? eRowAmountDue : eRowGrandTotal, sValue))
        Amount = sValue;
    // The old reference row is tried only when the current one fails.
    if (ReadRow(eRowPaymentReference, sValue) || ReadRow(eRowPaymentReferenceOld, sValue))
        Reference = sValue;
    return true;
}

bool CXMLExtractor::ReadRow(int nRow, std::string& sValue, int nScope)
{
    // Rows the type's table leaves empty are skipped without setting an error.
    const SEInvoiceCell& cell = ExtractionTableOf(m_nType)[nRow];
    if (cell.bEmpty())
        return false;
    const int n = FindEInvoiceElement(m_Tree, nScope, cell);
    if (n < 0)
        return SetLastError(eInvalidData, "Element :%s nicht gefunden", cell.pElement);
    // Formatting reports its own failures through this object.
    return FormatEInvoiceValue(m_Tree, n, cell, m_nType, sValue, *this);
}

bool CXMLExtractor::GetValueFromXML(std::string& sValue, const std::string& sParent, const std::string& sElement)
{
    // A temporary cell from the caller's strings, valid only during this call.
    const SEInvoiceCell cell{sParent.c_str(), sElement.c_str()};
    const int n = FindEInvoiceElement(m_Tree, -1, cell);
    if (n < 0)
        return SetLastError(eInvalidData, "Element :%s nicht gefunden", sElement.c_str());
    return FormatEInvoiceValue(m_Tree, n, cell, m_nType, sValue, *this);
}

bool CXMLExtractor::GetTextEntry(int nRow, std::string& sParent, std::string& sElement) const
{
    const SEInvoiceCell* pTable = ExtractionTableOf(m_nType);
    // Type 0 has no table, so any row is refused.
    if (pTable == nullptr || nRow < 0 || nRow >= kEInvoiceRows)
        return false;
    sParent = pTable[nRow].pParent;
    sElement = pTable[nRow].pElement;
    return true;
}

bool CXMLExtractor::WriteXML(const char* pData, int nLength)
{
    // Without a path the message matches an open failure, as the header describes.
    if (m_sDumpPath.empty())
        return SetLastError(eFailed, "WriteXML Open failed");
    CSerializer file(m_sDumpPath.c_str());
    if (!file.OpenWrite(0))
        return SetLastError(eFailed, "WriteXML Open failed");
    // On a failed write the file is abandoned with Abort instead of Close.
    if (pData == nullptr || nLength < 0 || !file.Write(pData, static_cast<uint32_t>(nLength)))
    {
        file.Abort();
        return SetLastError(eFailed, "WriteXML Write failed");
    }
    if (!file.Close())
        return SetLastError(eFailed, "WriteXML Close failed");
    return true;
}

long CXMLExtractor::FindStringInBuffer(const char* pData, const char* pText, unsigned long nSize)
{
    // An empty text counts as found at offset 0, even for a null buffer.
    if (pText == nullptr || *pText == '\0')
        return 0;
    if (pData == nullptr)
        return -1;
    const size_t nFound = std::string_view(pData, nSize).find(pText);
    return nFound == std::string_view::npos ? -1 : static_cast<long>(nFound);
}

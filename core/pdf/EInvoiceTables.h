// Element tables of the e-invoice syntaxes, shared by the reader (CXMLExtractor) and the renderer
// (CErechnungToPDF): a row names the same datum in every syntax as a parent and an element, both
// by local name. Row numbers are fixed; a cell with empty texts is unused in that syntax.
#pragma once

struct SEInvoiceCell
{
    const char* pParent;
    const char* pElement;
    bool bEmpty() const { return *pParent == '\0'; }
};

inline constexpr int kEInvoiceRows = 45;

// Rows the reader and the template use by number.
enum enEInvoiceRow
{
    eRowSellerName = 0,
    eRowSellerStreet = 1,
    eRowSellerPostcode = 2,
    eRowSellerCity = 4,
    eRowInvoiceId = 10,
    eRowIssueDate = 11,
    eRowGrandTotal = 25,
    eRowPaymentReference = 28,
    eRowPhone = 30,
    eRowIBAN = 35,
    eRowBIC = 36,
    eRowAmountDue = 39,
    eRowBuyerId = 40,
    eRowCurrencyOld = 41,
    eRowPaymentReferenceOld = 42,
};

extern const SEInvoiceCell _sZUGFeRD_Alt[kEInvoiceRows];
extern const SEInvoiceCell _sCII[kEInvoiceRows];
extern const SEInvoiceCell _sUBL[kEInvoiceRows];

// Data of a list item that the renderer leaves out of the item's extra lines: the element of that
// parent, or every element of it ("*"); ended by a null parent.
extern const SEInvoiceCell _sCII_ToIgnore[];
extern const SEInvoiceCell _sUBL_ToIgnore[];

// Where an invoice carries its attachments: the reference element, the binary element inside it
// (its text is the Base64 content) and the binary element's two attributes.
struct SEInvoiceAttachmentNames
{
    const char* pRoot;
    const char* pReference;
    const char* pBinary;
    const char* pMime;
    const char* pFilename;
};
extern const SEInvoiceAttachmentNames _sCII_Attachments;
extern const SEInvoiceAttachmentNames _sUBL_Attachments;

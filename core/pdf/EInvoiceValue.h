// Finding and formatting one value of an e-invoice, shared by the reader and the renderer.
// Amounts and dates are read and written in the C locale. Pure functions over a parsed tree.
#pragma once

#include <string>

#include "core/foundation/ErrorHandler.h"
#include "core/pdf/EInvoiceTables.h"
#include "core/pdf/XMLTree.h"

// Syntax numbers of the reader's GetType.
enum enEInvoiceType
{
    eEInvoiceUnknown = 0,
    eEInvoiceCII = 1,
    eEInvoiceUBL = 2,
    eEInvoiceZUGFeRD1 = 3,
};

// The root's local name each syntax has ("CrossIndustryInvoice", "Invoice",
// "CrossIndustryDocument"); null for eEInvoiceUnknown.
const char* sEInvoiceRootName(int nType);

// The element of the cell's datum inside nScope (-1: the whole document; the scope element itself
// may be the parent): the first parent element, then within it a child with the element's name or
// else the first such element inside it. A cell with a condition (see EInvoiceTables.cpp) looks at
// every parent until one has an element meeting it. -1 when there is none.
int FindEInvoiceElement(const CXMLTree& tree, int nScope, const SEInvoiceCell& cell);

// The value of element n formatted by the cell's element name: "...Percent" gets "%",
// "...Quantity" a decimal comma, "...Amount" two decimals with a comma, "...Date..." day.month.year
// from a complete yyyy-mm-dd (UBL) or from the eight digits of the date child (CII, ZUGFeRD 1);
// other texts have their entities decoded; a CDATA section gives its content. An element with
// children holds no text value. Failure: last error 7 on err ("Element %s Datumsformat ungültig.
// %s" for dates).
bool FormatEInvoiceValue(const CXMLTree& tree, int n, const SEInvoiceCell& cell, int nType, std::string& sValue,
                         CErrorHandler& err);

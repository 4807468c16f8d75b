/*
 * Finds e-invoice values in a parsed XML tree from table cells and formats them for display. A
 * cell's element text may add a condition after a blank: either key="code" (an attribute of the
 * element) or key=code (the ID of a child group). FindEInvoiceElement walks the cell's parents
 * inside a scope to locate the element. FormatEInvoiceValue then turns its text into display form:
 * dates as dd.mm.yyyy, amounts with two decimals and a comma, quantities with commas, percents
 * with "%".
 */
#include "core/pdf/EInvoiceValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/foundation/Format.h"
#include "core/pdf/XMLText.h"

namespace {

// Text made only of blanks gives an empty view, so "  12 \n" gives "12" and "  " gives "".
std::string_view Trim(std::string_view s)
{
    const char* kBlanks = " \t\r\n";
    const size_t nFirst = s.find_first_not_of(kBlanks);
    if (nFirst == std::string_view::npos)
        return {};
    return s.substr(nFirst, s.find_last_not_of(kBlanks) - nFirst + 1);
}

bool AllDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The element name of a cell and its condition (the text after the blank, or empty).
std::string_view sCellName(const SEInvoiceCell& cell)
{
    const std::string_view s = cell.pElement;
    return s.substr(0, s.find(' '));
}

std::string_view sCellCondition(const SEInvoiceCell& cell)
{
    const std::string_view s = cell.pElement;
    const size_t nBlank = s.find(' ');
    return nBlank == std::string_view::npos ? std::string_view() : s.substr(nBlank + 1);
}

// A condition without '=' is never met. A quoted code compares the element's sKey attribute with
// the text between its first and last characters. An unquoted code only needs its first two
// characters, so the code "58x" matches an ID of "58 ...".
bool MeetsCondition(const CXMLTree& tree, int nParent, int nElement, std::string_view sCondition)
{
    const size_t nEq = sCondition.find('=');
    if (nEq == std::string_view::npos)
        return false;
    const std::string_view sKey = sCondition.substr(0, nEq);
    std::string_view sCode = sCondition.substr(nEq + 1);
    if (sCode.size() >= 2 && (sCode.front() == '"' || sCode.front() == '\''))
        return tree.sAttribute(nElement, sKey) == sCode.substr(1, sCode.size() - 2);
    // A child group whose ID starts with the code's first two characters.
    const int nGroup = tree.FindFirst(nParent, sKey);
    const int nId = nGroup < 0 ? -1 : tree.FindChildFirst(nGroup, "ID");
    if (nId < 0 || sCode.size() < 2)
        return false;
    return Trim(tree[nId].sInner).starts_with(sCode.substr(0, 2));
}

// nAfter < 0 starts the search: the scope itself counts when it carries the parent's name. Once
// the scope itself has been returned, the walk ends.
int NextParent(const CXMLTree& tree, int nScope, int nAfter, std::string_view sParent)
{
    if (nAfter < 0)
    {
        if (nScope >= 0 && tree[nScope].sLocal == sParent)
            return nScope;
        return tree.FindFirst(nScope, sParent);
    }
    if (nAfter == nScope)
        return -1; // the scope itself was the parent; no other parent lies inside it
    return tree.FindNext(nScope, nAfter, sParent);
}

bool IsDateName(std::string_view s)
{
    return s.find("Date") != std::string_view::npos;
}

} // namespace

const char* sEInvoiceRootName(int nType)
{
    switch (nType)
    {
    case eEInvoiceCII:
        return "CrossIndustryInvoice";
    case eEInvoiceUBL:
        return "Invoice";
    case eEInvoiceZUGFeRD1:
        return "CrossIndustryDocument";
    default:
        return nullptr;
    }
}

int FindEInvoiceElement(const CXMLTree& tree, int nScope, const SEInvoiceCell& cell)
{
    if (cell.bEmpty() || tree.nCount() == 0)
        return -1;
    const std::string_view sName = sCellName(cell);
    const std::string_view sCondition = sCellCondition(cell);
    // Without a condition, only the first parent found is consulted, and its first child (even -1)
    // is returned. With a condition, every parent and every element of that name is tried until
    // one meets it.
    for (int nParent = NextParent(tree, nScope, -1, cell.pParent); nParent >= 0;
         nParent = NextParent(tree, nScope, nParent, cell.pParent))
    {
        if (sCondition.empty())
            return tree.FindChildFirst(nParent, sName);
        for (int n = tree.FindFirst(nParent, sName); n >= 0; n = tree.FindNext(nParent, n, sName))
            if (MeetsCondition(tree, nParent, n, sCondition))
                return n;
    }
    return -1;
}

bool FormatEInvoiceValue(const CXMLTree& tree, int n, const SEInvoiceCell& cell, int nType, std::string& sValue,
                         CErrorHandler& err)
{
    const std::string_view sName = sCellName(cell);
    const std::string sElement(sName);
    if (IsDateName(sName) && nType != eEInvoiceUBL)
    {
        // CII and ZUGFeRD 1 hold the date in a child: <udt:DateTimeString format="102">20240703<...
        const int nChild = tree.bHasChildren(n) ? n + 1 : n;
        const std::string_view sRaw = Trim(tree[nChild].sInner);
        if (sRaw.size() != 8 || !AllDigits(sRaw))
            return err.SetLastError(eInvalidData, "Element %s Datumsformat ung\xFCltig. %s", sElement.c_str(),
                                    std::string(sRaw).c_str());
        sValue = std::string(sRaw.substr(6, 2)) + "." + std::string(sRaw.substr(4, 2)) + "." +
                 std::string(sRaw.substr(0, 4));
        return true;
    }
    // Apart from the child-held dates above, an element with children has no text value and is an
    // error.
    if (tree.bHasChildren(n))
        return err.SetLastError(eInvalidData, "Element %s hat keinen Wert", sElement.c_str());

    std::string_view sRaw = Trim(tree[n].sInner);
    std::string sText;
    // For CDATA, the text runs from after "<![CDATA[" (9 characters) to "]]>" and is not escaped;
    // otherwise the raw text is escaped.
    const size_t nCData = sRaw.find("<![CDATA[");
    if (nCData != std::string_view::npos)
    {
        const std::string_view sAfter = sRaw.substr(nCData + 9);
        sText = std::string(sAfter.substr(0, sAfter.find("]]>")));
    }
    else
        sText = Escape(std::string(sRaw).c_str());
    sText = std::string(Trim(sText));

    // The name tests run in this order, so a name containing both "Amount" and "Date" is formatted
    // as an amount. For example, "19" becomes "19%" and the quantity "2.5" becomes "2,5".
    if (sName.find("Percent") != std::string_view::npos)
        sValue = sText + "%";
    else if (sName.find("Quantity") != std::string_view::npos)
    {
        for (char& c : sText)
            if (c == '.')
                c = ',';
        sValue = sText;
    }
    else if (sName.find("Amount") != std::string_view::npos)
    {
        double dAmount = 0;
        const char* pEnd = sText.data() + sText.size();
        const auto result = std::from_chars(sText.data(), pEnd, dAmount);
        // from_chars must consume the whole text and give a finite value, so "12.5" becomes
        // "12,50", while "12.5 EUR" or "inf" is rejected.
        if (sText.empty() || result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dAmount))
            return err.SetLastError(eInvalidData, "Element %s Betrag ung\xFCltig. %s", sElement.c_str(),
                                    sText.c_str());
        sValue = sFormatC("%.2f", dAmount);
        const size_t nPoint = sValue.find('.');
        if (nPoint != std::string::npos)
            sValue[nPoint] = ',';
    }
    else if (IsDateName(sName))
    {
        // Only a complete yyyy-mm-dd is converted.
        const bool bComplete = sText.size() == 10 && sText[4] == '-' && sText[7] == '-' &&
                               AllDigits(std::string_view(sText).substr(0, 4)) &&
                               AllDigits(std::string_view(sText).substr(5, 2)) &&
                               AllDigits(std::string_view(sText).substr(8, 2));
        if (!bComplete)
            return err.SetLastError(eInvalidData, "Element %s Datumsformat ung\xFCltig. %s", sElement.c_str(),
                                    sText.c_str());
        // A UBL date "2024-07-03" becomes "03.07.2024".
        sValue = sText.substr(8, 2) + "." + sText.substr(5, 2) + "." + sText.substr(0, 4);
    }
    else
        sValue = sText;
    return true;
}

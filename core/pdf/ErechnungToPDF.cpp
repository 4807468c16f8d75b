/*
 * Renders an e-invoice into the text writer by walking a layout template. NextPlaceholder cuts the
 * template into tokens starting at m_nPos, and Parse acts on each token: it writes literal text,
 * values looked up in the parsed tree, optional groups and lists. Open must run first: it loads
 * the template, copies the invoice into m_sXML, checks its syntax and root, builds m_Tree and
 * hands the copy to the writer. Template names are CII names; for the other syntaxes MapKeys swaps
 * them, while scanning, for the same row of that syntax's table. A list runs Parse over its body
 * once per item with m_nItem as the scope, then writes the item's remaining leaf values; the
 * scanner's position, tab, group and list state are shared by all these calls.
 */
#include "core/pdf/ErechnungToPDF.h"

#include <strings.h>

#include <cstdlib>
#include <exception>
#include <memory>

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/pdf/EInvoiceValue.h"
#include "core/pdf/XMLExtractor.h"
#include "core/pdf/XMLText.h"
#include "core/pdf/eAPDFWriterText.h"

namespace {

// Picks the element table of the invoice's syntax; CII and any other number fall back to the CII
// table, whose rows also hold the template's names.
const SEInvoiceCell* TemplateTableOf(int nType)
{
    switch (nType)
    {
    case eEInvoiceUBL:
        return _sUBL;
    case eEInvoiceZUGFeRD1:
        return _sZUGFeRD_Alt;
    default:
        return _sCII;
    }
}

// True where a run of literal text must stop: at a line end, '[', ']' or '{', and at '<', '(' or
// ')' only when doubled, so a single '(' stays text; in "a(b((c" the run stops at index 3.
bool IsMarkup(const std::string& s, size_t i)
{
    const char c = s[i];
    const char cNext = i + 1 < s.size() ? s[i + 1] : '\0';
    switch (c)
    {
    case '\r':
    case '\n':
    case '[':
    case ']':
    case '{':
        return true;
    case '<':
        return cNext == '<';
    case '(':
        return cNext == '(';
    case ')':
        return cNext == ')';
    default:
        return false;
    }
}

// Splits at the first dot: "A.B.C" gives parent "A" and element "B.C"; a name without a dot
// becomes the parent with an empty element.
void SplitName(const std::string& sName, std::string& sParent, std::string& sElement)
{
    const size_t nDot = sName.find('.');
    sParent = sName.substr(0, nDot);
    sElement = nDot == std::string::npos ? std::string() : sName.substr(nDot + 1);
}

} // namespace

CErechnungToPDF::CErechnungToPDF(CEnv* pEnv)
    : m_pEnv(pEnv)
{
    SetClassName("CErechnungToPDF");
}

// The file is read in one call of its FileSize bytes; an empty file succeeds with an empty string.
bool CErechnungToPDF::ReadFile(const char* pPath, std::string& sOut)
{
    CSerializer file(pPath, false, m_pEnv);
    if (pPath == nullptr || !file.OpenRead())
        return SetLastError(eInvalidData, "Die Datei %s kann nicht ge\xF6\x66\x66net werden", pPath ? pPath : "");
    const uint32_t nSize = file.FileSize();
    sOut.resize(nSize);
    if (nSize != 0 && !file.Read(sOut.data(), nSize))
        return SetLastError(eInvalidData, "Die Datei %s kann nicht gelesen werden", pPath);
    return true;
}

// The file's bytes live in sXML only for this call; the other Open copies them into m_sXML.
bool CErechnungToPDF::Open(CeAPDFWriterText* pWriter, const char* pTemplatePath, const char* pXMLPath)
{
    std::string sXML;
    if (!ReadFile(pXMLPath, sXML))
        return false;
    return Open(pWriter, pTemplatePath, reinterpret_cast<const unsigned char*>(sXML.data()),
                static_cast<int>(sXML.size()));
}

bool CErechnungToPDF::Open(CeAPDFWriterText* pWriter, const char* pTemplatePath, const unsigned char* pXML, int nSize)
{
    m_pWriter = pWriter;
    m_Reader.AbortRead(); // it points into the invoice buffer, which is about to change
    if (pWriter == nullptr)
        return SetLastError(eNullPointer, "CErechnungToPDF::Open ohne Writer");
    if (!ReadFile(pTemplatePath, m_sTemplate))
        return false;
    m_nPos = 0;
    if (pXML == nullptr || nSize <= 0)
        return SetLastError(eInvalidData, "Typ der E-Rechnung nicht erkannt.");
    m_sXML.assign(reinterpret_cast<const char*>(pXML), static_cast<size_t>(nSize));
    // The syntaxes the reader accepts, each with its own root (a credit note is not rendered as
    // an invoice to pay).
    CXMLExtractor types;
    // The reader's detection decides the syntax, and the parsed root must then carry that syntax's
    // root name, so a UBL document must have Invoice as its root.
    m_nType = types.GetType(m_sXML.data(), static_cast<int>(m_sXML.size()));
    if (m_nType == eEInvoiceUnknown)
        return SetLastError(eInvalidData, "Typ der E-Rechnung nicht erkannt.");
    if (!m_Tree.Parse(m_sXML))
        return SetLastError(m_Tree);
    if (m_Tree[0].sLocal != sEInvoiceRootName(m_nType))
        return SetLastError(eInvalidData, "Typ der E-Rechnung nicht erkannt.");
    // Only an invoice that passed the syntax, parse and root checks is handed to the writer;
    // opening the reader over the same buffer is the last step.
    pWriter->AddZUGFeRD_XML(reinterpret_cast<const unsigned char*>(m_sXML.data()), static_cast<int>(m_sXML.size()));
    return m_Reader.OpenRead(reinterpret_cast<const uint8_t*>(m_sXML.data()), static_cast<uint32_t>(m_sXML.size())) ||
           SetLastError(m_Reader);
}

// Scans one token from m_nPos and leaves its kind in m_Placeholder, its literal in m_sToken and
// its names in m_sKeyParent and m_sKeyTarget. Line ends and {line} rules go to the writer during
// the scan itself, so an optional group never holds them back.
CErechnungToPDF::enScan CErechnungToPDF::NextPlaceholder()
{
    const std::string& s = m_sTemplate;
    // Line ends: CR LF and LF CR count once.
    while (m_nPos < s.size() && (s[m_nPos] == '\r' || s[m_nPos] == '\n'))
    {
        const char c = s[m_nPos++];
        // "\r\n\n" gives two new lines: the CR takes the LF after it, and the second LF stands
        // alone.
        if (m_nPos < s.size() && (s[m_nPos] == '\r' || s[m_nPos] == '\n') && s[m_nPos] != c)
            ++m_nPos;
        m_pWriter->NewLine();
    }
    if (m_nPos >= s.size())
        return enScan::eEnd;
    size_t nMark = m_nPos;
    while (nMark < s.size() && !IsMarkup(s, nMark))
        ++nMark;
    // In "Total: <<A.B>>" the first token is the text "Total: ".
    if (nMark > m_nPos)
    {
        m_Placeholder = eText;
        m_sToken = s.substr(m_nPos, nMark - m_nPos);
        m_nPos = nMark;
        return enScan::eToken;
    }
    const char c = s[m_nPos];
    if (c == ')' || c == '(')
    {
        m_Placeholder = c == '(' ? eOptionalStart : eOptionalEnd;
        // Both characters of "((" or "))" are consumed.
        m_nPos += 2;
        return enScan::eToken;
    }
    if (c == ']')
    {
        // The position stays on ']': Parse returns there, and RenderList resumes after the ']' it
        // found itself.
        m_Placeholder = eListEnd;
        return enScan::eToken;
    }
    if (c == '{')
    {
        const size_t nClose = s.find('}', m_nPos);
        if (nClose == std::string::npos)
        {
            SetLastError(eInvalidData, "Nach { fehlt }");
            return enScan::eError;
        }
        const std::string sMark = s.substr(m_nPos + 1, nClose - m_nPos - 1);
        m_nPos = nClose + 1;
        // For "{tab 3}" the text after "tab" is " 3", which atoi reads as 3; "{tab}" gives 0.
        if (sMark.starts_with("tab"))
        {
            m_Placeholder = eTab;
            m_nTab = std::atoi(sMark.c_str() + 3);
            return enScan::eToken;
        }
        if (sMark.starts_with("line"))
        {
            m_Placeholder = eRule;
            const size_t nDash = sMark.find('-', 4);
            const int nFrom = std::atoi(sMark.c_str() + 4);
            const int nTo = nDash == std::string::npos ? 100 : std::atoi(sMark.c_str() + nDash + 1);
            m_pWriter->DrawHorizontalLine(nFrom, nTo);
            return enScan::eToken;
        }
        SetLastError(eInvalidData, "Nach { wird tab oder line erwartet");
        return enScan::eError;
    }
    if (c == '[')
    {
        // The list name ends at the first ':' and the body starts right after it. m_sListParent
        // keeps the CII parent name, so MapKeys searches from that parent's rows on, both for this
        // name and for every value in the body.
        const size_t nColon = s.find(':', m_nPos);
        if (nColon == std::string::npos)
        {
            SetLastError(eInvalidData, "Nach [ fehlt :");
            return enScan::eError;
        }
        m_Placeholder = eList;
        SplitName(s.substr(m_nPos + 1, nColon - m_nPos - 1), m_sKeyParent, m_sKeyTarget);
        m_nPos = m_nPattern = nColon + 1;
        m_sListParent = m_sKeyParent;
    }
    else // "<<"
    {
        // The name runs up to the first ">>" after the "<<".
        const size_t nClose = s.find(">>", m_nPos + 2);
        if (nClose == std::string::npos)
        {
            SetLastError(eInvalidData, "Nach << fehlt >>");
            return enScan::eError;
        }
        m_Placeholder = eValue;
        SplitName(s.substr(m_nPos + 2, nClose - m_nPos - 2), m_sKeyParent, m_sKeyTarget);
        m_nPos = nClose + 2;
    }
    // CII names are used as written; for other syntaxes they are swapped for the syntax table's
    // names here, during the scan.
    if (m_nType != eEInvoiceCII && !MapKeys(m_sKeyParent, m_sKeyTarget))
        return enScan::eError;
    return enScan::eToken;
}

// Finds the CII row of the name and copies the same row of the invoice's syntax table into the
// keys. Inside a list the search starts at the first row with the list's parent, so earlier rows
// with the same names are skipped. If the list parent is not in the table, every name fails.
bool CErechnungToPDF::MapKeys(const std::string& sParent, const std::string& sElement)
{
    int nRow = 0;
    if (!m_sListParent.empty())
    {
        while (nRow < kEInvoiceRows && m_sListParent != _sCII[nRow].pParent)
            ++nRow;
    }
    for (; nRow < kEInvoiceRows; ++nRow)
    {
        if (sParent == _sCII[nRow].pParent && sElement == _sCII[nRow].pElement)
        {
            // An unused cell of the invoice's syntax: the value is simply not there.
            m_sKeyParent = TemplateTableOf(m_nType)[nRow].pParent;
            m_sKeyTarget = TemplateTableOf(m_nType)[nRow].pElement;
            return true;
        }
    }
    return SetLastError(eInvalidData, "Mapeintrag f\xFCr %s und %s nicht gefunden!", sParent.c_str(), sElement.c_str());
}

// Inside a list the datum is sought within the current item, otherwise in the whole document; a
// miss sets the last error, and Parse goes on without stopping.
bool CErechnungToPDF::GetValueFromXML(std::string& sValue, bool bInList)
{
    const SEInvoiceCell cell{m_sKeyParent.c_str(), m_sKeyTarget.c_str()};
    const int n = FindEInvoiceElement(m_Tree, bInList ? m_nItem : -1, cell);
    if (n < 0)
        return SetLastError(eInvalidData, "Element %s %s nicht gefunden", m_sKeyTarget.c_str(), m_sKeyParent.c_str());
    return FormatEInvoiceValue(m_Tree, n, cell, m_nType, sValue, *this);
}

// A tab applies to one text only and is reset after it; texts inside an open optional group are
// queued with their tab instead of written.
void CErechnungToPDF::Emit(const std::string& sText)
{
    if (m_bInOptional)
        m_OptionalItems.emplace_back(sText, m_nTab);
    else
        m_pWriter->AddText(sText.c_str(), m_nTab);
    m_nTab = 0;
}

// Runs tokens until the template ends or, in a list body, until its ']'. With bInList, values are
// read within m_nItem and a nested list is an error.
bool CErechnungToPDF::Parse(bool bInList)
{
    try
    {
        for (;;)
        {
            const enScan scan = NextPlaceholder();
            if (scan == enScan::eEnd)
                return true;
            if (scan == enScan::eError)
                return false;
            Tracer().Write(100, "m_Placeholder:%d m_sKeyParent:%s m_sKeyTarget:%s m_sListParent:%s", m_Placeholder,
                           m_sKeyParent.c_str(), m_sKeyTarget.c_str(), m_sListParent.c_str());
            switch (m_Placeholder)
            {
            case eValue:
            {
                std::string sValue;
                if (GetValueFromXML(sValue, bInList))
                {
                    // Only a value found inside a group marks the group as having data; literal
                    // text in the group does not.
                    m_bOptionalHasData = m_bOptionalHasData || m_bInOptional;
                    Emit(sValue);
                }
                // The tab is also reset when the value is missing, so it does not pass on to the
                // following text.
                m_nTab = 0;
                break;
            }
            case eText:
                Emit(m_sToken);
                break;
            case eList:
                if (bInList)
                    return SetLastError(eInvalidData, "Liste in einer Liste: %s", m_sKeyTarget.c_str());
                if (!RenderList())
                    return false;
                break;
            case eListEnd:
                return true; // the end of a list body; at the top level the end of the template
            case eOptionalStart:
                Tracer().Write(100, "++++ OptionalData_Start");
                // Texts held from an earlier group that was never closed are dropped here.
                m_bInOptional = true;
                m_bOptionalHasData = false;
                m_OptionalItems.clear();
                break;
            case eOptionalEnd:
                m_bInOptional = false;
                // For "((Tel: <<A.B>>))", if the value is missing nothing of the group is written,
                // not even "Tel: ".
                if (m_bOptionalHasData)
                    for (const auto& [sText, nTab] : m_OptionalItems)
                        m_pWriter->AddText(sText.c_str(), nTab);
                m_OptionalItems.clear();
                m_bOptionalHasData = false;
                break;
            // The scanner has already handled eTab and eRule; m_nTab waits for the next text.
            default:
                break;
            }
        }
    }
    catch (const std::exception& e)
    {
        return SetLastError(eInvalidData, "CErechnungToPDF::Parse %s", e.what());
    }
}

// Renders the list whose header the scanner just read. The keys and the pending tab are copied
// because the body's own scan overwrites those members.
bool CErechnungToPDF::RenderList()
{
    // The body ends at the first ']' after its start; each item rescans from m_nPattern up to it.
    const size_t nBodyEnd = m_sTemplate.find(']', m_nPattern);
    if (nBodyEnd == std::string::npos)
        return SetLastError(eInvalidData, "Nach [ fehlt ]");
    const std::string sParent = m_sKeyParent;
    const std::string sElement = m_sKeyTarget;
    const int nTab = m_nTab;
    if (!sParent.empty()) // an unused cell of this syntax renders no items
    {
        // The parent is the first element of that name in the whole document; if it is missing,
        // the rendering fails.
        const int nParent = m_Tree.FindFirst(-1, sParent);
        if (nParent < 0)
            return SetLastError(eInvalidData, "Element %s nicht gefunden", sParent.c_str());
        // A parent of the item's own name (UBL InvoiceLine / InvoiceLine) is the first item.
        int nItem = m_Tree[nParent].sLocal == sElement ? nParent : m_Tree.FindFirst(nParent, sElement);
        // When the parent is itself the first item, further items are sought in the whole
        // document; otherwise only inside the parent.
        const int nWithin = m_Tree[nParent].sLocal == sElement ? -1 : nParent;
        for (; nItem >= 0; nItem = m_Tree.FindNext(nWithin, nItem, sElement))
        {
            m_nItem = nItem;
            m_nPos = m_nPattern;
            // After the body each item gets its remaining leaf values and a new line; with no
            // items nothing of the body is written.
            if (!Parse(true))
                return false;
            if (!WriteAllUnknownPositionData(nItem, nTab))
                return false;
            m_pWriter->NewLine();
        }
    }
    // The list state is cleared and the scan resumes after the ']'.
    m_nItem = -1;
    m_sListParent.clear();
    m_nPos = nBodyEnd + 1;
    return true;
}

// True when the syntax's ignore table names the pair, compared without case; a "*" element ignores
// everything under that parent. With an empty element only "*" rows match. UBL uses its own table;
// CII and ZUGFeRD 1 use the CII table.
bool CErechnungToPDF::IgnoreUnknownListData(std::string_view sParent, std::string_view sElement) const
{
    const SEInvoiceCell* pTable = m_nType == eEInvoiceUBL ? _sUBL_ToIgnore : _sCII_ToIgnore;
    const std::string sParentName(sParent);
    const std::string sElementName(sElement);
    for (const SEInvoiceCell* p = pTable; p->pParent != nullptr; ++p)
    {
        if (strcasecmp(p->pParent, sParentName.c_str()) != 0)
            continue;
        if (std::string_view(p->pElement) == "*")
            return true;
        if (!sElement.empty() && strcasecmp(p->pElement, sElementName.c_str()) == 0)
            return true;
    }
    return false;
}

// Writes the children of nElement in order: the first child at nElement + 1, then sibling by
// sibling up to the element's end. It recurses into nested elements, so each leaf is written under
// the name of its own parent.
bool CErechnungToPDF::WriteAllUnknownPositionData(int nElement, int nTab)
{
    const std::string sParent(m_Tree[nElement].sLocal);
    for (int n = nElement + 1; n >= 0 && n < m_Tree[nElement].nEnd; n = m_Tree.nNextSibling(n))
    {
        const std::string sLocal(m_Tree[n].sLocal);
        if (m_Tree.bHasChildren(n))
        {
            // A property is written as one line, "Name: Value", from its two child texts; if
            // either child is missing, the list fails.
            if (strcasecmp(sLocal.c_str(), "AdditionalItemProperty") == 0)
            {
                const int nName = m_Tree.FindChildFirst(n, "Name");
                const int nValue = m_Tree.FindChildFirst(n, "Value");
                if (nName < 0 || nValue < 0)
                    return SetLastError(eInvalidData, "Element %s %s nicht gefunden", sLocal.c_str(),
                                        nName < 0 ? "Name" : "Value");
                const std::string sLine = Escape(std::string(m_Tree[nName].sInner).c_str()) + ": " +
                                          Escape(std::string(m_Tree[nValue].sInner).c_str());
                m_pWriter->AddText(sLine.c_str(), nTab);
                m_pWriter->NewLine();
            }
            else if (IgnoreUnknownListData(sLocal, {}))
                Tracer().Write(100, "Ignore bKnoten:1 Element:%s", sLocal.c_str());
            else if (!WriteAllUnknownPositionData(n, nTab))
                return false;
            continue;
        }
        // The text is escaped first, then spaces, tabs and line ends are trimmed at both ends; "
        // 12 " becomes "12", and an all-blank text ends up empty and is skipped.
        std::string sValue = Escape(std::string(m_Tree[n].sInner).c_str());
        sValue.erase(0, sValue.find_first_not_of(" \t\r\n"));
        sValue.erase(sValue.find_last_not_of(" \t\r\n") + 1);
        if (sValue.empty() || IgnoreUnknownListData(sParent, sLocal))
            continue;
        // Parent name, element name and value go on one line, and only the first of them gets the
        // list's tab.
        m_pWriter->AddText(sParent.c_str(), nTab);
        m_pWriter->AddText(sLocal.c_str(), 0);
        m_pWriter->AddText(sValue.c_str(), 0);
        m_pWriter->NewLine();
    }
    return true;
}

// Media types are compared without case, so "IMAGE/PNG" gives ".png"; a null code or an unlisted
// type such as "image/jpg" gives ".unknown".
const char* CErechnungToPDF::GetExtensionFromMime(const char* pMimeCode)
{
    struct SMime
    {
        const char* pType;
        const char* pExtension;
    };
    static constexpr SMime kTypes[] = {
        {"application/pdf", ".pdf"},
        {"image/png", ".png"},
        {"image/jpeg", ".jpeg"},
        {"text/csv", ".csv"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", ".xlsx"},
        {"application/vnd.oasis.opendocument.spreadsheet", ".ods"},
    };
    for (const SMime& mime : kTypes)
        if (pMimeCode != nullptr && strcasecmp(pMimeCode, mime.pType) == 0)
            return mime.pExtension;
    return ".unknown";
}

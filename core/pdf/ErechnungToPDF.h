// CErechnungToPDF: renders an e-invoice (CII, UBL Invoice, ZUGFeRD 1) through a layout template
// into text pages of a CeAPDFWriterText, which embeds the invoice itself as "E-Rechnung.xml".
//
// The template language: a line end is a new line; "<<Parent.Element>>" a value; "[Parent.Element:
// body]" the body once per Element inside Parent (values in the body are read within that item);
// "{tab N}" the tab of the next text (as CeAPDFWriterText::AddText takes it); "{line A-B}" a rule; "((...))"
// an optional group, written only when one of its values was found; everything else is literal
// text. Names are the CII local names of the element tables; other syntaxes map them row by row.
// One object per thread; the writer is not owned and is closed by the caller.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/foundation/Env.h"
#include "core/foundation/ErrorHandler.h"
#include "core/pdf/EInvoiceTables.h"
#include "core/pdf/XMLSerializerEx.h"
#include "core/pdf/XMLTree.h"

class CeAPDFWriterText;

// One attachment of an invoice: texts owned by the renderer, valid until its next GetAttachment or Open.
struct AttachmentData
{
    const char* pExtension; // from the mime code (GetExtensionFromMime)
    const char* pFilename;
    const char* pBase64;    // the binary element's text as it stands
};

class CErechnungToPDF : public CErrorHandler
{
public:
    explicit CErechnungToPDF(CEnv* pEnv = nullptr);

    // Reads the template file and copies the invoice (nSize bytes) into a buffer of its own, which
    // the writer embeds: this object must live until the writer is closed. The invoice must be of
    // a syntax the reader recognises with its own root element. Failures (last error 7): "Die
    // Datei %s kann nicht geöffnet werden" / "... gelesen werden", "Typ der E-Rechnung nicht
    // erkannt.", or the XML's parse error.
    bool Open(CeAPDFWriterText* pWriter, const char* pTemplatePath, const unsigned char* pXML, int nSize);
    bool Open(CeAPDFWriterText* pWriter, const char* pTemplatePath, const char* pXMLPath);

    // Renders the template. False (last error 7) on a template error ("Nach { wird tab oder line
    // erwartet", a name that maps to no row: "Mapeintrag für %s und %s nicht gefunden!", an
    // unterminated mark) and when a list's parent is missing; then no PDF should be written. A
    // value that is not found writes nothing and the rendering goes on.
    bool Parse(bool bInList = false);

    // ".pdf", ".png", ".jpeg", ".csv", ".xlsx", ".ods" for their media types, else ".unknown".
    static const char* GetExtensionFromMime(const char* pMimeCode);

    // The attachments of the invoice opened last: its reference elements (CII
    // AdditionalReferencedDocument, UBL AdditionalDocumentReference) that hold an element with a
    // mime code. 0 before Open.
    int CountAttachments();
    // The n-th of them (0 <= n < CountAttachments()). Failures: a reference without the binary
    // element, last error 4 "Kein Eintrag für die Base64-Daten gefunden"; no n-th reference, last
    // error 7 "Element %s nicht gefunden".
    bool GetAttachment(int n, AttachmentData* pData);

    // Moves the read position over the invoice opened last to the next start tag (end tag with
    // bEndTag) of the prefixed element pName (":" + pName); not found: last error 7 "Element %s
    // nicht gefunden". The rendering itself works on the parsed tree and never moves it.
    bool GoToXMLElement(const char* pName, bool bUnused, bool bEndTag);
    // The text after the first ':' (the local name of a prefixed name), else the text.
    static std::string TrimScope(const std::string& sName);
    // Empties the texts held back for an open optional group.
    void ClearVector() { m_OptionalItems.clear(); }
    // Traces (level 100) the end of the template: its position and the bytes before, at and behind it.
    void DumpEndeHex() const;

private:
    enum class enScan
    {
        eToken,
        eEnd,
        eError,
    };
    enum enPlaceholder
    {
        eValue = 0,
        eList = 2,
        eTab = 3,
        eText = 4,
        eListEnd = 5,
        eOptionalStart = 6,
        eOptionalEnd = 7,
        eRule = 8,
    };

    bool ReadFile(const char* pPath, std::string& sOut);
    enScan NextPlaceholder();
    bool MapKeys(const std::string& sParent, const std::string& sElement);
    bool GetValueFromXML(std::string& sValue, bool bInList);
    bool RenderList();
    bool IgnoreUnknownListData(std::string_view sParent, std::string_view sElement) const;
    bool WriteAllUnknownPositionData(int nElement, int nTab);
    void Emit(const std::string& sText);
    const SEInvoiceAttachmentNames& AttachmentNames() const;
    std::vector<int> AttachmentReferences() const;

    CEnv* m_pEnv;
    CeAPDFWriterText* m_pWriter = nullptr;
    std::string m_sTemplate;
    size_t m_nPos = 0;        // where the scanner continues
    size_t m_nPattern = 0;    // start of the current list's body
    int m_Placeholder = eValue;
    std::string m_sToken;     // the literal text of the last token
    std::string m_sKeyParent, m_sKeyTarget, m_sListParent;
    int m_nTab = 0;
    bool m_bInOptional = false;
    bool m_bOptionalHasData = false;
    std::vector<std::pair<std::string, int>> m_OptionalItems;
    int m_nType = 0;          // the reader's syntax number
    int m_nItem = -1;         // the list item being rendered
    std::string m_sXML;       // owned copy of the invoice
    CXMLTree m_Tree;
    CXMLSerializerEx m_Reader; // over m_sXML, for GoToXMLElement
    // Results of CountAttachments and GetAttachment.
    int m_nAttachments = 0;
    std::string m_sAttachmentExtension, m_sAttachmentFilename, m_sAttachmentBase64;
};

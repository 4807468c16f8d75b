// The attachments an e-invoice carries (documents referenced with their Base64 content) and the
// renderer's small helpers.
#include <string>
#include <vector>

#include "core/foundation/Tracer.h"
#include "core/pdf/EInvoiceValue.h"
#include "core/pdf/ErechnungToPDF.h"

const SEInvoiceAttachmentNames& CErechnungToPDF::AttachmentNames() const
{
    return m_nType == eEInvoiceUBL ? _sUBL_Attachments : _sCII_Attachments;
}

// Every reference element in the document, in order, that has an element with the mime attribute
// somewhere inside it; an empty tree, as before Open, gives none.
std::vector<int> CErechnungToPDF::AttachmentReferences() const
{
    std::vector<int> references;
    if (m_Tree.nCount() == 0)
        return references;
    const SEInvoiceAttachmentNames& names = AttachmentNames();
    for (int n = m_Tree.FindFirst(-1, names.pReference); n >= 0; n = m_Tree.FindNext(-1, n, names.pReference))
    {
        // Every node from just after the reference up to its end is looked at, so a nested element
        // counts too; the first hit stops the search.
        for (int nInner = n + 1; nInner < m_Tree[n].nEnd; ++nInner)
            if (!m_Tree.sAttribute(nInner, names.pMime).empty())
            {
                references.push_back(n);
                break;
            }
    }
    return references;
}

int CErechnungToPDF::CountAttachments()
{
    m_nAttachments = static_cast<int>(AttachmentReferences().size());
    return m_nAttachments;
}

bool CErechnungToPDF::GetAttachment(int n, AttachmentData* pData)
{
    if (pData == nullptr)
        return SetLastError(eNullPointer, "GetAttachment ohne Ergebnis");
    const SEInvoiceAttachmentNames& names = AttachmentNames();
    // The list is built again here with the same filter, so n counts exactly as in
    // CountAttachments without needing an earlier call.
    const std::vector<int> references = AttachmentReferences();
    if (n < 0 || n >= static_cast<int>(references.size()))
        return SetLastError(eInvalidData, "Element %s nicht gefunden", names.pReference);
    const int nReference = references[static_cast<size_t>(n)];
    // The binary element is the first of its name inside the reference. Its own mime and file name
    // attributes are read, not those of the element that qualified the reference.
    const int nBinary = m_Tree.FindFirst(nReference, names.pBinary);
    if (nBinary < 0)
        return SetLastError(eNotFound, "Kein Eintrag f\xFCr die Base64-Daten gefunden");
    m_sAttachmentExtension = GetExtensionFromMime(std::string(m_Tree.sAttribute(nBinary, names.pMime)).c_str());
    m_sAttachmentFilename = m_Tree.sAttribute(nBinary, names.pFilename);
    m_sAttachmentBase64 = m_Tree[nBinary].sInner;
    // The pointers point into members, so they stay valid until the next GetAttachment or Open
    // replaces them.
    pData->pExtension = m_sAttachmentExtension.c_str();
    pData->pFilename = m_sAttachmentFilename.c_str();
    pData->pBase64 = m_sAttachmentBase64.c_str();
    return true;
}

bool CErechnungToPDF::GoToXMLElement(const char* pName, bool bUnused, bool bEndTag)
{
    if (pName == nullptr)
        return SetLastError(eNullPointer, "GoToXMLElement ohne Namen");
    // "Invoice" is sought as ":Invoice".
    const std::string sScoped = std::string(":") + pName;
    if (!m_Reader.ReadToElementLike(sScoped.c_str(), bUnused, bEndTag))
        return SetLastError(eInvalidData, "Element %s nicht gefunden", pName);
    return true;
}

// "ram:LineID" gives "LineID"; "a:b:c" gives "b:c".
std::string CErechnungToPDF::TrimScope(const std::string& sName)
{
    const size_t nColon = sName.find(':');
    return nColon == std::string::npos ? sName : sName.substr(nColon + 1);
}

void CErechnungToPDF::DumpEndeHex() const
{
    const size_t nEnd = m_sTemplate.size();
    // Positions past the end read as 0, so the bytes at and behind the end always trace as 00, and
    // all three do for an empty template.
    const auto byteAt = [&](size_t n) { return n < nEnd ? static_cast<unsigned char>(m_sTemplate[n]) : 0u; };
    Tracer().Write(100, "+++ ENDE BLOCK %X: %02X %02X %02X", static_cast<unsigned>(nEnd),
                   nEnd > 0 ? byteAt(nEnd - 1) : 0u, byteAt(nEnd), byteAt(nEnd + 1));
}

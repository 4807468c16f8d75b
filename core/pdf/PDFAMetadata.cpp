/*
 * Builds the PDF/A XMP packet as one string, in a fixed order: the packet header, five
 * rdf:Description blocks (pdf, dc, xmp, xapMM, pdfaid), a run of padding spaces and the trailer.
 * AppendElement and the title and creator branches write an element only when its value is
 * non-empty, and every value passes through sXMLEscaped. The document identifier is reshaped by
 * sUUIDOf before it is written.
 */
#include "core/pdf/PDFAMetadata.h"

#include <cctype>
#include <cstring>

#include "core/pdf/PDFSyntax.h"

namespace {

void AppendElement(std::string& sOut, const char* pName, const std::string& sValue)
{
    if (sValue.empty())
        return;
    sOut += '<';
    sOut += pName;
    sOut += '>';
    sOut += sXMLEscaped(sValue);
    sOut += "</";
    sOut += pName;
    sOut += '>';
}

// rdf:about is left empty, so each block describes the containing document.
void OpenDescription(std::string& sOut, const char* pPrefix, const char* pNamespace)
{
    sOut += "<rdf:Description rdf:about=\"\"  xmlns:";
    sOut += pPrefix;
    sOut += "=\"";
    sOut += pNamespace;
    sOut += "\">";
}

// The file identifier as a random-based UUID (version 4, RFC 4122 variant), so each file has its
// own; 32 hex digits are expected, anything shorter is padded with zeros.
std::string sUUIDOf(const std::string& sHex)
{
    std::string sDigits = sHex.substr(0, 32);
    sDigits.resize(32, '0');
    // Digit 12 is the version digit and becomes '4'. Digit 16 carries the variant and keeps only
    // its low two bits, giving 8, 9, A or B; for example 'F' (index 15, 15 & 3 = 3) becomes 'B'.
    sDigits[12] = '4';
    constexpr const char* kHex = "0123456789ABCDEF";
    const char* pNibble = std::strchr(kHex, std::toupper(static_cast<unsigned char>(sDigits[16])));
    // strchr also matches a '\0' taken over from the input, so that case and any non-hex digit map
    // to '8'.
    sDigits[16] = "89AB"[pNibble != nullptr && *pNibble != '\0' ? (pNibble - kHex) & 3 : 0];
    return sDigits.substr(0, 8) + '-' + sDigits.substr(8, 4) + '-' + sDigits.substr(12, 4) + '-' +
           sDigits.substr(16, 4) + '-' + sDigits.substr(20);
}

} // namespace

std::string BuildXMPPacket(const SXMPValues& v)
{
    std::string s;
    s += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
    s += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 4.2.1-c041 52.342996, 2008/05/07-20:48:00        \">";
    s += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";

    OpenDescription(s, "pdf", "http://ns.adobe.com/pdf/1.3/");
    AppendElement(s, "pdf:Keywords", v.sKeywords);
    AppendElement(s, "pdf:Producer", v.sProducer);
    s += "</rdf:Description>";

    OpenDescription(s, "dc", "http://purl.org/dc/elements/1.1/");
    // Dublin Core in XMP needs the title as a language alternative and the creator as an ordered
    // sequence, not as plain elements.
    if (!v.sTitle.empty())
        s += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + sXMLEscaped(v.sTitle) + "</rdf:li></rdf:Alt></dc:title>";
    if (!v.sCreator.empty())
        s += "<dc:creator><rdf:Seq><rdf:li>" + sXMLEscaped(v.sCreator) + "</rdf:li></rdf:Seq></dc:creator>";
    s += "</rdf:Description>";

    OpenDescription(s, "xmp", "http://ns.adobe.com/xap/1.0/");
    AppendElement(s, "xmp:CreatorTool", v.sCreatorTool);
    AppendElement(s, "xmp:CreateDate", v.sCreateDate);
    AppendElement(s, "xmp:ModifyDate", v.sModifyDate);
    s += "</rdf:Description>";

    OpenDescription(s, "xapMM", "http://ns.adobe.com/xap/1.0/mm/");
    const std::string sUUID = sUUIDOf(v.sDocumentId);
    // The document and instance IDs get the same UUID, derived from the file identifier.
    s += "<xapMM:DocumentID>uuid:" + sUUID + "</xapMM:DocumentID><xapMM:InstanceID>uuid:" + sUUID +
         "</xapMM:InstanceID>";
    s += "</rdf:Description>";

    OpenDescription(s, "pdfaid", "http://www.aiim.org/pdfa/ns/id/");
    // The conformance level is always B; only the part number varies.
    s += "<pdfaid:part>" + std::to_string(v.nPart) + "</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>";
    s += "</rdf:Description>";

    // Padding lets an editor update the packet in place.
    s.append(98, ' ');
    s += "</rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>";
    return s;
}

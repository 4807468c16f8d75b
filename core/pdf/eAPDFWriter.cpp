/*
 * Writes a PDF front to back. AddObject records each object's byte offset as output passes through
 * Put, and ClosePDF builds the cross-reference table from those offsets. Open fixes the dates, the
 * file identifier, any encryption values and the size optimizer. WriteStatblock then reserves
 * numbers for the catalog, page tree, embedded XML, metadata, colour profile and font before any
 * page, with pages following at a fixed stride. A failed write latches m_bFailed so every later
 * Put returns false, and ClosePDF then aborts the output instead of finishing it.
 */
#include "core/pdf/eAPDFWriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include <zlib.h>

#include "core/foundation/CryptoAlgorithms.h"
#include "core/foundation/Encoding.h"
#include "core/foundation/Format.h"
#include "core/foundation/InstallationIdent.h"
#include "core/foundation/String.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/Tracer.h"
#include "core/pdf/EmbeddedFont.h"
#include "core/pdf/PDFAMetadata.h"
#include "core/pdf/PDFAProfiles.h"
#include "core/pdf/PDFPageGeometry.h"
#include "core/pdf/TrueTypeMetrics.h"
#include "core/pdf/eAPDFPageOptimizer.h"

namespace {

constexpr const char* kMaker = "Tarquell";
constexpr const char* kICCRegistry = "http://www.color.org";
constexpr int kEInvoice = 100;
// Capacity requested for the embedded XML document, 1 MiB.
constexpr unsigned kXMLBufferSize = 0x100000;
// Room for the thirteen elements of an address whose texts have the store's longest length.
constexpr unsigned kAddressBlockSize = 14u << 16;

// The localised information keys in the order they are written, and the value each one carries.
enum class enInfoValue
{
    eTitle,
    eAddress,
    eTags,
    eDocumentType,
    eAmount,
    eDate,
    eTaxRelevant,
};
struct SInfoKey
{
    CTextResourcen::enText nTextId;
    enInfoValue value;
};
// The second member indexes pValues in WriteInfoDictionary, so the enumerators must stay in the
// same order as that array.
constexpr SInfoKey kLocalisedKeys[] = {
    {CTextResourcen::eTextDescription, enInfoValue::eTitle},
    {CTextResourcen::eTextAddress, enInfoValue::eAddress},
    {CTextResourcen::eTextTags, enInfoValue::eTags},
    {CTextResourcen::eTextDocumentTypeKey, enInfoValue::eDocumentType},
    {CTextResourcen::eTextAmount, enInfoValue::eAmount},
    {CTextResourcen::eTextDocumentDate, enInfoValue::eDate},
    {CTextResourcen::eTextTaxRelevant, enInfoValue::eTaxRelevant},
};

bool IsEmpty(const char* p)
{
    return p == nullptr || *p == '\0';
}

// A null pointer becomes an empty string, so the std::string constructor never receives null.
std::string sOrEmpty(const char* p)
{
    return p != nullptr ? p : "";
}

} // namespace

CeAPDFWriter::CeAPDFWriter(CEnv* pEnv)
    : CSerializer(nullptr, false, pEnv)
    , m_PDFSecurity(pEnv)
    , m_pOptimizer(std::make_unique<CeAPDFPageOptimizer>())
{
    SetClassName("CeAPDFWriter");
    // The default title holds only until SetProperties, which replaces it even with null.
    m_pTitle = TextResourcen().sTextBase(CTextResourcen::eTextDefaultTitle);
}

CeAPDFWriter::~CeAPDFWriter() = default;

void CeAPDFWriter::SetProperties(unsigned int nDocumentKey, unsigned int nAddressKey, const char* pTitle,
                                 const char* pTags, const char* pDocumentType, const char* pAddress,
                                 const char* pTaxRelevant, const char* pAmount, const char* pDate)
{
    m_nDocumentKey = nDocumentKey;
    m_nAddressKey = nAddressKey;
    // Only the pointers are kept, so the strings must stay valid until ClosePDF has written the
    // info dictionary, metadata and embedded XML.
    m_pTitle = pTitle;
    m_pTags = pTags;
    m_pDocumentType = pDocumentType;
    m_pAddress = pAddress;
    m_pTaxRelevant = pTaxRelevant;
    m_pAmount = pAmount;
    m_pDate = pDate;
}

bool CeAPDFWriter::Open(int nPages, const char* pPath, bool bPDFA, int nBufferSize, int nPageFormat, bool bBranding,
                        const char* pPassword, unsigned int /*nOptimizerFlags: no option is defined*/,
                        unsigned int nMaxSizeKB)
{
    // Invalid arguments are rejected before any member changes.
    if (nPages <= 0 || nPageFormat < kPageFormatImageSize || nPageFormat > kPageFormatLast || nBufferSize < 0)
        return SetLastError(eInvalidData, "Open nPages:%d nPageFormat:%d nBufferSize:%d invalid", nPages, nPageFormat,
                            nBufferSize);

    std::tm local{};
    if (!pEnv()->LocalTime(pEnv()->NowSeconds(), &local))
        return SetLastError(eInvalidState, "Open local time not available");
    // One timestamp serves every date in the file, so the info dates, XMP dates and identifier
    // input agree.
    m_dates = MakePDFDates(local, local.tm_gmtoff);

    // The kilobyte limit is clamped to 0x1FFFFF so that multiplying by 1024 still fits in an int.
    // For example, 500 KB gives 512000 bytes, and 0 leaves the optimizer inactive.
    m_pOptimizer->Open(nMaxSizeKB != 0 ? static_cast<int>(std::min(nMaxSizeKB, 0x1FFFFFu) * 1024) : 0, nPages);

    char sVersion[40];
    // The version text is used as Creator, Producer and XMP tool.
    std::snprintf(sVersion, sizeof(sVersion), "Velunora\xC2\xAE Version %d.%d", 6, 0);
    m_sVersion = sVersion;
    m_bPDFA = bPDFA;
    m_bBranding = bBranding;
    m_nPages = nPages;
    m_nPageFormat = nPageFormat;

    // Files written in the same second must not share their identity: random bytes join the
    // stamp in the digest (the environment's source, so a fixed source gives the same file).
    std::array<uint8_t, 16> salt{};
    if (pEnv()->RandomBytes(salt) != kEnvOk)
        return SetLastError(eFailed, "Open random bytes not available");
    const std::string_view sDate = m_dates.sPDF;
    // The identifier is the hex MD5 of the PDF date text followed by the 16 salt bytes. It must
    // exist before the encryption values are generated, because GenPDFEncrypBlock takes it.
    m_sFileId = sBytesToHex(CryptoAlgorithms::Md5(
        {std::span(reinterpret_cast<const uint8_t*>(sDate.data()), sDate.size()), std::span<const uint8_t>(salt)}));

    if (!IsEmpty(pPassword))
    {
        if (bPDFA)
            Tracer().Write(41, "CeAPDFWriter::Open PDF/A forbids encryption: the file claims no PDF/A");
        m_bEncrypted = true;
        // The security handler fills 65-byte buffers that are later written as hex strings in the
        // encryption dictionary.
        char sU[65];
        char sO[65];
        if (!m_PDFSecurity.GenPDFEncrypBlock(pPassword, m_sFileId.c_str(), sU, sO))
            return SetLastError(m_PDFSecurity);
        m_sU = sU;
        m_sO = sO;
    }
    // Without a path, the output goes to this serializer's own buffer.
    if (IsEmpty(pPath))
        return OpenWrite(static_cast<uint32_t>(nBufferSize));
    // A safe save: the file appears at the path only once it is complete.
    m_pFile = std::make_unique<CSerializer>(pPath, true, pEnv());
    if (!m_pFile->OpenWrite(static_cast<uint32_t>(nBufferSize)))
        return SetLastError(*m_pFile);
    return true;
}

bool CeAPDFWriter::Fail()
{
    // Latches failure for the rest of the file; the false return lets callers write return Fail().
    m_bFailed = true;
    return false;
}

bool CeAPDFWriter::Put(std::string_view sBytes)
{
    if (m_bFailed)
        return false;
    // Empty writes succeed without touching the output. m_nOutput is what AddObject records as
    // offsets, so every byte of the file must pass through here.
    if (!sBytes.empty() && !Out().Write(sBytes.data(), static_cast<uint32_t>(sBytes.size())))
    {
        if (m_pFile)
            SetLastError(*m_pFile);
        return Fail();
    }
    m_nOutput += sBytes.size();
    return true;
}

bool CeAPDFWriter::PutFormat(const char* pFormat, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, pFormat);
    // PDF syntax wants C-locale numbers whatever locale the host runs under.
    const int n = VFormatC(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    // Output of 512 bytes or more, or a formatting error, fails the whole file instead of writing
    // a truncated fragment.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer))
    {
        SetLastError(eTooLong, "PutFormat %s too long", pFormat);
        return Fail();
    }
    return Put(std::string_view(buffer, static_cast<size_t>(n)));
}

bool CeAPDFWriter::PutStream(std::string_view sData, bool bFullDictionary)
{
    // With bFullDictionary the stream gets its own dictionary. Otherwise the caller has already
    // opened one, and this adds /Length and closes it.
    if (!m_bEncrypted)
        return PutFormat(bFullDictionary ? "<</Length %u>>\r\nstream\r\n" : "/Length %u\n>>\r\nstream\r\n",
                         static_cast<unsigned>(sData.size())) &&
               Put(sData);
    // The encrypted form is built in a scratch buffer with 256 bytes of margin over the plain
    // data.
    CSerializer encrypted(nullptr, false, pEnv());
    if (!encrypted.OpenWrite(static_cast<uint32_t>(sData.size()) + 256))
    {
        SetLastError(encrypted);
        return Fail();
    }
    // The handler is given the current object number, since the standard security handler derives
    // each object's key from it. It must therefore be called while that object is being written.
    if (!m_PDFSecurity.CryptPDFStream(nCurrentObject(), sData.data(), static_cast<int32_t>(sData.size()), &encrypted,
                                      bFullDictionary))
    {
        SetLastError(m_PDFSecurity);
        return Fail();
    }
    return Put(std::string_view(reinterpret_cast<const char*>(encrypted.pData()), encrypted.FileSize()));
}

bool CeAPDFWriter::PutString(const char* pUTF8)
{
    // Plain text becomes a PDF literal of the text-string bytes, and encrypted text goes through
    // the single-byte path.
    if (!m_bEncrypted)
        return Put(sPDFLiteral(sPDFTextStringBytes(pUTF8)));
    return WritePDFEncryptedString(pUTF8, nullptr);
}

bool CeAPDFWriter::WritePDFEncryptedString(const char* pUTF8, CSerializer* pOut)
{
    // The security handler encrypts NUL-terminated text, so encrypted strings use the single-byte
    // PDF text encoding.
    const std::string sBytes = sPDFDocEncodingBytes(pUTF8);
    // With a caller's buffer, a failure only sets the last error and does not latch the writer's
    // failure.
    if (pOut != nullptr)
        return m_PDFSecurity.CryptPDFText(nCurrentObject(), sBytes.c_str(), pOut) || SetLastError(m_PDFSecurity);
    CSerializer encrypted(nullptr, false, pEnv());
    // The scratch buffer allows twice the text plus 128 bytes for the encrypted form.
    if (!encrypted.OpenWrite(static_cast<uint32_t>(sBytes.size()) * 2 + 128))
    {
        SetLastError(encrypted);
        return Fail();
    }
    if (!m_PDFSecurity.CryptPDFText(nCurrentObject(), sBytes.c_str(), &encrypted))
    {
        SetLastError(m_PDFSecurity);
        return Fail();
    }
    return Put(std::string_view(reinterpret_cast<const char*>(encrypted.pData()), encrypted.FileSize()));
}

bool CeAPDFWriter::AddObject(const char* pType)
{
    // Each object except the first closes its predecessor, so the last object stays open until
    // WriteXrefAndTrailer writes its endobj.
    if (!m_Offsets.empty() && !Put("\r\nendobj\r\n"))
        return false;
    // The offset is taken before the object header, which is the position the cross-reference
    // table needs.
    m_Offsets.push_back(static_cast<unsigned>(m_nOutput));
    const int nObject = nCurrentObject();
    Tracer().Write(100, "CeAPDFWriter::AddObject %s %d, Offset:%d", pType, nObject, static_cast<int>(m_nOutput));
    if (IsEmpty(pType))
        return PutFormat("%d 0 obj\r\n", nObject);
    // A typed object is left with an open dictionary that the caller must close; an untyped one
    // leaves even the dictionary to the caller.
    return PutFormat("%d 0 obj\r\n<< /Type /%s ", nObject, pType);
}

bool CeAPDFWriter::AddReferenz(int nObject)
{
    return PutFormat("%d 0 R ", nObject);
}

bool CeAPDFWriter::AddAktStream()
{
    // The buffer is cleared even after a failure, so its content is never written twice.
    const bool bOk = PutStream(m_AktStream, true) && Put("\r\nendstream");
    m_AktStream.clear();
    return bOk;
}

bool CeAPDFWriter::WritePDFString(const char* pUTF8, std::string* pOut)
{
    CString sSingleByte;
    // Characters without a single-byte form end the text.
    sSingleByte.SetUTF8Value(pUTF8 != nullptr ? pUTF8 : "");
    const std::string sLiteral = sPDFLiteral(std::string_view(sSingleByte.c_str(), sSingleByte.GetLength()));
    // With pOut the literal is appended there and nothing reaches the file.
    if (pOut != nullptr)
    {
        *pOut += sLiteral;
        return true;
    }
    return Put(sLiteral);
}

bool CeAPDFWriter::WritePDFPropertyString(const char* pName, const char* pUTF8)
{
    // Null or empty values leave the key out entirely rather than writing an empty string.
    if (IsEmpty(pUTF8))
        return true;
    return Put(sPDFName(pName)) && Put(" ") && PutString(pUTF8);
}

bool CeAPDFWriter::WriteStatblock(bool bTextPages)
{
    // Runs once and must run before any page, because the page tree lists every page object by
    // number here.
    if (m_bHeadWritten)
        return true;
    const bool bEmbedded = nExchangeFormat != 0;
    // Text pages take two objects each and image pages three; the Kids list below depends on this
    // stride.
    m_nObjectsPerPage = bTextPages ? 2 : 3;
    // Objects 1 and 2 are the catalog and page tree. The optional objects take the following
    // numbers in the order they are written below. Example with embedded XML and PDF/A: file spec
    // 3, XML 4, metadata 5, profile 6, first page 7 plus the font objects.
    int nNext = 3;
    const int nFileSpecObject = bEmbedded ? nNext : 0;
    nNext += bEmbedded ? 2 : 0;
    m_nMetadataObject = bClaimsPDFA() ? nNext : 0;
    m_nProfileObject = bClaimsPDFA() ? nNext + 1 : 0;
    nNext += bClaimsPDFA() ? 2 : 0;
    nNext += m_bTextLayer ? nFontObjects() : 0;
    m_nFirstPageObject = nNext;

    // The binary comment tells transfer programs that the file holds binary data.
    if (!Put("%PDF-1.6\r\n") || (bClaimsPDFA() && !Put("%\xE2\xE3\xCF\xD3\r\n")))
        return false;

    if (!AddObject("Catalog"))
        return false;
    // The file spec is named both as an associated file and in the embedded-files name tree.
    if (bEmbedded && !PutFormat("/AF [%d 0 R]\r\n/Names << /EmbeddedFiles << /Names [", nFileSpecObject))
        return false;
    if (bEmbedded && !(PutString(nExchangeFormat == kEInvoice ? "E-Rechnung.xml" : "Velunora.xml") &&
                       PutFormat(" %d 0 R] >> >>\r\n", nFileSpecObject)))
        return false;
    if (!Put("/Pages 2 0 R"))
        return false;
    if (bClaimsPDFA())
    {
        // Always the RGB intent: any page may be in colour, and grey pages are valid under it.
        if (!PutFormat("/Metadata %d 0 R /OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier (RGB)"
                       "/Info (Model: IEC 61966-2.1 Default RGB colour space - sRGB)/RegistryName (%s)"
                       "/DestOutputProfile %d 0 R>>]",
                       m_nMetadataObject, kICCRegistry, m_nProfileObject))
            return false;
    }
    if (!Put(">>"))
        return false;

    if (!AddObject("Pages") || !PutFormat("/Count %d /Kids [", m_nPages))
        return false;
    // The Kids are computed rather than collected: page i must later land on first page object
    // plus i times the stride.
    for (int i = 0; i < m_nPages; ++i)
        if (!AddReferenz(m_nFirstPageObject + i * m_nObjectsPerPage))
            return false;
    if (!Put("]>>"))
        return false;

    Tracer().Write(100, "CeAPDFWriter nExchangeFormat:%d", nExchangeFormat);
    // These are written in the order their numbers were reserved above, so reordering them means
    // changing the reservation too.
    if (bEmbedded && !WriteEmbeddedFile())
        return false;
    if (bClaimsPDFA() && !WriteMetadataAndProfile())
        return false;
    if (m_bTextLayer && !WriteFont())
        return false;
    m_bHeadWritten = true;
    return true;
}

bool CeAPDFWriter::WriteEmbeddedFile()
{
    const bool bEInvoice = nExchangeFormat == kEInvoice;
    const char* pName = bEInvoice ? "E-Rechnung.xml" : "Velunora.xml";
    // /EF points to the next object, which is written straight after as the embedded stream.
    if (!AddObject("") || !Put("<< /Type /Filespec\r\n/F ") || !PutString(pName) || !Put("\r\n/Desc ") ||
        !PutString(bEInvoice ? "E-Rechnung des Lieferaten" : "Velunora Dokument") || !Put("\r\n/UF ") ||
        !PutString(pName) || !PutFormat("\r\n/AFRelationship /Alternative\r\n/EF << /F %d 0 R /UF %d 0 R >> >>",
                                        nCurrentObject() + 1, nCurrentObject() + 1))
        return false;

    if (!AddObject(""))
        return false;
    Tracer().Write(100, "100");
    std::string sXML;
    // If the buffer cannot be opened, the error is recorded and the file spec gets an empty XML
    // stream of size 0.
    if (!m_XMLStream.OpenWrite(kXMLBufferSize))
        SetLastError(eFailed, "m_XMLStream.OpenWrite failed");
    else
    {
        Tracer().Write(100, "101");
        BuildXMLData();
        // The content is copied out and the buffer discarded, so each call builds the XML anew.
        sXML.assign(reinterpret_cast<const char*>(m_XMLStream.pData()), m_XMLStream.FileSize());
        m_XMLStream.Abort();
    }
    // The XML is stored unfiltered, so /Size is its plain byte count.
    if (!PutFormat("<< /Type /EmbeddedFile /Subtype /text#2Fxml /Params\r\n<<\r\n/Size %u\r\n/CreationDate ",
                   static_cast<unsigned>(sXML.size())) ||
        !PutString(m_dates.sPDF.c_str()) || !Put("\r\n/ModDate ") || !PutString(m_dates.sPDF.c_str()) || !Put("\r\n>>\r\n"))
        return false;
    return PutStream(sXML, false) && Put("\r\nendstream");
}

bool CeAPDFWriter::WriteMetadataAndProfile()
{
    SXMPValues values;
    values.sKeywords = sOrEmpty(m_pTags);
    values.sProducer = m_sVersion;
    values.sTitle = sOrEmpty(m_pTitle);
    values.sCreator = kMaker;
    values.sCreatorTool = m_sVersion;
    values.sCreateDate = m_dates.sISO;
    values.sModifyDate = m_dates.sISO;
    values.sDocumentId = m_sFileId;
    // PDF/A-1 forbids embedded files; part 3 allows them with their relationship.
    values.nPart = nExchangeFormat != 0 ? 3 : 1;
    const std::string sPacket = BuildXMPPacket(values);
    // The metadata stream goes through Put directly, never through PutStream, so it is not
    // encrypted.
    if (!AddObject("") ||
        !PutFormat("<<\r\n/Type /Metadata\r\n/Subtype /XML\r\n/Length %u\r\n>>\r\nstream\r\n",
                   static_cast<unsigned>(sPacket.size())) ||
        !Put(sPacket) || !Put("\r\nendstream"))
        return false;

    std::string sDeflated;
    // The colour profile is compressed at the best level and declared with three components.
    return Deflate(SRGBProfile(), sDeflated) && AddObject("") && Put("<</Filter/FlateDecode/N 3") &&
           PutStream(sDeflated, false) && Put("\r\nendstream");
}

bool CeAPDFWriter::WriteFont()
{
    const std::span<const unsigned char> program = LiberationSansRegular();
    STrueTypeMetrics metrics;
    if (!ReadTrueTypeMetrics(program, metrics))
    {
        SetLastError(eInvalidData, "WriteFont embedded font unreadable");
        return Fail();
    }
    if (!AddObject("Font"))
        return false;
    m_nFontObject = nCurrentObject();
    // Invisible text needs no glyphs, but PDF/A wants the metrics of every font that is not one
    // of the standard 14; Liberation Sans has the advances of Arial. The descriptor follows the
    // font when it comes late, else it waits for the tail so that page numbers stay as they are.
    if (!m_bBranding)
    {
        // Without a late font, the descriptor takes the first tail number, and ClosePDF checks it
        // with NextObjectIs before writing it there. With a late font, the descriptor is the
        // object right after the font and is written at once.
        m_nFontDescriptorObject = m_nLateFontObject != 0 ? m_nLateFontObject + 1 : nTailObject();
        return Put("/Subtype /Type1 /Name /F1 /BaseFont /Arial " + sFontWidths(metrics) +
                   " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(m_nFontDescriptorObject) +
                   " 0 R >>") &&
               (m_nLateFontObject == 0 || WriteFontDescriptor("Arial", metrics, ""));
    }

    // Visible text gets the embedded font.
    const std::string sProgram = " /FontFile2 " + std::to_string(m_nFontObject + 2) + " 0 R";
    // The descriptor and the font program must follow as the next two objects, matching the +1 and
    // +2 references.
    if (!Put("/Subtype /TrueType /Name /F1 /BaseFont /LiberationSans " + sFontWidths(metrics) +
             " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(m_nFontObject + 1) + " 0 R >>") ||
        !WriteFontDescriptor("LiberationSans", metrics, sProgram))
        return false;
    std::string sDeflated;
    // /Length1 holds the uncompressed size of the font program.
    if (!Deflate(program, sDeflated) || !AddObject("") ||
        !PutFormat("<</Filter /FlateDecode /Length1 %u ", static_cast<unsigned>(program.size())))
        return false;
    return PutStream(sDeflated, false) && Put("\r\nendstream");
}

std::vector<int> CeAPDFWriter::TextFontWidths(const STrueTypeMetrics& metrics)
{
    std::vector<int> widths;
    // Each code is converted from the single-byte encoding to UTF-8, decoded to its code point and
    // looked up in the metrics. This gives 224 widths for codes 32 to 255.
    for (int nCode = 32; nCode <= 255; ++nCode)
    {
        const char single[2] = {static_cast<char>(nCode), '\0'};
        CString sUTF8;
        sUTF8.ConvertToUTF8(single);
        size_t i = 0;
        widths.push_back(metrics.nWidth(DecodeUTF8(std::string_view(sUTF8.c_str(), sUTF8.GetLength()), i)));
    }
    return widths;
}

std::string CeAPDFWriter::sFontWidths(const STrueTypeMetrics& metrics)
{
    std::string s = "/FirstChar 32 /LastChar 255 /Widths [";
    for (int nWidth : TextFontWidths(metrics))
        s += std::to_string(nWidth) + " ";
    // The trailing space after the last width becomes the closing bracket; with 224 entries the
    // list is never empty.
    s.back() = ']';
    return s;
}

bool CeAPDFWriter::WriteFontDescriptor(const char* pName, const STrueTypeMetrics& metrics, const std::string& sProgram)
{
    return AddObject("FontDescriptor") &&
           PutFormat("/FontName /%s /Flags 32 /FontBBox [%d %d %d %d] /ItalicAngle 0 /Ascent %d /Descent %d "
                     "/CapHeight %d /StemV 80 /MissingWidth %d",
                     pName, metrics.nBBox[0], metrics.nBBox[1], metrics.nBBox[2], metrics.nBBox[3], metrics.nAscent,
                     metrics.nDescent, metrics.nCapHeight, metrics.nMissingWidth) &&
           Put(sProgram) && Put(" >>");
}

bool CeAPDFWriter::NextObjectIs(int nObject)
{
    // Pages refer to objects of the tail by the numbers they get after the last page.
    if (nCurrentObject() + 1 == nObject)
        return true;
    SetLastError(eInvalidState, "ClosePDF next object would be %d, not %d", nCurrentObject() + 1, nObject);
    return Fail();
}

bool CeAPDFWriter::WriteTailFontDescriptor()
{
    STrueTypeMetrics metrics;
    // The metrics are read again because the head's copy was local to WriteFont.
    if (!ReadTrueTypeMetrics(LiberationSansRegular(), metrics))
    {
        SetLastError(eInvalidData, "WriteFont embedded font unreadable");
        return Fail();
    }
    return WriteFontDescriptor("Arial", metrics, "");
}

bool CeAPDFWriter::Deflate(std::span<const unsigned char> data, std::string& sOut)
{
    // compressBound gives the worst-case size, so one compress2 call suffices and the string is
    // trimmed to the real length afterwards.
    uLongf nDeflated = compressBound(static_cast<uLong>(data.size()));
    sOut.assign(nDeflated, '\0');
    if (compress2(reinterpret_cast<Bytef*>(sOut.data()), &nDeflated, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
    {
        SetLastError(eFailed, "Deflate of %u bytes failed", static_cast<unsigned>(data.size()));
        return Fail();
    }
    sOut.resize(nDeflated);
    return true;
}

int CeAPDFWriter::nFontObjectForPage()
{
    if (m_nFontObject != 0)
        return m_nFontObject;
    // The head has no font (the first page had no words): the font follows the last page.
    m_nLateFontObject = nTailObject();
    return m_nLateFontObject;
}

namespace
{
// Atomic, so setting the source and reading it from different threads does not race; null leaves
// out all address blocks.
std::atomic<ProductAddressSource> g_AddressSource{nullptr};
} // namespace

void SetProductAddressSource(ProductAddressSource source)
{
    g_AddressSource = source;
}

bool CeAPDFWriter::WriteAddressBlock(const char* pName, unsigned int nAddressKey)
{
    const ProductAddressSource source = g_AddressSource;
    CXMLSerializer block;
    // A missing source or buffer is not an error: the block is simply left out.
    if (source == nullptr || !block.OpenWrite(kAddressBlockSize))
        return true;
    const bool bFound = source(nAddressKey, block);
    // Only a found address is copied, and the scratch buffer is discarded either way.
    const std::string sElements(reinterpret_cast<const char*>(block.pData()), bFound ? block.FileSize() : 0);
    block.Abort();
    if (!bFound)
        return true;
    return m_XMLStream.WriteString(sFormatC("<%s>\r\n", pName).c_str()) && m_XMLStream.WriteString(sElements.c_str()) &&
           m_XMLStream.WriteString(sFormatC("</%s>\r\n", pName).c_str());
}

bool CeAPDFWriter::BuildXMLData()
{
    m_XMLStream.WriteString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<VelunoraDocument>\r\n");
    // Every value is XML-escaped, and a null value is written as empty text.
    const std::string sTitle = sXMLEscaped(sOrEmpty(m_pTitle));
    const std::string sDate = sXMLEscaped(sOrEmpty(m_pDate));
    const std::string sTags = sXMLEscaped(sOrEmpty(m_pTags));
    const std::string sType = sXMLEscaped(sOrEmpty(m_pDocumentType));
    const std::string sAmount = sXMLEscaped(sOrEmpty(m_pAmount));
    const std::string sTax = sXMLEscaped(sOrEmpty(m_pTaxRelevant));
    return m_XMLStream.WriteElement("Title", sTitle.c_str()) && m_XMLStream.WriteElement("Datum", sDate.c_str()) &&
           m_XMLStream.WriteElement("Tags", sTags.c_str()) && m_XMLStream.WriteElement("DokuTyp", sType.c_str()) &&
           m_XMLStream.WriteElement("Betrag", sAmount.c_str()) &&
           m_XMLStream.WriteElement("steuerPflichtig", sTax.c_str()) &&
           (m_nAddressKey == 0 || WriteAddressBlock("Adresse", m_nAddressKey)) &&
           m_XMLStream.WriteString("</VelunoraDocument>\r\n") && WriteAddressBlock("Sender", 0);
}

bool CeAPDFWriter::WriteInfoDictionary()
{
    if (!AddObject("") || !Put("<<"))
        return false;
    const char* pValues[] = {m_pTitle, m_pAddress, m_pTags, m_pDocumentType, m_pAmount, m_pDate, m_pTaxRelevant};
    bool bOk = WritePDFPropertyString("Title", m_pTitle) && WritePDFPropertyString("Author", kMaker) &&
               WritePDFPropertyString("Creator", m_sVersion.c_str()) &&
               WritePDFPropertyString("Producer", m_sVersion.c_str()) && WritePDFPropertyString("Keywords", m_pTags);
    // The key names come from the text resources, so they follow the localisation.
    for (const SInfoKey& key : kLocalisedKeys)
        bOk = bOk && WritePDFPropertyString(TextResourcen().sTextBase(key.nTextId),
                                            pValues[static_cast<int>(key.value)]);
    // The unique key is added only when an installation ident has been set.
    if (m_pInstallationIdent != nullptr)
        bOk = bOk && WritePDFPropertyString("VelunoraUniqueKey",
                                            m_pInstallationIdent->GetUniqueKey(m_nDocumentKey).c_str());
    return bOk && WritePDFPropertyString("CreationDate", m_dates.sPDF.c_str()) &&
           WritePDFPropertyString("ModDate", m_dates.sPDF.c_str()) && Put(">>");
}

bool CeAPDFWriter::WriteEncryptionDictionary()
{
    if (!AddObject(""))
        return false;
    // The number is kept for the trailer's /Encrypt entry.
    m_nEncryptObject = nCurrentObject();
    // Standard security handler revision 4 with AES for both strings and streams; /P -4 sets every
    // permission bit.
    return PutFormat("<</Filter /Standard /V 4 /R 4 /Length 128 /P -4 /O <%s> /U <%s>", m_sO.c_str(), m_sU.c_str()) &&
           Put(" /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF\r\n>>");
}

bool CeAPDFWriter::WriteXrefAndTrailer(int nInfoObject)
{
    // Closes the last open object before the table's offset is taken.
    if (!Put("\r\nendobj\r\n"))
        return false;
    const unsigned long long nXref = m_nOutput;
    const int nObjects = nCurrentObject();
    // Entry 0 heads the free list, so n objects give n + 1 entries.
    if (!PutFormat("xref\r\n0 %d\n0000000000 65535 f\r\n", nObjects + 1))
        return false;
    for (unsigned nOffset : m_Offsets)
        if (!PutFormat("%10.10u 00000 n\r\n", nOffset))
            return false;
    if (!PutFormat("trailer\r\n<</Root 1 0 R /Info %d 0 R /Size %d", nInfoObject, nObjects + 1))
        return false;
    // The identifier is required by encryption and by PDF/A.
    if ((m_bEncrypted || bClaimsPDFA()) && !PutFormat(" /ID [<%s><%s>]", m_sFileId.c_str(), m_sFileId.c_str()))
        return false;
    if (m_bEncrypted && !PutFormat(" /Encrypt %d 0 R\r\n", m_nEncryptObject))
        return false;
    // %%%% formats to %%, so the file ends with %%EOF.
    return PutFormat(">>\r\nstartxref\r\n%llu\r\n%%%%EOF", nXref);
}

bool CeAPDFWriter::ClosePDF(bool bRetryRename)
{
    // A file with missing pages is never completed: the mismatch latches failure and the output is
    // aborted below.
    if (!m_bFailed && m_nPagesWritten != m_nPages)
    {
        SetLastError(eInvalidState, "ClosePDF %d of %d pages written", m_nPagesWritten, m_nPages);
        Fail();
    }
    bool bOk = !m_bFailed;
    // A late font or a tail descriptor must land on the number the pages already referenced, and
    // only one of the two is written here.
    if (bOk && m_nLateFontObject != 0)
    {
        bOk = NextObjectIs(m_nLateFontObject) && WriteFont();
        m_nFontObject = 0;
    }
    else if (bOk && m_nFontDescriptorObject != 0)
        bOk = NextObjectIs(m_nFontDescriptorObject) && WriteTailFontDescriptor();
    bOk = bOk && WriteInfoDictionary();
    // Taken before the encryption dictionary is added, so the trailer's /Info names the info
    // dictionary.
    const int nInfoObject = nCurrentObject();
    bOk = bOk && (!m_bEncrypted || WriteEncryptionDictionary());
    bOk = bOk && WriteXrefAndTrailer(nInfoObject);
    m_Offsets.clear();
    // The result table is traced only when the plan actually shrank pages.
    if (m_pOptimizer->IsActive() && m_pOptimizer->Factor() < 1)
        m_pOptimizer->TraceResult();
    if (!bOk)
        return Out().Abort();
    if (!m_pFile)
        return true;
    // If closing fails, the file serializer is aborted and its own message is carried into the
    // details.
    if (!m_pFile->Close(bRetryRename))
    {
        m_pFile->Abort();
        return SetLastErrorDetails(eFailed, "ClosePDF Close failed", "ClosePDF Close failed: %s", m_pFile->sLastError());
    }
    return true;
}

// Writes a PDF 1.6 file of scanned page images in one forward pass, one page in memory at a time:
// the head (catalog, page tree, embedded XML, PDF/A metadata and output intent, font), one page
// object, content stream and image per page (invisible text layer from the page's recognised
// words), then document information, encryption dictionary, cross-reference table and trailer.
// Options: PDF/A-1b (PDF/A-3b with an embedded file; no PDF/A claim with a password), standard
// encryption (AES-128), a branding line, a target file size.
// One writer per file, used on one thread. Any failed write or page aborts the file: ClosePDF
// then fails and never reports a truncated file as written.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Crypto.h"
#include "core/foundation/Serializer.h"
#include "core/pdf/PDFSyntax.h"
#include "core/pdf/XMLSerializer.h"

// Writes the address elements of the address master's row nAddressKey (0: the user's own address)
// into pTarget; false, with nothing written, when there is no such address. The store registers its
// source at start-up; without one the product XML carries no address.
using ProductAddressSource = bool (*)(unsigned int nAddressKey, CXMLSerializer& target);
void SetProductAddressSource(ProductAddressSource source);

class CInstallationIdent;
class CeAPDFPageOptimizer;
struct SPagePlacement;
struct STrueTypeMetrics;

class CeAPDFWriter : public CSerializer
{
public:
    // Encodings of the page images handed to AddPage.
    enum enCompressionType
    {
        eCompressionLZW = 0,
        eCompressionCCITTG4 = 1, // a little-endian G4 TIFF in memory
        eCompressionRunLength = 2,
        eCompressionJPEG = 3,
        eCompressionNone = 4,
    };

    // pEnv: file system and clock; null means the real environment.
    explicit CeAPDFWriter(CEnv* pEnv = nullptr);
    ~CeAPDFWriter() override;

    // Document properties for the information dictionary and the product XML. The texts (UTF-8)
    // are not copied and must stay valid until ClosePDF; null or empty leaves an entry out.
    void SetProperties(unsigned int nDocumentKey, unsigned int nAddressKey, const char* pTitle, const char* pTags,
                       const char* pDocumentType, const char* pAddress, const char* pTaxRelevant, const char* pAmount,
                       const char* pDate);

    // The installation whose document key the information dictionary carries ("VelunoraUniqueKey",
    // from the document key of SetProperties); the main database owns it. Without one the entry
    // is left out. Not owned; must stay valid until ClosePDF.
    void SetInstallationIdent(const CInstallationIdent* pIdent) { m_pInstallationIdent = pIdent; }

    // Prepares a file of nPages pages at pPath (nothing written before the first page): creation
    // stamps, file identifier, security values for a non-empty password, the optimiser for
    // nMaxSizeKB (0: none). nPageFormat 0..8. The file is written as pPath + ".TMP" and takes its
    // place only when ClosePDF succeeds. A null or empty path builds the PDF in this serializer's
    // memory buffer (pData) instead, which must hold the whole file. False with the last error set
    // (7 bad argument, the security handler's code, 10 memory).
    bool Open(int nPages, const char* pPath, bool bPDFA, int nBufferSize, int nPageFormat, bool bBranding,
              const char* pPassword, unsigned int nOptimizerFlags, unsigned int nMaxSizeKB);

    // Registers page nPage (1..nPages) for the target-size plan; false outside the page range
    // (last error 8).
    bool AddPageSize(int nPage, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
                     unsigned short nXDpi, unsigned short nYDpi, unsigned short nBitsPerComponent,
                     enCompressionType compression);
    // Plans the pages after all were registered.
    bool StartOptimize();

    // Writes the next page: the image (nSize bytes, nWidth x nHeight pixels at nXDpi x nYDpi)
    // and, for a page-text record pText of nTextSize bytes (null and 0 for none), the invisible
    // text layer. The first page writes the head. Failure: last error 7 (bad data or argument) or
    // the write's error; the file is then aborted.
    bool AddPage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
                 unsigned short nXDpi, unsigned short nYDpi, unsigned short nBitsPerComponent,
                 enCompressionType compression, const unsigned char* pText, unsigned int nTextSize);

    // Writes the tail and commits the file; bRetryRename goes to the serializer's Close. False
    // (last error set, file aborted) when a write or page failed, fewer pages than announced were
    // written, or the file could not be committed ("ClosePDF Close failed: " and the cause).
    virtual bool ClosePDF(bool bRetryRename);
    // Pages of the file: as announced to Open, or as written once a text writer has closed.
    int nPageCount() const { return m_nPages; }

protected:
    // Writes the product XML into m_XMLStream (embedded when nExchangeFormat is neither 0 nor 100).
    virtual bool BuildXMLData();

    // The head, once; bTextPages: two objects per page instead of three.
    bool WriteStatblock(bool bTextPages);
    // One page of text (CeAPDFWriterText): the head with the font when not yet written, the page
    // object of dWidth x dHeight points using font /F1, and sContent as its content stream.
    bool AddTextPage(std::string_view sContent, double dWidth, double dHeight);
    // Ends the previous object and begins the next: "<n> 0 obj", then "<< /Type /<type> " unless
    // the type is empty.
    bool AddObject(const char* pType);
    bool AddReferenz(int nObject);
    // Writes m_AktStream as the stream of the current object (encrypted with a password) and
    // empties it.
    bool AddAktStream();
    // A literal string of the UTF-8 text in single-byte (cp1252) form, cut before the first
    // character that has none; into pOut, or the file when null.
    bool WritePDFString(const char* pUTF8, std::string* pOut);
    // "/<name> <string>" for a non-empty value (a text string, encrypted with a password); true
    // also when nothing is written.
    bool WritePDFPropertyString(const char* pName, const char* pUTF8);

    // Raw output; every byte of the file passes here so offsets stay exact. A failure sticks.
    bool Put(std::string_view sBytes);
    bool PutFormat(const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
    // A stream body: "<<" or the caller's open dictionary, /Length, the (encrypted) data.
    bool PutStream(std::string_view sData, bool bFullDictionary);
    // A text string value of the current object (literal, or encrypted hex with a password).
    bool PutString(const char* pUTF8);
    // The text in the single-byte PDF encoding, encrypted for the current object as a hex string,
    // into pOut, or (null) into the file.
    bool WritePDFEncryptedString(const char* pUTF8, CSerializer* pOut);
    bool Fail();

    int m_nPages = 0;
    int nExchangeFormat = 0; // embedded XML: 0 none, 100 the e-invoice, other the product XML
    CXMLSerializer m_XMLStream;
    std::string m_AktStream; // content stream of the page being written

private:
    bool WriteEmbeddedFile();
    // "<pName>\r\n", the address elements of nAddressKey, "</pName>\r\n" into the product XML; true
    // and nothing written when there is no such address.
    bool WriteAddressBlock(const char* pName, unsigned int nAddressKey);
    bool WriteMetadataAndProfile();
    // The font of the text layer: in the head one object whose descriptor is written by ClosePDF
    // after the last page; three objects when embedded (font, descriptor, program).
    bool WriteFont();
    // Advances of the codes 32..255 in thousandths of the font size, as /Widths lists them.
    static std::vector<int> TextFontWidths(const STrueTypeMetrics& metrics);
    static std::string sFontWidths(const STrueTypeMetrics& metrics);
    bool WriteFontDescriptor(const char* pName, const STrueTypeMetrics& metrics, const std::string& sProgram);
    bool WriteTailFontDescriptor();
    // False (last error 8, file failed) when the next object would not get number nObject.
    bool NextObjectIs(int nObject);
    int nFontObjects() const { return m_bBranding ? 3 : 1; }
    // The number of the first object after the last page.
    int nTailObject() const { return m_nFirstPageObject + m_nPages * m_nObjectsPerPage; }
    bool Deflate(std::span<const unsigned char> data, std::string& sOut);
    bool WriteInfoDictionary();
    bool WriteEncryptionDictionary();
    bool WriteXrefAndTrailer(int nInfoObject);
    bool WritePageObject(int nObject, const SPagePlacement& place, bool bUsesFont);
    bool WriteContentStream(int nObject, const SPagePlacement& place, unsigned nImageWidthPt, unsigned nImageHeightPt,
                            unsigned short nHeight, unsigned short nXDpi, unsigned short nYDpi,
                            const unsigned char* pText, unsigned int nTextSize);
    bool AppendTextLayer(const SPagePlacement& place, unsigned nImageWidthPt, unsigned nImageHeightPt,
                         unsigned short nHeight, unsigned short nXDpi, unsigned short nYDpi,
                         const unsigned char* pText, unsigned int nTextSize);
    bool WriteImage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth,
                    unsigned short nHeight, unsigned short nBitsPerComponent, enCompressionType compression);
    // A page image in any format the image library reads, as a colour JPEG of quality 100.
    bool ConvertToJPEG(const unsigned char* pData, unsigned int nSize, std::vector<unsigned char>& out);
    bool ReencodeForTargetSize(const unsigned char*& pData, unsigned int& nSize, std::vector<unsigned char>& buffer);
    int nCurrentObject() const { return static_cast<int>(m_Offsets.size()); }
    int nFontObjectForPage();
    bool bClaimsPDFA() const { return m_bPDFA && !m_bEncrypted; }
    // The serializer the file goes to: the output file, or this object for a PDF in memory.
    CSerializer& Out() { return m_pFile ? *m_pFile : *this; }

    bool m_bPDFA = false;
    bool m_bBranding = false;
    bool m_bTextLayer = false;
    int m_nFontObject = 0;
    int m_nLateFontObject = 0; // font needed by a later page when the head has none
    int m_nFontDescriptorObject = 0; // descriptor of the unembedded text-layer font
    std::vector<int> m_anTextFontWidths; // TextFontWidths of the text-layer font, read on first use
    std::vector<unsigned> m_Offsets; // byte offset of object k at index k - 1
    bool m_bHeadWritten = false;
    bool m_bFailed = false;
    unsigned long long m_nOutput = 0; // bytes written so far
    int m_nPagesWritten = 0;
    int m_nFirstPageObject = 0;
    int m_nObjectsPerPage = 3;
    int m_nMetadataObject = 0;
    int m_nProfileObject = 0;
    SPDFDates m_dates;
    unsigned int m_nDocumentKey = 0;
    const char* m_pTitle = nullptr;
    const char* m_pTags = nullptr;
    const char* m_pDocumentType = nullptr;
    const char* m_pAddress = nullptr;
    const char* m_pTaxRelevant = nullptr;
    const char* m_pAmount = nullptr;
    const char* m_pDate = nullptr;
    unsigned int m_nAddressKey = 0;
    std::string m_sVersion;
    int m_nPageFormat = 0;
    bool m_bEncrypted = false;
    std::string m_sFileId; // 32 upper-case hex digits
    std::string m_sU;
    std::string m_sO;
    int m_nEncryptObject = 0;
    const CInstallationIdent* m_pInstallationIdent = nullptr;
    CCrypto m_PDFSecurity;
    std::unique_ptr<CeAPDFPageOptimizer> m_pOptimizer;
    std::unique_ptr<CSerializer> m_pFile;
};

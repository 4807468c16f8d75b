// The page half of CeAPDFWriter: page object, content stream with the invisible text layer, and
// the image XObject of one scanned page.
#include "core/pdf/eAPDFWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/String.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/Tracer.h"
#include "core/pdf/BoundedImageDecode.h"
#include "core/pdf/EmbeddedFont.h"
#include "core/pdf/G4TiffInfo.h"
#include "core/pdf/JPEGInfo.h"
#include "core/pdf/PDFPageGeometry.h"
#include "core/pdf/TrueTypeMetrics.h"
#include "core/pdf/TextLayerMetrics.h"
#include "core/pdf/eAPDFPageOptimizer.h"

namespace {

// Quality used by ConvertToJPEG when a G4 page does not arrive as a little-endian TIFF and is
// re-encoded as a colour JPEG.
constexpr int kOldFormatJPEGQuality = 100;
// ReadWord reads four 16-bit fields at bytes 0, 2, 4 and 6 and single bytes at 8 and 10 of each
// record.
constexpr size_t kWordRecordSize = 12;

// One word of a page-text record (little-endian 12-byte records).
struct SWord
{
    // Positions are in image pixels of the scanned page; the baseline counts from the top row, and
    // AppendTextLayer flips it for PDF.
    unsigned nBaseline;
    unsigned nLeft;
    unsigned nRight;
    // Offset into the texts block of the record; the word runs to the first NUL or the block's
    // end, not to nTextLen.
    unsigned nTextOffset;
    unsigned nTextLen;
    unsigned nHeight;
};

// Little-endian: bytes 0x34 0x12 give 0x1234; ReadU32 joins two of these the same way.
unsigned ReadU16(const unsigned char* p)
{
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}

unsigned ReadU32(const unsigned char* p)
{
    return ReadU16(p) | ReadU16(p + 2) << 16;
}

SWord ReadWord(const unsigned char* p)
{
    return {ReadU16(p), ReadU16(p + 2), ReadU16(p + 4), ReadU16(p + 6), p[8], p[10]};
}

// A page-text record: u32 word count N, N word records, u32 text size S, S bytes of texts.
struct SPageText
{
    // The pointers point into the caller's record and are not owned; they are valid only while
    // that record is.
    unsigned nWords = 0;
    const unsigned char* pWords = nullptr;
    const char* pTexts = nullptr;
    unsigned nTextSize = 0;
};

// Checks every count and offset of the record against its size.
bool ParsePageText(const unsigned char* pRecord, unsigned nSize, SPageText& page)
{
    // Eight bytes is the least a record can be: the word count and the text size with no words and
    // no text.
    if (nSize < 8)
        return false;
    page.nWords = ReadU32(pRecord);
    // Computed in 64 bits so that a word count near 2^32 cannot wrap; e.g. 2 words give nWordsEnd
    // 28, the text size at bytes 28..31, and texts from byte 32.
    const unsigned long long nWordsEnd = 4 + static_cast<unsigned long long>(page.nWords) * kWordRecordSize;
    if (nWordsEnd + 4 > nSize)
        return false;
    page.pWords = pRecord + 4;
    page.nTextSize = ReadU32(pRecord + nWordsEnd);
    // With the 28 from above, a text size of 50 needs a record of at least 82 bytes.
    if (nWordsEnd + 4 + page.nTextSize > nSize)
        return false;
    page.pTexts = reinterpret_cast<const char*>(pRecord + nWordsEnd + 4);
    return true;
}

// Horizontal scaling in percent that makes the word as wide as its box in the font of the text layer.
double TextLayerScaling(const std::vector<int>& anWidths, const CString& sSingleByte, double dFontSize,
                        const SWord& word, unsigned short nXDpi, double dScaleX)
{
    // Sums the /Widths entries (thousandths of the font size) of the codes 32..255; control codes
    // below 32 add nothing.
    double dAdvance = 0;
    for (uint32_t i = 0; i < sSingleByte.GetLength(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(sSingleByte.c_str()[i]);
        if (c >= 32)
            dAdvance += anWidths[c - 32];
    }
    dAdvance = dAdvance / 1000.0 * dFontSize;
    // Box width in points on the page: e.g. pixels 100..400 at 300 dpi give 300 px = 72 pt at
    // dScaleX 1; an advance of 1800 units at size 20 is 36 pt, so the scaling is 200.
    const double dBox = (static_cast<double>(word.nRight) - word.nLeft) * 72.0 / nXDpi * dScaleX;
    // A word of only control codes, or a box with nRight not beyond nLeft, keeps the unscaled
    // width.
    if (dAdvance <= 0 || dBox <= 0)
        return 100.0;
    // Bounded so that a stray box never stretches a word across the page.
    return std::clamp(std::round(dBox / dAdvance * 100.0 * 1000.0) / 1000.0, 10.0, 1000.0);
}

} // namespace

bool CeAPDFWriter::AddPageSize(int nPage, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
                               unsigned short /*nXDpi*/, unsigned short /*nYDpi*/, unsigned short nBitsPerComponent,
                               enCompressionType compression)
{
    // m_pOptimizer is null until Open has created it; then false comes back without a last error.
    if (!m_pOptimizer)
        return false;
    // The optimiser checks the page range and records the page; its error is copied to this
    // writer.
    if (!m_pOptimizer->Add(nPage, static_cast<int>(nSize), nWidth, nHeight, nBitsPerComponent, compression))
        return SetLastError(*m_pOptimizer);
    return true;
}

bool CeAPDFWriter::StartOptimize()
{
    if (!m_pOptimizer)
        return false;
    // An inactive optimiser (no target size) is not started, and the call still succeeds.
    if (m_pOptimizer->IsActive())
        m_pOptimizer->Start();
    return true;
}

bool CeAPDFWriter::ReencodeForTargetSize(const unsigned char*& pData, unsigned int& nSize,
                                         std::vector<unsigned char>& buffer)
{
    SDecodeStatus status;
    // Decoded unchanged, so the re-encoded JPEG keeps the page's channel count.
    const cv::Mat picture = DecodeImageBounded({pData, nSize}, cv::IMREAD_UNCHANGED, status);
    // A decode that failed for a reason other than undecodable data is reported with its own
    // cause; undecodable data falls through to eInvalidData below.
    if (picture.empty() && !status.IsUndecodable())
        return ReportDecodeFailure(*this, status, "WritePDF imdecode");
    Tracer().Write(100, "CeAPDFWriter::AddPage Org cols:%d, rows:%d, channels:%d, nSizeBuffer:%d", picture.cols,
                 picture.rows, picture.channels(), static_cast<int>(nSize));
    if (picture.empty())
        return SetLastError(eInvalidData, "WritePDF imdecode failed. Size: %d", static_cast<int>(nSize));

    // Called by the optimiser with a quality of its choosing; returns false with the last error
    // set, and encoder exceptions become that error too.
    auto encode = [&](int nQuality, std::vector<unsigned char>& out) {
        try
        {
            if (cv::imencode(".jpg", picture, out, {cv::IMWRITE_JPEG_QUALITY, nQuality}))
                return true;
        }
        catch (const std::exception&)
        {
        }
        return SetLastError(eInvalidData, "WritePDF Encode failed Math cols:%d, rows:%d, channels:%d", picture.cols,
                            picture.rows, picture.channels());
    };
    // The optimiser fails only through the encoder, which has set the error.
    if (!m_pOptimizer->ReencodePage(encode, buffer))
        return false;
    // The page now points into the caller's buffer, which must outlive WriteImage.
    pData = buffer.data();
    nSize = static_cast<unsigned>(buffer.size());
    return true;
}

bool CeAPDFWriter::AddPage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth,
                           unsigned short nHeight, unsigned short nXDpi, unsigned short nYDpi,
                           unsigned short nBitsPerComponent, enCompressionType compression, const unsigned char* pText,
                           unsigned int nTextSize)
{
    // The file is already aborted, so Fail is not called a second time.
    if (m_bFailed)
        return SetLastError(eInvalidState, "AddPage after a failed write; the file is aborted");
    // Every validation failure below calls Fail, which aborts the whole file, not just this page.
    if (m_nPagesWritten >= m_nPages)
    {
        SetLastError(eInvalidState, "AddPage page %d of %d", m_nPagesWritten + 1, m_nPages);
        return Fail();
    }
    if (compression < eCompressionLZW || compression > eCompressionNone)
    {
        SetLastError(eInvalidData, "Das Format wird nicht unterstuetzt! Format: %d", static_cast<int>(compression));
        return Fail();
    }
    if (pData == nullptr || nSize == 0 || nWidth == 0 || nHeight == 0 || nXDpi == 0 || nYDpi == 0)
    {
        SetLastError(eInvalidData, "AddPage Size:%u Width:%d Height:%d Dpi:%d/%d invalid", nSize, nWidth, nHeight,
                     nXDpi, nYDpi);
        return Fail();
    }
    // PDF/A forbids LZW.
    if (bClaimsPDFA() && compression == eCompressionLZW)
    {
        SetLastError(eInvalidData, "AddPage LZW is not allowed in PDF/A");
        return Fail();
    }
    // Only validates here; AppendTextLayer parses the same bytes again and relies on this check.
    if (nTextSize != 0)
    {
        SPageText page;
        if (pText == nullptr || !ParsePageText(pText, nTextSize, page))
        {
            SetLastError(eInvalidData, "AddPage page text record of %u bytes is damaged", nTextSize);
            return Fail();
        }
    }

    std::vector<unsigned char> reencoded;
    // With a target-size plan, only JPEG pages are re-encoded; every other page is reported to the
    // optimiser with SkipPage.
    const bool bPlanned = m_pOptimizer->NeedsReencoding();
    if (bPlanned && compression == eCompressionJPEG)
    {
        if (!ReencodeForTargetSize(pData, nSize, reencoded))
            return Fail();
    }
    else if (bPlanned)
        m_pOptimizer->SkipPage();

    // Decided by the first page alone, before the head is written; a later page with text when the
    // head has no font gets one through nFontObjectForPage.
    if (!m_bHeadWritten)
        m_bTextLayer = nTextSize != 0 || m_bBranding;
    // Writes the head only once; false asks for three objects per page: page, content stream and
    // image.
    if (!WriteStatblock(false))
        return Fail();

    const unsigned nImageWidthPt = ImagePoints(nWidth, nXDpi);
    const unsigned nImageHeightPt = ImagePoints(nHeight, nYDpi);
    const SPagePlacement place = PlaceImage(nImageWidthPt, nImageHeightPt, m_nPageFormat, m_bBranding);

    // E.g. first page object 7 and two pages already written: page 13, content stream 14, image
    // 15.
    const int nPageObject = m_nFirstPageObject + m_nPagesWritten * m_nObjectsPerPage;
    const bool bUsesFont = nTextSize != 0 || m_bBranding;
    if (!WritePageObject(nPageObject, place, bUsesFont) ||
        !WriteContentStream(nPageObject, place, nImageWidthPt, nImageHeightPt, nHeight, nXDpi, nYDpi, pText,
                            nTextSize) ||
        !WriteImage(pData, nSize, nWidth, nHeight, nBitsPerComponent, compression))
        return Fail();
    // Gives the optimiser the bytes written so far to measure against its target.
    if (bPlanned)
        m_pOptimizer->SetPDFSize(static_cast<int>(m_nOutput));
    // Counted only after a complete page, so ClosePDF can see whether fewer pages were written
    // than announced.
    ++m_nPagesWritten;
    return true;
}

bool CeAPDFWriter::WritePageObject(int nObject, const SPagePlacement& place, bool bUsesFont)
{
    if (!AddObject("Page"))
        return false;
    // AddObject numbers objects in the order they are written; this catches a page whose number
    // differs from the one the page tree in the head already lists.
    if (nCurrentObject() != nObject)
        return SetLastError(eInvalidState, "AddPage object %d where the page tree lists %d", nCurrentObject(), nObject);
    std::string s = "/Contents " + std::to_string(nObject + 1) + " 0 R /MediaBox [0 0 ";
    AppendPDFNumber(s, place.dPageWidth);
    s += ' ';
    AppendPDFNumber(s, place.dPageHeight);
    // The page tree is object 2.
    s += "] /Parent 2 0 R ";
    if (bUsesFont)
        s += "/Resources <</Font <</F1 " + std::to_string(nFontObjectForPage()) +
             " 0 R >> /ProcSet [/PDF /Text /ImageB /ImageC /ImageI] /XObject <</I";
    else
        s += "/Resources <</ProcSet [/PDF /ImageB /ImageC /ImageI] /XObject <</I";
    // The image is named after its object number, e.g. /I15 15 0 R, the same name the content
    // stream draws with Do.
    s += std::to_string(nObject + 2) + " " + std::to_string(nObject + 2) + " 0 R >> >> >>";
    return Put(s);
}

bool CeAPDFWriter::WriteContentStream(int nObject, const SPagePlacement& place, unsigned nImageWidthPt,
                                      unsigned nImageHeightPt, unsigned short nHeight, unsigned short nXDpi,
                                      unsigned short nYDpi, const unsigned char* pText, unsigned int nTextSize)
{
    // The content stream's dictionary has no /Type.
    if (!AddObject(""))
        return false;
    m_AktStream.clear();
    m_AktStream.reserve(nTextSize * 8 + 128);
    std::string& s = m_AktStream;
    // The cm matrix stretches the image's unit square to dWidth x dHeight at (dX, dY); q and Q
    // keep that matrix from the text that follows.
    s += "q ";
    AppendPDFNumber(s, place.dWidth);
    s += " 0 0 ";
    AppendPDFNumber(s, place.dHeight);
    s += ' ';
    AppendPDFNumber(s, place.dX);
    s += ' ';
    AppendPDFNumber(s, place.dY);
    s += " cm /I" + std::to_string(nObject + 2) + " Do Q\n";

    if (nTextSize != 0 &&
        !AppendTextLayer(place, nImageWidthPt, nImageHeightPt, nHeight, nXDpi, nYDpi, pText, nTextSize))
        return false;

    // Fill mode 0 undoes the invisible mode 3 of the text layer, which outlives ET; e.g.
    // dBrandUnit 0.5 on a 595.28 pt page gives size 14 at x 455, y 5.
    if (m_bBranding)
    {
        const double dUnit = place.dBrandUnit;
        s += "\r\nBT 0 Tr /F1 " + std::to_string(static_cast<int>(std::lround(28 * dUnit))) + ".00 Tf 0.05 Tw 0 g " +
             std::to_string(static_cast<int>(place.dPageWidth - 280 * dUnit)) + ".00 " +
             std::to_string(static_cast<int>(10 * dUnit)) + ".00 Td ";
        WritePDFString(TextResourcen().sTextBase(CTextResourcen::eTextCreatedWith), &s);
        s += " Tj ET\r\n";
    }
    return AddAktStream();
}

bool CeAPDFWriter::AppendTextLayer(const SPagePlacement& place, unsigned nImageWidthPt, unsigned nImageHeightPt,
                                   unsigned short nHeight, unsigned short nXDpi, unsigned short nYDpi,
                                   const unsigned char* pText, unsigned int nTextSize)
{
    SPageText page;
    // The result is not checked because AddPage validated the same record.
    ParsePageText(pText, nTextSize, page); // checked by AddPage
    std::string& s = m_AktStream;
    // Read from the embedded Liberation Sans once per writer and reused for every page.
    if (m_anTextFontWidths.empty())
    {
        STrueTypeMetrics metrics;
        if (!ReadTrueTypeMetrics(LiberationSansRegular(), metrics))
            return SetLastError(eInvalidData, "AddPage text-layer font unreadable");
        m_anTextFontWidths = TextFontWidths(metrics);
    }
    // Render mode 3 places the text without drawing it, over the image.
    s += "BT 3 Tr\r\n";
    // No size is set yet, so the first word always writes Tf.
    double dCurrentSize = -1.0;
    double dCurrentScaling = 100.0;
    // Placed size over natural size in points: an image 612 pt wide placed 306 pt wide gives 0.5,
    // applied to both positions and font size.
    const double dScaleX = place.dWidth / nImageWidthPt;
    const double dScaleY = place.dHeight / nImageHeightPt;
    for (unsigned i = 0; i < page.nWords; ++i)
    {
        const SWord word = ReadWord(page.pWords + i * kWordRecordSize);
        if (word.nTextLen == 0)
            continue;
        // Only the start is checked here; strnlen keeps the read inside the texts block.
        if (word.nTextOffset >= page.nTextSize)
        {
            SetLastError(eInvalidData, "AddPage word %u: text offset %u outside %u bytes", i, word.nTextOffset,
                         page.nTextSize);
            return false;
        }
        const char* pWord = page.pTexts + word.nTextOffset;
        const std::string sUTF8(pWord, strnlen(pWord, page.nTextSize - word.nTextOffset));
        CString sSingleByte;
        // Converted to the single-byte encoding that the font's /Widths and the literal use.
        sSingleByte.SetUTF8Value(sUTF8.c_str());
        double dSize = 0;
        if (!TextLayerFontSize(static_cast<int>(word.nHeight), nYDpi,
                               reinterpret_cast<const unsigned char*>(sSingleByte.c_str()), sSingleByte.GetLength(),
                               dSize))
            continue; // nothing printable to place
        if (dSize == 0)
        {
            Tracer().Write(3, "CeAPDFWriter::AddPage Fonsize ==0, Baseline:%d, Left:%d, Len:%d, Text:%s",
                         word.nBaseline, word.nLeft, word.nTextLen, sUTF8.c_str());
            dSize = 10.0;
        }
        // The font size scales with the horizontal factor only.
        const double dScaledSize = dSize * dScaleX;
        if (dScaledSize != dCurrentSize)
        {
            dCurrentSize = dScaledSize;
            s += "/F1 ";
            AppendPDFNumber(s, dScaledSize);
            s += " Tf\r\n";
        }
        // An absolute text matrix per word, so no position depends on the words before it.
        s += "1.000 0.000 0.000 1.000 ";
        // E.g. left 300 px at 300 dpi is 72 pt; at dScaleX 0.5 that is 36 pt plus dX.
        AppendPDFNumber(s, word.nLeft * 72.0 / nXDpi * dScaleX + place.dX);
        s += ' ';
        // Image rows count from the top, PDF from the bottom.
        AppendPDFNumber(s, (static_cast<double>(nHeight) - word.nBaseline) * 72.0 / nYDpi * dScaleY + place.dY);
        s += " Tm\r\n";
        // The font's advances differ from the printed word's: scale the word to its box, so that
        // extracted text keeps the gap to the next word and selections cover the word.
        const double dScaling = TextLayerScaling(m_anTextFontWidths, sSingleByte, dScaledSize, word, nXDpi, dScaleX);
        if (dScaling != dCurrentScaling)
        {
            dCurrentScaling = dScaling;
            AppendPDFNumber(s, dScaling);
            s += " Tz\r\n";
        }
        s += sPDFLiteral(std::string_view(sSingleByte.c_str(), sSingleByte.GetLength()));
        // A blank after every word keeps the gaps in extracted text.
        s += " Tj\r\n( ) Tj\r\n";
    }
    if (dCurrentScaling != 100.0)
        s += "100.000 Tz\r\n"; // the scaling is graphics state and would reach the branding line
    // No line break after ET; the branding line starts with its own "\r\n".
    s += "ET";
    return true;
}


bool CeAPDFWriter::WriteImage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth,
                              unsigned short nHeight, unsigned short nBitsPerComponent, enCompressionType compression)
{
    // The dictionary stays open; the filter, colour space and PutStream(..., false) continue it.
    if (!AddObject("XObject") || !PutFormat("/Subtype /Image\r\n/Width %d\r\n/Height %d ", nWidth, nHeight))
        return false;
    std::string_view sData(reinterpret_cast<const char*>(pData), nSize);
    std::vector<unsigned char> converted;
    // Above 8 bits means colour at 8 bits a component: 24 gives /DeviceRGB 8, 1 gives /DeviceGray
    // 1.
    const char* pColorSpace = nBitsPerComponent > 8 ? "/DeviceRGB" : "/DeviceGray";
    int nBits = nBitsPerComponent > 8 ? 8 : nBitsPerComponent;
    std::string sFilter;
    switch (compression)
    {
    case eCompressionLZW: sFilter = "/Filter /LZWDecode "; break;
    case eCompressionRunLength: sFilter = "  /Filter /RunLengthDecode\r\n"; break;
    case eCompressionNone: sFilter = "\r\n"; break;
    case eCompressionJPEG:
    {
        sFilter = "  /Filter /DCTDecode\r\n";
        // The JPEG itself says how many colour components it has.
        const int nComponents = JPEGComponents(pData, nSize);
        // Other component counts keep the values derived from nBitsPerComponent.
        if (nComponents == 1 || nComponents == 3)
        {
            pColorSpace = nComponents == 3 ? "/DeviceRGB" : "/DeviceGray";
            nBits = 8;
        }
        break;
    }
    case eCompressionCCITTG4:
    {
        // Not a little-endian TIFF ("II*"): decoded and re-encoded as a colour JPEG instead.
        if (nSize < 3 || pData[0] != 'I' || pData[1] != 'I' || pData[2] != '*')
        {
            Tracer().Write(3, "CeAPDFWriter::AddPage CCITTFaxDecode altes Format");
            if (!ConvertToJPEG(pData, nSize, converted))
                return false;
            sData = std::string_view(reinterpret_cast<const char*>(converted.data()), converted.size());
            sFilter = "  /Filter /DCTDecode\r\n";
            pColorSpace = "/DeviceRGB";
            nBits = 8;
            break;
        }
        SG4TiffInfo tiff;
        if (!ReadG4TiffInfo(pData, nSize, tiff))
            return SetLastError(eInvalidData, "WritePDF ReadTags failed. Size:%d", static_cast<int>(nSize));
        char sParams[160];
        std::snprintf(sParams, sizeof(sParams),
                      "\r\n/Filter [ /CCITTFaxDecode ]\r\n/DecodeParms [ <</K -1%s /Columns %d /Rows %d>> ]\r\n",
                      tiff.bBlackIsZero ? " /BlackIs1 true" : "", nWidth, nHeight);
        sFilter = sParams;
        // Only the strip's coded data goes into the stream, without the TIFF around it.
        sData = std::string_view(reinterpret_cast<const char*>(pData) + tiff.nStripOffset, tiff.nStripSize);
        break;
    }
    }
    if (!Put(sFilter) || !PutFormat("/ColorSpace %s /BitsPerComponent %d\r\n", pColorSpace, nBits))
        return false;
    // False: the image dictionary is still open and PutStream adds /Length to it.
    return PutStream(sData, false) && Put("\r\nendstream");
}

bool CeAPDFWriter::ConvertToJPEG(const unsigned char* pData, unsigned int nSize, std::vector<unsigned char>& out)
{
    SDecodeStatus status;
    // IMREAD_COLOR yields three channels, matching the /DeviceRGB that WriteImage declares.
    const cv::Mat picture = DecodeImageBounded({pData, nSize}, cv::IMREAD_COLOR, status);
    if (picture.empty() && !status.IsUndecodable())
        return ReportDecodeFailure(*this, status, "WritePDF imdecode");
    if (picture.empty())
        return SetLastError(eInvalidData, "WritePDF imdecode failed. Size: %d", static_cast<int>(nSize));
    // Allocation and library exceptions become a last error instead of leaving the writer.
    try
    {
        if (cv::imencode(".jpg", picture, out, {cv::IMWRITE_JPEG_QUALITY, kOldFormatJPEGQuality}))
            return true;
    }
    catch (const std::bad_alloc& e)
    {
        return SetLastError(eInvalidData, "WritePDF imencode Exception bad_alloc %s", e.what());
    }
    catch (const cv::Exception&)
    {
        return SetLastError(eInvalidData, "WritePDF imencode Exception");
    }
    return SetLastError(eInvalidData, "WritePDF Encode failed Math cols:%d, rows:%d, channels:%d", picture.cols,
                        picture.rows, picture.channels());
}

/*
 * Extends CSerializer to write one-line XML elements and to read elements back from text in memory
 * by scanning tags, without a parser. The text comes either from OpenRead on a caller's buffer or
 * from ReadData, which copies the whole opened file into an owned buffer. Both set, through
 * SetText, the window [m_pText, m_pTextEnd) that FindTag and FindText search. They also set
 * m_pReadPos, where every read starts; the reads never move it, so elements can be read in any
 * order. Tag names match case-insensitively as prefixes.
 */
#include "core/pdf/XMLSerializer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/foundation/Tracer.h"

// Exactly n bytes of both texts are compared; the cast to unsigned char keeps std::tolower defined
// for bytes above 127.
bool XMLEqualNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool XMLEndsWithNoCase(const char* pText, size_t nLen, const char* pSuffix, size_t nSuffix)
{
    // The length check comes before the pointer arithmetic, so a suffix longer than the text never
    // points before it.
    return nSuffix <= nLen && XMLEqualNoCase(pText + nLen - nSuffix, pSuffix, nSuffix);
}

namespace {

const char* SkipBlanks(const char* p, const char* pEnd)
{
    // Only blank, tab, CR and LF are skipped.
    while (p < pEnd && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    return p;
}

// The tag text (pText, nLen) is compared for its own length with the beginning of pName.
bool TagIsPrefixOf(const char* pText, size_t nLen, const char* pName)
{
    // The tag text may not be longer than the name: "Bet" matches "Betrag", but "Betrag x" (8
    // bytes) does not.
    return nLen <= std::strlen(pName) && XMLEqualNoCase(pText, pName, nLen);
}

} // namespace

CXMLSerializer::CXMLSerializer()
    : CSerializer(nullptr, false)
{
    SetClassName("CXMLSerializer");
}

CXMLSerializer::CXMLSerializer(const char* pPath, CEnv* pEnv)
    : CSerializer(pPath, false, pEnv)
{
    SetClassName("CXMLSerializer");
}

void CXMLSerializer::SetText(const char* pText, size_t nSize)
{
    m_pText = pText;
    // The window ends at the first NUL within nSize: 10 bytes with a NUL at offset 6 give a 6-byte
    // window.
    const void* pNul = pText != nullptr ? std::memchr(pText, '\0', nSize) : nullptr;
    m_pTextEnd = pNul != nullptr ? static_cast<const char*>(pNul) : pText + nSize;
    m_pReadPos = m_pText;
}

void CXMLSerializer::SetOwnedText(std::unique_ptr<char[]> pText, size_t nSize)
{
    // Ownership is taken before SetText, so the window points into the owned buffer.
    m_pOwnedText = std::move(pText);
    SetText(m_pOwnedText.get(), nSize);
}

bool CXMLSerializer::OpenRead(const uint8_t* pData, uint32_t nSize)
{
    // The previous text is dropped first, so a failed open leaves an empty window.
    m_pOwnedText.reset();
    SetText(nullptr, 0);
    if (!CSerializer::OpenRead(pData, nSize))
        return false;
    // With null data the window stays empty.
    if (pData != nullptr)
        SetText(reinterpret_cast<const char*>(pData), nSize);
    return true;
}

bool CXMLSerializer::ReadData()
{
    const unsigned nFileSize = FileSize();
    // One extra byte for the terminating NUL; nothrow turns an allocation failure into an error
    // instead of an exception.
    std::unique_ptr<char[]> pBuffer(new (std::nothrow) char[static_cast<size_t>(nFileSize) + 1]);
    if (!pBuffer)
    {
        SetLastError(eFailed, "Get malloc failed. nFileSize:%d", nFileSize);
        Abort();
        return false;
    }
    // A 0-byte file skips Read and gives an empty text.
    if (nFileSize > 0 && !Read(pBuffer.get(), nFileSize))
    {
        SetLastError(eFailed, "Get Read failed. nFileSize:%d", nFileSize);
        Abort();
        return false;
    }
    pBuffer[nFileSize] = '\0';
    SetOwnedText(std::move(pBuffer), nFileSize);
    return true;
}

bool CXMLSerializer::AbortRead()
{
    // Always returns false, so callers can return its result directly.
    m_pOwnedText.reset();
    SetText(nullptr, 0);
    return false;
}

void* CXMLSerializer::AbortReadNULL()
{
    Tracer().Write(3, "AbortReadNULL");
    AbortRead();
    return nullptr;
}

bool CXMLSerializer::WriteElement(const char* pName, const char* pText)
{
    // A null text writes an empty element; every element ends with CRLF.
    if (!WriteFormatedString("<%s>%s</%s>\r\n", pName, pText != nullptr ? pText : "", pName))
        return SetLastError(eFailed, "WriteElement %s failed", pName);
    return true;
}

bool CXMLSerializer::WriteElement(const char* pName, unsigned short nValue)
{
    // The unsigned short is promoted to int, which matches %d.
    if (!WriteFormatedString("<%s>%d</%s>\r\n", pName, nValue, pName))
        return SetLastError(eFailed, "WriteElement %s failed", pName);
    return true;
}

bool CXMLSerializer::WriteElementBetrag(const char* pName, long long nValue)
{
    if (!WriteFormatedString("<%s>%lld</%s>\r\n", pName, nValue, pName))
        return SetLastError(eFailed, "WriteElement %s failed", pName);
    return true;
}

bool CXMLSerializer::WriteElementDate(const char* pName, unsigned int nDate)
{
    if (!WriteFormatedString("<%s>%u</%s>\r\n", pName, nDate, pName))
        return SetLastError(eFailed, "WriteElement %s failed", pName);
    return true;
}

bool CXMLSerializer::WriteElementDatetime(const char* pName, unsigned int nTime)
{
    // Times are written like dates, as a plain unsigned number.
    return WriteElementDate(pName, nTime);
}

CXMLSerializer::enScan CXMLSerializer::FindTag(const char* pFrom, STag& tag) const
{
    // eNoOpen also covers a start at or past the end of the window.
    if (pFrom == nullptr || pFrom >= m_pTextEnd)
        return enScan::eNoOpen;
    const void* pOpen = std::memchr(pFrom, '<', static_cast<size_t>(m_pTextEnd - pFrom));
    if (pOpen == nullptr)
        return enScan::eNoOpen;
    tag.pOpen = static_cast<const char*>(pOpen);
    // The closing bracket is searched from the opening bracket onwards.
    const void* pClose = std::memchr(tag.pOpen, '>', static_cast<size_t>(m_pTextEnd - tag.pOpen));
    if (pClose == nullptr)
        return enScan::eNoClose;
    tag.pClose = static_cast<const char*>(pClose);
    return enScan::eFound;
}

const char* CXMLSerializer::FindText(const char* pFrom, const std::string& sNeedle) const
{
    if (pFrom == nullptr || pFrom >= m_pTextEnd)
        return nullptr;
    const std::string_view sHay(pFrom, static_cast<size_t>(m_pTextEnd - pFrom));
    const size_t nPos = sHay.find(sNeedle);
    return nPos == std::string_view::npos ? nullptr : pFrom + nPos;
}

bool CXMLSerializer::NotInData(const char* pName)
{
    // Reports eInvalidData naming the tag that was not found.
    return SetLastError(eInvalidData, "Tag:%s nicht in den Daten", pName);
}

bool CXMLSerializer::ReadToElement(const char* pName)
{
    STag tag;
    // Each tag that does not match is skipped, and the search continues after its '>'.
    for (const char* p = m_pReadPos;; p = tag.pClose + 1)
    {
        const enScan scan = FindTag(p, tag);
        if (scan == enScan::eNoOpen)
            return NotInData(pName);
        // An unterminated tag fails without a message.
        if (scan == enScan::eNoClose)
            return false;
        // Only reports that the tag exists; m_pReadPos stays where it was.
        if (TagIsPrefixOf(tag.pText(), tag.nTextLen(), pName))
            return true;
    }
}

bool CXMLSerializer::ReadElement(const char* pName, std::string& sText)
{
    STag tag;
    for (const char* p = m_pReadPos;; p = tag.pClose + 1)
    {
        const enScan scan = FindTag(p, tag);
        if (scan == enScan::eNoOpen)
            return NotInData(pName);
        if (scan == enScan::eNoClose)
            return false;
        if (!TagIsPrefixOf(tag.pText(), tag.nTextLen(), pName))
            continue;

        STag next;
        // The next tag must be this element's end tag, and the text between the two is the value.
        const enScan nextScan = FindTag(tag.pClose + 1, next);
        if (nextScan == enScan::eNoOpen)
            return NotInData(pName);
        if (nextScan == enScan::eNoClose)
            return false;
        const char* pSlash = SkipBlanks(next.pText(), next.pClose);
        if (pSlash == next.pClose || *pSlash != '/')
            return false; // the element has children
        const char* pEndName = SkipBlanks(pSlash + 1, next.pClose);
        // An end tag of another name continues the search after the opening tag, for example
        // "<Name>x</Other>".
        if (!TagIsPrefixOf(pEndName, static_cast<size_t>(next.pClose - pEndName), pName))
            continue; // another element's end tag
        // The raw text between the tags, neither trimmed nor entity-decoded.
        sText.assign(tag.pClose + 1, next.pOpen);
        return true;
    }
}

bool CXMLSerializer::ReadElement(const char* pName, unsigned short& nValue)
{
    std::string sText;
    if (!ReadElement(pName, sText))
        return false;
    // atoi gives 0 for text without leading digits.
    nValue = static_cast<unsigned short>(std::atoi(sText.c_str()));
    return true;
}

bool CXMLSerializer::ReadElementBetrag(const char* pName, long long& nValue)
{
    std::string sText;
    if (!ReadElement(pName, sText))
        return false;
    nValue = std::atoi(sText.c_str());
    return true;
}

bool CXMLSerializer::ReadElementDatetime(const char* pName, unsigned int& nValue)
{
    std::string sText;
    if (!ReadElement(pName, sText))
        return false;
    nValue = static_cast<unsigned int>(std::atoi(sText.c_str()));
    return true;
}

bool CXMLSerializer::ReadElementDate(const char* pName, unsigned int& nDate)
{
    std::string sText;
    if (!ReadElement(pName, sText))
        return false;
    // Day, month and year separated by dots give year * 10000 + month * 100 + day: "5.6.7" gives
    // 70605.
    const char* p = sText.c_str();
    // One or two digits, then the dot; the part after it must not be empty.
    auto partEnd = [](const char* q) {
        int nDigits = 0;
        while (nDigits < 2 && std::isdigit(static_cast<unsigned char>(q[nDigits])))
            ++nDigits;
        // Accepts one or two digits, then a dot, then a non-empty rest; "123.4" fails because the
        // third digit is not a dot.
        return q[nDigits] == '.' && nDigits > 0 && q[nDigits + 1] != '\0' ? q + nDigits + 1 : nullptr;
    };
    // Empty text is refused with last error eNotFound.
    if (*p == '\0')
        return SetLastError(eNotFound, "Datum %s ung\xFCltig", sText.c_str());
    const unsigned nDay = static_cast<unsigned>(std::atoi(p));
    // nDate is filled step by step, so after a failure it holds the parts read so far: the day
    // alone, or month * 100 + day.
    nDate = nDay;
    const char* pMonth = partEnd(p);
    if (pMonth == nullptr)
        return SetLastError(eNotFound, "Datum %s ung\xFCltig", sText.c_str());
    const unsigned nMonth = static_cast<unsigned>(std::atoi(pMonth));
    nDate = nMonth * 100 + nDay;
    const char* pYear = partEnd(pMonth);
    if (pYear == nullptr)
        return SetLastError(eNotFound, "Datum %s ung\xFCltig", sText.c_str());
    // The year part is only read by atoi and not checked further.
    nDate = static_cast<unsigned>(std::atoi(pYear)) * 10000 + nMonth * 100 + nDay;
    return true;
}

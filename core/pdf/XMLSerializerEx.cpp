/*
 * Reads XML text by scanning tags from the read position with FindTag, passing over tags that
 * begin with '!' and matching names by their tail, so a namespace prefix does not matter.
 * ReadToElementLike moves the read position onto a matching tag and records its name as the
 * current element. ReadElementValueLike then reads a value without moving and stops at that
 * element's end tag, so a scoped read needs ReadToElementLike first. ReadElementScheme combines
 * the two to pick one of several groups, ReadElementLike copies one element into a sub-reader, and
 * ReadElementLikeRekursiv walks the text one tag at a time.
 */
#include "core/pdf/XMLSerializerEx.h"

#include <strings.h>

#include <cstring>
#include <memory>

namespace {

// Length of the tag name: the tag text up to its first blank.
size_t NameLength(const char* pText, size_t nLen)
{
    // The tag text is not NUL-terminated at its '>', so the search is bounded by nLen; "ram:Name
    // id=\"1\"" gives 8.
    const void* pBlank = std::memchr(pText, ' ', nLen);
    return pBlank != nullptr ? static_cast<size_t>(static_cast<const char*>(pBlank) - pText) : nLen;
}

} // namespace

void CXMLSerializerEx::SetOffset(const char* p)
{
    m_pReadPos = (p != nullptr && p >= m_pText && p <= m_pTextEnd) ? p : m_pText;
}

void CXMLSerializerEx::ResetOffset()
{
    m_pReadPos = m_pText;
}

void CXMLSerializerEx::RestoreSavedPos()
{
    if (m_pSavedPos != nullptr)
        m_pReadPos = m_pSavedPos;
}

bool CXMLSerializerEx::ReadToElementLike(const char* pName, bool /*bUnused*/, bool bEndTag)
{
    // Cleared first, so after a failed search there is no current element: IsParentItem gives
    // false and ReadElementValueLike has no end tag limiting it.
    m_sAktElement.clear();
    const size_t nName = std::strlen(pName);
    STag tag;
    for (const char* p = m_pReadPos;; p = tag.pClose + 1)
    {
        const enScan scan = FindTag(p, tag);
        if (scan == enScan::eNoOpen)
            return NotInData(pName);
        if (scan == enScan::eNoClose)
            return false;
        const size_t nLen = tag.nTextLen();
        const bool bIsEnd = nLen > 0 && tag.pText()[0] == '/';
        const bool bSkip = (nLen > 0 && tag.pText()[0] == '!') || bIsEnd != bEndTag;
        if (!bSkip)
        {
            const size_t nTagName = NameLength(tag.pText(), nLen);
            if (XMLEndsWithNoCase(tag.pText(), nTagName, pName, nName))
            {
                m_sAktElement.assign(tag.pText(), nTagName);
                // The trailing '>' lets ReadElementValueLike compare it with the text behind "</":
                // "ram:Item>" ends the scope at "</ram:Item>" but not at "</ram:ItemList>".
                m_sAktElement += '>';
                // The position rests on the found tag's '<', not behind it, so the next scan from
                // here starts with this very tag.
                m_pReadPos = tag.pOpen;
                return true;
            }
        }
        if (tag.pClose + 1 >= m_pTextEnd)
            return false;
    }
}

bool CXMLSerializerEx::ReadElementValueLike(const char* pName, std::string& sValue)
{
    const size_t nName = std::strlen(pName);
    const bool bWithAttributes = std::strchr(pName, ' ') != nullptr;
    const size_t nEndCompare = bWithAttributes ? static_cast<size_t>(std::strchr(pName, ' ') - pName) : nName;
    STag tag;
    for (const char* p = m_pReadPos;; p = tag.pClose + 1)
    {
        const enScan scan = FindTag(p, tag);
        if (scan == enScan::eNoOpen)
            return NotInData(pName);
        if (scan == enScan::eNoClose)
            return false;
        const size_t nLen = tag.nTextLen();
        if (nLen > 0 && tag.pText()[0] == '/')
        {
            // The end of the current element ends the scope: "</" followed by "name>".
            const size_t nAkt = m_sAktElement.size();
            const size_t nAfterSlash = static_cast<size_t>(m_pTextEnd - (tag.pOpen + 2));
            if (nAkt > 0 && nAkt <= nAfterSlash && XMLEqualNoCase(tag.pOpen + 2, m_sAktElement.c_str(), nAkt))
                return false;
            continue;
        }
        if (nLen > 0 && tag.pText()[0] == '!')
            continue;
        // When pName holds a blank, the whole tag text, attributes included, must end with it, as
        // `ram:ID a="1"` ends with `:ID a="1"`.
        const size_t nCompared = bWithAttributes ? nLen : NameLength(tag.pText(), nLen);
        if (!XMLEndsWithNoCase(tag.pText(), nCompared, pName, nName))
            continue;

        // The element ends at the next end tag whose name, from its first ':', begins with pName.
        STag end;
        for (const char* q = tag.pClose + 1;; q = end.pClose + 1)
        {
            if (FindTag(q, end) != enScan::eFound)
                return false;
            if (end.nTextLen() == 0 || end.pText()[0] != '/')
                continue;
            const void* pColon = std::memchr(end.pText(), ':', end.nTextLen());
            if (pColon == nullptr)
                continue;
            const char* pFrom = static_cast<const char*>(pColon);
            // The comparison starts at the end tag's first colon and stays inside the tag, so
            // pName needs its leading ':': ":ID" matches "</ram:ID>", and an end tag without ':'
            // never ends the value.
            if (static_cast<size_t>(end.pClose - pFrom) >= nEndCompare && XMLEqualNoCase(pFrom, pName, nEndCompare))
            {
                sValue.assign(tag.pClose + 1, end.pOpen);
                return true;
            }
        }
    }
}

bool CXMLSerializerEx::ReadElementScheme(const char* pElement, const char* pScheme, std::string& sValue)
{
    const char* pBlank = std::strchr(pScheme, ' ');
    if (pBlank == nullptr)
        return SetLastError(eInvalidData, "ReadElementScheme Element:%s enth\xE4lt kein Leerzeichen", pElement);
    const char* pChild = pBlank;
    while (*pChild == ' ')
        ++pChild;
    if (*pChild == '\0')
        return SetLastError(eInvalidData, "ReadElementScheme Element:%s Scheme nicht angegeben", pElement);
    const char* pEquals = std::strchr(pChild, '=');
    if (pEquals == nullptr)
        return SetLastError(eInvalidData, "ReadElementScheme Element:%s enth\xE4lt kein =", pElement);
    // For pScheme "X Y=AB" this gives the value name "X", the child ":Y" and the code "AB";
    // further blanks after the first are skipped before the child name.
    const std::string sValueName(pScheme, pBlank);
    const std::string sChild = ":" + std::string(pChild, pEquals);
    const char* pCode = pEquals + 1;

    for (;;)
    {
        // Each round finds the next group from the read position; the child search inside it then
        // makes the child the current element, which bounds the ":ID" read to the child's end tag.
        if (!ReadToElementLike(pElement, false, false))
            return false;
        const char* pGroup = m_pReadPos;
        std::string sId;
        if (!ReadToElementLike(sChild.c_str(), false, false) || !ReadElementValueLike(":ID", sId))
            return false;
        // Only the first two characters count, without regard to case: ID "s1x" is taken for code
        // "S1"; an ID or code shorter than two never matches.
        if (sId.size() >= 2 && std::strlen(pCode) >= 2 && XMLEqualNoCase(sId.c_str(), pCode, 2))
        {
            m_pReadPos = pGroup;
            return ReadElementValueLike(sValueName.c_str(), sValue);
        }
        // Go on behind this group's start so the next group is examined.
        if (m_pReadPos <= pGroup)
            m_pReadPos = pGroup + 1;
    }
}

bool CXMLSerializerEx::ReadToElementEnd(const char* pName)
{
    // The whole end tag is searched as text, so pName needs its prefix: "ram:Item" finds
    // "</ram:Item>", "Item" does not.
    const std::string sEnd = std::string("</") + pName + ">";
    const char* pFound = FindText(m_pReadPos, sEnd);
    if (pFound == nullptr)
        return SetLastError(eInvalidData, "ReadToElementEnd Element:%s nicht gefunden", pName);
    m_pReadPos = pFound + sEnd.size();
    return true;
}

bool CXMLSerializerEx::ReadElementLike(const char* pName, CXMLSerializerEx& element, const char** ppNext)
{
    element.AbortRead();
    const size_t nName = std::strlen(pName);
    STag tag;
    for (const char* p = m_pReadPos;; p = tag.pClose + 1)
    {
        const enScan scan = FindTag(p, tag);
        if (scan == enScan::eNoOpen)
            return SetLastError(eInvalidData, "ReadElementLike Tag:%s nicht in den Daten", pName);
        if (scan == enScan::eNoClose)
            return false;
        const size_t nLen = tag.nTextLen();
        if (nLen > 0 && (tag.pText()[0] == '!' || tag.pText()[0] == '/'))
            continue;
        if (!XMLEndsWithNoCase(tag.pText(), nLen, pName, nName))
            continue;

        // The end tag carries the name only, never the start tag's attributes.
        const std::string sEnd = "</" + std::string(tag.pText(), NameLength(tag.pText(), nLen)) + ">";
        const char* pEnd = FindText(tag.pClose + 1, sEnd);
        if (pEnd == nullptr)
            return SetLastError(eInvalidData, "ReadElementLike Ende nicht gefunden %s", sEnd.c_str());
        const char* pAfter = pEnd + sEnd.size();
        const size_t nCopy = static_cast<size_t>(pAfter - tag.pOpen);
        // One byte more for the NUL that ends the text for OpenRead; nothrow turns a failed
        // allocation into an error instead of an exception.
        std::unique_ptr<char[]> pCopy(new (std::nothrow) char[nCopy + 1]);
        if (!pCopy)
            return SetLastError(eInvalidData, "ReadElementLike Element.OpenRead failed");
        std::memcpy(pCopy.get(), tag.pOpen, nCopy);
        pCopy[nCopy] = '\0';
        if (!element.OpenRead(reinterpret_cast<const uint8_t*>(pCopy.get()), static_cast<uint32_t>(nCopy + 1)))
            return SetLastError(eInvalidData, "ReadElementLike Element.OpenRead failed");
        // The sub-reader takes ownership only after OpenRead has succeeded; on failure pCopy frees
        // the copy when the call returns.
        element.SetOwnedText(std::move(pCopy), nCopy + 1);
        m_pReadPos = tag.pOpen;
        // Both rest on the element's '<', not behind it; to continue past the element, the caller
        // passes *ppNext to SetOffset.
        m_pSavedPos = tag.pOpen;
        if (ppNext != nullptr)
            *ppNext = pAfter;
        return true;
    }
}

bool CXMLSerializerEx::ReadElementLikeRekursiv(std::string& sTag, std::string& sValue, bool& bNoValue)
{
    STag tag;
    const enScan scan = FindTag(m_pReadPos, tag);
    if (scan == enScan::eNoOpen)
        return SetLastError(eInvalidData, "ReadElementLikeRekursiv Start nicht gefunden");
    if (scan == enScan::eNoClose)
        return SetLastError(eInvalidData, "ReadElementLikeRekursiv End nicht gefunden");
    sTag.assign(tag.pText(), tag.nTextLen());
    if (!sTag.empty() && sTag[0] == '/')
    {
        bNoValue = true;
        m_pReadPos = tag.pClose + 1;
        return true;
    }
    STag next;
    if (FindTag(tag.pClose + 1, next) != enScan::eFound)
        return SetLastError(eInvalidData, "ReadElementLikeRekursiv Next End nicht gefunden");
    // For "<a><b>1</b></a>" from the start: "a" is followed by a start tag, so bNoValue and the
    // position goes to "<b>"; the next call reads "1" for "b" and moves behind "</b>"; the third
    // gets "/a" with bNoValue.
    if (next.nTextLen() == 0 || next.pText()[0] != '/')
    {
        bNoValue = true;
        m_pReadPos = next.pOpen;
        return true;
    }
    sValue.assign(tag.pClose + 1, next.pOpen);
    bNoValue = false;
    m_pReadPos = next.pClose + 1;
    return true;
}

bool CXMLSerializerEx::ReadAttribute(const char* pName, std::string& sValue)
{
    // Searched from the read position to the text end, not only inside the current tag; the first
    // occurrence wins.
    const std::string sNeedle = std::string(pName) + "=\"";
    const char* pFound = FindText(m_pReadPos, sNeedle);
    if (pFound == nullptr)
        return false;
    const char* pStart = pFound + sNeedle.size();
    const void* pQuote = std::memchr(pStart, '"', static_cast<size_t>(m_pTextEnd - pStart));
    if (pQuote == nullptr)
        return false;
    sValue.assign(pStart, static_cast<const char*>(pQuote));
    return true;
}

bool CXMLSerializerEx::IsParentItem(const char* pName) const
{
    const size_t nLen = m_sAktElement.size();
    // m_sAktElement ends with '>', so pName must hold it too: current "ram:Item>" gives true for
    // "ram:Item>x" and false for "ram:Item".
    return nLen != 0 && pName != nullptr && std::strlen(pName) >= nLen &&
           strncasecmp(pName, m_sAktElement.c_str(), nLen) == 0;
}

/*
 * Builds a flat element table in one pass: a stack holds the indices of open elements, each start
 * tag appends an element in document order, and each end tag closes the innermost one, fixing its
 * sInner and setting nEnd to the current count. The elements inside n are therefore exactly the
 * indices n+1 to nEnd-1, and the Find functions and nNextSibling walk only such ranges. Every view
 * points into the parsed text.
 */
#include "core/pdf/XMLTree.h"

#include <cstring>
#include <string>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view sLocalName(std::string_view sName)
{
    const size_t nColon = sName.find(':');
    return nColon == std::string_view::npos ? sName : sName.substr(nColon + 1);
}

// Position behind the '>' that closes the tag starting at nFrom, quoted values skipped; npos when
// the text ends first.
size_t TagClose(std::string_view s, size_t nFrom)
{
    // A '>' inside a quoted attribute value does not close the tag: in `<a b=">">` the tag ends at
    // the last '>'.
    char chQuote = 0;
    for (size_t i = nFrom; i < s.size(); ++i)
    {
        const char c = s[i];
        if (chQuote != 0)
        {
            if (c == chQuote)
                chQuote = 0;
        }
        else if (c == '"' || c == '\'')
            chQuote = c;
        else if (c == '<')
            return std::string_view::npos; // a tag never holds another one
        else if (c == '>')
            return i + 1;
    }
    return std::string_view::npos;
}

} // namespace

bool CXMLTree::Parse(std::string_view s)
{
    m_Elements.clear();
    std::vector<int> open;
    size_t i = 0;
    // Every failure empties the tree, so a half-built one is never left; i is the start of the
    // last tag examined.
    auto fail = [&](const char* pWhat) {
        m_Elements.clear();
        return SetLastError(eInvalidData, "XML %s at byte %u", pWhat, static_cast<unsigned>(i));
    };
    while (true)
    {
        const size_t nLt = s.find('<', i);
        if (nLt == std::string_view::npos)
            break;
        i = nLt;
        const std::string_view sRest = s.substr(i);
        if (sRest.starts_with("<?"))
        {
            const size_t nEnd = s.find("?>", i + 2);
            if (nEnd == std::string_view::npos)
                return fail("unterminated processing instruction");
            i = nEnd + 2;
            continue;
        }
        if (sRest.starts_with("<!--"))
        {
            const size_t nEnd = s.find("-->", i + 4);
            if (nEnd == std::string_view::npos)
                return fail("unterminated comment");
            i = nEnd + 3;
            continue;
        }
        if (sRest.starts_with("<![CDATA["))
        {
            // Character data is allowed only inside an element; it is skipped whole, so a '<' in
            // it starts no tag, and it stays raw in the enclosing sInner.
            if (open.empty())
                return fail("character data outside the root");
            const size_t nEnd = s.find("]]>", i + 9);
            if (nEnd == std::string_view::npos)
                return fail("unterminated character data");
            i = nEnd + 3;
            continue;
        }
        if (sRest.starts_with("<!"))
        {
            // A document type declaration: skipped, never read (no entities, no external parts).
            if (!open.empty() || !m_Elements.empty() || s.find('[', i) < s.find('>', i))
                return fail("document type declaration not supported");
            const size_t nEnd = TagClose(s, i + 2);
            if (nEnd == std::string_view::npos)
                return fail("unterminated declaration");
            i = nEnd;
            continue;
        }
        const size_t nClose = TagClose(s, i + 1);
        if (nClose == std::string_view::npos)
            return fail("unterminated tag");
        const bool bEndTag = s[i + 1] == '/';
        const size_t nNameStart = i + (bEndTag ? 2 : 1);
        size_t nNameEnd = nNameStart;
        // nClose - 1 is the '>', so the name stops before it, or at a blank or '/': "<a/>" gives
        // "a".
        while (nNameEnd < nClose - 1 && !IsBlank(s[nNameEnd]) && s[nNameEnd] != '/' && s[nNameEnd] != '>')
            ++nNameEnd;
        const std::string_view sName = s.substr(nNameStart, nNameEnd - nNameStart);
        if (sName.empty())
            return fail("tag without name");
        if (bEndTag)
        {
            // The full names, prefixes included, must be equal: "<a:X></b:X>" fails.
            if (open.empty() || m_Elements[static_cast<size_t>(open.back())].sName != sName)
                return fail("end tag does not match its start tag");
            SElement& e = m_Elements[static_cast<size_t>(open.back())];
            const char* pInner = e.sInner.data();
            // sInner began as an empty view at the start tag's end and now grows to the end tag's
            // '<', e.g. "xy" for "<a>xy</a>".
            e.sInner = std::string_view(pInner, static_cast<size_t>(s.data() + i - pInner));
            e.nEnd = nCount();
            open.pop_back();
            i = nClose;
            continue;
        }
        // With nothing open and an element already present, the root has ended, so another start
        // tag would be a second root.
        if (open.empty() && !m_Elements.empty())
            return fail("second root element");
        // At most 256 elements can be open at once; the start tag that would open the 257th fails.
        if (static_cast<int>(open.size()) >= kMaxDepth)
            return fail("nesting too deep");
        const bool bEmpty = s[nClose - 2] == '/';
        SElement e;
        e.sName = sName;
        e.sLocal = sLocalName(sName);
        e.sAttributes = s.substr(nNameEnd, nClose - (bEmpty ? 2 : 1) - nNameEnd);
        e.sInner = s.substr(nClose, 0);
        e.nParent = open.empty() ? -1 : open.back();
        m_Elements.push_back(e);
        if (bEmpty)
            m_Elements.back().nEnd = nCount();
        else
            open.push_back(nCount() - 1);
        i = nClose;
    }
    if (!open.empty())
        return fail("end of text inside an element");
    if (m_Elements.empty())
        return fail("no root element");
    return true;
}

int CXMLTree::FindFirst(int nWithin, std::string_view sLocal) const
{
    const int nFrom = nWithin < 0 ? 0 : nWithin + 1;
    const int nTo = nWithin < 0 ? nCount() : (*this)[nWithin].nEnd;
    for (int n = nFrom; n < nTo; ++n)
        if ((*this)[n].sLocal == sLocal)
            return n;
    return -1;
}

int CXMLTree::FindNext(int nWithin, int nAfter, std::string_view sLocal) const
{
    const int nTo = nWithin < 0 ? nCount() : (*this)[nWithin].nEnd;
    for (int n = (*this)[nAfter].nEnd; n < nTo; ++n)
        if ((*this)[n].sLocal == sLocal)
            return n;
    return -1;
}

int CXMLTree::nNextSibling(int n) const
{
    const int nNext = (*this)[n].nEnd;
    // The element at nEnd is the next sibling only when it has the same parent; otherwise it
    // already lies outside n's parent.
    return nNext < nCount() && (*this)[nNext].nParent == (*this)[n].nParent ? nNext : -1;
}

int CXMLTree::FindChildFirst(int nWithin, std::string_view sLocal) const
{
    if (nWithin >= 0)
        for (int n = nWithin + 1; n >= 0 && n < (*this)[nWithin].nEnd; n = nNextSibling(n))
            if ((*this)[n].sLocal == sLocal)
                return n;
    // When no child matched, the first deeper element of that name in document order is taken.
    return FindFirst(nWithin, sLocal);
}

std::string_view CXMLTree::sAttribute(int n, std::string_view sName) const
{
    const std::string_view s = (*this)[n].sAttributes;
    size_t i = 0;
    while (i < s.size())
    {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        const size_t nEq = s.find('=', i);
        if (nEq == std::string_view::npos)
            return {};
        std::string_view sKey = s.substr(i, nEq - i);
        while (!sKey.empty() && IsBlank(sKey.back()))
            sKey.remove_suffix(1);
        size_t q = nEq + 1;
        while (q < s.size() && IsBlank(s[q]))
            ++q;
        if (q >= s.size() || (s[q] != '"' && s[q] != '\''))
            return {};
        // Single or double quotes, ending at the next quote of the same kind: for " a = 'x'
        // b=\"y\"" the key "a " is trimmed to "a", its value skipped, and "b" gives "y".
        const size_t nQuoteEnd = s.find(s[q], q + 1);
        if (nQuoteEnd == std::string_view::npos)
            return {};
        if (sKey == sName)
            return s.substr(q + 1, nQuoteEnd - q - 1);
        i = nQuoteEnd + 1;
    }
    return {};
}

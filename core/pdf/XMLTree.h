// Element tree of an XML text for the e-invoice reader and renderer: elements are found by their
// local name (the namespace prefix does not matter, "ram:Name", "cbc:Name" and "Name" read the
// same) within a given element. The tree points into the caller's text, which must stay unchanged
// and alive while the tree is used. Entities are not expanded and no DTD is read, so a document
// cannot make the parser fetch or grow anything. One object per thread.
#pragma once

#include <string_view>
#include <vector>

#include "core/foundation/ErrorHandler.h"

class CXMLTree : public CErrorHandler
{
public:
    // Elements are numbered in document order (of their start tags); the root is 0.
    struct SElement
    {
        std::string_view sName;       // as written, with its prefix
        std::string_view sLocal;      // the name after its prefix
        std::string_view sAttributes; // the start tag's text behind the name
        std::string_view sInner;      // the raw content between start and end tag
        int nParent = -1;
        int nEnd = 0; // one past the last element inside this one
    };

    CXMLTree() { SetClassName("CXMLTree"); }

    // Parses a well-formed document of one root element. Failure (malformed or unbalanced tags,
    // nesting deeper than kMaxDepth, no root): last error 7 and an empty tree.
    bool Parse(std::string_view sText);

    static constexpr int kMaxDepth = 256;
    int nCount() const { return static_cast<int>(m_Elements.size()); }
    const SElement& operator[](int n) const { return m_Elements[static_cast<size_t>(n)]; }

    // The first element with this local name inside nWithin (-1: the whole document, root
    // included), in document order; -1 when there is none.
    int FindFirst(int nWithin, std::string_view sLocal) const;
    // The next such element behind nAfter and outside it, still inside nWithin.
    int FindNext(int nWithin, int nAfter, std::string_view sLocal) const;
    // A child with this local name when there is one, else the first element inside nWithin.
    int FindChildFirst(int nWithin, std::string_view sLocal) const;
    // The value of attribute sName of element n (raw, quotes removed); empty when absent.
    std::string_view sAttribute(int n, std::string_view sName) const;
    bool bHasChildren(int n) const { return (*this)[n].nEnd > n + 1; }
    // The next sibling of n, or -1.
    int nNextSibling(int n) const;

private:
    std::vector<SElement> m_Elements;
};

// XML reader with a movable read position, name matching by suffix (namespace prefixes such as
// "ram:" or "cbc:" do not matter), scoping to the current element, attributes, sub-readers for one
// element and a step-by-step walk. Used for e-invoices and the product XML. One object per thread.
#pragma once

#include <string>

#include "core/pdf/XMLSerializer.h"

class CXMLSerializerEx : public CXMLSerializer
{
public:
    CXMLSerializerEx() = default;

    // The read position becomes p (inside the text), or the start of the text for null.
    void SetOffset(const char* p);
    void ResetOffset();
    // Back to the position saved by ReadElementLike, when there is one.
    void RestoreSavedPos();

    // Moves the read position to the '<' of the next start tag (end tag with bEndTag) whose name,
    // attributes cut off, ends with pName; the current element becomes that name plus ">". Tags
    // beginning "<!" are skipped. No '<' left: last error 7; a '<' without '>' or the text ending
    // right after a tag: false without error.
    bool ReadToElementLike(const char* pName, bool bUnused, bool bEndTag);

    // The value of the next element whose name ends with pName (compared with attributes when
    // pName holds a blank), as long as the current element's end tag has not come first. The value
    // ends at the next end tag whose name from its first ':' begins with pName. The read position
    // does not move.
    bool ReadElementValueLike(const char* pName, std::string& sValue);

    // The value element of the group that pScheme selects: pScheme is "<value> <child>=<code>"; the
    // groups are the elements pElement, a group is taken when its child's ":ID" starts with the
    // first two characters of the code.
    bool ReadElementScheme(const char* pElement, const char* pScheme, std::string& sValue);

    // Moves the read position behind the exact end tag "</pName>"; not found: last error 7.
    bool ReadToElementEnd(const char* pName);

    // Copies the next element whose start tag (with attributes) ends with pName into the
    // sub-reader, which owns the copy. The read position and the saved position become its '<';
    // *ppNext (when given) points right behind its end tag.
    bool ReadElementLike(const char* pName, CXMLSerializerEx& element, const char** ppNext);

    // One step of a walk: sTag = the next tag's text; an end tag or an element with children
    // gives bNoValue (the read position moves behind the end tag, or to the child), an element
    // with a value gives it and moves behind its end tag. Failures: last error 7.
    bool ReadElementLikeRekursiv(std::string& sTag, std::string& sValue, bool& bNoValue);

    // The text between the quotes of pName="..." anywhere after the read position; false without
    // error when absent. The read position does not move.
    bool ReadAttribute(const char* pName, std::string& sValue);

    // Whether pName begins with the current element (compared for the current element's length,
    // without regard to case); false while there is none.
    bool IsParentItem(const char* pName) const;
    const std::string& sAktElement() const { return m_sAktElement; }
    const char* pReadPos() const { return m_pReadPos; }

private:
    const char* m_pSavedPos = nullptr;
    std::string m_sAktElement;
};

// Flat XML without a parser: writes simple elements through the serializer and finds elements in
// an XML text held in memory by scanning for '<' and '>', comparing tag names without regard to
// case. The text is never changed by a read. One object per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/foundation/Serializer.h"

class CXMLSerializer : public CSerializer
{
public:
    CXMLSerializer();
    // A reader of the file at pPath (OpenRead with no data, then ReadData); pEnv null means the
    // real environment.
    explicit CXMLSerializer(const char* pPath, CEnv* pEnv = nullptr);

    // Opens the memory image pData of nSize bytes (the text ends at its first NUL or after nSize
    // bytes), or with pData null the file of the path. The read position goes to the text start.
    bool OpenRead(const uint8_t* pData = nullptr, uint32_t nSize = 0) override;

    // Reads the whole file opened by OpenRead(null) into a buffer this object owns. Failure: last
    // error 1 and the base aborted.
    bool ReadData();

    // Drop the text (and an owned buffer); give false or null, to leave a read with failure.
    bool AbortRead();
    void* AbortReadNULL();

    // "<name>text</name>\r\n", the text as it stands (not escaped). Failure: last error 1.
    bool WriteElement(const char* pName, const char* pText);
    bool WriteElement(const char* pName, unsigned short nValue);
    // The same for an amount in cents, a date (YYYYMMDD) and a time: the number as it stands.
    bool WriteElementBetrag(const char* pName, long long nValue);
    bool WriteElementDate(const char* pName, unsigned int nDate);
    bool WriteElementDatetime(const char* pName, unsigned int nTime);

    // Whether a start tag matching pName follows the read position. A tag matches when its text is
    // a case-insensitive prefix of pName. The read position does not move. No '<' left: last
    // error 7.
    bool ReadToElement(const char* pName);

    // The bytes (not trimmed, entities not decoded) of the first element matching pName whose next
    // tag is its end tag; false without error when that element has children. The read position
    // does not move. No '<' left: last error 7.
    bool ReadElement(const char* pName, std::string& sText);
    bool ReadElement(const char* pName, unsigned short& nValue);
    bool ReadElementBetrag(const char* pName, long long& nValue);
    bool ReadElementDatetime(const char* pName, unsigned int& nValue);

    // A date "d.m.yyyy" (one or two digits for day and month) as YYYYMMDD. Malformed: last
    // error 4; nDate then holds the part read so far.
    bool ReadElementDate(const char* pName, unsigned int& nDate);

protected:
    // A tag in the text: '<' at pOpen, '>' at pClose.
    struct STag
    {
        const char* pOpen = nullptr;
        const char* pClose = nullptr;
        const char* pText() const { return pOpen + 1; }
        size_t nTextLen() const { return static_cast<size_t>(pClose - pOpen - 1); }
    };
    enum class enScan
    {
        eFound,
        eNoOpen,  // no '<' left
        eNoClose, // a '<' without its '>'
    };
    enScan FindTag(const char* pFrom, STag& tag) const;
    const char* FindText(const char* pFrom, const std::string& sNeedle) const;
    void SetText(const char* pText, size_t nSize);
    void SetOwnedText(std::unique_ptr<char[]> pText, size_t nSize);
    bool NotInData(const char* pName);

    const char* m_pText = nullptr;
    const char* m_pTextEnd = nullptr;
    const char* m_pReadPos = nullptr;

private:
    std::unique_ptr<char[]> m_pOwnedText;
};

// Case-insensitive (ASCII) helpers of the XML readers.
bool XMLEqualNoCase(const char* a, const char* b, size_t n);
bool XMLEndsWithNoCase(const char* pText, size_t nLen, const char* pSuffix, size_t nSuffix);

/*
 * Exercises the XML reader and writer and the extended reader on small documents held in memory.
 * Each reader is opened on a byte buffer, or once on a file in an in-memory environment. It is
 * then queried with a chain of calls whose results depend on the read position the previous call
 * left behind; ResetOffset and SetOffset move that position. The tests also pin the error codes
 * and messages set on failure, and check that every call stays within the byte count it was given,
 * even on cut-off input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/foundation/testing/MemEnv.h"
#include "core/pdf/XMLSerializerEx.h"

namespace {

// Opens a reader on a copy of the text (with its NUL, as callers hand it in).
template <class TReader>
void OpenOn(TReader& reader, std::string& sText)
{
    ASSERT_TRUE(reader.OpenRead(reinterpret_cast<unsigned char*>(sText.data()), static_cast<unsigned>(sText.size() + 1)));
}

// The fixture holds a seller with a name, then a buyer without one, followed by a ship-to party
// that has one. It also has an ID with a schemeID attribute and two tax groups told apart by their
// category ID.
const char* kPartyListInvoice =
    "<?xml version=\"1.0\"?><!-- party list -->"
    "<rsm:Invoice><ram:SellerTradeParty><ram:ID>S1</ram:ID><ram:Name>Acme &amp; Co</ram:Name></ram:SellerTradeParty>"
    "<ram:BuyerTradeParty><ram:ID>B1</ram:ID></ram:BuyerTradeParty>"
    "<ram:ShipToTradeParty><ram:Name>Later Party</ram:Name></ram:ShipToTradeParty>"
    "<cbc:ID schemeID=\"0088\">4000001</cbc:ID>"
    "<ram:Tax><ram:Amount>19.00</ram:Amount><ram:Category><ram:ID>S</ram:ID></ram:Category></ram:Tax>"
    "<ram:Tax><ram:Amount>7.00</ram:Amount><ram:Category><ram:ID>AA</ram:ID></ram:Category></ram:Tax>"
    "</rsm:Invoice>";

} // namespace

TEST(CXMLSerializerTest, ReadsFlatElements)
{
    std::string sText = "<Doc><Name1>Anna</Name1><Parent><Child>x</Child></Parent><Ti>short</Ti>"
                        "<Datum>3.7.2024</Datum><Count>42</Count></Doc>";
    CXMLSerializer reader;
    OpenOn(reader, sText);
    std::string sValue;
    EXPECT_TRUE(reader.ReadElement("Name1", sValue));
    EXPECT_EQ(sValue, "Anna");
    // An element with children has no value, and that is not an error.
    EXPECT_FALSE(reader.ReadElement("Parent", sValue));
    EXPECT_EQ(reader.nLastError(), 0u);
    // A tag text that is a prefix of the name matches.
    EXPECT_TRUE(reader.ReadElement("Title", sValue));
    EXPECT_EQ(sValue, "short");
    unsigned short nCount = 0;
    EXPECT_TRUE(reader.ReadElement("Count", nCount));
    EXPECT_EQ(nCount, 42);
    EXPECT_TRUE(reader.ReadToElement("Datum"));
    EXPECT_FALSE(reader.ReadElement("Missing", sValue));
    // A missing element is an error with code 7, unlike the element with children above, which
    // fails with code 0.
    EXPECT_EQ(reader.nLastError(), 7u);
    EXPECT_STREQ(reader.sLastError(), "Tag:Missing nicht in den Daten");
}

TEST(CXMLSerializerTest, ReadsDates)
{
    struct Case
    {
        const char* pText;
        bool bOk;
        unsigned nDate;
    };
    const Case cases[] = {
        {"3.7.2024", true, 20240703}, {"03.07.24", true, 240703},    {"2024-07-03", false, 2024},
        {"", false, 0},               {"12.", false, 12},            {"1.123.2024", false, 123 * 100 + 1},
    };
    // A day.month.year text becomes year * 10000 + month * 100 + day, and a two-digit year is kept
    // as is (03.07.24 gives 240703). On failure nDate keeps what was parsed so far: 2024 from the
    // ISO form, 12 from "12." and 123 * 100 + 1 = 12301 for the three-digit month.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pText);
        std::string sText = std::string("<D>") + c.pText + "</D>";
        CXMLSerializer reader;
        OpenOn(reader, sText);
        unsigned nDate = 0;
        EXPECT_EQ(reader.ReadElementDate("D", nDate), c.bOk);
        EXPECT_EQ(nDate, c.nDate);
        if (!c.bOk)
        {
            // Every failed date sets code 4 and a message that quotes the raw text, empty or not.
            EXPECT_EQ(reader.nLastError(), 4u);
            EXPECT_EQ(std::string(reader.sLastError()), std::string("Datum ") + c.pText + " ung\xC3\xBCltig");
        }
    }
}

TEST(CXMLSerializerTest, NeverReadsPastTheGivenBytes)
{
    // No NUL at the end: the reader stops at the size it was given.
    std::string sText = "<A>1</A><B>2";
    CXMLSerializer reader;
    // The 8 bytes end right after </A>, so <B> lies outside the buffer and is not found even
    // though the string goes on.
    ASSERT_TRUE(reader.OpenRead(reinterpret_cast<unsigned char*>(sText.data()), 8));
    std::string sValue;
    EXPECT_TRUE(reader.ReadElement("A", sValue));
    EXPECT_FALSE(reader.ReadElement("B", sValue));
    std::string sCut = "<A>value";
    ASSERT_TRUE(reader.OpenRead(reinterpret_cast<unsigned char*>(sCut.data()), static_cast<unsigned>(sCut.size())));
    // An element whose end tag is not inside the buffer is not read.
    EXPECT_FALSE(reader.ReadElement("A", sValue));
}

TEST(CXMLSerializerTest, ReadsAWholeFile)
{
    CMemEnv env;
    const std::string sXML = "<My><Name>Erika</Name></My>";
    // The file lives in the in-memory environment. The reader is given the path and the
    // environment, and OpenRead then ReadData load the file before any element is read.
    ASSERT_EQ(env.WriteBytesToFile("/My.dat", std::span(reinterpret_cast<const uint8_t*>(sXML.data()), sXML.size())), 0);
    CXMLSerializer reader("/My.dat", &env);
    ASSERT_TRUE(reader.OpenRead());
    ASSERT_TRUE(reader.ReadData());
    std::string sValue;
    EXPECT_TRUE(reader.ReadElement("Name", sValue));
    EXPECT_EQ(sValue, "Erika");

    CXMLSerializer missing("/None.dat", &env);
    EXPECT_FALSE(missing.OpenRead());
    // A missing file already fails at OpenRead, with code 1.
    EXPECT_EQ(missing.nLastError(), 1u);
}

TEST(CXMLSerializerTest, WritesElementsIntoMemory)
{
    CXMLSerializer writer;
    ASSERT_TRUE(writer.OpenWrite(4096));
    ASSERT_TRUE(writer.WriteElement("Title", "Rechnung"));
    ASSERT_TRUE(writer.WriteElement("Count", static_cast<unsigned short>(7)));
    // Each element is followed by CR LF, and pData() with FileSize() give exactly the bytes
    // written so far.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(writer.pData()), writer.FileSize()),
              "<Title>Rechnung</Title>\r\n<Count>7</Count>\r\n");
}

TEST(CXMLSerializerExTest, FindsElementsByNameSuffixWithinTheirParent)
{
    std::string sText = kPartyListInvoice;
    CXMLSerializerEx reader;
    OpenOn(reader, sText);
    std::string sValue;
    // A name starting with ':' matches any prefix before it. sAktElement returns the matched tag
    // from after '<' up to and including '>'.
    ASSERT_TRUE(reader.ReadToElementLike(":SellerTradeParty", false, false));
    EXPECT_EQ(reader.sAktElement(), "ram:SellerTradeParty>");
    ASSERT_TRUE(reader.ReadElementValueLike(":Name", sValue));
    // The value comes back raw; entities such as &amp; are not decoded.
    EXPECT_EQ(sValue, "Acme &amp; Co");

    // The buyer has no name: the scope ends at its end tag instead of reading a later party's name.
    ASSERT_TRUE(reader.ReadToElementLike(":BuyerTradeParty", false, false));
    EXPECT_FALSE(reader.ReadElementValueLike(":Name", sValue));
    // This miss leaves the error code at 0, so an absent optional child is not reported as a
    // failure.
    EXPECT_EQ(reader.nLastError(), 0u);

    reader.ResetOffset();
    ASSERT_TRUE(reader.ReadToElementLike("cbc:ID", false, false));
    EXPECT_EQ(reader.sAktElement(), "cbc:ID>");
    // ReadAttribute reads from the element where the last ReadToElementLike stopped.
    ASSERT_TRUE(reader.ReadAttribute("schemeID", sValue));
    EXPECT_EQ(sValue, "0088");

    reader.ResetOffset();
    // ReadToElementEnd looks for the named end tag; an unknown one fails with code 7, like a
    // missing element.
    EXPECT_TRUE(reader.ReadToElementEnd("ram:BuyerTradeParty"));
    EXPECT_FALSE(reader.ReadToElementEnd("ram:Nowhere"));
    EXPECT_EQ(reader.nLastError(), 7u);
}

TEST(CXMLSerializerExTest, SelectsAGroupBySchemeCode)
{
    std::string sText = kPartyListInvoice;
    CXMLSerializerEx reader;
    OpenOn(reader, sText);
    std::string sValue;
    // After the space, the second argument names the child holding the code, here Category with ID
    // AA. Of the two :Tax groups only the second qualifies, so 7.00 is read, not 19.00.
    ASSERT_TRUE(reader.ReadElementScheme(":Tax", ":Amount Category=AA", sValue));
    EXPECT_EQ(sValue, "7.00");
    reader.ResetOffset();
    // Without a Name=Code condition the call fails with code 7 even though :Amount exists; an
    // unknown code fails as well.
    EXPECT_FALSE(reader.ReadElementScheme(":Tax", ":Amount", sValue));
    EXPECT_EQ(reader.nLastError(), 7u);
    reader.ResetOffset();
    EXPECT_FALSE(reader.ReadElementScheme(":Tax", ":Amount Category=ZZ", sValue));
}

TEST(CXMLSerializerExTest, CopiesElementsIntoSubReadersOneAfterTheOther)
{
    // Adjacent elements: the position behind the first must not skip the second.
    std::string sText = "<r><a:Item n=\"1\"><a:V>1</a:V></a:Item><a:Item><a:V>2</a:V></a:Item></r>";
    CXMLSerializerEx reader;
    OpenOn(reader, sText);
    CXMLSerializerEx item;
    const char* pNext = nullptr;
    std::string sValue;
    // The match text may include an attribute. The element is copied into item, and pNext is set
    // just behind it for the next search.
    ASSERT_TRUE(reader.ReadElementLike("a:Item n=\"1\"", item, &pNext));
    ASSERT_TRUE(item.ReadElementValueLike(":V", sValue));
    EXPECT_EQ(sValue, "1");
    reader.SetOffset(pNext);
    ASSERT_TRUE(reader.ReadElementLike(":Item", item, &pNext));
    ASSERT_TRUE(item.ReadElementValueLike(":V", sValue));
    EXPECT_EQ(sValue, "2");
    reader.SetOffset(pNext);
    // After the last item, no further :Item is found.
    EXPECT_FALSE(reader.ReadElementLike(":Item", item, &pNext));
}

TEST(CXMLSerializerExTest, WalksElementByElement)
{
    std::string sText = "<a><b>1</b></a>";
    CXMLSerializerEx reader;
    OpenOn(reader, sText);
    std::string sTag;
    std::string sValue;
    bool bNoValue = false;
    // Each call returns the next tag in document order. A start tag with children sets bNoValue, a
    // leaf returns its value and consumes its own end tag, and the parent's end tag comes back
    // with a leading '/'.
    ASSERT_TRUE(reader.ReadElementLikeRekursiv(sTag, sValue, bNoValue));
    EXPECT_EQ(sTag, "a");
    EXPECT_TRUE(bNoValue);
    ASSERT_TRUE(reader.ReadElementLikeRekursiv(sTag, sValue, bNoValue));
    EXPECT_EQ(sTag, "b");
    EXPECT_FALSE(bNoValue);
    EXPECT_EQ(sValue, "1");
    ASSERT_TRUE(reader.ReadElementLikeRekursiv(sTag, sValue, bNoValue));
    EXPECT_EQ(sTag, "/a");
    EXPECT_TRUE(bNoValue);
    // Once the last tag has been read, the call fails and sets this message.
    EXPECT_FALSE(reader.ReadElementLikeRekursiv(sTag, sValue, bNoValue));
    EXPECT_STREQ(reader.sLastError(), "ReadElementLikeRekursiv Start nicht gefunden");
}

TEST(CXMLSerializerExTest, CutTextsAreReadWithinTheirBytes)
{
    // Every prefix of a valid text, handed in without a NUL: each reader stays inside the bytes.
    const std::string sFull = kPartyListInvoice;
    // Each prefix is copied into a vector of exactly nCut bytes with no terminator, so any read
    // past the end leaves the allocation. Only OpenRead's success is asserted; the other calls
    // just have to return.
    for (size_t nCut = 1; nCut <= sFull.size(); ++nCut)
    {
        SCOPED_TRACE(nCut);
        std::vector<uint8_t> bytes(sFull.begin(), sFull.begin() + static_cast<long>(nCut));
        CXMLSerializerEx reader;
        ASSERT_TRUE(reader.OpenRead(bytes.data(), static_cast<uint32_t>(bytes.size())));
        std::string sValue;
        std::string sTag;
        bool bNoValue = false;
        reader.ReadElementScheme(":Tax", ":Amount Category=AA", sValue);
        reader.ResetOffset();
        if (reader.ReadToElementLike(":SellerTradeParty", false, false))
            reader.ReadElementValueLike(":Name", sValue);
        reader.ReadAttribute("schemeID", sValue);
        reader.ResetOffset();
        CXMLSerializerEx item;
        const char* pNext = nullptr;
        reader.ReadElementLike(":Tax", item, &pNext);
        reader.ResetOffset();
        // The walk is capped at 50 steps, so a walk that stops advancing on cut input cannot loop
        // forever.
        for (int i = 0; i < 50 && reader.ReadElementLikeRekursiv(sTag, sValue, bNoValue); ++i)
        {
        }
        reader.ReadElement("ram:Amount", sValue);
        reader.ReadToElementEnd("rsm:Invoice");
    }
}

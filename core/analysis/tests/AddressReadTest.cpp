/*
 * Tests CAnalyzerAddress::Read on synthetic pages. Each test lays out address lines word by word
 * and starts the read at one word: the postcode when reading upwards, or the first word when
 * reading along a line. It then checks the resulting fields, rectangle, read mode, type and level.
 * The last test calls the small steps of reading directly: name setting, house number repair,
 * separators, country letters, and moving a name into the street.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/AnalyzerAddress.h"
#include "core/analysis/tests/AddressFixtures.h"
#include "core/analysis/tests/PageFixtures.h"

namespace {

// Lines of words 45 px apart starting at base line y, each line's words from x.
int AddAddressLines(CTestPage& page, int x, int y, const std::vector<std::vector<const char*>>& aLines) {
    for (const auto& aWords : aLines) {
        page.Line(x, y, aWords);
        y += 45;
    }
    return y;
}

// Index of the first word whose text matches exactly, or -1 if none matches; Read takes this index
// as its start word.
int IndexOfText(CTestPage& page, const char* szText) {
    for (int i = 0; i < page.m_nLastWord; ++i)
        if (std::string(page.m_pWords[static_cast<size_t>(i)].sText.c_str()) == szText)
            return i;
    return -1;
}

// The seven fields compared by ExpectAddress; an empty string means the field must stay empty.
struct Expected {
    const char* szName1;
    const char* szName2;
    const char* szStreet;
    const char* szHaus;
    const char* szPLZ;
    const char* szOrt;
    const char* szLand;
};

void ExpectAddress(const CAnalyzerAddress& a, const Expected& e) {
    EXPECT_STREQ(a.sName1.c_str(), e.szName1);
    EXPECT_STREQ(a.sName2.c_str(), e.szName2);
    EXPECT_STREQ(a.sStrassenname.c_str(), e.szStreet);
    EXPECT_STREQ(a.sHausnummer.c_str(), e.szHaus);
    EXPECT_STREQ(a.sPLZ.c_str(), e.szPLZ);
    EXPECT_STREQ(a.sOrt.c_str(), e.szOrt);
    EXPECT_STREQ(a.sLand.c_str(), e.szLand);
}

// Each test reads into a fresh address tied to the fake collector and the empty postcode table.
class AddressReadTest : public ::testing::Test {
protected:
    CTestPLZTable plz;
    CFakeAddressCollector doc;
    CTestPage page;

    CAnalyzerAddress NewAddress() {
        CAnalyzerAddress a(nullptr, &doc);
        a.pPLZStamm = plz.get();
        return a;
    }
};

// There are four lines from y 500, read upwards from the postcode. The first line becomes name 1
// and the contact line name 2. The rectangle runs from 470 (30 above the first base line) down to
// the last base line at 635. All 4+4+2+2 = 12 words are collected.
TEST_F(AddressReadTest, WindowAddressReadUpwardsFromThePostcode) {
    AddAddressLines(page, 200, 500, {{"Müller", "&", "Söhne", "GmbH"}, {"z.", "Hd.", "Frau", "Schäfer"}, {"Hauptstraße", "5"},
                              {"12345", "Berlin"}});
    CAnalyzerAddress a = NewAddress();
    ASSERT_TRUE(a.Read(IndexOfText(page, "12345"), &page, true));
    ExpectAddress(a, {"Müller & Söhne GmbH", "z. Hd. Frau Schäfer", "Hauptstraße", "5", "12345", "Berlin", ""});
    EXPECT_STREQ(a.sStrasse.c_str(), "Hauptstraße 5");
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.rect.left, 200);
    EXPECT_EQ(a.rect.top, 470);
    EXPECT_EQ(a.rect.bottom, 635);
    EXPECT_EQ(a.aWords.size(), 12u);
}

// A sender line at 455 sits one line step above the address starting at 500, and it must not
// become a name; only name 1, name 2 and the town are checked.
TEST_F(AddressReadTest, SenderLineRightAboveTheWindowAddressIsNoName) {
    struct Case {
        std::vector<const char*> aNames;
        const char* szName1;
        const char* szName2;
    } aCases[] = {{{"Jürgen Weiß"}, "Jürgen Weiß", ""}, {{"Firma", "Beispiel AG", "z. Hd. Frau Roth"}, "Firma", "Beispiel AG"}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName1);
        CTestPage letter;
        letter.Line(200, 455, {"Muster", "GmbH", "·", "Hauptstraße", "5", "·", "12345", "Berlin"});
        std::vector<std::vector<const char*>> aLines;
        for (const char* szName : c.aNames)
            aLines.push_back({szName});
        aLines.push_back({"Schloßallee", "3"});
        aLines.push_back({"50667", "Köln"});
        AddAddressLines(letter, 200, 500, aLines);
        CAnalyzerAddress a = NewAddress();
        ASSERT_TRUE(a.Read(IndexOfText(letter, "50667"), &letter, true));
        EXPECT_STREQ(a.sName1.c_str(), c.szName1);
        EXPECT_STREQ(a.sName2.c_str(), c.szName2);
        EXPECT_STREQ(a.sOrt.c_str(), "Köln");
    }
}

// Up to three name lines above the street are read; a fourth makes the read fail and leaves level
// 0.
TEST_F(AddressReadTest, NameLinesAboveTheStreet) {
    struct Case {
        int nNames;
        bool bRead;
        const char* szName1;
    } aCases[] = {{1, true, "Erste"}, {2, true, "Erste"}, {3, true, "Erste"}, {4, false, ""}};
    const char* aNames[] = {"Erste", "Zweite", "Dritte", "Vierte"};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nNames);
        CTestPage letter;
        std::vector<std::vector<const char*>> aLines;
        for (int i = 0; i < c.nNames; ++i)
            aLines.push_back({aNames[i], "Zeile"});
        aLines.push_back({"Hauptstraße", "5"});
        aLines.push_back({"12345", "Berlin"});
        AddAddressLines(letter, 200, 500, aLines);
        CAnalyzerAddress a = NewAddress();
        EXPECT_EQ(a.Read(IndexOfText(letter, "12345"), &letter, true), c.bRead);
        if (c.bRead)
            EXPECT_EQ(std::string(a.sName1.c_str()), std::string(c.szName1) + " Zeile");
        else
            EXPECT_EQ(a.nLevel, 0);
    }
}

// Street, house number and postcode share one line under a single name line, and the read is
// expected to use mode 2. D-12345 gives the country D, while in 12D-80331 the D stays with the
// house number and no country is set. A lone D before the postcode also becomes the country.
TEST_F(AddressReadTest, StreetAndPostcodeOnOneLine) {
    struct Case {
        std::vector<const char*> aLine;
        const char* szStart;
        Expected e;
    } aCases[] = {
        {{"Hauptstr.", "5", "D-12345", "Berlin"}, "D-12345", {"Muster GmbH", "", "Hauptstr.", "5", "D-12345", "Berlin", "D"}},
        {{"Hauptstr.", "5,12345", "Berlin"}, "5,12345", {"Muster GmbH", "", "Hauptstr.", "5", "12345", "Berlin", ""}},
        // cut by characters: "½" is one byte in the upper-case copy and two in the text
        {{"Hauptstr.", "5½,12345", "Berlin"}, "5½,12345", {"Muster GmbH", "", "Hauptstr.", "5½", "12345", "Berlin", ""}},
        {{"Hauptstr.", "12D-80331", "München"}, "12D-80331", {"Muster GmbH", "", "Hauptstr.", "12D", "80331", "München", ""}},
        {{"Hauptstr.", "12A", "12345", "Berlin"}, "12345", {"Muster GmbH", "", "Hauptstr.", "12A", "12345", "Berlin", ""}},
        {{"Hauptstr.", "5", "D", "12345", "Berlin"}, "12345", {"Muster GmbH", "", "Hauptstr.", "5", "12345", "Berlin", "D"}},
        {{"Große", "Str.", "7", "-", "12345", "Köln"}, "12345", {"Muster GmbH", "", "Große Str.", "7", "12345", "Köln", ""}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szStart);
        CTestPage letter;
        AddAddressLines(letter, 200, 500, {{"Muster", "GmbH"}, c.aLine});
        CAnalyzerAddress a = NewAddress();
        ASSERT_TRUE(a.Read(IndexOfText(letter, c.szStart), &letter, true));
        ExpectAddress(a, c.e);
        EXPECT_EQ(a.nReadMode, 2);
        EXPECT_TRUE(a.IsValid());
    }
}

// Read with false starts at word 0 and reads along the line, with separators ·, -, commas or none
// at all; a house number split over two words comes out as "12 a".
TEST_F(AddressReadTest, OneLineSenderLineReadAlongItsLine) {
    struct Case {
        std::vector<const char*> aLine;
        Expected e;
    } aCases[] = {
        {{"Muster", "GmbH", "·", "Hauptstraße", "5", "·", "12345", "Berlin"},
         {"Muster GmbH", "", "Hauptstraße", "5", "12345", "Berlin", ""}},
        {{"Anna", "Schäfer", "-", "Am", "Markt", "3", "-", "D-50667", "Köln"},
         {"Anna Schäfer", "", "Am Markt", "3", "D-50667", "Köln", "D"}},
        {{"Weber", "GmbH", "&", "Co.", "KG,", "Lindenweg", "12", "a,", "80331", "München"},
         {"Weber GmbH & Co. KG", "", "Lindenweg", "12 a", "80331", "München", ""}},
        {{"Bäckerei", "Sonne", "Im", "Winkel", "4", "12345", "Berlin"},
         {"Bäckerei Sonne", "", "Im Winkel", "4", "12345", "Berlin", ""}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.e.szName1);
        CTestPage letter;
        letter.Line(200, 400, c.aLine);
        CAnalyzerAddress a = NewAddress();
        ASSERT_TRUE(a.Read(0, &letter, false));
        ExpectAddress(a, c.e);
        EXPECT_TRUE(a.bLine);
        EXPECT_TRUE(a.IsValid());
        a.BuildNew();  // the rebuild from the word list keeps a line read right
        ExpectAddress(a, c.e);
        EXPECT_TRUE(a.IsValid());
    }
}

TEST_F(AddressReadTest, ReadsThatFail) {
    struct Case {
        const char* szWhat;
        std::vector<std::vector<const char*>> aLines;
        const char* szStart;
        // False means the read goes along the line from the start word instead of upwards from a
        // postcode.
        bool bFromPLZ;
    } aCases[] = {
        {"no town", {{"Muster", "GmbH"}, {"Hauptstraße", "5"}, {"12345"}}, "12345", true},
        {"top-down without postcode", {{"Muster", "GmbH", "Hauptstraße", "5"}, {"12345", "Berlin"}}, "Muster", false},
        {"postcode ends the line", {{"Muster", "GmbH", "Hauptstraße", "5", "12345"}}, "Muster", false},
        {"no names anywhere", {{"Hauptstraße", "5"}, {"12345", "Berlin"}}, "12345", true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        CTestPage letter;
        AddAddressLines(letter, 200, 500, c.aLines);
        CAnalyzerAddress a = NewAddress();
        EXPECT_FALSE(a.Read(IndexOfText(letter, c.szStart), &letter, c.bFromPLZ));
        EXPECT_LE(a.nLevel, 0);
    }
}

TEST_F(AddressReadTest, NamesLeftOfTheAddress) {
    // The names stand in a column left of street and town, from the street's line down.
    page.Line(100, 530, {"Muster", "GmbH"});
    page.Line(600, 530, {"Hauptstraße", "5"});
    page.Line(100, 575, {"Abteilung", "Einkauf"});
    page.Line(600, 575, {"12345", "Berlin"});
    CAnalyzerAddress a = NewAddress();
    ASSERT_TRUE(a.Read(IndexOfText(page, "12345"), &page, true));
    // This layout, with names in a column left of street and town, is expected to give read mode
    // 5.
    EXPECT_EQ(a.nReadMode, 5);
    EXPECT_STREQ(a.sName1.c_str(), "Muster GmbH");
    EXPECT_STREQ(a.sName2.c_str(), "Abteilung Einkauf");
    EXPECT_STREQ(a.sStrassenname.c_str(), "Hauptstraße");
    EXPECT_STREQ(a.sOrt.c_str(), "Berlin");
}

TEST_F(AddressReadTest, AddressOwnWordsAreNoNamesBelow) {
    // A letterhead: the name at the left, street and town right-aligned at the right, the town's line
    // the widest, so its postcode stands at the address's left edge.
    page.Line(100, 530, {"Muster", "GmbH"});
    page.Line(660, 530, {"Hauptstraße", "5"});
    page.Line(600, 575, {"12345", "Berlin"});
    CAnalyzerAddress a = NewAddress();
    ASSERT_TRUE(a.Read(IndexOfText(page, "12345"), &page, true));
    EXPECT_STREQ(a.sName1.c_str(), "Muster GmbH");
    // The town line belongs to the address itself, so it must not become a second name.
    EXPECT_STREQ(a.sName2.c_str(), "");
    EXPECT_STREQ(a.sPLZ.c_str(), "12345");
}

// A label at x 100, left of the address, sets the delivery type and keyword level -10. It stays
// out of name 1, and the typed address counts as recipient.
TEST_F(AddressReadTest, LabelLeftOfTheAddressSetsTheType) {
    page.Line(100, 500, {"Lieferadresse:"});
    page.Line(500, 500, {"Lager", "Süd"});
    page.Line(500, 545, {"Industriestraße", "7"});
    page.Line(500, 590, {"12345", "Berlin"});
    CAnalyzerAddress a = NewAddress();
    ASSERT_TRUE(a.Read(IndexOfText(page, "12345"), &page, true));
    EXPECT_EQ(a.nType, CAnalyzerAddress::eLieferadresse);
    EXPECT_EQ(a.nLevelKeyword, -10);
    EXPECT_STREQ(a.sName1.c_str(), "Lager Süd");
    EXPECT_TRUE(a.IsEmpfaenger());
}

}  // namespace

namespace {

TEST(AddressReadStepsTest, SmallStepsOfTheReading) {
    CTestPage page;
    page.Line(100, 100, {"Muster", "GmbH", "|", "D-", "I"});
    CAnalyzerAddress a;
    for (int i = 0; i < 3; ++i) {
        a.SetPosition(&page.m_pWords[static_cast<size_t>(i)]);
        a.aWords.push_back(&page.m_pWords[static_cast<size_t>(i)]);
    }
    a.SetName1(2);
    EXPECT_STREQ(a.sName1.c_str(), "Muster GmbH");
    EXPECT_EQ(a.rect, (CRect{100, 70, page.m_pWords[2].rect.right, 100}));

    CString sHaus;
    EXPECT_TRUE(CAnalyzerAddress::IsHausnummerRepair(&page.m_pWords[4], &sHaus));
    EXPECT_STREQ(sHaus.c_str(), "1");
    EXPECT_FALSE(CAnalyzerAddress::IsHausnummerRepair(&page.m_pWords[1], &sHaus));
    char cSep = 0;
    EXPECT_EQ(CAnalyzerAddress::IsTrennerMax(&page.m_pWords[3], cSep), 3);
    EXPECT_EQ(cSep, '-');
    EXPECT_EQ(CAnalyzerAddress::AnalyzeWordTrenner(&page.m_pWords[3]), 0);  // "-" is of the second set only

    // CheckLKZ gets a pointer to the last character of a part and its length. With the pointer on
    // H and length 2, CH is taken as country letters and the length drops to 0. With the pointer
    // on the space and length 3, the call fails.
    const char* szPart = "CH 8000";
    const char* pLast = szPart + 1;
    int nLength = 2;
    EXPECT_TRUE(a.CheckLKZ(&pLast, nLength));
    EXPECT_STREQ(a.sLand.c_str(), "CH");
    EXPECT_EQ(nLength, 0);
    nLength = 3;
    pLast = szPart + 2;
    EXPECT_FALSE(a.CheckLKZ(&pLast, nLength));

    // With name 2 as the current component, MoveNameToStrasse moves its text into the street name
    // and empties name 2.
    a.sName2 = "Hauptstr. 5";
    a.nAktKomp = CAnalyzerAddress::eName2;
    a.MoveNameToStrasse();
    EXPECT_STREQ(a.sStrassenname.c_str(), "Hauptstr. 5");
    EXPECT_TRUE(a.sName2.IsEmpty());
}

}  // namespace

/*
 * Tests CXMLAdresse, which keeps one address as a My.dat file of one element per line in a folder,
 * reached here through an in-memory CMemEnv. Each fixture test writes the file itself or through
 * AddOrUpdate, then builds a fresh CXMLAdresse over the same environment, so every read sees only
 * what lies in the file. The tests cover a missing file, escaping on write and unescaping on read,
 * the backup kept on a second write, files without escapes and a missing element. Free tests check
 * XMLEscape and XMLUnescape, IBAN matching and the fuzzy comparison behind IsEqual.
 */
#include "core/store/XMLAdresse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/foundation/FuzzyMatch.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

constexpr char kFolder[] = "/data";
// The path the tests expect for folder kFolder: Put writes it and the write tests compare against
// it.
constexpr char kAddressFilePath[] = "/data/My.dat";

// An own address with the characters that need escaping, umlauts and an IBAN in groups.
const char* const kTexte[CXMLAdresse::eTexts] = {
    "M\xC3\xBCller & S\xC3\xB6hne", "<Werkstatt>", "\"\xC3\x96\" 'n'", "DE", "80331", "M\xC3\xBCnchen",
    "Stra\xC3\x9F" "e 1", "a&b@x.de", "089 1", "K1", "DE89 3704 0044 0532 0130 00", ""};

// Written independently (Python's xml.sax.saxutils.escape with &quot; and &apos;).
const char kEscapedFile[] =
    "<Type>3</Type>\r\n"
    "<Name1>M\xC3\xBCller &amp; S\xC3\xB6hne</Name1>\r\n"
    "<Name2>&lt;Werkstatt&gt;</Name2>\r\n"
    "<Name3>&quot;\xC3\x96&quot; &apos;n&apos;</Name3>\r\n"
    "<Land>DE</Land>\r\n"
    "<PLZ>80331</PLZ>\r\n"
    "<Ort>M\xC3\xBCnchen</Ort>\r\n"
    "<Strasse>Stra\xC3\x9F" "e 1</Strasse>\r\n"
    "<Email>a&amp;b@x.de</Email>\r\n"
    "<Telefon>089 1</Telefon>\r\n"
    "<KundenNr>K1</KundenNr>\r\n"
    "<Bankverbindung>DE89 3704 0044 0532 0130 00</Bankverbindung>\r\n"
    "<Website></Website>\r\n";

// An older file, written without escapes.
const char kPlainFile[] =
    "<Type>0</Type>\r\n<Name1>Anna Meier</Name1>\r\n<Name2></Name2>\r\n<Name3></Name3>\r\n<Land>D</Land>\r\n"
    "<PLZ>10115</PLZ>\r\n<Ort>Berlin</Ort>\r\n<Strasse>Hauptstr. 1</Strasse>\r\n<Email>anna@x.de</Email>\r\n"
    "<Telefon>030 123</Telefon>\r\n<KundenNr></KundenNr>\r\n<Bankverbindung>DE02120300000000202051</Bankverbindung>\r\n"
    "<Website>x.de</Website>\r\n";

class XMLAdresseTest : public ::testing::Test {
protected:
    // Each test gets a new in-memory environment, so the folder is created first; a failed assert
    // here ends the test before any file is touched.
    void SetUp() override { ASSERT_EQ(m_env.CreateDir(kFolder), kEnvOk); }
    void Put(const std::string& sContent) {
        ASSERT_EQ(m_env.WriteBytesToFile(kAddressFilePath, std::vector<uint8_t>(sContent.begin(), sContent.end())), kEnvOk);
    }
    // A new object on every call, so a read after AddOrUpdate cannot come from state the writing
    // object still holds.
    std::unique_ptr<CXMLAdresse> Adresse() { return std::make_unique<CXMLAdresse>(kFolder, &m_env); }
    CMemEnv m_env;
};

TEST_F(XMLAdresseTest, MissingFileIsNoError) {
    auto own = Adresse();
    EXPECT_FALSE(own->GetEigene());
    EXPECT_FALSE(own->Load());
    ReturnAdressRow row{};
    // Set to a non-zero value so that the check below proves Get resets it when there is no file.
    row.AccessKey = 5;
    EXPECT_EQ(own->Get(0, &row), nullptr);
    EXPECT_EQ(row.AccessKey, 0);
    // A missing file makes every read fail but is not recorded as an error.
    EXPECT_EQ(own->nLastError(), eNoError);
}

TEST_F(XMLAdresseTest, WritesEscapedValuesAndReadsThemBack) {
    ASSERT_TRUE(Adresse()->AddOrUpdate(3, kTexte));
    // Compared byte for byte, so escaping, element order and the CRLF line ends are all checked at
    // once.
    EXPECT_EQ(m_env.sFileContent(kAddressFilePath), kEscapedFile);

    auto own = Adresse();
    ASSERT_TRUE(own->GetEigene());
    EXPECT_EQ(own->nType, 3);
    for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) EXPECT_EQ(own->sText[i], kTexte[i]) << i;

    // The host's record: umlauts count as one character each.
    ReturnAdressRow row{};
    char* pTexte = Adresse()->Get(0, &row);
    ASSERT_NE(pTexte, nullptr);
    EXPECT_EQ(row.AccessKey, 0);
    EXPECT_EQ(row.Type, 3);
    // Characters, not bytes: "Müller & Söhne" is 16 bytes in UTF-8 (ü and ö take two each) but 14
    // characters; "<Werkstatt>" is 11.
    EXPECT_EQ(row.nLen[CXMLAdresse::eName1], 14);
    EXPECT_EQ(row.nLen[CXMLAdresse::eName2], 11);
    // The first 18 bytes are Name1's 16 bytes followed by the first two of Name2, so the texts lie
    // back to back, unescaped and without separators.
    EXPECT_EQ(std::string(pTexte, 18), "M\xC3\xBCller & S\xC3\xB6hne<W");
    // The buffer from Get belongs to the caller and is released with free.
    std::free(pTexte);
}

TEST_F(XMLAdresseTest, SecondWriteKeepsTheFirstAsBackup) {
    ASSERT_TRUE(Adresse()->AddOrUpdate(3, kTexte));
    ASSERT_TRUE(Adresse()->AddOrUpdate(4, kTexte));
    // The backup holds exactly what the first write produced, before the second write replaced the
    // file.
    EXPECT_EQ(m_env.sFileContent(std::string(kAddressFilePath) + ".bak"), kEscapedFile);
}

TEST_F(XMLAdresseTest, FileWithoutEscapesReadsAsBefore) {
    Put(kPlainFile);
    auto own = Adresse();
    ASSERT_TRUE(own->Load());
    EXPECT_EQ(own->sText[CXMLAdresse::eName1], "Anna Meier");
    EXPECT_EQ(own->sText[CXMLAdresse::eStrasse], "Hauptstr. 1");
    EXPECT_EQ(own->sText[CXMLAdresse::eWebsite], "x.de");
}

TEST_F(XMLAdresseTest, MissingElementFailsTheRead) {
    std::string sContent = kPlainFile;
    // Cuts from "<Website>" to the end, so only the last element is missing.
    sContent.erase(sContent.find("<Website>"));
    Put(sContent);
    auto own = Adresse();
    EXPECT_FALSE(own->GetEigene());
    // Each entry point reports its own message for the same broken file.
    EXPECT_STREQ(own->sLastError(), "Get ReadData failed");
    auto loader = Adresse();
    EXPECT_FALSE(loader->Load());
    EXPECT_STREQ(loader->sLastError(), "Load LoadFromStream failed");
}

TEST(XMLEscapeTest, EntitiesBothWays) {
    EXPECT_EQ(XMLEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(XMLUnescape("a&lt;b&gt;&amp;&quot;c&apos;"), "a<b>&\"c'");
    // Unknown or cut entities and a lone ampersand stay as they are.
    EXPECT_EQ(XMLUnescape("&nbsp; & &am"), "&nbsp; & &am");
    // Unescaping makes a single pass: "&amp;lt;" yields "&lt;", not "<".
    EXPECT_EQ(XMLUnescape("&amp;lt;"), "&lt;");
}

TEST(OwnIBANTest, Cases) {
    // 22 characters of IBAN and 17 letters, so the text is exactly as long as the compared prefix.
    const std::string s40 = "DE89370400440532013000ABCDEFGHIJKLMNOPQ";  // 39 characters
    struct {
        const char* szOwn;
        std::string sList;
        bool bOwn;
    } cases[] = {
        {"DE02120300000000202051;DE89370400440532013000", "AT611904300234573201;DE89370400440532013000", true},
        {"DE89370400440532013000", "AT611904300234573201", false},
        // Empty parts occur in every text: they never make an IBAN the user's own.
        {"DE89370400440532013000", "AT611904300234573201;;", false},
        {"DE89370400440532013000", ";", false},
        {"DE89370400440532013000", "", false},
        {"", "DE89370400440532013000", false},
        // Blanks and case do not count.
        {"DE89 3704 0044 0532 0130 00", "de89370400440532013000", true},
        {"DE89370400440532013000", "DE89 3704 0044 0532 0130 00", true},
        // A part is compared on its first 39 characters.
        {s40.c_str(), s40 + "XYZ", true},
        {"DE89370400440532013000ABCDEFGHIJKLMNOP", s40, false},
    };
    // Each case runs through the member and through the free helper, which take the list first and
    // the own text second; both must agree.
    for (const auto& c : cases) {
        // An empty folder: this test reads no file and only sets the text directly.
        CXMLAdresse own("");
        own.sText[CXMLAdresse::eBankverbindung] = c.szOwn;
        EXPECT_EQ(own.IsOwnIBAN(c.sList.c_str()), c.bOwn) << c.szOwn << " / " << c.sList;
        EXPECT_EQ(HelperMatchIBAN(c.sList.c_str(), c.szOwn), c.bOwn);
    }
}

TEST(OwnAddressTest, TownScoreDecidesWithoutSamePostcode) {
    CXMLAdresse own("");
    own.sText[CXMLAdresse::eName1] = "Heinrich Zimmermann";
    own.sText[CXMLAdresse::ePLZ] = "67059";
    own.sText[CXMLAdresse::eStrasse] = "Bahnhofstrasse 10";
    // Name score 90 (one stray word), street score 78.
    const char* pEnd = nullptr;
    // These asserts pin the helper scores that the case table depends on, so a change in scoring
    // fails here and not in a puzzling case below.
    ASSERT_EQ(nFindFuzzyMatch("Ludwigshafen am Rhein", "Ludwigshafen am Rhxin", pEnd), 95);
    ASSERT_EQ(nFindFuzzyMatch("Heidelbery", "Heidelberg", pEnd), 90);
    ASSERT_EQ(HelperNameMatch("Heinrich Zimmermann", "", "", "Heinrich Zimmermann Ab", nullptr, nullptr), 90);
    ASSERT_EQ(nFuzzyMatchBlanks("Bahnhofstrasse 10", "Bahnhofstrasse"), 78);
    struct {
        const char* szOwnOrt;
        const char* szOrt;
        const char* szPLZ;
        bool bOwn;
    } cases[] = {
        {"Ludwigshafen am Rhein", "Ludwigshafen am Rhxin", "67000", true},  // town score 95
        {"Heidelberg", "Heidelbery", "67000", false},                        // town score 90
        {"Heidelberg", "Heidelbery", "67059", true},                         // same postcode
    };
    // With different postcodes a town score of 95 is accepted and 90 is not; the same postcode
    // accepts the town at 90.
    for (const auto& c : cases) {
        own.sText[CXMLAdresse::eOrt] = c.szOwnOrt;
        SAdressMatch found;
        found.sName1 = "Heinrich Zimmermann Ab";
        found.sStrassenname = "Bahnhofstrasse";
        found.sPLZ = c.szPLZ;
        found.sOrt = c.szOrt;
        EXPECT_EQ(own.IsEqual(found), c.bOwn) << c.szOrt << " " << c.szPLZ;
    }
    // A weaker street fails even with the same postcode.
    SAdressMatch other;
    other.sName1 = "Heinrich Zimmermann";
    other.sStrassenname = "Lindenweg";
    other.sPLZ = "67059";
    // "Lindenweg" against "Bahnhofstrasse 10" fails although name and postcode match exactly.
    EXPECT_FALSE(own.IsEqual(other));
}

}  // namespace

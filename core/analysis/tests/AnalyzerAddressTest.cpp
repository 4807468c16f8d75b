/*
 * Tests the checks and repairs of CAnalyzerAddress on addresses filled field by field instead of
 * read from a page. SetValidLevelRepair is expected to repair street, town and company form and to
 * build a level from the fields and the postcode table. It should also reject blacklisted or own
 * addresses and take master-data keys from the fake collector. Further tests cover keyword typing
 * of name lines, name trimming, company-form repair, FindBest, SEPA creditor names, and what
 * copying and assignment keep.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/analysis/AnalyzerAddress.h"
#include "core/analysis/tests/AddressFixtures.h"
#include "core/foundation/testing/Utf8Check.h"

namespace {

struct Fields {
    const char* szName1;
    const char* szStreet;
    const char* szHaus;
    const char* szPLZ;
    const char* szOrt;
};

class AnalyzerAddressTest : public ::testing::Test {
protected:
    CTestPLZTable plz;
    CFakeAddressCollector doc;

    // Sets bLine to false so the address is not treated as read along one line; tests that need
    // postcode records swap in their own table.
    CAnalyzerAddress Make(const Fields& f) {
        CAnalyzerAddress a(nullptr, &doc);
        a.pPLZStamm = plz.get();
        a.sName1 = f.szName1;
        a.sStrassenname = f.szStreet;
        a.sHausnummer = f.szHaus;
        a.sPLZ = f.szPLZ;
        a.sOrt = f.szOrt;
        a.bLine = false;
        return a;
    }
};

TEST_F(AnalyzerAddressTest, ValidLevelOfACompleteAddress) {
    CAnalyzerAddress a = Make({"Muster GmbH", "Hauptstraße", "5", "12345", "Berlin"});
    EXPECT_TRUE(a.SetValidLevelRepair(true));
    // street 10, postcode 10, town 10, name 10, house number 5
    EXPECT_EQ(a.nLevel, 45);
    EXPECT_STREQ(a.sStrasse.c_str(), "Hauptstraße 5");
    EXPECT_EQ(a.nLevelCompany, 5);  // the form stands inside the name
    EXPECT_EQ(a.nLevelKeyword, 5);
    EXPECT_TRUE(a.IsValid());
    // Exactly one master search runs per validation; it finds nothing because sMasterName1 is
    // empty.
    EXPECT_EQ(doc.nSearches, 1);
}

// With the table, a matching postcode and town raise 45 to 51, and a leading D- changes nothing. A
// wrong town gives 49, and an unknown postcode keeps 45.
TEST_F(AnalyzerAddressTest, PostcodeTableRaisesTheLevelByTheTownScore) {
    CTestPLZTable table({{10115, "Berlin"}, {50667, "K\xC3\xB6ln"}});
    struct Case {
        const char* szPLZ;
        const char* szOrt;
        int nLevel;
    } aCases[] = {{"10115", "Berlin", 51}, {"D-10115", "Berlin", 51}, {"10115", "Bremen", 49}, {"99999", "Berlin", 45}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szPLZ + std::string(" ") + c.szOrt);
        CAnalyzerAddress a = Make({"Muster GmbH", "Hauptstraße", "5", c.szPLZ, c.szOrt});
        a.pPLZStamm = table.get();
        EXPECT_TRUE(a.SetValidLevelRepair(false));
        EXPECT_EQ(a.nLevel, c.nLevel);
    }
}

// IsValidAbsender is expected true at level 34 with nLevelKeyword 1, where IsValid is false, and
// false once the address is typed as invoice address.
TEST_F(AnalyzerAddressTest, ValidFromLevel35) {
    CAnalyzerAddress a;
    a.nLevel = 35;
    EXPECT_TRUE(a.IsValid());
    a.nLevel = 34;
    EXPECT_FALSE(a.IsValid());
    a.nLevelKeyword = 1;
    EXPECT_FALSE(a.IsValid());  // only nLevel counts
    EXPECT_TRUE(a.IsValidAbsender());
    a.nType = CAnalyzerAddress::eRechnungsadresse;
    EXPECT_FALSE(a.IsValidAbsender());
}

// Hard rejects return false with level -100. A blacklisted street or town still returns true, but
// with -20. An 81-character name returns false with -1.
TEST_F(AnalyzerAddressTest, RejectedAddresses) {
    const std::string sLongName(81, 'a');
    struct Case {
        Fields f;
        bool bResult;
        int nLevel;
    } aCases[] = {
        {{"BANK:", "Hauptstraße", "5", "12345", "Berlin"}, false, -100},
        {{"Verwaltung", "Hauptstraße", "5", "12345", "Berlin"}, false, -100},
        {{"VERWALTUNQ Nord", "Hauptstraße", "5", "12345", "Berlin"}, false, -100},
        {{"Muster GmbH", "Hauptstraße", "5", "1234567", "Berlin"}, false, -100},  // no postcode
        {{"Muster GmbH", "Hauptstraße", "5", "12345", "0221 1234"}, false, -100}, // town is no text
        {{"Muster GmbH", "IBAN", "5", "12345", "Berlin"}, true, -20},             // blacklisted street
        {{"Muster GmbH", "Hauptstraße", "5", "12345", "GMBH"}, true, -20},        // blacklisted town
        {{sLongName.c_str(), "Hauptstraße", "5", "12345", "Berlin"}, false, -1},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.f.szName1 + std::string(" ") + c.f.szStreet + " " + c.f.szOrt);
        CAnalyzerAddress a = Make(c.f);
        EXPECT_EQ(a.SetValidLevelRepair(false), c.bResult);
        EXPECT_EQ(a.nLevel, c.nLevel);
    }
}

// An own address is rejected with level -1 before any master search, so nSearches stays 0. A
// master hit takes key 7 and level 1000 from the fake collector.
TEST_F(AnalyzerAddressTest, OwnAddressIsRejectedAndMasterHitTakesTheKey) {
    doc.sOwnName1 = "Eigene Firma GmbH";
    doc.sMasterName1 = "Muster GmbH";
    CAnalyzerAddress own = Make({"Eigene Firma GmbH", "Hauptstraße", "5", "12345", "Berlin"});
    EXPECT_FALSE(own.SetValidLevelRepair(false));
    EXPECT_EQ(own.nLevel, -1);
    EXPECT_EQ(doc.nSearches, 0);
    CAnalyzerAddress known = Make({"Muster GmbH", "Hauptstraße", "5", "12345", "Berlin"});
    EXPECT_TRUE(known.SetValidLevelRepair(false));
    EXPECT_EQ(known.nAdressKey, 7);
    EXPECT_EQ(known.nLevel, 1000);
}

// A contact word after the town is cut off together with what follows, and the level rises from 45
// to 55; a town without one keeps 45.
TEST_F(AnalyzerAddressTest, TownCutBeforeAnAppendedContactWord) {
    struct Case {
        const char* szOrt;
        const char* szCut;
        int nLevel;
    } aCases[] = {
        {"Köln Tel 0221 12345", "Köln", 55},  // characters, not bytes: no "Kö" or split "ö"
        {"München Fax: 089 998877", "München", 55},
        {"Berlin Telefon 030/1234567", "Berlin", 55},
        {"Bad Homburg", "Bad Homburg", 45},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szOrt);
        CAnalyzerAddress a = Make({"Muster GmbH", "Hauptstraße", "5", "12345", c.szOrt});
        EXPECT_TRUE(a.SetValidLevelRepair(false));
        EXPECT_STREQ(a.sOrt.c_str(), c.szCut);
        EXPECT_EQ(a.nLevel, c.nLevel);
    }
}

// A trailing strabe in a street name of at least 7 characters becomes straße; a street that is
// only the keyword scores 5 less, giving 40.
TEST_F(AnalyzerAddressTest, StrabeIsReadAsSharpS) {
    struct Case {
        const char* szStreet;
        const char* szRepaired;
        int nLevel;
    } aCases[] = {
        {"Musterstrabe", "Musterstraße", 45},
        {"Müllerstrabe", "Müllerstraße", 45},        // the byte position of the upper copy is not used
        {"Große Strabe", "Große Straße", 45},
        {"Strabe", "Strabe", 45},                    // shorter than 7 characters
        {"Hauptstraße", "Hauptstraße", 45},
        {"STRASSE", "STRASSE", 40},                  // only the keyword: no street name
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szStreet);
        CAnalyzerAddress a = Make({"Muster GmbH", c.szStreet, "5", "12345", "Berlin"});
        EXPECT_TRUE(a.SetValidLevelRepair(false));
        EXPECT_STREQ(a.sStrassenname.c_str(), c.szRepaired);
        EXPECT_EQ(a.nLevel, c.nLevel);
    }
}

// IsUnternehmenRepair recognises a company form and rewrites mixed-case forms to their usual
// spelling, leaves all-upper names alone, and must keep the text valid UTF-8.
TEST_F(AnalyzerAddressTest, CompanyFormRepair) {
    struct Case {
        const char* szName;
        bool bCompany;
        const char* szRepaired;
    } aCases[] = {
        {"Muster Gmbh", true, "Muster GmbH"},
        {"MUSTER GMBH", true, "MUSTER GMBH"},
        {"Müller Gmbh", true, "Müller GmbH"},      // cut by characters
        {"MÜLLER GMBH", true, "MÜLLER GMBH"},
        {"Bäckerei Schmidt AG", true, "Bäckerei Schmidt AG"},
        {"Weber gmbh & co kg", true, "Weber GmbH & Co. KG"},
        {"Hans Meier", false, "Hans Meier"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        CAnalyzerAddress a;
        CString s(c.szName);
        EXPECT_EQ(a.IsUnternehmenRepair(s, false, true), c.bCompany);
        EXPECT_STREQ(s.c_str(), c.szRepaired);
        EXPECT_TRUE(IsValidUTF8(s.c_str()));
    }
}

// IsUnternehmenOld takes a form only at the end of a name: GmbH alone is a company but adds no
// company level, and GmbH at the start is not a company.
TEST_F(AnalyzerAddressTest, EarlierCompanyTestLooksAtTheEnd) {
    const struct {
        const char* szName;
        bool bCompany;
        int nLevelCompany;
    } aCases[] = {
        {"Muster GmbH", true, 5}, {"GmbH", true, 0}, {"Muster AG.", true, 5}, {"Hans Meier", false, 0},
        {"GmbH Muster", false, 0},
    };
    for (const auto& c : aCases) {
        CAnalyzerAddress a;
        EXPECT_EQ(a.IsUnternehmenOld(c.szName, true), c.bCompany) << c.szName;
        EXPECT_EQ(a.nLevelCompany, c.nLevelCompany) << c.szName;
    }
}

// FindBest is decided by agreeing postcodes. When all three agree, b is returned, and a street on
// self makes self win. When all three postcodes differ and self has no street, a is returned.
TEST_F(AnalyzerAddressTest, FindBestByPostcodeAndStreet) {
    CAnalyzerAddress self, a, b;
    self.sPLZ = a.sPLZ = b.sPLZ = "50667";
    EXPECT_EQ(&self.FindBest(a, b), &b);  // all three agree
    a.sPLZ = "10115";
    EXPECT_EQ(&self.FindBest(a, b), &b);  // only b agrees
    self.sStrassenname = "Domstr.";
    EXPECT_EQ(&self.FindBest(a, b), &self);
    self.sStrassenname = "";
    b.sPLZ = "80331";
    EXPECT_EQ(&self.FindBest(a, b), &a);
}

// A keyword in name 1 sets the type and a keyword level: -20 for invoice labels, -10 for delivery
// labels, +10 for Anschrift. The label is removed and the rest upper-cased, or name 2 moves up
// when nothing follows. Equal or doubled names are kept once.
TEST_F(AnalyzerAddressTest, TypeKeywordsInTheFirstNameLine) {
    struct Case {
        const char* szName1;
        const char* szName2;
        int nType;
        int nLevelKeyword;
        const char* szName1After;
        const char* szName2After;
    } aCases[] = {
        {"Rechnungsadresse: Muster GmbH", "", 7, -20, "MUSTER GMBH", ""},
        {"Rechnungsadresse: Müller GmbH", "", 7, -20, "MÜLLER GMBH", ""},  // stays UTF-8
        {"RECHNUNG AN", "Anna Schäfer", 7, -20, "Anna Schäfer", ""},       // names move up
        {"Lieferadresse", "Hans Meier", 8, -10, "Hans Meier", ""},
        {"Warenempfänger: Lager Süd", "", 8, -10, "LAGER SÜD", ""},
        {"Anschrift: Stadtwerke", "", 9, 10, "STADTWERKE", ""},
        {"Muster GmbH", "Muster GmbH", 0, 0, "Muster GmbH", ""},           // equal names kept once
        {"Muster Muster", "", 0, 0, "Muster", ""},                         // a doubled name kept once
        {"Hansen Hans", "", 0, 0, "Hansen Hans", ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName1);
        CAnalyzerAddress a;
        a.sName1 = c.szName1;
        a.sName2 = c.szName2;
        a.CheckAddressTypeByKeyword();
        EXPECT_EQ(a.nType, c.nType);
        EXPECT_EQ(a.nLevelKeyword, c.nLevelKeyword);
        EXPECT_STREQ(a.sName1.c_str(), c.szName1After);
        EXPECT_STREQ(a.sName2.c_str(), c.szName2After);
        EXPECT_TRUE(IsValidUTF8(a.sName1.c_str()));
    }
}

// Betrieben von der is dropped for +10, and Sitz der Gesellschaft is cut out for +20. A bare Sitz
// with a town gives level 20 and keyword -20. A managing-director line is removed and the lines
// below move up.
TEST_F(AnalyzerAddressTest, KeywordSequencesInNames) {
    struct Case {
        const char* aNames[3];
        int nLevel;
        int nLevelKeyword;
        const char* aAfter[3];
    } aCases[] = {
        {{"Betrieben von der Muster GmbH", "", ""}, 0, 10, {"Muster GmbH", "", ""}},
        {{"Müller GmbH Sitz der Gesellschaft Köln", "", ""}, 0, 20, {"Müller GmbH Köln", "", ""}},
        {{"Sitz Berlin", "", ""}, 20, -20, {"Sitz Berlin", "", ""}},
        {{"Geschäftsführer: Max Muster", "Muster GmbH", "Abteilung"}, 0, 0, {"Muster GmbH", "Abteilung", ""}},
        {{"Geschäftsführer", "Max Muster", "Muster GmbH"}, 0, 0, {"Muster GmbH", "", ""}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.aNames[0]);
        CAnalyzerAddress a;
        a.sName1 = c.aNames[0];
        a.sName2 = c.aNames[1];
        a.sName3 = c.aNames[2];
        a.CheckAddressTypeByKeyword();
        EXPECT_EQ(a.nLevel, c.nLevel);
        EXPECT_EQ(a.nLevelKeyword, c.nLevelKeyword);
        EXPECT_STREQ(a.sName1.c_str(), c.aAfter[0]);
        EXPECT_STREQ(a.sName2.c_str(), c.aAfter[1]);
        EXPECT_STREQ(a.sName3.c_str(), c.aAfter[2]);
        EXPECT_TRUE(IsValidUTF8(a.sName1.c_str()));
    }
}

// TrimName drops a trailing comma, dash or colon but keeps a dot that ends an abbreviation.
TEST_F(AnalyzerAddressTest, NameTrimAndBlacklistedLabels) {
    CAnalyzerAddress a;
    struct Case {
        const char* szName;
        const char* szTrimmed;
    } aCases[] = {{"Muster GmbH,", "Muster GmbH"}, {"Hans Meier –", "Hans Meier"}, {"Max M.", "Max M."},
                  {"Muster e.V.", "Muster e.V."}, {"Muster AG:", "Muster AG"},    {"Anna Beil", "Anna Beil"}};
    for (const Case& c : aCases) {
        CString s(c.szName);
        a.TrimName(s);
        EXPECT_STREQ(s.c_str(), c.szTrimmed) << c.szName;
    }

    // The blacklisted name 1 is removed and name 2 moves up; the test expects keyword level 10 and
    // rect.top 10 afterwards.
    CAnalyzerAddress b;
    b.sName1 = "Geschäftsführer: Max Muster";
    b.sName2 = "Muster GmbH";
    EXPECT_TRUE(b.RemoveName1Blacklist("x", true));
    EXPECT_STREQ(b.sName1.c_str(), "Muster GmbH");
    EXPECT_EQ(b.nLevelKeyword, 10);
    EXPECT_EQ(b.rect.top, 10);
    CAnalyzerAddress c;
    c.sName1 = "Muster GmbH";
    // When name 1 is not blacklisted, the call returns false and stores the given text as name 2.
    EXPECT_FALSE(c.RemoveName1Blacklist("Zweite Zeile", false));
    EXPECT_STREQ(c.sName2.c_str(), "Zweite Zeile");
}

// RepairOCRKnown restores a known name's spelling from a mixed-case read. BuildSEPAKreditor drops
// a leading Unternehmen and repairs the form, and here it joins both names when name 1 is a
// person.
TEST_F(AnalyzerAddressTest, KnownNamesAndCreditorName) {
    CAnalyzerAddress a;
    a.sName1 = "METRO Deutschland GmbH";
    a.RepairOCRKnown();
    EXPECT_STREQ(a.sName1.c_str(), "METRO Deutschland GmbH");
    a.sName1 = "Metro Deutschland Gmbh";
    a.RepairOCRKnown();
    EXPECT_STREQ(a.sName1.c_str(), "METRO Deutschland GmbH");

    CAnalyzerAddress b;
    b.sName1 = "Unternehmen Müller Gmbh";
    EXPECT_EQ(b.BuildSEPAKreditor(), "Müller GmbH");
    CAnalyzerAddress c;
    c.sName1 = "Hans Meier";
    c.sName2 = "Meier Bau Gmbh";
    EXPECT_EQ(c.BuildSEPAKreditor(), "Hans Meier Meier Bau GmbH");
}

// A copy keeps country letters and read mode, while assignment copies the fields but keeps the
// target's country letters and sets read mode to 0. sType returns Unknown for an unlisted type
// value and resets nType to 0.
TEST_F(AnalyzerAddressTest, AssignmentKeepsOwnWordsAndCountryLetters) {
    CAnalyzerAddress a = Make({"Muster GmbH", "Hauptstraße", "5", "12345", "Berlin"});
    a.sLand = "D";
    a.nReadMode = 4;
    a.nType = CAnalyzerAddress::eFusszeile;
    CAnalyzerAddress copy(a);
    EXPECT_STREQ(copy.sLand.c_str(), "D");
    EXPECT_EQ(copy.nReadMode, 4);
    CAnalyzerAddress b;
    b.sLand = "A";
    b.nReadMode = 2;
    b = a;
    EXPECT_STREQ(b.sName1.c_str(), "Muster GmbH");
    EXPECT_STREQ(b.sLand.c_str(), "A");
    EXPECT_EQ(b.nReadMode, 0);
    EXPECT_STREQ(b.sType(), "Fusszeile");
    b.nType = 42;
    EXPECT_STREQ(b.sType(), "Unknown");
    EXPECT_EQ(b.nType, 0);
}

}  // namespace

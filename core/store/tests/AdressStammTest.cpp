/*
 * Tests of CAdressStamm, the address table, driven through a fake owner that supplies an in-memory
 * environment, a history, a clock, a search limit, per-key document counts and a switchable save
 * result. Each test adds rows through the fixture's Add helper and then checks keys, stored bytes,
 * history entry counts, text lists, search and autofill output, address matching, JSON output and
 * the replay of history entries from another device. Tests steer the table between calls by
 * changing the owner's nNow, nLimit, documents and bSaveOk fields. Texts are passed as pointer
 * arrays in the order given in the comment above STexte.
 */
#include "core/store/AdressStamm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/History.h"
#include "core/store/TextMatcher.h"
#include "core/store/XMLAdresse.h"

namespace {

// Answers the table's owner callbacks from plain public fields, so a test changes one field to
// change what the table sees on its next call.
class CFakeOwner : public CAdressStammOwner {
public:
    CHistory& AdressHistory() override { return history; }
    // Fixed creator id; UpdateMovesTextsAndRecordsTheChange expects exactly this value in the
    // row's eChangedBy field.
    uint32_t nAdressCreator() override { return 0x10001; }
    // The table's clock: rows get it as their change time, and Search's from and to limits are
    // compared against it.
    uint32_t nAdressNow() override { return nNow; }
    // SearchByCriteriaAndLimit lowers this to 5 and then expects Search to return -5.
    uint32_t nAdressSearchLimit() override { return nLimit; }
    // operator[] inserts 0 for a key that is not in the map, so any address no test has marked
    // counts as having no documents and may be deleted.
    uint32_t CountRowsAdresse(uint32_t nKey) override { return documents[nKey]; }
    // The comma operator counts the call first and then returns bSaveOk, so a test can make the
    // table's save fail without any real file.
    bool SaveAdressStamm() override { return ++nSaves, bSaveOk; }
    std::string sAdressDataFolder() override { return "/data"; }
    CEnv* pAdressEnv() override { return &env; }

    CMemEnv env;
    // Declared after env, so env is already constructed when the history receives its address.
    CHistory history{&env};
    uint32_t nNow = 1000;
    uint32_t nLimit = 500;
    std::map<uint32_t, uint32_t> documents;
    bool bSaveOk = true;
    int nSaves = 0;
};

// Name1, Name2, Name3, Land, PLZ, Ort, Strasse, Email, Telefon, KundenNr, Bankverbindung, Website
struct STexte {
    // Defaults to all null, so a hand-built STexte that lists fewer values leaves the remaining
    // texts null.
    const char* t[CAdressStamm::kTexts] = {};
};
// Fills Name1, Name2, PLZ, Ort, Strasse and Land and leaves the other six texts empty; tests
// overwrite single slots afterwards, such as t[10] for the bank account and t[8] for the phone
// number.
STexte Texte(const char* szName1, const char* szName2, const char* szPLZ = "", const char* szOrt = "",
             const char* szStrasse = "", const char* szLand = "DEU") {
    return STexte{{szName1, szName2, "", szLand, szPLZ, szOrt, szStrasse, "", "", "", "", ""}};
}

class AdressStammTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table writes under "/data", so the folder has to exist; KeyZeroIsTheOwnAddress reads
        // the own address back from it.
        ASSERT_EQ(m_owner.env.CreateDir("/data"), kEnvOk);
        // Must come before any table call, because the table reaches history, clock, environment
        // and save through the owner.
        m_adressen.SetOwner(&m_owner);
    }
    // Returns the key of the new row, or 0 when the row is refused.
    uint32_t Add(const STexte& texte, uint16_t nType = 2) { return m_adressen.AddRow(nType, texte.t); }
    // History entries including the pending one.
    uint32_t Entries() {
        m_owner.history.GetTempBufferSize();
        return m_owner.history.nEntries();
    }
    // Takes ownership of the malloc'd text that Get and the fetch calls return and frees it; a
    // null result becomes "", so tests tell a missing row from an empty one through the returned
    // row's AccessKey.
    std::string Fetched(char* pTexte) {
        const std::string s = pTexte ? pTexte : "";
        std::free(pTexte);
        return s;
    }
    CFakeOwner m_owner;
    CAdressStamm m_adressen;
};

// All cases run in order on one table, and refused rows use up no key: the fifth case is only the
// second row accepted and so gets key 2. A null Name1 is accepted when Name2 is set, and names
// made only of blanks count as empty. Exactly two history entries remain, one for each accepted
// row.
TEST_F(AdressStammTest, AddRowChecksLandAndNames) {
    struct {
        STexte texte;
        uint32_t nKey;
        const char* szError;
    } cases[] = {
        {Texte("Anna", "Meier", "10115", "Berlin", "Hauptstr. 1", "DEU"), 1, ""},
        {Texte("Anna", "Meier", "", "", "", "DEUT"), 0, "ISO Code Land DEUT zu lang"},
        {STexte{{"", nullptr, "Dritte Zeile", "DE", "", "", "", "", "", "", "", ""}}, 0, "Name1 und Name2 ist leer"},
        {Texte("  ", " "), 0, "Name1 und Name2 ist leer"},
        {Texte(nullptr, "Meier GmbH"), 2, ""},
    };
    for (const auto& c : cases) {
        // Cleared on every case so that a refused case's error cannot carry over into the next
        // case, which may expect "".
        m_adressen.ResetLastError();
        EXPECT_EQ(Add(c.texte), c.nKey) << c.szError;
        EXPECT_STREQ(m_adressen.sLastError(), c.szError);
    }
    EXPECT_EQ(m_adressen.nRows(), 2u);
    EXPECT_EQ(Entries(), 2u);
}

// Pins the stored byte layout of a row with a bank account to a fixed packed image, so any change
// to field order, width or stored values shows up here.
TEST_F(AdressStammTest, StoredRowLayout) {
    STexte texte = Texte("Anna", "Meier", "10115", "Berlin", "Hauptstr. 1");
    texte.t[10] = "DE89 3704 0044 0532 0130 00";
    ASSERT_EQ(Add(texte), 1u);
    // Computed with Python's struct.pack('<IHHIII4sIIIIIIIIIIII', ...).
    const uint8_t expected[72] = {
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x44, 0x45, 0x55, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0xE8, 0x03, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Compares only the first 72 bytes of the row's buffer.
    EXPECT_EQ(0, std::memcmp(m_adressen.Row(0).bytes.data(), expected, sizeof expected));
}

// After key 1 is deleted the next row still gets 3, not 1. A deleted key returns empty text with
// AccessKey 0, while a key above the highest one returns null, AccessKey -1 and eInvalidData. The
// text is the non-empty texts joined without separators, and nLen gives each text's length by text
// slot: "Carla" gives 5 at slot 0 and "DEU" gives 3 at slot 3.
TEST_F(AdressStammTest, KeysAreNeverReusedAndDeletedRowsComeBackEmpty) {
    ASSERT_EQ(Add(Texte("Anna", "Meier")), 1u);
    ASSERT_EQ(Add(Texte("Bernd", "Kurz")), 2u);
    ASSERT_TRUE(m_adressen.Delete(1, true));
    EXPECT_EQ(Add(Texte("Carla", "Lang")), 3u);

    ReturnAdressRow row{};
    EXPECT_EQ(Fetched(m_adressen.Get(1, &row)), "");
    EXPECT_EQ(row.AccessKey, 0);
    EXPECT_EQ(Fetched(m_adressen.Get(3, &row)), "CarlaLangDEU");
    EXPECT_EQ(row.AccessKey, 3);
    EXPECT_EQ(row.nLen[0], 5);
    EXPECT_EQ(row.nLen[3], 3);
    EXPECT_EQ(m_adressen.Get(4, &row), nullptr);
    EXPECT_EQ(row.AccessKey, -1);
    EXPECT_EQ(m_adressen.nLastError(), eInvalidData);
}

// With bSaveOk false the owner's save fails, and the add must undo the row, its pending history
// entry and the key it added to the name list.
TEST_F(AdressStammTest, FailedSaveTakesTheRowBackWhole) {
    ASSERT_EQ(Add(Texte("Anna", "Meier")), 1u);
    const uint32_t nEntries = Entries();
    m_owner.bSaveOk = false;
    EXPECT_EQ(Add(Texte("Bernd", "Kurz", "10115")), 0u);
    EXPECT_EQ(m_adressen.nRows(), 1u);
    EXPECT_EQ(Entries(), nEntries);
    EXPECT_EQ(m_adressen.TextList(CAdressStamm::eName).GetAt(3)->keys.GetCount(), 0u);  // "Bernd"

    // The next row gets the freed key, so its key is still its position + 1.
    m_owner.bSaveOk = true;
    EXPECT_EQ(Add(Texte("Carla", "Lang")), 2u);
    ReturnAdressRow row{};
    EXPECT_EQ(Fetched(m_adressen.Get(2, &row)), "CarlaLangDEU");
}

// Key 1 counts two documents through the fake owner, so deleting it is refused and the row keeps
// its key. Key 2 was never added and gives eInvalidData instead.
TEST_F(AdressStammTest, DeleteRefusesReferencedAddress) {
    ASSERT_EQ(Add(Texte("Anna", "Meier")), 1u);
    m_owner.documents[1] = 2;
    EXPECT_FALSE(m_adressen.Delete(1, true));
    EXPECT_EQ(m_adressen.nLastError(), eStillReferenced);
    EXPECT_EQ(m_adressen.Row(0).Get(CAdressStammData::eKey), 1u);
    EXPECT_FALSE(m_adressen.Delete(2, true));
    EXPECT_EQ(m_adressen.nLastError(), eInvalidData);
}

// Five refused updates in turn: identical texts (eNothingChanged), a land that is too long, blank
// names, a deleted key and an unknown key. After each one, row 0's bytes, the history count and
// the deleted row 1, which keeps its place with key 0, must be unchanged.
TEST_F(AdressStammTest, RefusedUpdateChangesNothing) {
    ASSERT_EQ(Add(Texte("Anna", "Meier", "10115", "Berlin")), 1u);
    ASSERT_EQ(Add(Texte("Bernd", "Kurz")), 2u);
    ASSERT_TRUE(m_adressen.Delete(2, false));
    const CAdressStammData before = m_adressen.Row(0);
    const uint32_t nEntries = Entries();
    struct {
        uint32_t nKey;
        STexte texte;
        uint32_t nError;
    } cases[] = {
        {1, Texte("Anna", "Meier", "10115", "Berlin"), eNothingChanged},
        {1, Texte("Anna", "Schulz", "10115", "Berlin", "", "DEUT"), eInvalidData},
        {1, Texte(" ", "", "10115", "Berlin"), eInvalidData},
        {2, Texte("Bernd", "Kurz"), eInvalidData},  // deleted
        {3, Texte("Carla", "Lang"), eInvalidData},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(m_adressen.Update(c.nKey, 2, c.texte.t)) << c.nKey;
        EXPECT_EQ(m_adressen.nLastError(), c.nError) << c.nKey;
        EXPECT_EQ(Entries(), nEntries) << c.nKey;
        EXPECT_EQ(m_adressen.Row(0).bytes, before.bytes);
        EXPECT_EQ(m_adressen.Row(1).Get(CAdressStammData::eKey), 0u);
    }
    // The name list still holds "Meier" at the index stored in the untouched row.
    EXPECT_STREQ(m_adressen.TextList(CAdressStamm::eName).GetText(before.Get(CAdressStammData::eName2)), "Meier");
}

// A successful update rewrites the row in place, stamps it with nNow (2000) and the owner's
// creator id, adds exactly one history entry and removes the key from the text it replaced. The
// two-letter land "AT" is accepted as stored.
TEST_F(AdressStammTest, UpdateMovesTextsAndRecordsTheChange) {
    ASSERT_EQ(Add(Texte("Anna", "Meier", "10115", "Berlin")), 1u);
    const uint32_t nEntries = Entries();
    m_owner.nNow = 2000;
    ASSERT_TRUE(m_adressen.Update(1, 2, Texte("Anna", "Schulz", "10115", "Berlin", "", "AT").t));
    const CAdressStammData& row = m_adressen.Row(0);
    EXPECT_STREQ(m_adressen.TextList(CAdressStamm::eName).GetText(row.Get(CAdressStammData::eName2)), "Schulz");
    EXPECT_EQ(row.sLand(), "AT");
    EXPECT_EQ(row.Get(CAdressStammData::eChanged), 2000u);
    EXPECT_EQ(row.Get(CAdressStammData::eChangedBy), 0x10001u);
    EXPECT_EQ(Entries(), nEntries + 1);
    EXPECT_EQ(m_adressen.TextList(CAdressStamm::eName).GetAt(2)->keys.GetCount(), 0u);  // "Meier" left
}

// Key 0 is kept outside the rows: the update writes the own address that CXMLAdresse reads from
// "/data", and Get(0) returns it in the same joined form as other rows, with AccessKey 0.
TEST_F(AdressStammTest, KeyZeroIsTheOwnAddress) {
    ASSERT_TRUE(m_adressen.Update(0, 1, Texte("Ich", "Selbst", "10115", "Berlin").t));
    CXMLAdresse own("/data", &m_owner.env);
    ASSERT_TRUE(own.GetEigene());
    EXPECT_EQ(own.sText[CXMLAdresse::eName2], "Selbst");
    ReturnAdressRow row{};
    EXPECT_EQ(Fetched(m_adressen.Get(0, &row)), "IchSelbstDEU10115Berlin");
    EXPECT_EQ(row.AccessKey, 0);
}

// Keys 1 and 2 have type 7, keys 1 to 3 have postcode 10115, and key 9 is the only row changed at
// 5000 (the rest at 1000); key 2 is then deleted. Expected results: all eight live rows in key
// order; name and postcode give 9, 3, 1, with the name matched regardless of case; type 7 gives
// only 1; from 4000 gives only 9; up to 4000 with 10115 gives 3 and 1.
TEST_F(AdressStammTest, SearchByCriteriaAndLimit) {
    // Row i gets key i + 1; the first two get type 7, and the first three get postcode 10115.
    for (int i = 0; i < 8; ++i) Add(Texte("Firma", std::to_string(i).c_str(), i < 3 ? "10115" : "80331"), i < 2 ? 7 : 2);
    m_owner.nNow = 5000;
    Add(Texte("Firma", "Neu", "10115"));
    ASSERT_TRUE(m_adressen.Delete(2, false));

    // Drains FetchNext after a search and frees each text, collecting the hits' AccessKeys as "k;"
    // so both the count and the order can be compared.
    auto Keys = [&] {
        std::string s;
        ReturnAdressRow row{};
        while (char* p = m_adressen.FetchNext(&row)) {
            std::free(p);
            s += std::to_string(row.AccessKey) + ";";
        }
        return s;
    };
    struct {
        uint32_t nFrom, nTo;
        uint16_t nType;
        const char *szName, *szPLZ;
        int nHits;
        const char* szKeys;
    } cases[] = {
        {0, 0, 0, "", "", 8, "1;3;4;5;6;7;8;9;"},
        {0, 0, 0, "firma", "10115", 3, "9;3;1;"},
        {0, 0, 7, "", "", 1, "1;"},
        {4000, 0, 0, "", "", 1, "9;"},
        {0, 4000, 0, "", "10115", 2, "3;1;"},
        {0, 0, 0, "Nobody", "", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_adressen.Search(c.nFrom, c.nTo, c.nType, c.szName, c.szPLZ, "", "", ""), c.nHits) << c.szKeys;
        EXPECT_EQ(Keys(), c.szKeys);
    }
    // With a limit of 5 and eight hits, Search returns the negated limit and FetchNext hands out
    // only the first five keys.
    m_owner.nLimit = 5;
    EXPECT_EQ(m_adressen.Search(0, 0, 0, "", "", "", "", ""), -5);
    EXPECT_EQ(Keys(), "1;3;4;5;6;");
}

// Each autofill line is the name (Name1 and Name2 joined by a space) followed by the postcode, a
// space and the town; nNameLen marks where the name ends, 10 for "Anna Meier" and 14 for "Meier
// Bau GmbH".
TEST_F(AdressStammTest, AutofillFindsNameThenCompanyWordsThenTowns) {
    Add(Texte("Anna", "Meier", "10115", "Berlin"));
    Add(Texte("Meier Bau GmbH", "", "80331", "M\xC3\xBCnchen"));
    Add(Texte("Bauer", "", "10115", "Meiersberg"));

    auto Lines = [&] {
        std::string s;
        ReturnAdressAutoFillRow row{};
        while (char* p = m_adressen.FetchNextAutoFill(&row)) {
            // p is appended before it is freed, since the string concatenation still reads it.
            s += std::to_string(row.AccessKey) + ":" + std::to_string(row.nNameLen) + ":" + p + "|";
            std::free(p);
        }
        return s;
    };
    EXPECT_EQ(m_adressen.Autofill("anna"), 1);
    EXPECT_EQ(Lines(), "1:10:Anna Meier10115 Berlin|");
    // "Meier" starts names of two rows and the town of the third.
    EXPECT_EQ(m_adressen.Autofill("meier"), 3);
    EXPECT_EQ(Lines(), "3:5:Bauer10115 Meiersberg|2:14:Meier Bau GmbH80331 M\xC3\xBCnchen|1:10:Anna Meier10115 Berlin|");
    // A company form behind the name: names with a word starting with it and the word before it.
    EXPECT_EQ(m_adressen.Autofill("Meier gmb"), 1);
    EXPECT_EQ(Lines(), "2:14:Meier Bau GmbH80331 M\xC3\xBCnchen|");
}

// Every case uses the same street and house number, so results differ only by name, postcode and
// town. The first case matches a stored name together with its postcode at level 1000. The last
// case shows that a good street and name score without a town still finds nothing.
TEST_F(AdressStammTest, MatchesRecognisedAddress) {
    Add(Texte("Heinrich", "Zimmermann", "67059", "Ludwigshafen", "Bahnhofstrasse 10"));
    Add(Texte("Anna Meier", "", "10115", "Berlin", "Hauptstrasse 1"));
    struct {
        const char *szName1, *szName2, *szPLZ, *szOrt;
        int32_t nKey, nLevel;
    } cases[] = {
        {"Anna Meier", nullptr, "10115", "", 2, 1000},             // one name hit with the postcode
        {"Ab", "Heinrich Zimmermann", "", "Ludwigshafen", 1, 90},  // street candidate, name score 90
        {"Ab", "Heinric Zimmermann", "", "Ludwigshafen", -1, 0},   // name score 89
        {"Ab", "Heinrich Zimmermann", "67059", "", -1, 0},         // no town
    };
    for (const auto& c : cases) {
        SAdressMatch found;
        found.sName1 = c.szName1;
        found.sName2 = c.szName2;
        found.sStrassenname = "Bahnhofstrasse";
        found.sHausnummer = "10";
        found.sPLZ = c.szPLZ;
        found.sOrt = c.szOrt;
        EXPECT_EQ(m_adressen.SearchAdresse(found), c.nKey) << c.szName2;
        EXPECT_EQ(found.nLevel, c.nLevel) << c.szName2;
    }
}

// The stored IBAN has spaces and the record's has none; the record lists two accounts separated by
// ';', and the second one finds key 1. With no account, the phone number "+49 89 555" finds the
// stored "089 555" of key 2. "0221 1" matches no row and gives -1.
TEST_F(AdressStammTest, MatchesRecordByIBANThenPhone) {
    STexte a = Texte("Anna", "Meier");
    a.t[10] = "DE02 1203 0000 0000 2020 51";
    a.t[8] = "030 1234567";
    STexte b = Texte("Bernd", "Kurz");
    b.t[8] = "089 555";
    Add(a);
    Add(b);
    CXMLAdresse record("");
    record.sText[CXMLAdresse::eBankverbindung] = "AT611904300234573201;DE02120300000000202051";
    EXPECT_EQ(m_adressen.SearchAdresse(record), 1);
    record.sText[CXMLAdresse::eBankverbindung] = ";";
    record.sText[CXMLAdresse::eTelefon] = "+49 89 555";
    EXPECT_EQ(m_adressen.SearchAdresse(record), 2);
    record.sText[CXMLAdresse::eTelefon] = "0221 1";
    EXPECT_EQ(m_adressen.SearchAdresse(record), -1);
}

// GetAdressData runs twice: with true before gen.Alloc(0) and with false after it; the JSON is
// read from the second run. nLen[5] is 6 because slot 5 holds "Berlin". An unknown key returns
// false and sets AccessKey to -1.
TEST_F(AdressStammTest, JsonFormNamesTheTwelveItems) {
    Add(Texte("Anna", "Meier", "10115", "Berlin"));
    ReturnAdressRow row{};
    row.AccessKey = 1;
    CReturnTextGenerator gen(true);
    ASSERT_TRUE(m_adressen.GetAdressData(&row, &gen, true));
    ASSERT_TRUE(gen.Alloc(0));
    ASSERT_TRUE(m_adressen.GetAdressData(&row, &gen, false));
    char* pJson = gen.sTexte();
    const std::string sJson = pJson;
    std::free(pJson);
    EXPECT_NE(sJson.find("\"Adresse\":\n{\n\"Name1\": \"Anna\",\n\"Name2\": \"Meier\""), std::string::npos) << sJson;
    EXPECT_NE(sJson.find("\"Country\": \"DEU\",\n\"Zipcode\": \"10115\",\n\"City\": \"Berlin\""), std::string::npos);
    EXPECT_NE(sJson.find("\"Website\": \"\"\n}"), std::string::npos) << sJson;
    EXPECT_EQ(row.nLen[5], 6);

    row.AccessKey = 9;
    EXPECT_FALSE(m_adressen.GetAdressData(&row, &gen, true));
    EXPECT_EQ(row.AccessKey, -1);
}

// The partner name joins Name1 and Name2 with a space, and the place joins postcode and town;
// empty parts and their separators are dropped, as in "Bernd|Hamburg". GetTexte joins name, street
// and place with ", ". Unknown key 3 returns false.
TEST_F(AdressStammTest, PartnerTexts) {
    Add(Texte("Anna", "Meier", "10115", "Berlin", "Hauptstr. 1"));
    Add(Texte("Bernd", "", "", "Hamburg"));
    std::string sName, sPlace, sLine;
    EXPECT_TRUE(m_adressen.GetPartnerTexte(1, sName, sPlace));
    EXPECT_EQ(sName + "|" + sPlace, "Anna Meier|10115 Berlin");
    EXPECT_TRUE(m_adressen.GetPartnerTexte(2, sName, sPlace));
    EXPECT_EQ(sName + "|" + sPlace, "Bernd|Hamburg");
    EXPECT_FALSE(m_adressen.GetPartnerTexte(3, sName, sPlace));
    EXPECT_TRUE(m_adressen.GetTexte(1, sLine));
    EXPECT_EQ(sLine, "Anna Meier, Hauptstr. 1, 10115 Berlin");
    EXPECT_TRUE(m_adressen.GetTexte(2, sLine));
    EXPECT_EQ(sLine, "Bernd, Hamburg");
}

// Only Name1 "Stadtwerke" and the towns "Stade" and "Stadtilm" begin with "STAD"; "Nord" and
// "Bauer" do not, so the matcher gets exactly those three lines, names before places.
TEST_F(AdressStammTest, OffersNamesAndPlacesToTheMatcher) {
    Add(Texte("Stadtwerke", "Nord", "10115", "Stade"));
    Add(Texte("Bauer", "", "80331", "Stadtilm"));
    CTextMatcher matcher(&m_owner.env);
    matcher.AddSearchText("STAD");
    ASSERT_TRUE(matcher.Reset("", CTextMatcher::eFilterNames | CTextMatcher::eFilterPlaces));
    m_adressen.SearchAutoFillTextMatcher(matcher, matcher.sSearchText().c_str());
    char* pText = matcher.sText();
    EXPECT_STREQ(pText, "2;Adresse: Stadtwerke\n3;Ort: Stade\n3;Ort: Stadtilm\n");
    std::free(pText);
    matcher.SetReady();
}

// Entries are built on a separate history, as another device would send them. Map turns foreign
// key 9 into local key 2 and every other key into 0. In these entries column 1 carries the type
// and columns 2, 5 and 6 carry Name1, Land and PLZ.
TEST_F(AdressStammTest, ReplaysEntriesOfAnotherDevice) {
    ASSERT_EQ(Add(Texte("Bernd", "Kurz")), 1u);
    CHistory cloud(&m_owner.env);
    CHistoryEntry& entry = cloud.m_AktHistroyEntry;
    auto Map = [](uint32_t nKey) { return nKey == 9 ? 2u : 0u; };

    ASSERT_TRUE(cloud.New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Add, 7, 0));
    entry.AddTabColumn(1, 3, 0, CHistoryChangeEntryCol::eInteger);
    entry.AddTabColumn(2, "Anna", nullptr);
    entry.AddTabColumn(5, 0x54554544, 0, CHistoryChangeEntryCol::eInteger);  // "DEUT": cut to "DEU"
    entry.AddTabColumn(6, "10115", nullptr);
    // Key 7 maps to 0, so the add takes the next free local key, 2, and writes it back into the
    // entry's access key.
    ASSERT_TRUE(m_adressen.WriteHistoryToDB(entry, Map)) << m_adressen.sLastError();
    EXPECT_EQ(entry.m_HistroyEntry.m_nAccessKey, 2u);
    ReturnAdressRow row{};
    EXPECT_EQ(Fetched(m_adressen.Get(2, &row)), "AnnaDEU10115");
    EXPECT_EQ(row.Type, 3);

    ASSERT_TRUE(cloud.New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Update, 9, 0));
    // An update column carries the new and the old value; afterwards the list entry of the old
    // postcode "10115" holds no key.
    entry.AddTabColumn(6, "80331", "10115");
    ASSERT_TRUE(m_adressen.WriteHistoryToDB(entry, Map));
    EXPECT_EQ(Fetched(m_adressen.Get(2, &row)), "AnnaDEU80331");
    EXPECT_EQ(m_adressen.TextList(CAdressStamm::ePLZ).GetAt(1)->keys.GetCount(), 0u);

    // An unknown column or key is refused and changes nothing.
    ASSERT_TRUE(cloud.New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Update, 9, 0));
    // The valid postcode change comes first, but the unknown column 14 makes the whole entry
    // refused, so the row still shows "80331".
    entry.AddTabColumn(6, "99999", "80331");
    entry.AddTabColumn(14, "x", "y");
    EXPECT_FALSE(m_adressen.WriteHistoryToDB(entry, Map));
    EXPECT_EQ(Fetched(m_adressen.Get(2, &row)), "AnnaDEU80331");
    // Key 8 maps to 0, which has no local row, so the removal fails with eInvalidData.
    ASSERT_TRUE(cloud.New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Remove, 8, 0));
    EXPECT_FALSE(m_adressen.WriteHistoryToDB(entry, Map));
    EXPECT_EQ(m_adressen.nLastError(), eInvalidData);

    // Key 9 maps to local key 2: row 1 is cleared to key 0, and its name text loses the key.
    ASSERT_TRUE(cloud.New(CHistoryEntryData::Adressstamm, CHistoryEntryData::Remove, 9, 0));
    ASSERT_TRUE(m_adressen.WriteHistoryToDB(entry, Map));
    EXPECT_EQ(m_adressen.Row(1).Get(CAdressStammData::eKey), 0u);
    EXPECT_EQ(m_adressen.TextList(CAdressStamm::eName).GetAt(3)->keys.GetCount(), 0u);  // "Anna"
}

}  // namespace

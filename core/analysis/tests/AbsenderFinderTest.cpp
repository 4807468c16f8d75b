/*
 * Tests how CAbsenderFinder chooses sender and recipient on synthetic letter pages built word by
 * word with CTestPage. The whole-page tests build a letter from optional parts and run the page's
 * word analysis, then FindAbsender. They then read the recipient and sender recorded by the fake
 * collector, and the typed candidates in the finder's address list. The static tests call IsBetter
 * and ChooseAbsender directly on hand-made candidates to pin down the priority rules: master-data
 * keys, shared postcodes, streets, levels and recipient-typed footers. The last test checks which
 * company name FindUnternehmen takes from text lines built by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/analysis/AbsenderFinder.h"
#include "core/analysis/tests/AddressFixtures.h"
#include "core/analysis/tests/PageFixtures.h"

namespace {

// A4 at 300 dpi (2480 x 3508): window from 9 % (315) to 30 % (1052), one-line window sender up to
// 20 % (701), footer from the lowest base line minus 701.
struct LetterParts {
    // Each flag adds one block in BuildLetter, and the defaults give a full letter with all four
    // parts.
    bool bRightTop = true;
    bool bSenderLine = true;
    // At the default 600 the line lies above 701, inside the one-line window sender band; one test
    // moves it to 900, past that band but still inside the window.
    int nSenderLineY = 600;
    bool bRecipient = true;
    bool bFooter = true;
    // Lets a test give the footer a name other than the sender line's, so the recorded name shows
    // which candidate was chosen.
    const char* szFooterName = "Muster";
};

// Body text below the window's end at 1052, added to every built letter so that the finder runs on
// a page with more than addresses.
void AddLetterBody(CTestPage& page) {
    page.Line(200, 1300, {"Rechnung", "Nr.", "4711"});
    page.Line(200, 1400, {"Sehr", "geehrte", "Frau", "Schäfer,"});
    page.Line(200, 1500, {"wir", "berechnen", "Ihnen", "die", "Lieferung."});
}

// Blocks sit at fixed places: right-top from x 1600 and y 200, the sender line at x 200, the
// recipient at y 750 to 840 inside the window, and the footer at y 3300; lines within a block are
// 45 px apart.
void BuildLetter(CTestPage& page, const LetterParts& p) {
    if (p.bRightTop) {
        page.Line(1600, 200, {"Muster", "GmbH"});
        page.Line(1600, 245, {"Hauptstraße", "5"});
        page.Line(1600, 290, {"12345", "Berlin"});
    }
    if (p.bSenderLine)
        page.Line(200, p.nSenderLineY, {"Muster", "GmbH", "·", "Hauptstraße", "5", "·", "12345", "Berlin"});
    if (p.bRecipient) {
        page.Line(200, 750, {"Anna", "Schäfer"});
        page.Line(200, 795, {"Lindenweg", "12"});
        page.Line(200, 840, {"80331", "München"});
    }
    AddLetterBody(page);
    // The footer repeats the sender line's street and postcode and adds a register entry, so only
    // its name can differ from the other candidates.
    if (p.bFooter)
        page.Line(200, 3300, {p.szFooterName, "GmbH", "·", "Hauptstraße", "5", "·", "12345", "Berlin", "·", "HRB", "999"});
}

// Each test gets a fresh, empty postcode table and fresh collectors, so recorded recipients,
// senders and search counts start empty.
class AbsenderFinderTest : public ::testing::Test {
protected:
    CTestPLZTable plz;
    CFakeAddressCollector doc;
    CRecordingCollector pageDoc;

    // Builds the number blocks of the page as the page analysis does, then chooses.
    bool Find(CTestPage& page, CAbsenderFinder& finder) {
        page.AnalyzeWords(1, &pageDoc);
        return finder.FindAbsender();
    }
    // The DIN letter test expects the page number 1 given here as the page recorded with the
    // sender.
    CAbsenderFinder Finder(CTestPage& page) { return CAbsenderFinder(page, &doc, 1, plz.get()); }
};

// Returns the first candidate of the given type in the finder's list, or null when no candidate
// has that type.
const CAnalyzerAddress* Typed(const CAbsenderFinder& f, int nType) {
    for (const CAnalyzerAddress& a : f.m_aAdressen)
        if (a.nType == nType)
            return &a;
    return nullptr;
}

// A full letter: one recipient from the window, typed window, right-top and footer candidates, and
// one recorded sender.
TEST_F(AbsenderFinderTest, DinLetterGivesEveryRole) {
    CTestPage page;
    BuildLetter(page, {});
    CAbsenderFinder finder = Finder(page);
    EXPECT_TRUE(Find(page, finder));

    ASSERT_EQ(doc.aEmpfaenger.size(), 1u);
    EXPECT_STREQ(doc.aEmpfaenger[0].sName1.c_str(), "Anna Schäfer");
    EXPECT_STREQ(doc.aEmpfaenger[0].sStrasse.c_str(), "Lindenweg 12");
    EXPECT_STREQ(doc.aEmpfaenger[0].sOrt.c_str(), "München");

    const CAnalyzerAddress* pWindow = Typed(finder, CAnalyzerAddress::eInFenster);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_STREQ(pWindow->sName1.c_str(), "Muster GmbH");
    EXPECT_STREQ(pWindow->sPLZ.c_str(), "12345");
    const CAnalyzerAddress* pRight = Typed(finder, CAnalyzerAddress::eRechtsOpen);
    ASSERT_NE(pRight, nullptr);
    EXPECT_STREQ(pRight->sStrasse.c_str(), "Hauptstraße 5");
    const CAnalyzerAddress* pFooter = Typed(finder, CAnalyzerAddress::eFusszeile);
    ASSERT_NE(pFooter, nullptr);
    EXPECT_STREQ(pFooter->sName1.c_str(), "Muster GmbH");
    // The sender line at 600 lies within the window sender band, so it must not also appear as a
    // top-left sender.
    EXPECT_EQ(Typed(finder, CAnalyzerAddress::eAbsenderLinksOben), nullptr);

    // Footer, window sender and right-top address share the postcode: the right-top one is taken.
    ASSERT_EQ(doc.aAbsender.size(), 1u);
    // The second member of the recorded pair is the page number passed with the sender.
    EXPECT_EQ(doc.aAbsender[0].second, 1);
    EXPECT_EQ(doc.aAbsender[0].first.nType, CAnalyzerAddress::eRechtsOpen);
}

// Without the right-top block, only the window sender and the footer compete.
TEST_F(AbsenderFinderTest, WindowSenderAndFooterWithoutRightTop) {
    CTestPage page;
    LetterParts p;
    p.bRightTop = false;
    BuildLetter(page, p);
    CAbsenderFinder finder = Finder(page);
    EXPECT_TRUE(Find(page, finder));
    ASSERT_EQ(doc.aEmpfaenger.size(), 1u);
    ASSERT_EQ(doc.aAbsender.size(), 1u);
    // The better of window sender and footer; equal levels go to the window sender.
    EXPECT_EQ(doc.aAbsender[0].first.nType, CAnalyzerAddress::eInFenster);
    EXPECT_STREQ(doc.aAbsender[0].first.sName1.c_str(), "Muster GmbH");
}

// Only the sender line is left, so its position alone decides its type.
TEST_F(AbsenderFinderTest, SenderLineBelowTwentyPercentIsATopLeftSender) {
    CTestPage page;
    LetterParts p;
    p.bRightTop = false;
    p.bFooter = false;
    p.bRecipient = false;
    p.nSenderLineY = 900;  // between 20 % and 30 % of the height
    BuildLetter(page, p);
    CAbsenderFinder finder = Finder(page);
    EXPECT_TRUE(Find(page, finder));
    // At 900 the line is past 701, so it is not taken as a window sender.
    EXPECT_EQ(Typed(finder, CAnalyzerAddress::eInFenster), nullptr);
    ASSERT_NE(Typed(finder, CAnalyzerAddress::eAbsenderLinksOben), nullptr);
    ASSERT_EQ(doc.aAbsender.size(), 1u);
    EXPECT_EQ(doc.aAbsender[0].first.nType, CAnalyzerAddress::eAbsenderLinksOben);
}

// The page has no window recipient, so the labelled delivery address further down becomes the
// recorded recipient, while the sender line is still recorded as sender.
TEST_F(AbsenderFinderTest, WithoutRecipientTheRecipientTypedAddressesAreHandedOn) {
    CTestPage page;
    page.Line(200, 600, {"Muster", "GmbH", "·", "Hauptstraße", "5", "·", "12345", "Berlin"});
    // A delivery address outside the window, labelled.
    AddLetterBody(page);
    page.Line(200, 1600, {"Lieferadresse:"});
    page.Line(600, 1600, {"Lager", "Süd"});
    page.Line(600, 1645, {"Industriestraße", "7"});
    page.Line(600, 1690, {"12345", "Berlin"});
    // A bottom line with neither street nor postcode.
    page.Line(200, 3300, {"Seite", "1", "von", "1"});
    CAbsenderFinder finder = Finder(page);
    // The return value is not checked here; only what the collector recorded is.
    Find(page, finder);
    ASSERT_EQ(doc.aEmpfaenger.size(), 1u);
    EXPECT_EQ(doc.aEmpfaenger[0].nType, CAnalyzerAddress::eLieferadresse);
    EXPECT_STREQ(doc.aEmpfaenger[0].sName1.c_str(), "Lager Süd");
    ASSERT_EQ(doc.aAbsender.size(), 1u);
    EXPECT_STREQ(doc.aAbsender[0].first.sName1.c_str(), "Muster GmbH");
}

// doc.sOwnName1 makes IsOwnAddress true for the window sender line, so the footer, renamed Eigen,
// is the only sender left.
TEST_F(AbsenderFinderTest, OwnAddressIsNeverTheSender) {
    CTestPage page;
    LetterParts p;
    p.bRightTop = false;
    p.szFooterName = "Eigen";
    BuildLetter(page, p);
    doc.sOwnName1 = "Muster GmbH";  // the window sender line is the user's own address
    CAbsenderFinder finder = Finder(page);
    Find(page, finder);
    ASSERT_EQ(doc.aAbsender.size(), 1u);
    // Only the footer's name differs from the sender line, so this name proves the footer was
    // taken.
    EXPECT_STREQ(doc.aAbsender[0].first.sName1.c_str(), "Eigen GmbH");
}

// Builds a bare candidate with town Berlin and street Hauptstraße; nKey defaults to -1, the value
// the fake search returns when there is no master hit.
CAnalyzerAddress Candidate(const char* szName, const char* szPLZ, int nLevel, int nKey = -1,
                           int nType = CAnalyzerAddress::eUnknown) {
    CAnalyzerAddress a;
    a.sName1 = szName;
    a.sPLZ = szPLZ;
    a.sOrt = "Berlin";
    a.sStrassenname = "Hauptstraße";
    a.nLevel = nLevel;
    a.nAdressKey = nKey;
    a.nType = nType;
    return a;
}

// A candidate with a master key beats one without, in either call order.
TEST_F(AbsenderFinderTest, MasterHitWinsEveryComparison) {
    // Level 36 against 60, so only the key 3 can make this candidate win.
    const CAnalyzerAddress known = Candidate("Bekannt", "12345", 36, 3);
    const CAnalyzerAddress high = Candidate("Hoch", "12345", 60);
    EXPECT_EQ(&high.IsBetter(known), &known);
    EXPECT_EQ(&known.IsBetter(high), &known);
    // The same level 60 as high, with no key and another postcode.
    const CAnalyzerAddress same = Candidate("Gleich", "1", 60);
    EXPECT_EQ(&same.IsBetter(high), &high);  // ties: the other

    // A default-constructed address fills each role that has no candidate.
    const CAnalyzerAddress empty;
    // In these calls the arguments are window sender, top-left sender, footer, right-top, then the
    // out pointer for the choice.
    const CAnalyzerAddress* pChosen = nullptr;
    // Window sender with a master key against a higher footer.
    EXPECT_TRUE(CAbsenderFinder::ChooseAbsender(known, empty, high, empty, &pChosen, nullptr));
    EXPECT_EQ(pChosen, &known);
    // Right-top with a master key against a footer.
    EXPECT_TRUE(CAbsenderFinder::ChooseAbsender(empty, empty, high, known, &pChosen, nullptr));
    EXPECT_EQ(pChosen, &known);
    // Window sender against top-left sender: the key decides which one is C.
    EXPECT_TRUE(CAbsenderFinder::ChooseAbsender(high, known, empty, empty, &pChosen, nullptr));
    EXPECT_EQ(pChosen, &known);
}

// Window and right-top candidates are at level 45 and the footer at 50. With one postcode
// everywhere the right-top wins despite the footer's higher level. With another postcode the
// footer wins by its street, and without the street the choice falls back to the window sender.
TEST_F(AbsenderFinderTest, ChoiceWithFooterAndRightTop) {
    const CAnalyzerAddress empty;
    const CAnalyzerAddress* pChosen = nullptr;
    const CAnalyzerAddress C = Candidate("Fenster", "12345", 45);
    const CAnalyzerAddress R = Candidate("Rechts", "12345", 45);
    CAnalyzerAddress F = Candidate("Fuss", "12345", 50);
    EXPECT_TRUE(CAbsenderFinder::ChooseAbsender(C, empty, F, R, &pChosen, nullptr));
    EXPECT_EQ(pChosen, &R);  // one postcode everywhere
    F.sPLZ = "99999";
    EXPECT_TRUE(CAbsenderFinder::ChooseAbsender(C, empty, F, R, &pChosen, nullptr));
    EXPECT_EQ(pChosen, &F);  // the footer has a street
    F.sStrassenname = "";
    EXPECT_TRUE(CAbsenderFinder::ChooseAbsender(C, empty, F, R, &pChosen, nullptr));
    // The footer now has another postcode and no street, so C is taken and not R.
    EXPECT_EQ(pChosen, &C);
}

// A footer typed as invoice address never counts as a valid sender, so ChooseAbsender returns
// false; pChosen still shows whether it was handed out as the fallback.
TEST_F(AbsenderFinderTest, RecipientTypedFooterIsTheLastResort) {
    const CAnalyzerAddress empty;
    const CAnalyzerAddress* pChosen = nullptr;
    struct Case {
        int nLevel;
        bool bChosen;
    } aCases[] = {{40, true}, {39, false}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nLevel);
        // "RECHNUNG AN" in the footer: recipient-typed, so never usable.
        const CAnalyzerAddress F = Candidate("MUSTER GMBH", "12345", c.nLevel, -1, CAnalyzerAddress::eRechnungsadresse);
        // False means no valid sender; pChosen then holds either the fallback or null.
        EXPECT_FALSE(CAbsenderFinder::ChooseAbsender(empty, empty, F, empty, &pChosen, nullptr));
        EXPECT_EQ(pChosen, c.bChosen ? &F : nullptr);
        // A weak window sender with a higher level than the footer wins the fallback.
        const CAnalyzerAddress weak = Candidate("Schwach", "12345", c.nLevel + 1);
        // A copy of weak lowered to level 30, below both footer levels, so the fallback comes out
        // as it does with no window sender.
        const CAnalyzerAddress lowKeyword = [&] {
            CAnalyzerAddress a = weak;
            a.nLevel = 30;
            return a;
        }();
        EXPECT_FALSE(CAbsenderFinder::ChooseAbsender(lowKeyword, empty, F, empty, &pChosen, nullptr));
        EXPECT_EQ(pChosen, c.bChosen ? &F : nullptr);
    }
}

// With no recipient known, Muster Bau GmbH is the company; when that name is the recipient,
// Schmidt AG is taken instead.
TEST_F(AbsenderFinderTest, CompanyNameOnThePage) {
    struct Case {
        const char* szRecipient;
        const char* szCompany;
    } aCases[] = {{"", "Muster Bau GmbH"}, {"MUSTER BAU GMBH", "Schmidt AG"}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szRecipient);
        CTestPage page;
        page.Line(200, 300, {"Rechnung"});
        page.Line(200, 400, {"Muster", "Bau", "GmbH"});
        page.Line(1600, 400, {"Gmbh"});  // a form alone is no company
        page.Line(1600, 500, {"Schmidt", "AG"});
        // The words were added line by line, so each base line's words are consecutive; this loop
        // groups them into the three CTextLine objects at y 300, 400 and 500, which
        // FindUnternehmen reads.
        int nWord = 0;
        for (int y : {300, 400, 500}) {
            auto pLine = std::make_unique<CTextLine>();
            while (nWord < page.m_nLastWord && page.m_pWords[static_cast<size_t>(nWord)].nBaseline == y)
                pLine->AddWord(&page.m_pWords[static_cast<size_t>(nWord++)]);
            page.m_aTextLines.push_back(std::move(pLine));
        }
        // The fake IsEmpfaenger compares this upper-case name fuzzily and needs a score above 90;
        // when the name is empty, nothing is a recipient.
        doc.sEmpfaengerUpper = c.szRecipient;
        CAbsenderFinder finder = Finder(page);
        EXPECT_TRUE(finder.FindUnternehmen());
        EXPECT_EQ(finder.m_sUnternehmen, c.szCompany);
    }
}

}  // namespace

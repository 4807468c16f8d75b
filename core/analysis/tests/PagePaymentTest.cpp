// The payment details of a page: the BIC beside an IBAN, the payee of a label, a transfer form or
// the lines above an IBAN, whether the invoice says it is paid, and the currency words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/analysis/PaymentKeywords.h"
#include "core/analysis/tests/BankTables.h"
#include "core/analysis/tests/PageFixtures.h"

namespace {

// kIBANWords below holds the same 22 characters split into the groups a page prints, so analysis
// must join six words to get this string, the form that IsBIC and the CIBAN entries compare.
const char kIBAN[] = "DE89370400440532013000";
const std::vector<const char*> kIBANWords = {"DE89", "3704", "0044", "0532", "0130", "00"};

// Words go in reading order: the sender line first, the closing line last.
void Top(CTestPage& page) { page.Line(200, 300, {"Muster", "Technik", "GmbH"}); }
// The closing line at y 1500 lies below every line the tests add before analysis (the lowest is
// the purpose line at 1400), so adding it last keeps the words in reading order.
void Bottom(CTestPage& page) { page.Line(200, 1500, {"Vielen", "Dank"}); }

// The page's own steps (number blocks, IBANs), then its text lines.
void Analyse(CTestPage& page, CRecordingCollector& doc) {
    // Bottom is added here rather than in each test, so it is always the last word line when
    // analysis starts.
    Bottom(page);
    // The re-read hook always reports failure, so a misread IBAN stays unread and is not
    // corrected; TransferFormWithAMisreadIBANTakesNoIBAN depends on that.
    page.m_fnReReadOCR = [](CString&, uint32_t, CRect) { return false; };
    // AnalyzeWords runs first because it builds the number blocks and m_aIBAN that the payment
    // readers look up; BuildLines then groups the words into the text lines those readers walk.
    ASSERT_TRUE(page.AnalyzeWords(1, &doc));
    page.BuildLines();
}


// ReadBICZahlungsInfos is true only when a BIC ends up stored, and an empty szBIC means none was.
// Eight- and eleven-character codes with the IBAN's country are taken even when split by blanks or
// dots; another country code or a ten-character code is refused.
TEST(PagePaymentTest, BICNearTheIBANIsTakenWhenItsCountryIsTheIBANs) {
    struct Case {
        std::vector<const char*> aAbove;  // on the line above the IBAN, in its column
        std::vector<const char*> aBelow;  // on the line below
        std::vector<const char*> aRight;  // right of the IBAN on its line
        const char* szBIC;
    };
    const std::vector<Case> aCases = {
        {{"COBADEFFXXX"}, {}, {}, "COBADEFFXXX"},
        {{"COBADEFF"}, {}, {}, "COBADEFF"},
        {{"COBA", "DEFF", "XXX"}, {}, {}, "COBADEFFXXX"},  // blanks dropped
        {{"COBA.DEFF.XXX"}, {}, {}, "COBADEFFXXX"},        // dots dropped
        {{"COBAATWWXXX"}, {}, {}, ""},                     // an Austrian BIC for a German IBAN
        {{"COBADEFFXX"}, {}, {}, ""},                      // ten characters
        {{}, {"BIC", "COBADEFFXXX"}, {}, "COBADEFFXXX"},   // below, word by word
        {{}, {}, {"COBADEFFXXX"}, "COBADEFFXXX"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szBIC);
        CTestPage page;
        CRecordingCollector doc;
        Top(page);
        // An empty vector adds no line, so in those cases nothing but the Top line lies above the
        // IBAN.
        if (!c.aAbove.empty())
            page.Line(600, 650, c.aAbove);
        std::vector<const char*> aIBANLine = kIBANWords;
        aIBANLine.insert(aIBANLine.end(), c.aRight.begin(), c.aRight.end());
        page.Line(600, 700, aIBANLine);
        if (!c.aBelow.empty())
            page.Line(600, 750, c.aBelow);
        Analyse(page, doc);
        // Exactly one IBAN must come out of analysis whatever BIC words surround it; the index 0
        // checks below rely on it.
        ASSERT_EQ(page.m_aIBAN.size(), 1u);
        EXPECT_EQ(page.ReadBICZahlungsInfos(false), c.szBIC[0] != 0);
        EXPECT_STREQ(page.m_aIBAN[0]->sBIC, c.szBIC);
        // A nonzero rectBIC.bottom shows that where the BIC was read is recorded along with its
        // text.
        if (c.szBIC[0]) {
            EXPECT_NE(page.m_aIBAN[0]->rectBIC.bottom, 0);
        }
    }
}

// The second IBAN at y 1000 has a BIC 250 px above it and another 50 px below; each must take the
// one below it. The loop pairs them by sIBAN because the order of m_aIBAN is not checked.
TEST(PagePaymentTest, EachIBANGetsTheBICBelowIt) {
    CTestPage page;
    CRecordingCollector doc;
    Top(page);
    page.Line(600, 700, kIBANWords);
    page.Line(600, 750, {"BIC", "COBADEFFXXX"});
    page.Line(600, 1000, {"DE02", "1203", "0000", "0000", "2020", "51"});
    page.Line(600, 1050, {"BIC", "BYLADEM1001"});
    Analyse(page, doc);
    ASSERT_EQ(page.m_aIBAN.size(), 2u);
    EXPECT_TRUE(page.ReadBICZahlungsInfos(false));
    for (const auto& pIBAN : page.m_aIBAN)
        EXPECT_STREQ(pIBAN->sBIC, pIBAN->sIBAN == std::string(kIBAN) ? "COBADEFFXXX" : "BYLADEM1001") << pIBAN->sIBAN;
}

// IsBIC accepts a BIC only for an entry already in m_aIBAN whose text equals the given IBAN: false
// on an empty list and for a different IBAN, and on success the BIC is written into that entry.
TEST(PagePaymentTest, BICIsTakenOnlyByAnIBANOfThePage) {
    CTestPage page;
    CRect rect{200, 470, 420, 500};
    EXPECT_FALSE(page.IsBIC("COBADEFFXXX", rect, kIBAN));
    page.m_aIBAN.push_back(std::make_unique<CIBAN>());
    page.m_aIBAN[0]->SetValue(kIBAN, rect);
    EXPECT_FALSE(page.IsBIC("COBADEFFXXX", rect, "DE02120300000000202051"));
    EXPECT_TRUE(page.IsBIC("COBADEFFXXX", rect, kIBAN));
    EXPECT_STREQ(page.m_aIBAN[0]->sBIC, "COBADEFFXXX");
}

// A two-column block with labels at x 200 and values at x 560, rows 50 px apart. From the IBAN the
// walk climbs past the BIC row; with the flag true, the value beside a payee label becomes
// m_sUnternehmen, while Bankverbindung is not such a label and leaves it empty.
TEST(PagePaymentTest, PayeeLabelAboveTheIBANNamesTheCompany) {
    struct Case {
        std::vector<const char*> aLabel;
        bool bDebitor;
        const char* szCompany;
    };
    const std::vector<Case> aCases = {
        {{"Kontoinhaber:"}, true, "Muster Bau GmbH"},
        {{"Begünstigter"}, true, "Muster Bau GmbH"},
        {{"Beneficiary", "name"}, true, "Muster Bau GmbH"},
        {{"Kontoinhaber:"}, false, ""},  // without the creditor option the walk ends at the BIC
        {{"Bankverbindung"}, true, ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.aLabel[0]);
        CTestPage page;
        CRecordingCollector doc;
        Top(page);
        page.Line(200, 600, c.aLabel);
        page.Line(560, 600, {"Muster", "Bau", "GmbH"});
        page.Line(200, 650, {"BIC:"});
        page.Line(560, 650, {"COBADEFFXXX"});
        page.Line(200, 700, {"Kontonummer:"});  // the label that leads the walk to the left column
        page.Line(560, 700, kIBANWords);
        Analyse(page, doc);
        ASSERT_EQ(page.m_aIBAN.size(), 1u);
        EXPECT_TRUE(page.ReadBICZahlungsInfos(c.bDebitor));
        EXPECT_STREQ(page.m_aIBAN[0]->sBIC, "COBADEFFXXX");
        EXPECT_EQ(page.m_sUnternehmen, c.szCompany);
    }
}

// A BIC-shaped word on a page without an IBAN makes ReadBICZahlungsInfos return false even with
// the flag set.
TEST(PagePaymentTest, NoBICWithoutAnIBANBlock) {
    CTestPage page;
    CRecordingCollector doc;
    Top(page);
    page.Line(600, 650, {"COBADEFFXXX"});
    Analyse(page, doc);
    EXPECT_FALSE(page.ReadBICZahlungsInfos(true));
}

// A transfer form: title, payee line, IBAN, purpose line at the form's proportions.
void TransferForm(CTestPage& page, const std::vector<const char*>& aIBAN) {
    // The payee line repeats the sender words from Top; the test expects m_sUnternehmen to be
    // those three words joined by blanks.
    Top(page);
    page.Line(200, 1000, {"SEPA-Überweisung"});
    page.Line(200, 1150, {"Muster", "Technik", "GmbH"});
    page.Line(200, 1200, aIBAN);
    page.Line(200, 1400, {"Rechnung", "R-88231"});
}

TEST(PagePaymentTest, TransferFormGivesPayeeAndPurpose) {
    CTestPage page;
    CRecordingCollector doc;
    TransferForm(page, kIBANWords);
    Analyse(page, doc);
    ASSERT_EQ(page.m_aIBAN.size(), 1u);
    // ReadSEAPForm takes the payee line as the company and hands the purpose line to the collector
    // as one Verwendungszweck call; it adds no IBAN because the form's IBAN equals the one
    // analysis found.
    EXPECT_TRUE(page.ReadSEAPForm());
    EXPECT_EQ(page.m_sUnternehmen, "Muster Technik GmbH");
    EXPECT_EQ(doc.Calls("Verwendungszweck"), std::vector<std::string>{"Verwendungszweck 1 Rechnung R-88231"});
    EXPECT_EQ(page.m_aIBAN.size(), 1u);  // the form's IBAN is the one the page read already
    EXPECT_STREQ(page.m_aIBAN[0]->sIBAN, kIBAN);
}

TEST(PagePaymentTest, TransferFormWithAMisreadIBANTakesNoIBAN) {
    CTestPage page;
    CRecordingCollector doc;
    // With the last group "0" the words give 21 characters and the re-read hook refuses, so
    // analysis keeps no IBAN, and ReadSEAPForm then fails without adding an IBAN or setting a
    // payee.
    TransferForm(page, {"DE89", "3704", "0044", "0532", "0130", "0"});  // one digit short; the re-read fails
    Analyse(page, doc);
    EXPECT_TRUE(page.m_aIBAN.empty());
    EXPECT_FALSE(page.ReadSEAPForm());
    EXPECT_TRUE(page.m_aIBAN.empty());
    EXPECT_TRUE(page.m_sUnternehmen.empty());
}

// Without the transfer-form title, an IBAN alone does not make the page a form.
TEST(PagePaymentTest, NoTransferFormWithoutItsTitle) {
    CTestPage page;
    CRecordingCollector doc;
    Top(page);
    page.Line(200, 1200, kIBANWords);
    Analyse(page, doc);
    EXPECT_FALSE(page.ReadSEAPForm());
}

// Given the BIC and bank tables, CheckBankBloecke turns the name line right above the IBAN into
// one address of type eBankverbindung, with the BIC in sOrt, the bank name from the tables in
// sStrassenname, and the IBAN's rectangle as its own.
TEST(PagePaymentTest, PayeeAboveTheIBANBecomesABankAddress) {
    CBankTables tables;
    CTestPage page;
    CRecordingCollector doc;
    Top(page);
    page.Line(200, 600, {"Muster", "Bau", "GmbH"});
    page.Line(200, 650, {kIBAN});
    page.Line(200, 700, {"BIC:", "COBADEFFXXX"});
    Analyse(page, doc);
    ASSERT_EQ(page.m_aIBAN.size(), 1u);
    EXPECT_TRUE(page.CheckBankBloecke(tables.bics, tables.banks));
    EXPECT_EQ(page.m_sUnternehmen, "Muster Bau GmbH");
    ASSERT_EQ(page.m_aAdressen.size(), 1u);
    const CAnalyzerAddress& bank = page.m_aAdressen[0];
    EXPECT_EQ(bank.nType, CAnalyzerAddress::eBankverbindung);
    EXPECT_STREQ(bank.sName1.c_str(), "Muster Bau GmbH");
    EXPECT_STREQ(bank.sOrt.c_str(), "COBADEFFXXX");
    EXPECT_STREQ(bank.sStrassenname.c_str(), "COMMERZBANK");
    EXPECT_EQ(bank.rect, page.m_aIBAN[0]->rect);

    // A page with only the sender and closing lines has no IBAN, so CheckBankBloecke returns
    // false.
    CTestPage none;
    Top(none);
    Analyse(none, doc);
    EXPECT_FALSE(none.CheckBankBloecke(tables.bics, tables.banks));
}

// ReadZahlstatus gives 3 for phrases of a settled payment and 1 otherwise. A payment method after
// its label, an amount "dankend erhalten", a debit announcement, or "Bitte nicht überweisen" on
// one line all give 3. A transfer request, a phrase split over two lines, or one led by "Beitrag"
// gives 1.
TEST(PagePaymentTest, PaymentStateFromThePhrasesOfThePage) {
    struct Case {
        std::vector<std::vector<const char*>> aLines;
        int nState;
    };
    const std::vector<Case> aCases = {
        {{{"Zahlungsart:", "PayPal"}}, 3},
        {{{"Zahlung", "erfolgt", "per", "Klarna"}}, 3},
        {{{"Zahlung", "per", "Überweisung"}}, 1},
        {{{"Bezahlt", "per", "Kreditkarte"}}, 3},
        {{{"Mit", "PayPal", "bezahlt"}}, 3},
        {{{"Betrag", "119,00", "EUR", "dankend", "erhalten"}}, 3},
        {{{"Betrag", "119,00", "dankend", "erhalten"}}, 3},
        {{{"Beitrag", "119,00", "dankend", "erhalten"}}, 1},  // a contribution, not an amount label
        {{{"Den", "Betrag", "buchen", "wir", "von", "Ihrem", "Konto", "ab"}}, 3},
        {{{"Der", "Betrag", "wird", "abgebucht"}}, 3},
        {{{"Betrag", "bitte", "bis", "zum", "31.01.", "buchen"}}, 1},  // "ab" never follows
        {{{"Bitte", "nicht", "überweisen"}}, 3},
        {{{"Bitte", "nicht"}, {"überweisen"}}, 1},  // not on one line
        {{{"Vielen", "Dank"}}, 1},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.aLines[0][0]);
        CTestPage page;
        CRecordingCollector doc;
        page.Line(200, 300, {"Muster", "Technik", "GmbH"});
        // Phrase lines start at y 900, 50 px apart, between the sender line at 300 and the closing
        // line Analyse adds at 1500.
        int y = 900;
        for (const auto& aLine : c.aLines) {
            page.Line(200, y, aLine);
            y += 50;
        }
        Analyse(page, doc);
        EXPECT_EQ(page.ReadZahlstatus(), c.nState);
    }
}

// The state is kept after the first read: a paid phrase added afterwards leaves the second call
// returning the stored open state.
TEST(PagePaymentTest, PaymentStateIsReadOnce) {
    CTestPage page;
    CRecordingCollector doc;
    page.Line(200, 300, {"Muster", "Technik", "GmbH"});
    page.Line(200, 900, {"Vielen", "Dank"});
    Analyse(page, doc);
    EXPECT_EQ(page.ReadZahlstatus(), COCRPage::kZahlstatusOffen);
    page.Line(200, 950, {"Zahlungsart:", "PayPal"});
    EXPECT_EQ(page.ReadZahlstatus(), COCRPage::kZahlstatusOffen);
}

// m_pZahlBetrag keeps the remark's amount in cents (119,00 gives 11900). m_sWaehrung is cleared
// first, so the EUR check shows that this read set it from the € word.
TEST(PagePaymentTest, AmountOfAPaymentRemarkAndItsCurrency) {
    CTestPage page;
    CRecordingCollector doc;
    page.Line(200, 300, {"Muster", "Technik", "GmbH"});
    page.Line(200, 900, {"Betrag", "119,00", "€", "dankend", "erhalten"});
    Analyse(page, doc);
    page.m_sWaehrung.clear();
    EXPECT_EQ(page.ReadZahlstatus(), COCRPage::kZahlstatusBezahlt);
    ASSERT_NE(page.m_pZahlBetrag, nullptr);
    EXPECT_EQ(page.m_pZahlBetrag->nValue, 11900);
    EXPECT_EQ(page.m_sWaehrung, "EUR");
    // freeing the blocks lets go of the remark's amount and state
    page.FreeOCRData();
    // FreeOCRData resets the amount pointer and puts m_nZahlStatus back to kZahlstatusUnread.
    EXPECT_EQ(page.m_pZahlBetrag, nullptr);
    EXPECT_EQ(page.m_nZahlStatus, COCRPage::kZahlstatusUnread);
}

TEST(PagePaymentTest, CurrencyWordsGiveTheirCode) {
    struct Case {
        const char* szWord;
        const char* szCode;  // null: no currency
    };
    const std::vector<Case> aCases = {
        {"€", "EUR"},   {"EUR", "EUR"}, {"Euro", "EUR"}, {"E", "EUR"},   {"CHF", "CHF"},
        {"SFR", "CHF"}, {"USD", "USD"}, {"EUROS", nullptr}, {"12", nullptr}, {"GBP", nullptr},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        page.Line(200, 300, {c.szWord});
        // IsWaehrung stores the code of a single currency word in m_sWaehrung and leaves it empty
        // on a miss. €, EUR, Euro and a lone E give EUR, SFR gives CHF, and EUROS, digits and GBP
        // are not recognised.
        EXPECT_EQ(page.IsWaehrung(&page.m_pWords[0]), c.szCode != nullptr) << c.szWord;
        EXPECT_EQ(page.m_sWaehrung, c.szCode ? c.szCode : "") << c.szWord;
    }
}

}  // namespace

namespace {

TEST(PagePaymentTest, PaymentPhrasesAndKeywordsWithTheirRest) {
    const char* const aKeywords[] = {"ZAHLUNG", "BEZAHLT", nullptr};
    const char* pRest = nullptr;
    // The keyword list ends with a null entry; on a match pRest points past the separators after
    // the keyword, here ":-", to the rest of the text.
    EXPECT_TRUE(COCRPage::bIsOneOfNext("ZAHLUNG:-PAYPAL", aKeywords, &pRest));
    EXPECT_STREQ(pRest, "PAYPAL");
    EXPECT_FALSE(COCRPage::bIsOneOfNext("RECHNUNG", aKeywords, &pRest));
    // True only when the second text begins with the whole first one; a text shorter than the
    // keyword fails.
    EXPECT_TRUE(StartsWithAllUpper("BEZAHLT", "BEZAHLT PER"));
    EXPECT_FALSE(StartsWithAllUpper("BEZAHLT", "BEZ"));

    CTestPage page;
    page.Line(100, 100, {"Wir", "ziehen", "den", "Betrag", "ein"});
    page.Line(100, 160, {"Wir", "buchen", "den", "Betrag", "nicht"});
    // Reading from word index 0, "ziehen ... Betrag ein" counts as paid; from index 5 the line has
    // "buchen" without a following "ab", so it stays open.
    EXPECT_EQ(page.ReadZahlstatusBetragKeywords(0), COCRPage::kZahlstatusBezahlt);
    EXPECT_EQ(page.ReadZahlstatusBetragKeywords(5), COCRPage::kZahlstatusOffen);  // "buchen" without "ab"
}

}  // namespace

// Invoice number, payment reference, the parts of a number from one text line, month-name dates,
// date scoring without labels, the older amount search and the readers the page runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/tests/PageFixtures.h"

namespace {

// Lines from y = 300 down, 60 px apart.
void AddLinesFromTop(CTestPage& page, const std::vector<std::vector<const char*>>& aLines) {
    int y = 300;
    for (const auto& aLine : aLines) {
        page.Line(200, y, aLine);
        y += 60;
    }
}

TEST(PageNumbersTest, InvoiceNumberIsChosenByItsLabel) {
    struct Case {
        std::vector<const char*> aLine;
        int y;
        bool bGutschrift;
        const char* szExpected;  // null: nothing handed over
    };
    const std::vector<Case> aCases = {
        {{"Rechnungsnummer:", "RE-2024-0815"}, 300, false, "RechnNr 1 RE-2024-0815 2000"},
        {{"Rechnung", "Nr.", "4711"}, 300, false, "RechnNr 1 4711 2000"},
        {{"Invoice", "No", "4711"}, 300, false, "RechnNr 1 4711 2000"},
        {{"Invoice", "#", "4711"}, 300, false, "RechnNr 1 4711 500"},
        {{"Rechnung", "4711"}, 300, false, "RechnNr 1 4711 500"},
        {{"Rechnungsnummer", "4711"}, 2600, false, "RechnNr 1 4711 1980"},  // below the amount area
        {{"Nummer", "4711"}, 300, false, "RechnNr 1 4711 20"},
        {{"Nummer", "4711"}, 2600, false, nullptr},
        {{"Kundennummer:", "4711"}, 300, false, nullptr},
        {{"Ihre", "Bestellnummer", "4711"}, 300, false, nullptr},
        {{"Gutschrift", "Nr.", "4711"}, 300, true, "RechnNr 1 4711 2000"},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        doc.bGutschrift = c.bGutschrift;
        page.Line(200, c.y, c.aLine);
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        EXPECT_EQ(doc.Calls("RechnNr"), c.szExpected ? std::vector<std::string>{c.szExpected} : std::vector<std::string>{})
            << c.aLine[0] << " " << c.y;
    }
}

TEST(PageNumbersTest, PaymentReferenceTakesTheRestOfItsLine) {
    CTestPage page;
    CRecordingCollector doc;
    page.Line(200, 300, {"Verwendungszweck:", "RE-4711", "Kunde", "815"});
    page.Line(200, 360, {"Zahlungsreferenz", "2024-77"});
    page.Add("fern", 1500, 330, 1580, 360);  // more than 70 px away
    AddSenderAndGross(page);
    ASSERT_TRUE(page.AnalyzeWords(1, &doc));
    EXPECT_EQ(doc.Calls("Verwendungszweck"),
              (std::vector<std::string>{"Verwendungszweck 1 RE-4711 Kunde 815", "Verwendungszweck 1 2024-77"}));
}

// The reference alone, as a payer copies it into the transfer: the words between the label and the
// first number belong to it, a lead-in ending in a colon or a remark in brackets do not.
TEST(PageNumbersTest, PaymentReferenceIsTheReferenceAlone) {
    struct Case {
        std::vector<std::vector<const char*>> aLines;
        const char* szExpected;
    };
    const std::vector<Case> aCases = {
        // label on the line
        {{{"Verwendungszweck:", "RE-2024-0815"}}, "RE-2024-0815"},
        {{{"Verwendungszweck", "(bitte", "stets", "angeben):", "RG-2024-1177"}}, "RG-2024-1177"},
        {{{"Verwendungszweck", "bitte", "unter", "Angabe", "von:", "RE", "4711"}}, "RE 4711"},
        {{{"Verwendungszweck,", "bitte", "angeben:", "4711-0815"}}, "4711-0815"},
        {{{"Bitte", "Rechnungsnummer", "als", "Verwendungszweck", "angeben:", "2024-117"}}, "2024-117"},
        {{{"Rechnungsnummer", "als", "Verwendungszweck:", "2024-117"}}, "2024-117"},
        {{{"Zahlungsreferenz", "RE", "2024-77"}}, "RE 2024-77"},
        {{{"Verwendungszweck:", "Kd", "4711", "Re", "0815"}}, "Kd 4711 Re 0815"},
        {{{"Verwendungszweck:", "Deb.", "12345", "/", "Fact.", "9876543"}}, "Deb. 12345 / Fact. 9876543"},
        {{{"Verwendungszweck", ":", "Kd.", "Nr.", "4711"}}, "Kd. Nr. 4711"},
        // label above
        {{{"Verwendungszweck:"}, {"Kd", "4711", "Re", "0815"}}, "Kd 4711 Re 0815"},
        {{{"Verwendungszweck", "(bitte", "angeben)"}, {"RG-2024-1177"}}, "RG-2024-1177"},
        {{{"Verwendungszweck:"}, {"Bitte", "angeben:", "RE-4711"}}, "RE-4711"},
        {{{"Verwendungszweck:"}, {"Deb.", "12345"}}, "Deb. 12345"},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        AddLinesFromTop(page, c.aLines);
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        EXPECT_EQ(doc.Calls("Verwendungszweck"), std::vector<std::string>{std::string("Verwendungszweck 1 ") + c.szExpected})
            << c.szExpected;
    }
}

// Words printed a blank apart are joined into one number block; the reference keeps the blank.
TEST(PageNumbersTest, PaymentReferenceKeepsTheBlanksOfItsBlock) {
    CTestPage page;
    CRecordingCollector doc;
    AddWord(page, "Verwendungszweck:", 200, 270, 540, 300);
    AddWord(page, "7530418", 600, 270, 740, 300);
    AddWord(page, "RE-2024-2507", 750, 270, 990, 300);  // a gap of half a character
    AddSenderAndGross(page);
    ASSERT_TRUE(page.AnalyzeWords(1, &doc));
    EXPECT_EQ(doc.Calls("Verwendungszweck"), std::vector<std::string>{"Verwendungszweck 1 7530418 RE-2024-2507"});
}

TEST(PageNumbersTest, CustomerNumberByItsLabel) {
    struct Case {
        std::vector<const char*> aLine;
        const char* szExpected;  // null: no customer number
    };
    const std::vector<Case> aCases = {
        {{"Kundennummer:", "4711"}, "4711"},
        {{"Kd.-Nr.", "4711"}, "4711"},
        {{"Ihre", "Kundennummer", "4711"}, "4711"},
        {{"Mieternummer", "4711"}, "4711"},
        {{"Vertragskonto:", "4711"}, "4711"},
        {{"Auftragsnummer", "4711"}, nullptr},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        AddLinesFromTop(page, {c.aLine});
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        const std::vector<std::string> aCalls = doc.Calls("KundenNr");
        if (c.szExpected) {
            ASSERT_EQ(aCalls.size(), 1u) << c.aLine[0];
            EXPECT_EQ(aCalls[0].rfind(std::string("KundenNr 1 ") + c.szExpected + " ", 0), 0u) << aCalls[0];
        } else {
            EXPECT_TRUE(aCalls.empty()) << c.aLine[0];
        }
    }
}

// A number in a sentence carries the sentence's punctuation in its word ("48213,"): the number is
// handed over without it, its inner characters kept.
TEST(PageNumbersTest, NumbersFromRunningTextDropTheSentencePunctuation) {
    const struct {
        std::vector<const char*> aLine;
        const char* szCall;
        const char* szExpected;
    } aCases[] = {
        {{"Kundennummer", "48213,", "Datum", "12.03.2026"}, "KundenNr", "KundenNr 1 48213 "},
        {{"Kundennummer:", "(48213)."}, "KundenNr", "KundenNr 1 48213 "},
        {{"Rechnungsnummer", "RE-2026/001."}, "RechnNr", "RechnNr 1 RE-2026/001 "},
        {{"Rechnung", "Nr.", "4711;", "bitte"}, "RechnNr", "RechnNr 1 4711 "},
        {{"Verwendungszweck:", "RG", "4711", "KD", "0815."}, "Verwendungszweck", "Verwendungszweck 1 RG 4711 KD 0815"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.aLine[1]);
        CTestPage page;
        CRecordingCollector doc;
        AddLinesFromTop(page, {c.aLine});
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        const std::vector<std::string> aCalls = doc.Calls(c.szCall);
        ASSERT_EQ(aCalls.size(), 1u);
        EXPECT_EQ(aCalls[0].rfind(c.szExpected, 0), 0u) << aCalls[0];
    }
}

// A photo turned or curled a little: the recogniser's line of "Zahlbetrag 987,39" also holds the
// end of the line above ("Versicherungsteuer 19 %"), its "19" boxed tall by the tilt and standing
// right before the amount. A number takes its parts from its own text line only; digit groups of
// one line still join.
TEST(PageNumbersTest, NumberPartsComeFromOneTextLine) {
    const struct {
        const char* szLabel;
        const char* szBefore;  // the word the recogniser's line sets 2 px before the value
        int nBeforeTop, nBeforeBottom;
        const char* szValue;
        const char* szExpected;  // the number read on the label's line (base line 2420, height 30)
    } aCases[] = {
        {"Zahlbetrag", "19", 2330, 2412, "987,39", "987,39"},
        {"Zahlbetrag", "19", 2370, 2427, "987,39", "987,39"},  // boxed low, still twice as tall
        {"Zahlbetrag", "19", 2352, 2382, "987,39", "987,39"},  // in the line above's own box
        {"Kundennummer", "7", 2330, 2412, "48213", "48213"},
        {"Rechnungsnummer", "12", 2330, 2412, "4711", "4711"},
        {"Zahlbetrag", "1", 2390, 2420, "234,56", "1234,56"},  // one line: joined
        {"Zahlbetrag", "1.", 2392, 2422, "234,56", "1.234,56"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(std::string(c.szLabel) + " " + c.szBefore + " " + std::to_string(c.nBeforeBottom));
        CTestPage page;
        CRecordingCollector doc;
        page.Line(200, 400, {"Rechnung", "an", "Kunde"});
        page.Line(1200, 2360, {"Versicherungsteuer"});
        page.Add(c.szLabel, 1200, 2390, 1500, 2420);
        const int nValueLeft = 2000 - 20 * static_cast<int>(std::string(c.szValue).size());
        page.Add(c.szBefore, nValueLeft - 2 - 19 * static_cast<int>(std::string(c.szBefore).size()), c.nBeforeTop,
                 nValueLeft - 2, c.nBeforeBottom);
        page.RightAligned(c.szValue, 2000, 2420);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        const CNumBlock* pValue = nullptr;
        for (const auto& p : page.m_aNumBlocks)
            if (p->rect.right == 2000)
                pValue = p.get();
        ASSERT_NE(pValue, nullptr);
        EXPECT_STREQ(pValue->sText.c_str(), c.szExpected);
    }
}

TEST(PageNumbersTest, DatesWithMonthNamesBecomeDateBlocks) {
    struct Case {
        std::vector<const char*> aDate;
        const char* szExpected;  // null: no date
    };
    const std::vector<Case> aCases = {
        {{"12.", "M\xC3\xA4rz", "2024"}, "12.03.2024"},
        {{"12.M\xC3\xA4rz", "2024"}, "12.03.2024"},
        {{"12-MAR-24"}, "12.03.2024"},
        {{"5.", "Mai", "24"}, "05.05.2024"},
        {{"1.", "Dezember", "2023"}, "01.12.2023"},
        {{"3.", "Okt.", "2024"}, "03.10.2024"},
        {{"32.", "Januar", "2024"}, nullptr},
        {{"12-MAR-99999999999"}, nullptr},     // a year that long is none
        {{"99999999999999.", "Mai", "2024"}, nullptr},  // nor a day
        {{"Maibaum", "7"}, nullptr},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        std::vector<const char*> aLine = {"Datum:"};
        aLine.insert(aLine.end(), c.aDate.begin(), c.aDate.end());
        page.Line(200, 300, aLine);
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        const std::vector<std::string> aDates = doc.Calls("RechnDatum");
        if (!c.szExpected) {
            for (const auto& p : page.m_aNumBlocks)
                EXPECT_NE(p->nTyp, CNumBlock::eDatum) << c.aDate[0] << ": " << p->sText.c_str();
            continue;
        }
        EXPECT_EQ(aDates, std::vector<std::string>{std::string("RechnDatum 1 ") + c.szExpected + " 200"}) << c.aDate[0];
        for (int i = 1; i <= static_cast<int>(c.aDate.size()); ++i)
            EXPECT_TRUE(page.m_pWords[i].bRemoved) << c.aDate[0] << " word " << i;
    }
}

// An info block as a grid of four cells, each label above its value; the second cell holds the
// date, the fourth another date that must not be taken.
TEST(PageNumbersTest, DateBelowItsLabelInAGridCell) {
    struct Case {
        const char* szLabel;
        std::vector<const char*> aDate;
        const char* szOtherLabel;
        const char* szOtherDate;
        std::vector<std::string> aExpected;
    };
    const std::vector<Case> aCases = {
        // the keyword date, which is also the best weighted one
        {"Rechnungsdatum", {"06.06.2024"}, "Geburtsdatum", "21.04.1947",
         {"RechnDatum 1 06.06.2024 1000", "RechnDatum 1 06.06.2024 1000"}},
        {"Rechnungsdatum:", {"24.06.24"}, "Lieferdatum", "22.06.24",
         {"RechnDatum 1 24.06.24 1000", "RechnDatum 1 24.06.24 1000"}},
        // a month name over three words under "Datum"; the delivery date is black-listed
        {"Datum", {"22.", "Juli", "2023"}, "Lieferdatum", "19.07.2023", {"RechnDatum 1 22.07.2023 200"}},
    };
    const int anCellLeft[] = {240, 742, 1244, 1746};  // 42.5 mm cells at 300 dpi
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        page.Line(anCellLeft[0], 1130, {"Rechnung", "Nr."});
        page.Line(anCellLeft[1], 1130, {c.szLabel});
        page.Line(anCellLeft[2], 1130, {"Kunden-Nr."});
        page.Line(anCellLeft[3], 1130, {c.szOtherLabel});
        page.Line(anCellLeft[0], 1194, {"F202395993"});
        page.Line(anCellLeft[1], 1194, c.aDate);
        page.Line(anCellLeft[2], 1194, {"5538232"});
        page.Line(anCellLeft[3], 1194, {c.szOtherDate});
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        EXPECT_EQ(doc.Calls("RechnDatum"), c.aExpected) << c.szLabel;
    }
}

TEST(PageNumbersTest, UnlabelledDatesAreScoredByFreeKeywordsNumberAndTown) {
    struct Case {
        std::vector<std::vector<const char*>> aLines;
        const char* szOrt;
        const char* szKnownOrt;
        const char* szExpected;
    };
    const std::vector<Case> aCases = {
        // the keyword right of the date: half its weight, for RECHNUNGSDATUM and for DATUM
        {{{"05.04.2024", "Rechnungsdatum"}}, "", "", "RechnDatum 1 05.04.2024 600"},
        {{{"05.04.2024", "Datum"}}, "", "", "RechnDatum 1 05.04.2024 100"},
        // the sender's town with "den": 15 + 15 + 5 for a full match
        {{{"Berlin,", "den", "05.04.2024"}}, "BERLIN", "", "RechnDatum 1 05.04.2024 35"},
        {{{"Berlin,", "05.04.2024"}}, "BERLIN", "", "RechnDatum 1 05.04.2024 20"},
        // no sender town: the collector knows the town
        {{{"Berlin,", "den", "05.04.2024"}}, "", "BERLIN", "RechnDatum 1 05.04.2024 40"},
        {{{"Hamburg,", "05.04.2024"}}, "BERLIN", "", "RechnDatum 1 05.04.2024 0"},
        // one line below the invoice number, in its column: 10 - 2
        {{{"Rechnungsnummer", "4711"}, {"Lieferung", "05.04.2024"}}, "", "", "RechnDatum 1 05.04.2024 8"},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        doc.sOrt = c.szOrt;
        doc.sKnownOrt = c.szKnownOrt;
        page.Line(200, 200, {"Muster", "GmbH"});
        AddLinesFromTop(page, c.aLines);
        AddSenderAndGross(page);
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        EXPECT_EQ(doc.Calls("RechnDatum"), std::vector<std::string>{c.szExpected}) << c.aLines[0][0];
    }
}

TEST(PageNumbersTest, OlderSearchReadsAnUnlabelledColumn) {
    CTestPage page;
    CRecordingCollector doc;
    page.Line(200, 400, {"Rechnung", "an", "Kunde"});
    int y = 2400;
    for (const char* szAmount : {"100,00", "19,00", "119,00"}) {
        page.Line(1200, y, {"Position"});
        page.RightAligned(szAmount, 2000, y);
        y += 60;
    }
    ASSERT_TRUE(page.AnalyzeWords(1, &doc));
    EXPECT_TRUE(doc.Calls("Betraege ").empty());
    EXPECT_EQ(doc.Calls("BetraegeAlt"), std::vector<std::string>{"BetraegeAlt 11900.00 10000.00 1900.00 1 1"});

    CTestPage complete;
    CRecordingCollector done;
    done.bComplete = true;
    complete.Line(200, 400, {"Rechnung", "an", "Kunde"});
    complete.Line(1200, 2400, {"Position"});
    complete.RightAligned("100,00", 2000, 2400);
    complete.RightAligned("19,00", 2000, 2460);
    complete.RightAligned("119,00", 2000, 2520);
    ASSERT_TRUE(complete.AnalyzeWords(1, &done));
    EXPECT_TRUE(done.Calls("BetraegeAlt").empty());
}

TEST(PageNumbersTest, ReadersRunByTheOptionBits) {
    struct Case {
        unsigned nOptions;
        bool bAbsenderName;
        bool bSEPAForm;
        std::vector<std::string> aExpected;
    };
    const std::vector<Case> aCases = {
        {0, false, false, {"FindAbsender", "ReadSEAPForm", "CheckBankBloecke"}},
        {1, false, false, {"FindAbsender", "ReadBICZahlungsInfos", "ReadSEAPForm", "CheckBankBloecke"}},
        {8, false, false,
         {"FindAbsender", "ReadBICZahlungsInfos all", "FindUnternehmen", "ReadSEAPForm", "CheckBankBloecke"}},
        {8 | 1, true, true, {"FindAbsender", "ReadBICZahlungsInfos all", "ReadSEAPForm"}},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        CRecordingReaders readers;
        doc.nOptions = c.nOptions;
        doc.bAbsenderName = c.bAbsenderName;
        readers.bSEPAForm = c.bSEPAForm;
        page.m_pReaders = &readers;
        AddSenderAndGross(page);
        page.Line(200, 700, {"Datum", "05.04.2024"});
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        EXPECT_EQ(readers.aCalls, c.aExpected) << c.nOptions;
    }
}

TEST(PageNumbersTest, TitleWordsAreFoundOnThePage) {
    CTestPage page;
    page.Line(200, 300, {"Rechnung", "Nr.", "4711"});
    page.Line(200, 400, {"Stadtwerke", "Musterstadt"});
    EXPECT_EQ(page.FindTitle("Rechnung und Stadtwerke"), 100);
    EXPECT_EQ(page.FindTitle("Rechnung Mahnung"), 50);
    EXPECT_EQ(page.FindTitle("und vom"), 0);
    EXPECT_EQ(page.FindTitle(""), 0);
}

}  // namespace

// The document collector: which page's value stays, when reading stops, the document's amount and
// bank value, and a reset or stop while pages are still being analysed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/analysis/DataAnalyzer.h"
#include "core/analysis/tests/DocumentFixtures.h"
#include "core/foundation/BackgroundScheduler.h"

namespace {

// Holds a page's analysis until the test lets it go on.
class CGate {
public:
    void Open() { m_bOpen = true; }
    // Polls every 100 microseconds instead of waiting on a condition, so the page's thread stays
    // inside its script until the test thread calls Open.
    void WaitOpen() const {
        while (!m_bOpen) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The script sets this on entry. The test thread spins on it before calling Free or Stop, so
    // the reset always meets a page that is already inside its analysis rather than one that has
    // not started.
    std::atomic<bool> bEntered{false};

private:
    // Atomic because the test thread writes it while the job thread polls it.
    std::atomic<bool> m_bOpen{false};
};

// Each case offers the same kind of value twice through one setter: "A-3" on page 3 first, then
// "A-1" on page 1. Invoice number and reference are expected to take page 1's value. Phone and
// customer number keep whichever was offered first.
TEST(DocumentCollectorTest, WhichOfferStays) {
    struct Case {
        const char* pWhat;
        // A pointer to a CPageScript setter, so a single loop drives all four fields.
        void (CPageScript::*pSet)(const char*);
        std::string (*pGet)(CDataAnalyzerDokument&);
        const char* pExpected;  // of page 3's "A-3" and page 1's "A-1", offered in that order
    };
    // sGetRechnNr reports a level through its argument; the wrapper drops it so every getter has
    // the same signature.
    auto rechnNr = [](CDataAnalyzerDokument& d) {
        int16_t n = 0;
        return d.sGetRechnNr(n);
    };
    const Case cases[] = {
        {"invoice number: page 1 replaces", &CPageScript::RechnNr, rechnNr, "A-1"},
        {"reference: page 1 replaces", &CPageScript::Verwendungszweck, [](CDataAnalyzerDokument& d) { return d.sGetVerwendungszweck(); }, "A-1"},
        {"phone: the first stays", &CPageScript::Telefon, [](CDataAnalyzerDokument& d) { return d.sGetTelefonNr(); }, "A-3"},
        {"customer number: the first stays", &CPageScript::KundenNr, [](CDataAnalyzerDokument& d) { return d.sGetKundenNr(); }, "A-3"},
    };
    for (const Case& c : cases) {
        CScriptedDocument d;
        // The comma operator calls the setter and then yields true as the script's result.
        d.scripts[3] = [&](CPageScript& s) { return (s.*c.pSet)("A-3"), true; };
        d.scripts[1] = [&](CPageScript& s) { return (s.*c.pSet)("A-1"), true; };
        // Page 3 is read before page 1, so the later offer comes from the lower page number.
        d.doc.Read(0, 3, true);
        d.doc.Read(0, 1, true);
        EXPECT_EQ(c.pGet(d.doc), c.pExpected) << c.pWhat;
    }
}

// The later offer from page 1 replaces page 3's date. The date comes back as a yyyymmdd number
// (31.01.2024 gives 20240131) together with level 1.
TEST(DocumentCollectorTest, DateOfPageOneReplacesALaterPagesDate) {
    CScriptedDocument d;
    d.scripts[3] = [](CPageScript& s) { return s.Datum("15.03.2024"), true; };
    d.scripts[1] = [](CPageScript& s) { return s.Datum("31.01.2024"), true; };
    d.doc.Read(0, 3, true);
    d.doc.Read(0, 1, true);
    int16_t nLevel = 0;
    EXPECT_EQ(d.doc.GetRechnDatum(nLevel), 20240131u);
    EXPECT_EQ(nLevel, 1);
}

// A page whose text was read again is analysed again, but stays one page of the document.
TEST(DocumentCollectorTest, PageAnalysedAgainCountsOnce) {
    // Reading page 1 a second time must not raise the page count; only a new page number, here
    // page 2, adds a page.
    CScriptedDocument d;
    d.scripts[1] = [](CPageScript& s) { return s.RechnNr("A-1"), true; };
    d.doc.Read(0, 1, true);
    d.doc.Read(0, 1, true);
    EXPECT_EQ(d.doc.nSizePages(), 1);
    d.doc.Read(0, 2, true);
    EXPECT_EQ(d.doc.nSizePages(), 2);
}

// Both senders carry level 40, and page 2's is offered first. Page 1's sender is expected to
// replace it.
TEST(DocumentCollectorTest, SenderChoice) {
    CScriptedDocument d;
    d.scripts[2] = [](CPageScript& s) { return s.Absender("Zweite GmbH", "10115", "Berlin", "Weg 1", 40), true; };
    d.scripts[1] = [](CPageScript& s) {
        // The town is given with a trailing full stop, which the reader on page 3 should no longer
        // see.
        s.Absender("Erste GmbH", "50667", "K\xC3\x96LN.", "Domstr. 1", 40);
        // A recipient is never taken for the sender, whatever its level.
        s.Absender("Kunde AG", "80331", "M\xC3\xBCnchen", "Platz 2", 90, CAnalyzerAddress::eEmpfaenger);
        return true;
    };
    d.doc.Read(0, 2, true);
    d.doc.Read(0, 1, true);
    EXPECT_STREQ(d.doc.Absender().sName1.c_str(), "Erste GmbH");
    // The town without its full stop, for the page readers.
    std::string sOrt;
    // Page 3's script reads the sender town back through the collector while its own page is being
    // analysed, which is exactly what a page reader sees.
    d.scripts[3] = [&](CPageScript& s) {
        sOrt = s.Doc().sAbsenderOrt();
        return true;
    };
    d.doc.Read(0, 3, true);
    EXPECT_EQ(sOrt, "K\xC3\x96LN");
}

// Cases, each tracing the answer for the next page: after two pages, page 3 is read. Three pages
// without any amount stop at page 4. Three pages with amounts go on. Six pages with amounts but no
// invoice number stop at page 7. An invoice number on page 2 lets page 7 be read.
TEST(DocumentCollectorTest, NeedToReadMore) {
    auto withAmount = [](CPageScript& s) { return s.Betrag(1000, "SUMME"), true; };
    auto withInvoiceNumber = [](CPageScript& s) { return s.RechnNr("R-77"), s.Betrag(1000, "SUMME"), true; };
    struct Case {
        const char* pWhat;
        int nPages;
        PageScript page2;
        PageScript others;
        int nAsk;
        bool bExpected;
    };
    const Case cases[] = {
        {"two pages analysed: page 3 is read", 2, nullptr, nullptr, 3, true},
        {"pages 1 to 3 without an amount: stop", 3, nullptr, nullptr, 4, false},
        {"pages 1 to 3 with amounts: go on", 3, nullptr, withAmount, 4, true},
        {"pages 1 to 6 without an invoice number: stop", 6, withAmount, withAmount, 7, false},
        {"an invoice number on page 2: go on", 6, withInvoiceNumber, withAmount, 7, true},
    };
    for (const Case& c : cases) {
        CScriptedDocument d;
        // Page 2 gets its own script when one is set, otherwise the common one. A null PageScript
        // leaves the page analysed but empty, because the hook treats a missing script as success.
        for (int i = 1; i <= c.nPages; ++i) d.scripts[i] = i == 2 && c.page2 ? c.page2 : c.others;
        d.ReadPages(c.nPages);
        int16_t nRead = 0;
        // nRead must report the number of pages analysed so far, whatever the answer.
        EXPECT_EQ(d.doc.NeedToReadMore(c.nAsk, &nRead), c.bExpected) << c.pWhat;
        EXPECT_EQ(nRead, c.nPages) << c.pWhat;
    }
    // Page 1 is always read, even after a stop.
    CScriptedDocument d;
    // After the stop, page 2 is refused. Asking for page 1 is still granted, and the later request
    // for page 2 is then granted as well.
    d.doc.Stop(false);
    EXPECT_FALSE(d.doc.NeedToReadMore(2));
    EXPECT_TRUE(d.doc.NeedToReadMore(1));
    EXPECT_TRUE(d.doc.NeedToReadMore(2));
}

// The amount found under the "ZU ZAHLEN" label is expected to beat both the GESAMTBETRAG block and
// the two methods, at level 1. A credit note turns the gross amount negative at level 4. With
// nothing found, the result is 0 at level 5.
TEST(DocumentCollectorTest, GrossAmount) {
    struct Case {
        const char* pWhat;
        PageScript page;
        int64_t nExpected;
        int16_t nLevel;
    };
    const Case cases[] = {
        {"payment amount label wins", [](CPageScript& s) {
             s.Betrag(50000, "GESAMTBETRAG");
             s.Betrag(11900, "ZU ZAHLEN");
             // The second method takes currency units (500.00), while the first method below takes
             // cents (50000) for the same sums.
             s.BetraegeV2(500.00, 420.17, 79.83, 100, "EUR");
             return s.Betraege(50000, 42017, 7983, true), true;
         }, 11900, 1},
        {"credit note is negative", [](CPageScript& s) {
             // Marked as a credit note before the amounts are offered; the expected gross is -5000
             // rather than 5000.
             s.Doc().SetGutschrift();
             return s.Betraege(5000, 4202, 798, true), true;
         }, -5000, 4},
        // 0.07 x 100 is not 7 in binary: both methods agree in whole cents.
        {"methods compared in cents", [](CPageScript& s) {
             s.BetraegeV2(0.07, 0.06, 0.01, 50, "EUR");
             return s.Betraege(7, 6, 1, false), true;
         }, 7, 4},
        {"nothing found", [](CPageScript&) { return true; }, 0, 5},
    };
    for (const Case& c : cases) {
        CScriptedDocument d;
        d.scripts[1] = c.page;
        d.ReadPages(1);
        int16_t nLevel = 0;
        EXPECT_EQ(d.doc.GetBruttoBetrag(nLevel), c.nExpected) << c.pWhat;
        EXPECT_EQ(nLevel, c.nLevel) << c.pWhat;
    }
}

// The second method's 0.57, 0.29 and 0.28 are compared as 57, 29 and 28 cents, which match the
// first method. The document is expected to be complete even though the first method itself is
// passed as not complete (false).
TEST(DocumentCollectorTest, MethodsAgreeingInCentsCompleteTheDocument) {
    CScriptedDocument d;
    d.scripts[1] = [](CPageScript& s) {
        s.BetraegeV2(0.57, 0.29, 0.28, 80, "EUR");
        return s.Betraege(57, 29, 28, false), true;
    };
    d.ReadPages(1);
    EXPECT_TRUE(d.doc.IsComplete());
}

// The own IBAN is given with spaces, while page 1 offers it compact. It is still expected to be
// left out of the bank value. NL, offered on both pages, appears once, and the list keeps the
// order of first offer. The same list comes back as a JSON array and as a semicolon-joined string.
TEST(DocumentCollectorTest, BankValue) {
    CScriptedDocument d;
    d.doc.SetOwnIBAN("DE89 3704 0044 0532 0130 00");
    d.scripts[1] = [](CPageScript& s) {
        s.IBAN("NL91ABNA0417164300");
        return s.IBAN("DE89370400440532013000"), true;
    };
    d.scripts[2] = [](CPageScript& s) { return s.IBAN("NL91ABNA0417164300"), s.IBAN("AT611904300234573201"), true; };
    d.ReadPages(2);
    EXPECT_EQ(d.doc.sBankverbindung(), "[\"NL91ABNA0417164300\", \"AT611904300234573201\"]");
    EXPECT_EQ(d.doc.sIBAN(), "NL91ABNA0417164300;AT611904300234573201");
    CScriptedDocument empty;
    // A document with pages but no IBAN yields the empty array, not an empty string.
    empty.ReadPages(1);
    EXPECT_EQ(empty.doc.sBankverbindung(), "[]");
}

// The payment state is only reported after SetToRead asks for it; after SetToRead(0) it is empty.
// The hook returns 1 for pages missing from the table, and with that no page decides, so the
// result is ToBePaid.
TEST(DocumentCollectorTest, PaymentStateAndCreditor) {
    CScriptedDocument d;
    d.doc.SetToRead(CDataAnalyzerDokument::kPaymentState);
    d.creditor[1] = "Amazon EU S.\xC3\xA0 r.l., Niederlassung Deutschlarid";  // misread
    d.ReadPages(2);
    EXPECT_EQ(d.doc.sZahlStatus(), "ToBePaid");  // no page decides
    // The table changes after the pages were read, and the getter's answer follows it. Once a page
    // has yielded Paid, a later 1 from that page leaves Paid in place.
    d.zahlstatus[2] = 3;
    EXPECT_EQ(d.doc.sZahlStatus(), "Paid");
    d.zahlstatus[2] = 1;
    EXPECT_EQ(d.doc.sZahlStatus(), "Paid");  // kept once decided
    // The creditor text taken from page 1 is expected to map to the first entry of
    // KnownSEPAKreditor.
    EXPECT_EQ(d.doc.sCreditor(), KnownSEPAKreditor[0]);
    d.doc.SetToRead(0);
    EXPECT_EQ(d.doc.sZahlStatus(), "");
}

// No alternative JSON exists until an e-invoice has been read. Input that is not an invoice fails
// with error code 7. A UBL invoice yields a JSON the caller owns and releases with free.
TEST(DocumentCollectorTest, EInvoiceResultIsTheAlternativeJson) {
    CScriptedDocument d;
    EXPECT_EQ(d.doc.sGetAlternateJson(), nullptr);
    const std::string sXML =
        "<?xml version=\"1.0\"?><Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
        "<ID>R-9</ID><IssueDate>2024-07-03</IssueDate><LegalMonetaryTotal><PayableAmount>100.5</PayableAmount>"
        "</LegalMonetaryTotal></Invoice>";
    EXPECT_FALSE(d.doc.ReadZUGFeRD(reinterpret_cast<const uint8_t*>("<x/>"), 4));
    EXPECT_EQ(d.doc.nLastError(), 7u);
    ASSERT_TRUE(d.doc.ReadZUGFeRD(reinterpret_cast<const uint8_t*>(sXML.data()), static_cast<int>(sXML.size())));
    char* p = d.doc.sGetAlternateJson();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::string(p).find("\"InvoiceId\": \"R-9\""), std::string::npos) << p;
    free(p);
    // With an e-invoice read, not even page 2 is requested.
    EXPECT_FALSE(d.doc.NeedToReadMore(2));  // an e-invoice needs no pages
    // Free drops the e-invoice, so the alternative JSON is gone again.
    d.doc.Free();
    EXPECT_EQ(d.doc.sGetAlternateJson(), nullptr);
}

// A reset while a page is still being analysed: the page lives on with its job, and what it
// offers afterwards never reaches the new document.
TEST(DocumentCollectorTest, FreeLeavesARunningPageToItsJob) {
    CScriptedDocument d;
    CGate gate;
    d.scripts[1] = [&](CPageScript& s) {
        gate.bEntered = true;
        gate.WaitOpen();  // deaf to the stop request, like a page stuck in a re-read
        s.RechnNr("OLD-1");
        s.IBAN("NL91ABNA0417164300");
        return true;
    };
    // Read runs on its own thread, so the test thread can reset the document while the script is
    // blocked in the gate.
    std::thread job([&] { d.doc.Read(0, 1, true); });
    while (!gate.bEntered) std::this_thread::yield();
    // Free is expected to return true and record error code 22 without waiting for the blocked
    // page, and the document has no pages afterwards.
    EXPECT_TRUE(d.doc.Free());
    EXPECT_EQ(d.doc.nLastError(), 22u);
    EXPECT_EQ(d.doc.nSizePages(), 0);
    gate.Open();
    job.join();
    int16_t nLevel = 0;
    // The invoice number and IBAN the old page offered after the reset must not appear in the
    // document.
    EXPECT_EQ(d.doc.sGetRechnNr(nLevel), "");
    EXPECT_EQ(d.doc.sBankverbindung(), "[]");
}

// The page returns false and stays blocked until the gate opens. Stop is expected to give up
// waiting on it, report true with error code 22, and refuse further pages, all before the gate is
// opened.
TEST(DocumentCollectorTest, StopWaitsABoundedTimeForAStuckPage) {
    CScriptedDocument d;
    CGate gate;
    d.scripts[1] = [&](CPageScript&) {
        gate.bEntered = true;
        gate.WaitOpen();
        return false;
    };
    std::thread job([&] { d.doc.Read(0, 1, true); });
    while (!gate.bEntered) std::this_thread::yield();
    EXPECT_TRUE(d.doc.Stop(false));
    EXPECT_EQ(d.doc.nLastError(), 22u);
    EXPECT_FALSE(d.doc.NeedToReadMore(2));
    gate.Open();
    job.join();
}

// Both page commands leave the queue: a page queued for the JSON must not re-arm the analysis.
TEST(DocumentCollectorTest, StopRemovesBothQueuedPageCommands) {
    // Unlike CScriptedDocument, no queue remover is set here, so Stop acts on the scheduler that
    // BackgroundScheduler() returns.
    CDataAnalyzerDokument doc;
    CBackgroundScheduler& scheduler = BackgroundScheduler();
    ASSERT_EQ(scheduler.nThreadCount(), 0);  // nothing takes the entries meanwhile
    // Both page commands carry document key 0; the autofill entry is a different command and must
    // stay in the queue.
    scheduler.Add(CQueueEntry(CQueueEntry::eAnalyzeDocPage, uint32_t{0}, 2));
    scheduler.Add(CQueueEntry(CQueueEntry::eAnalyzeDocPageJson, uint32_t{0}, 3));
    scheduler.Add(CQueueEntry(CQueueEntry::eSearchAutoFill, "text", 0));
    doc.Stop(false);
    EXPECT_EQ(scheduler.QueueLen(), 1u);
    // Removes the remaining entry so that this scheduler keeps nothing from this test.
    scheduler.RemoveAll(CQueueEntry::eSearchAutoFill);
}

// A stored document: every page is read in turn on the caller's thread, then the image engine goes
// back to the page it showed; a document that cannot be opened is an error, not an empty result.
TEST(DocumentCollectorTest, StoredDocumentReadsAllPagesAndGoesBack) {
    // Page 0 with key 42 reads a stored document. fnStoredPages reports the page count and sets
    // the current page to 2. Each page is then analysed in order, and fnRestoreAktPage is called
    // with 2.
    struct SCase {
        const char* szName;
        int nPages;
        bool bRestores;
        bool bOk;
        std::vector<int> aPagesRun;
        uint32_t nError;
        const char* szError;
    };
    const SCase cases[] = {
        {"three pages", 3, true, true, {1, 2, 3}, 0, ""},
        {"engine cannot go back", 2, false, true, {1, 2}, 7,
         "CDataAnalyzerDokument::Read GetAktPageTextData go back to SaveAktPage:2, Pages:2 failed"},
        {"document cannot be opened", -1, true, false, {}, 7, "GetAktPageTextData failed"},
    };
    for (const SCase& c : cases) {
        CShortSleepEnv env;
        CDataAnalyzerDokument doc(&env);
        std::vector<int> aPagesRun;
        int nRestoredTo = 0;
        SDocumentPageHooks hooks;
        hooks.fnAnalyzePage = [&](COCRPage&, int nAccessKey, int nPage, CPageCollector&) {
            EXPECT_EQ(nAccessKey, 42);
            aPagesRun.push_back(nPage);
            return true;
        };
        hooks.fnStoredPages = [&](uint32_t nAccessKey, int& nAktPage) {
            EXPECT_EQ(nAccessKey, 42u);
            nAktPage = 2;
            return c.nPages;
        };
        hooks.fnRestoreAktPage = [&](int nAktPage) {
            nRestoredTo = nAktPage;
            return c.bRestores;
        };
        doc.SetHooks(std::move(hooks));
        EXPECT_EQ(doc.Read(42, 0, false), c.bOk) << c.szName;
        EXPECT_EQ(aPagesRun, c.aPagesRun) << c.szName;
        // Going back to page 2 is expected only when the stored document has pages; otherwise
        // nRestoredTo stays 0.
        EXPECT_EQ(nRestoredTo, c.nPages > 0 ? 2 : 0) << c.szName;
        std::string sError;
        EXPECT_EQ(doc.LastError(sError), c.nError) << c.szName;
        if (c.nError) {
            EXPECT_EQ(sError, c.szError) << c.szName;
        }
    }
}

// The record type is 5 only when the master accepts type 5 and the page has an amount; otherwise
// it is 8.
TEST(DocumentAnalysisEntryTest, RecordCasesOfTheEntry) {
    CFakeMasterData master;
    auto page = [](CPageScript& s) {
        s.KundenNr("4711");
        s.RechnNr("R-1");
        s.Datum("31.01.2024");
        return s.Betraege(11900, 10000, 1900, true), true;
    };
    struct Case {
        const char* pWhat;
        bool bDokuTyp5;
        bool bAmount;
        uint16_t nExpectedType;
    };
    const Case cases[] = {
        {"amount, number and type 5 defined", true, true, 5},
        {"type 5 not defined", false, true, 8},
        {"no amount", true, false, 8},
    };
    for (const Case& c : cases) {
        CScriptedDocument d;
        // Wrapping both lambdas in PageScript gives the two branches of the conditional one type.
        d.scripts[1] = c.bAmount ? PageScript(page) : PageScript([](CPageScript& s) { return s.RechnNr("R-1"), true; });
        master.bDokuTyp5 = c.bDokuTyp5;
        CDataAnalzyer analyzer(&d.doc, &master);
        ReturnDataRow row;
        ReturnAdressRow adresse;
        ReturnAnalyzeData data;
        // The returned text is allocated for the caller and released with free below.
        char* p = analyzer.AnalyzeDoc(0, 1, &row, &adresse, &data, false);
        ASSERT_NE(p, nullptr) << c.pWhat;
        EXPECT_EQ(row.DokuTyp, c.nExpectedType) << c.pWhat;
        if (c.bAmount) {
            // The text block: the address (only its customer number), subject, invoice number, reference.
            const std::string sBlock = p;
            EXPECT_EQ(sBlock, "4711 RechnNr:R-1 vom 31.01.2024R-1KNr:4711 RNr:R-1 vom 31.01.2024") << c.pWhat;
            EXPECT_EQ(row.nLenBezeichnung, 27);
        }
        free(p);
    }
}

// Once a stop has made page 2 unnecessary, AnalyzeDoc for page 2 returns no text. It reports state
// 2 and page 2 through data.
TEST(DocumentAnalysisEntryTest, NoResultOnceNoMorePagesAreNeeded) {
    CScriptedDocument d;
    CFakeMasterData master;
    d.ReadPages(1);
    d.doc.Stop(false);
    CDataAnalzyer analyzer(&d.doc, &master);
    ReturnAnalyzeData data;
    EXPECT_EQ(analyzer.AnalyzeDoc(0, 2, nullptr, nullptr, &data, true), nullptr);
    EXPECT_EQ(data.nState, 2);
    EXPECT_EQ(data.nPage, 2);
}

// The scan stack reset while its page is analysed: the page's job builds no result from the new,
// empty document (it once handed the next stack a payment JSON without IBAN and with amount 0.00).
TEST(DocumentAnalysisEntryTest, PageAnalysedAcrossAResetGivesNoResult) {
    // The script calls Free itself halfway through its page, so the reset falls between the offers
    // and the building of the result. No text is expected, with state 2.
    CScriptedDocument d;
    CFakeMasterData master;
    d.scripts[1] = [&](CPageScript& s) {
        s.IBAN("DE89370400440532013000");
        s.Betraege(11900, 10000, 1900, true);
        d.doc.Free();  // the host starts a new stack meanwhile
        return true;
    };
    CDataAnalzyer analyzer(&d.doc, &master);
    ReturnAnalyzeData data;
    EXPECT_EQ(analyzer.AnalyzeDoc(0, 1, nullptr, nullptr, &data, true), nullptr);
    EXPECT_EQ(data.nState, 2);
}

// A D- or DE- prefix is dropped only in front of five digits. D-8033 has four, so it stays as
// given, and so does a foreign CH- code.
TEST(DocumentAnalysisEntryTest, JsonPostcodeOfAGermanSenderHasNoCountryLetters) {
    struct Case {
        const char *szPLZ, *szJson;
    };
    const Case cases[] = {
        {"D-80331", "80331"}, {"DE-80331", "80331"}, {"80331", "80331"},
        {"CH-8001", "CH-8001"},  // not German: the host keeps the country
        {"D-8033", "D-8033"},    // no German postcode
    };
    for (const Case& c : cases) {
        CScriptedDocument d;
        CFakeMasterData master;
        d.scripts[1] = [&c](CPageScript& s) {
            CAnalyzerAddress address;
            address.sName1 = "Weber Elektro e.K.";
            address.sPLZ = c.szPLZ;
            address.sOrt = "München";
            address.nLevel = 60;
            address.nType = CAnalyzerAddress::eAbsender;
            s.Addresses().SetAbsender(address, 1);
            return true;
        };
        CDataAnalzyer analyzer(&d.doc, &master);
        char* p = analyzer.AnalyzeDoc(0, 1, nullptr, nullptr, nullptr, true);
        ASSERT_NE(p, nullptr) << c.szPLZ;
        // The JSON writes keys as "Key": "value", so the whole pair is searched for.
        EXPECT_NE(std::string(p).find(std::string("\"Zipcode\": \"") + c.szJson + "\""), std::string::npos) << p;
        std::free(p);
    }
}

// Spaces inside the IBAN are accepted. Changing the check digits from 89 to 88 makes it fail, and
// a null pointer gives false.
TEST(DocumentAnalysisEntryTest, CheckIBAN) {
    EXPECT_TRUE(CDataAnalzyer::CheckIBAN("DE89 3704 0044 0532 0130 00"));
    EXPECT_FALSE(CDataAnalzyer::CheckIBAN("DE88 3704 0044 0532 0130 00"));
    EXPECT_FALSE(CDataAnalzyer::CheckIBAN(nullptr));
}

}  // namespace

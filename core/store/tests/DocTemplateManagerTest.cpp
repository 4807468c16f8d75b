/*
 * Exercises CDocTemplateManager::bSearchTemplate, which uses a partner's earlier rows as templates
 * for a new document. It picks one, moves a year or period in its subject to the new date, and
 * copies type, flags and tags into the new row. It also sets result bits and a German message
 * comparing amounts and dates. sTitle, sMessage and Templates then report on the last search, and
 * the earlier rows come from the fixture's db, all tagged "Energie".
 */
#include "core/store/DocTemplateManager.h"

#include <gtest/gtest.h>

#include "core/foundation/DateText.h"
#include "core/store/tests/RowsFixture.h"

using namespace store_test;

namespace {

constexpr uint32_t kPartner = 3;

class DocTemplateManagerTest : public RowsFixture {
protected:
    void SetUp() override {
        RowsFixture::SetUp();
        // The one tag every earlier row here carries; as the first tag it gets key 1.
        ASSERT_EQ(db.AddTag("Energie", true), 1);
    }
    uint32_t Earlier(const char* szSubject, uint32_t nDate, int64_t nBetrag, bool bTax = false, uint16_t nType = 5) {
        return db.AddRow(kPartner, nDate, nType, nBetrag, bTax, szSubject, "Energie", 1, false);
    }
    // Suggests for a new document of the partner; the new row as the analysis filled it.
    bool Suggest(uint32_t nDate, int64_t nBetrag, int& nResult, uint32_t nPartner = kPartner) {
        // Cleared so fields from a previous case cannot show through; DokuTyp 1 lets the tests see
        // the template's type replace it.
        newRow = ReturnDataRow{};
        newRow.Date = nDate;
        newRow.Betrag = nBetrag;
        newRow.DokuTyp = 1;
        return manager.bSearchTemplate(nPartner, &newRow, sTags, nResult);
    }

    CDocTemplateManager manager{&db};
    ReturnDataRow newRow{};
    std::string sTags;
};

TEST_F(DocTemplateManagerTest, MovesTheTitlePeriodToTheNewDate) {
    Earlier("Strom 2023/05", 20230515, 10000, true, 3);
    const struct {
        uint32_t nNewDate;
        const char* szTitle;
        int nPeriodBit;
    } cases[] = {
        {20230615, "Strom 2023/06", CDocTemplateManager::ePeriodMoved},
        {20240615, "Strom 2024/05", CDocTemplateManager::eYearMoved},  // 13 months later: the year only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szTitle);
        int nResult = -1;
        // 11250 against the old 10000 is 1250 more, which is 12.5% of the old amount, hence
        // eHigherAmount and the 12.5% in the message.
        ASSERT_TRUE(Suggest(c.nNewDate, 11250, nResult));
        EXPECT_EQ(manager.sTitle(), c.szTitle);
        EXPECT_EQ(nResult, c.nPeriodBit | CDocTemplateManager::eHigherAmount);
        EXPECT_EQ(manager.sMessage(),
                  "Betrag ist um 12.5% h\xC3\xB6her als Strom 2023/05 vom 15.05.2023. Alter Betrag: 100,00.");
        EXPECT_EQ(sTags, "Energie");
        // Type 3 and flags 1 are those of the template row that Earlier wrote.
        EXPECT_EQ(newRow.DokuTyp, 3);
        EXPECT_EQ(newRow.Flags, 1u);
    }
}

TEST_F(DocTemplateManagerTest, PeriodFormsAreTriedInOrder) {
    const struct {
        const char* szOld;
        const char* szNew;
    } cases[] = {{"Abschlag 2023/5", "Abschlag 2023/6"},
                 {"Miete 05/2023", "Miete 06/2023"},
                 {"Miete 5/2023", "Miete 6/2023"},
                 {"Miete Mai", "Miete Mai"}};
    // Each case has one template dated a month before the new date. The month number after or
    // before the year moves from 5 to 6 and keeps its zero padding, while a subject without a
    // numeric period is copied unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szOld);
        Earlier(c.szOld, 20230515, 0);
        int nResult = 0;
        ASSERT_TRUE(Suggest(20230615, 500, nResult));
        EXPECT_EQ(manager.sTitle(), c.szNew);
        // Removing the row just added keeps each case's template the partner's only one.
        ASSERT_TRUE(db.DeleteRow(db.nLastKey(), false));
    }
}

TEST_F(DocTemplateManagerTest, SameDateAndAmountIsAProbableDuplicate) {
    const uint32_t nKey = Earlier("Strom 2023/05", 20230515, 10000);
    // A second, older row with another amount, so the duplicate has to be found by date and amount
    // instead of being the only choice.
    Earlier("Strom 2023/04", 20230415, 9000);
    int nResult = 0;
    ASSERT_TRUE(Suggest(20230515, 10000, nResult));
    EXPECT_EQ(nResult, CDocTemplateManager::eDuplicate | CDocTemplateManager::ePeriodMoved);
    char szTime[32];
    // The duplicate message ends with the time the matching row was created.
    const std::string sArchived = std::string("Abgelegt am ") + sDateTime(Row(nKey).Created, szTime) + ".";
    EXPECT_EQ(manager.sMessage(), "Dokument bereits vorhanden? Betrag und Datum identisch mit Strom 2023/05 vom "
                                  "15.05.2023. " + sArchived);

    ASSERT_TRUE(Suggest(20230601, 10000, nResult));  // same amount, other date: the latest earlier one
    EXPECT_EQ(nResult, CDocTemplateManager::eSameAmount | CDocTemplateManager::ePeriodMoved);
    EXPECT_EQ(manager.sTitle(), "Strom 2023/06");
    EXPECT_EQ(manager.sMessage(), "Betrag identisch mit Strom 2023/05 vom 15.05.2023. ");
}

TEST_F(DocTemplateManagerTest, ChoosesTheLatestEarlierDocumentOrElseTheNewest) {
    Earlier("Strom 2023/04", 20230415, 8000);
    Earlier("Strom 2023/06", 20230615, 9000);
    Earlier("Strom 2023/05", 20230515, 10000);
    ASSERT_EQ(manager.Templates().size(), 0u);
    int nResult = 0;
    // -5000 against the latest earlier amount 10000: (10000 - (-5000)) / 10000 gives 150% lower.
    ASSERT_TRUE(Suggest(20230601, -5000, nResult));  // a credit note
    EXPECT_EQ(manager.sTitle(), "Strom 2023/06");
    EXPECT_EQ(nResult, CDocTemplateManager::ePeriodMoved | CDocTemplateManager::eLowerAmount);
    EXPECT_EQ(manager.sMessage().rfind("Betrag ist um 150.0% niedriger als Strom 2023/05 ", 0), 0u);
    // The search filled the template list only now, with the newest date first.
    ASSERT_EQ(manager.Templates().size(), 3u);
    EXPECT_EQ(manager.Templates()[0]->nDate, 20230615u);
    EXPECT_EQ(manager.Templates()[2]->nDate, 20230415u);

    // No row predates 1 January, so the newest row serves as template. Its period moves back to
    // 2023/01, and its amount 9000 is shown as 90,00.
    ASSERT_TRUE(Suggest(20230101, 0, nResult));
    EXPECT_EQ(manager.sTitle(), "Strom 2023/01");
    EXPECT_EQ(manager.sMessage(), "Letzter Beleg: Strom 2023/06 vom 15.06.2023. Alter Betrag: 90,00.");
}

TEST_F(DocTemplateManagerTest, NoPartnerOrNoEarlierDocuments) {
    int nResult = 0;
    // kNoPartner fails with eNoPartner. A partner without live rows fails with eNoTemplates, also
    // after its only row is deleted.
    EXPECT_FALSE(Suggest(20230601, 100, nResult, CDocTemplateManager::kNoPartner));
    EXPECT_EQ(nResult, CDocTemplateManager::eNoPartner);
    EXPECT_FALSE(Suggest(20230601, 100, nResult));
    EXPECT_EQ(nResult, CDocTemplateManager::eNoTemplates);
    Earlier("Strom", 20230515, 100);
    ASSERT_TRUE(db.DeleteRow(1, false));
    EXPECT_FALSE(Suggest(20230601, 100, nResult));
    EXPECT_EQ(nResult, CDocTemplateManager::eNoTemplates);
}

TEST_F(DocTemplateManagerTest, PeriodInSubjectIsANumberNearTheYear) {
    const struct {
        const char* szSubject;
        bool bPeriod;
    } cases[] = {{"Strom 2023/05", true}, {"Strom 2024", true}, {"Strom 2022", true}, {"Strom 2025", false},
                 {"Strom 12", false}, {"Strom", false}};
    for (const auto& c : cases) {
        CDocTemplate t;
        t.sBezeichnung = c.szSubject;
        t.nYear = 2023;
        // With nYear 2023, the cases accept a four-digit number from 2022 to 2024 and refuse 2025,
        // a two-digit number and no number.
        EXPECT_EQ(manager.bPeriodeInBez(t), c.bPeriod) << c.szSubject;
    }
}

}  // namespace

/*
 * Tests how the fixture's db adds, updates, flags and deletes document rows, and how it keeps the
 * tag and document-type name lists that rows point to by key. Each change is checked against the
 * row data, the key sets held by subjects and tags, the shared tag combinations, and the history
 * records it writes. The newest entry is at EntryAt(0) and the open one in m_AktHistroyEntry.
 * Refused calls must leave all of that untouched and set nLastError and sLastError. A failing
 * image link must undo a flag change.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/store/tests/RowsFixture.h"

using namespace store_test;

namespace {

class DocumentRowsTest : public RowsFixture {
protected:
    void SetUp() override {
        RowsFixture::SetUp();
        // Beta is added first and so gets key 1, Alpha key 2; the tag order below follows these
        // keys, not the alphabet.
        ASSERT_EQ(db.AddTag("Beta", true), 1);
        ASSERT_EQ(db.AddTag("Alpha", true), 2);
    }
    // What a refusal must leave alone.
    struct SState {
        // Sizes of the row array and of the subject and tag-combination lists.
        size_t nRows, nSubjects, nCombinations;
        // History entry count, the open entry's key and change count, and the last row key given
        // out.
        uint32_t nEntries, nPendingKey, nPendingChanges, nLastKey;
        // The defaulted comparison lets EXPECT_EQ check every field at once.
        bool operator==(const SState&) const = default;
    };
    SState State() {
        // The open history entry, into which the next add or update writes its records.
        const CHistoryEntryData& pending = history.m_AktHistroyEntry.m_HistroyEntry;
        return {db.Content().rows.size(), db.Content().subjects.GetSize(), db.Content().tagValues.GetSize(),
                history.nEntries(), pending.m_nAccessKey, pending.m_nChangeCount, db.nLastKey()};
    }
    // Both lists are 1-based, and each item keeps the set of row keys that use that subject or
    // tag.
    bool AnyListHoldsKey(uint32_t nKey) {
        for (CTextList* pList : {&db.Content().subjects, &db.Content().tags})
            for (uint32_t i = 1; i <= pList->GetSize(); ++i)
                if (pList->GetAt(i)->keys.Exists(nKey)) return true;
        return false;
    }
};

TEST_F(DocumentRowsTest, AddRowRefusalsLeaveNoTrace) {
    // Row 1 exists, so every refused add below would have taken key 2, which must appear in no
    // list.
    ASSERT_EQ(Add("Miete"), 1u);
    const std::string sLongTag(41, 'x');
    const struct {
        uint32_t nDate;
        uint16_t nType;
        const char* szSubject;
        const char* szTags;
        uint32_t nCode;
        const char* szError;
    } cases[] = {
        {0, 5, "Miete", "", eInvalidData, "Datum darf nicht 0 sein"},
        {20240305, 0, "Miete", "", eInvalidData, "DocType darf nicht 0 sein"},
        {20240305, 5, "   ", "", eNoError, ""},  // an empty subject has no error code of its own
        {20240305, 5, "Strom", "Alpha; C", eNotFound, "Tag <C> nicht vorhanden"},
        {20240305, 5, "Strom", sLongTag.c_str(), eTooLong, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szSubject + std::string("/") + c.szTags);
        // Cleared so a code left by an earlier case cannot pass for this one's.
        db.ResetLastError();
        const SState before = State();
        EXPECT_EQ(db.AddRow(0, c.nDate, c.nType, 100, false, c.szSubject, c.szTags, 1, false), 0u);
        EXPECT_EQ(db.nLastError(), c.nCode);
        // Only cases with a fixed text check it; the blank subject and the long tag do not.
        if (*c.szError) {
            EXPECT_STREQ(db.sLastError(), c.szError);
        }
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(AnyListHoldsKey(2));
    }
}

TEST_F(DocumentRowsTest, AddRowStoresTagsAscendingAndOpensItsHistoryEntry) {
    // Subject and tag names are trimmed and matched without regard to case, and the empty item
    // between semicolons is skipped.
    const uint32_t nKey = Add(" Miete ", 20240305, -150, "  alpha ; ;BETA  ");
    ASSERT_EQ(nKey, 1u);
    const CMainData& row = Row(nKey);
    EXPECT_EQ(row.Creator, db.nAktUserDevice());
    EXPECT_EQ(row.Betrag, -150);
    EXPECT_STREQ(db.Content().subjects.GetText(row.Bezeichnung), "Miete");
    ASSERT_NE(db.Content().tagValues.GetAt(row.TagValues), nullptr);
    // Stored in key order, Beta 1 before Alpha 2, whatever order the text gave.
    EXPECT_EQ(db.Content().tagValues.GetAt(row.TagValues)->values, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(db.Content().tags.GetAt(1)->keys.Exists(nKey));
    EXPECT_TRUE(db.Content().tags.GetAt(2)->keys.Exists(nKey));

    const CHistoryEntry& entry = history.m_AktHistroyEntry;
    EXPECT_EQ(entry.m_HistroyEntry.m_ObjectType, CHistoryEntryData::IndexData);
    EXPECT_EQ(entry.m_HistroyEntry.m_ChangeType, CHistoryEntryData::Add);
    EXPECT_EQ(entry.m_HistroyEntry.m_nAccessKey, nKey);
    const std::vector<Bytes> records = Records(entry);
    // An added row writes nine records; the checks below look at three of them.
    ASSERT_EQ(records.size(), 9u);
    // Add entries carry the new value only: the date as type 3, the amount's low 32 bits as type 1.
    EXPECT_EQ(records[1], (Bytes{3, 2, 0xB1, 0xD7, 0x34, 0x01}));
    EXPECT_EQ(records[7], (Bytes{1, 8, 0x6A, 0xFF, 0xFF, 0xFF}));
    // After its leading bytes, the tag record names the tags in key order, separated by "; ".
    const char kTags[] = "\x02\x06\x0C\x00\x00\x00" "Beta; Alpha";
    EXPECT_EQ(records[5], Bytes(kTags, kTags + sizeof kTags));
}

TEST_F(DocumentRowsTest, RowsWithTheSameTagsShareOneCombinationUntilBothAreDeleted) {
    // The same set of tags in another order and spacing.
    const uint32_t a = Add("A", 20240305, 1, "Alpha;Beta"), b = Add("B", 20240305, 1, "Beta; Alpha");
    ASSERT_EQ(Row(a).TagValues, Row(b).TagValues);
    const uint32_t nShared = Row(a).TagValues;
    // Each combination keeps the keys of the rows using it, in the order they were added.
    EXPECT_EQ(db.Content().tagValues.GetAt(nShared)->users, (std::vector<uint32_t>{a, b}));
    ASSERT_TRUE(db.DeleteRow(a, true));
    EXPECT_EQ(db.Content().tagValues.GetAt(nShared)->users, (std::vector<uint32_t>{b}));
    ASSERT_TRUE(db.DeleteRow(b, false));
    // With no users left its values are emptied but the slot stays, so the next new combination,
    // Alpha alone, reuses it.
    EXPECT_TRUE(db.Content().tagValues.GetAt(nShared)->values.empty());
    EXPECT_EQ(Row(Add("C", 20240305, 1, "Alpha")).TagValues, nShared);
}

TEST_F(DocumentRowsTest, DeletedRowKeepsItsPlaceWithTheDeletedMark) {
    const uint32_t nKey = Add("Miete", 20240305, 1000, "Alpha");
    Add("Strom");
    ASSERT_TRUE(db.DeleteRow(nKey, true));
    // Every byte of the deleted row is zero except the top bit of its last word, which marks it
    // deleted while it keeps its place.
    Bytes expected(48, 0);
    PutU32(expected, 0);
    PutU32(expected, 0x80000000);
    EXPECT_EQ(RowBytes(nKey), expected);
    EXPECT_FALSE(AnyListHoldsKey(nKey));
    EXPECT_TRUE(db.IsDocDeleted(nKey));
    EXPECT_FALSE(db.OwnDocument(nKey));  // compares the creator 0
    uint32_t nRows, nDeleted, nTypes, nTags, nAddresses;
    ASSERT_TRUE(db.DeleteRow(nKey, true));  // a second delete changes nothing
    db.ReadDBStatistik(nRows, nDeleted, nTypes, nTags, nAddresses);
    // The repeated delete is not counted twice.
    EXPECT_EQ(nDeleted, 1u);
    EXPECT_EQ(db.DokuTypCounts()[4], 1u);
    // Only two rows exist; the error text gives the key asked for and the row count.
    EXPECT_FALSE(db.DeleteRow(3, true));
    EXPECT_STREQ(db.sLastError(), "AccessKey:3 Anz:2");
}

TEST_F(DocumentRowsTest, UpdateRowRecordsOnlyWhatChanged) {
    const uint32_t nKey = Add("Miete", 20240305, 1000, "Alpha");
    // "alpha" matches Alpha regardless of case, so nothing differs and the update is refused with
    // eNothingChanged.
    EXPECT_FALSE(db.UpdateRow(false, nKey, 0, 20240305, 5, 1000, false, "Miete", "alpha", 1, false));
    EXPECT_EQ(db.nLastError(), eNothingChanged);

    // Partner 0 to 7 and date 20240305 to 20240306 change; with the first argument false the
    // revision is left alone.
    ASSERT_TRUE(db.UpdateRow(false, nKey, 7, 20240306, 5, 1000, false, "Miete", "Alpha", 1, false));
    const std::vector<Bytes> records = Records(history.EntryAt(0));
    EXPECT_EQ(history.EntryAt(0).m_HistroyEntry.m_ChangeType, CHistoryEntryData::Update);
    // One record per changed field, date first, each giving its new value before its old one.
    EXPECT_EQ(records, (std::vector<Bytes>{ValueRecord(3, 2, 20240306, 20240305), ValueRecord(0, 5, 7, 0)}));
    // The row's Add entry, still pending when the updates came, is kept.
    EXPECT_EQ(history.EntryAt(1).m_HistroyEntry.m_ChangeType, CHistoryEntryData::Add);
    EXPECT_EQ(history.EntryAt(1).m_HistroyEntry.m_nAccessKey, nKey);
    EXPECT_EQ(Row(nKey).Revision, 0);
    EXPECT_EQ(Row(nKey).ChangedBy, db.nAktUserDevice());

    // With the first argument true the revision goes from 0 to 1, and that is the only record.
    ASSERT_TRUE(db.UpdateRow(true, nKey, 7, 20240306, 5, 1000, false, "Miete", "Alpha", 1, false));
    EXPECT_EQ(Row(nKey).Revision, 1);
    EXPECT_EQ(Records(history.EntryAt(0)), (std::vector<Bytes>{ValueRecord(0, 1, 1, 0)}));
}

TEST_F(DocumentRowsTest, RefusedUpdateChangesNothing) {
    const uint32_t nKey = Add("Miete", 20240305, 1000, "Alpha");
    const struct {
        const char* szSubject;
        const char* szTags;
        uint32_t nKey;
        uint32_t nCode;
    } cases[] = {
        {"Strom", "Alpha;Gamma", nKey, eNotFound},
        {"  ", "Beta", nKey, eNoError},
        {"Strom", "Beta", 9, eInvalidData},
    };
    // Each case also changes date, type, amount and the other fields, yet the row, the counts and
    // the lists must stay as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szTags);
        db.ResetLastError();
        const Bytes before = RowBytes(nKey);
        const SState state = State();
        EXPECT_FALSE(db.UpdateRow(true, c.nKey, 3, 20250101, 2, 5, true, c.szSubject, c.szTags, 4, true));
        EXPECT_EQ(db.nLastError(), c.nCode);
        EXPECT_EQ(RowBytes(nKey), before);
        EXPECT_EQ(State(), state);
        // Beta (key 1) must not gain the row, and Strom must not be added as a subject.
        EXPECT_FALSE(db.Content().tags.GetAt(1)->keys.Exists(nKey));
        EXPECT_EQ(db.Content().subjects.GetSize(), 1u);
    }
    ASSERT_TRUE(db.DeleteRow(nKey, false));
    // A deleted row cannot be updated, and the attempt must not put its key back into any list.
    EXPECT_FALSE(db.UpdateRow(false, nKey, 0, 20240305, 5, 1000, false, "Miete", "", 1, false));
    EXPECT_EQ(db.nLastError(), eInvalidData);
    EXPECT_FALSE(AnyListHoldsKey(nKey));
}

TEST_F(DocumentRowsTest, UpdateFlagsStoresTheDocumentUnderItsNewName) {
    const uint32_t nKey = Add("Miete", 20240305, 1000, "", true);
    // Set directly, without history, as the starting flags.
    db.Content().rows[nKey - 1].Flags = 3;
    char szName[64];
    bool bDeleted = false;
    // The file name before the change, which the image link call must receive.
    ASSERT_TRUE(db.GetDocFilename(nKey, szName, sizeof szName, bDeleted));

    // Setting 4 and clearing 2 turns 3 (binary 011) into 5 (binary 101).
    ASSERT_TRUE(db.UpdateFlags(nKey, 4, 2));
    EXPECT_EQ(Row(nKey).Flags, 5u);
    ASSERT_EQ(imageLink.calls.size(), 1u);
    EXPECT_EQ(imageLink.calls[0].second, szName);
    // A flags record with new 5 and old 3, plus a revision step from 0 to 1.
    EXPECT_EQ(Records(history.EntryAt(0)),
              (std::vector<Bytes>{ValueRecord(0, 7, 5, 3), ValueRecord(0, 1, 1, 0)}));

    // The same request again finds 4 already set and 2 already clear.
    EXPECT_FALSE(db.UpdateFlags(nKey, 4, 2));
    EXPECT_EQ(db.nLastError(), eNothingChanged);
}

TEST_F(DocumentRowsTest, FailedCopyTakesTheFlagChangeBack) {
    const uint32_t nKey = Add("Miete");
    // Saving first leaves the open entry with no changes, so any leftover change would show.
    ASSERT_TRUE(db.Save());
    const Bytes before = RowBytes(nKey);
    const uint32_t nEntries = history.nEntries();
    // The image link reports failure, which must take back the flag change and its history
    // records.
    imageLink.bSucceed = false;
    EXPECT_FALSE(db.UpdateFlags(nKey, 2, 1));
    EXPECT_STREQ(db.sLastError(), "UpdateFlags CopyAndUploadOnly failed AccessKey:1 ");
    EXPECT_EQ(RowBytes(nKey), before);
    EXPECT_EQ(history.nEntries(), nEntries);
    EXPECT_EQ(history.m_AktHistroyEntry.m_HistroyEntry.m_nChangeCount, 0u);

    // Without an image link the call also fails and the row stays as it was.
    db.SetImageLink(nullptr);
    EXPECT_FALSE(db.UpdateFlags(nKey, 2, 1));
    EXPECT_EQ(RowBytes(nKey), before);

    db.SetImageLink(&imageLink);
    ASSERT_TRUE(db.DeleteRow(nKey, false));
    EXPECT_FALSE(db.UpdateFlags(nKey, 2, 1));
    EXPECT_EQ(db.nLastError(), eFailed);
    // Only the first failed copy reached the link; the null link and the deleted row add no call.
    EXPECT_EQ(imageLink.calls.size(), 1u);
}

TEST_F(DocumentRowsTest, UpdateDocOnlyRaisesTheRevisionOfLiveRowsOnly) {
    const uint32_t nKey = Add("Miete");
    // Sets the page count to 4 and raises the revision from 0 to 1.
    ASSERT_TRUE(db.UpdateDocOnly(nKey, 4));
    EXPECT_EQ(Row(nKey).Pages, 4);
    EXPECT_EQ(Row(nKey).Revision, 1);
    // Key 0 and key 2, which does not exist, are both invalid.
    for (uint32_t nBad : {0u, 2u}) {
        EXPECT_FALSE(db.UpdateDocOnly(nBad, 1));
        EXPECT_EQ(db.nLastError(), eInvalidData);
    }
}

TEST_F(DocumentRowsTest, NameListsRefuseBadNames) {
    const std::string sLong(41, 'x');
    const struct {
        const char* szName;
        uint32_t nCode;
    } cases[] = {{nullptr, eNullPointer}, {"a;b", eInvalidData}, {"   ", eInvalidData}, {sLong.c_str(), eTooLong}};
    // A null name, a name with the list separator ';', a blank name and one of 41 characters must
    // be refused by all four add and update calls with the same codes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName ? c.szName : "null");
        EXPECT_EQ(db.AddDokuTyp(c.szName, true), 0);
        EXPECT_EQ(db.nLastError(), c.nCode);
        EXPECT_EQ(db.AddTag(c.szName, true), 0);
        EXPECT_EQ(db.nLastError(), c.nCode);
        EXPECT_FALSE(db.UpdateTag(1, c.szName));
        EXPECT_EQ(db.nLastError(), c.nCode);
        EXPECT_FALSE(db.UpdateDokuTyp(1, c.szName));
    }
    // Nothing was renamed, and the type list kept its 8 entries.
    EXPECT_STREQ(db.Content().tags.GetText(1), "Beta");
    EXPECT_EQ(db.Content().dokuTypes.GetSize(), 8u);

    db.ResetLastError();
    // An existing name, even in another case or with spaces, yields -2; only a true second
    // argument also sets eAlreadyExists.
    EXPECT_EQ(db.AddTag("ALPHA", false), -2);
    EXPECT_EQ(db.nLastError(), eNoError);
    EXPECT_EQ(db.AddTag(" alpha ", true), -2);
    EXPECT_EQ(db.nLastError(), eAlreadyExists);
    // Lookups trim and ignore case; a missing tag gives -1 and an empty type name gives 0.
    EXPECT_EQ(db.GetTag(" alpha"), 2);
    EXPECT_EQ(db.GetTag("Gamma"), -1);
    EXPECT_EQ(db.GetDokuTyp(""), 0);
}

TEST_F(DocumentRowsTest, TypesAndTagsInUseCannotBeRemoved) {
    Add("Miete", 20240305, 1, "Alpha", false, 5);
    // Type 5 and tag Alpha are both used by the row just added; the message gives the use count.
    EXPECT_FALSE(db.RemoveDokuTyp(5));
    EXPECT_EQ(db.nLastError(), eStillReferenced);
    EXPECT_STREQ(db.sLastError(), "RemoveDokuTyp AccessKey:5, nCount:1");
    EXPECT_FALSE(db.RemoveTag(2));
    EXPECT_EQ(db.nLastError(), eStillReferenced);

    EXPECT_TRUE(db.RemoveDokuTyp(8));  // a default type that no row uses
    int nCount = 0;
    // After removal, type 8 has no name and is invalid, and the next new type takes 9 instead of
    // reusing 8.
    EXPECT_EQ(db.sGetDokuTyp(8, nCount), nullptr);
    EXPECT_FALSE(db.DokuTypValid(8));
    EXPECT_TRUE(db.DokuTypValid(5));
    EXPECT_EQ(db.AddDokuTyp("Mahnung", true), 9);
    EXPECT_STREQ(db.sGetDokuTyp(5, nCount), db.Content().dokuTypes.GetText(5));
    EXPECT_EQ(nCount, 1);

    // Beta is unused and can be removed once; removing it again is invalid data.
    ASSERT_TRUE(db.RemoveTag(1));
    EXPECT_FALSE(db.RemoveTag(1));
    EXPECT_EQ(db.nLastError(), eInvalidData);
    ASSERT_TRUE(db.UpdateTag(2, "Alpha 2"));
    // The list skips the removed tag and ends each name with ';'; the caller frees the returned
    // buffer.
    char* szList = db.sGetTagsList();
    EXPECT_STREQ(szList, "Alpha 2;");
    free(szList);
    // The rename is one record in a Schlagwoerter history entry.
    EXPECT_EQ(Records(history.EntryAt(0)).size(), 1u);
    EXPECT_EQ(history.EntryAt(0).m_HistroyEntry.m_ObjectType, CHistoryEntryData::Schlagwoerter);
}

}  // namespace

TEST_F(DocumentRowsTest, NextDocFilenameIsTheNameUpdateDocOnlyGivesTheRow) {
    const uint32_t nKey = Add("Miete");
    // A row from another device: its next revision belongs to this one.
    db.Content().rows[nKey - 1].Creator = 0x20002;
    char szNext[64], szAfter[64];
    bool bDeleted = false;
    // Each pass checks that the predicted name is the one UpdateDocOnly then gives the row. It is
    // the key, this device rather than the creator's, 0 and the new revision, all in hexadecimal.
    for (int nRevision = 1; nRevision <= 2; ++nRevision) {
        ASSERT_TRUE(db.GetNextDocFilename(nKey, szNext, sizeof szNext, bDeleted));
        ASSERT_TRUE(db.UpdateDocOnly(nKey, 3));
        ASSERT_TRUE(db.GetDocFilename(nKey, szAfter, sizeof szAfter, bDeleted));
        EXPECT_STREQ(szNext, szAfter);
        char szExpected[64];
        snprintf(szExpected, sizeof szExpected, "%X_%X_0_%X.DAT", nKey, db.nAktUserDevice(), nRevision);
        EXPECT_STREQ(szAfter, szExpected);
    }

    // A missing key fails with eInvalidData and leaves an empty name; a deleted row fails and sets
    // bDeleted.
    EXPECT_FALSE(db.GetNextDocFilename(nKey + 1, szNext, sizeof szNext, bDeleted));
    EXPECT_EQ(db.nLastError(), eInvalidData);
    EXPECT_STREQ(szNext, "");
    ASSERT_TRUE(db.DeleteRow(nKey, false));
    EXPECT_FALSE(db.GetNextDocFilename(nKey, szNext, sizeof szNext, bDeleted));
    EXPECT_TRUE(bDeleted);
}

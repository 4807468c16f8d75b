/*
 * Tests the document store's search, fetch, text and history paths on the database that
 * RowsFixture provides. Rows go in through the fixture's Add, and Search or one of the narrower
 * searches fills a result set that Result() copies out. FetchNext, GetRow and the other getters
 * return a malloc'd text block, which Taken frees, and fill a fixed record that several tests
 * compare byte for byte. FulltextSearchTest attaches a CVolltextDB, so the word stage of Search
 * and the index rebuild have an index to work on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <atomic>

#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextUtils.h"
#include "core/store/RowTexts.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/StatusData.h"
#include "core/store/VolltextDB.h"
#include "core/store/tests/RowsFixture.h"

using namespace store_test;

namespace {

// Passed as nFrom or nTo to mean the amount has no bound on that side. RowTextsTest shows that the
// same value turns into an empty amount text.
constexpr int64_t kNoBound = INT64_MIN;

class DocumentSearchTest : public RowsFixture {
protected:
    void SetUp() override {
        RowsFixture::SetUp();
        // The order fixes the ids, Beta 1 and Alpha 2. Fetched tag texts follow that id order, so
        // "Alpha;Beta" comes back as "Beta; Alpha".
        ASSERT_EQ(db.AddTag("Beta", true), 1);
        ASSERT_EQ(db.AddTag("Alpha", true), 2);
    }
    int SearchAll(uint32_t nFlagValues = 0, uint32_t nFlagsToTest = 0, const char* szSubject = "",
                  const char* szTags = "", int64_t nFrom = kNoBound, int64_t nTo = kNoBound) {
        // The "partner" and "dates and type" cases show that the third argument is the partner key
        // and the next three are date from, date to and type. The last argument holds the
        // full-text words, left empty here.
        return db.Search(0, 0, 0, 0, 0, 0, nFrom, nTo, nFlagValues, nFlagsToTest, szSubject, szTags, "");
    }
    std::vector<uint32_t> Result() {
        const CIntArray& keys = db.ResultSet();
        // Copies the keys in the order the search left them, which the tests expect to be newest
        // key first.
        return std::vector<uint32_t>(keys.GetData(), keys.GetData() + keys.GetCount());
    }
    // Address 1 "Stadtwerke Süd", "80331 München"; address 2 deleted; as the stored block holds them.
    void LoadAddresses() {
        // The block starts with the record count, 2, then one 72-byte record per address.
        Bytes b;
        PutU32(b, 2);
        Bytes row(72, 0);
        // Each pair is a byte offset in the record and the 32-bit value written there, stored
        // little-endian.
        const uint32_t fields[][2] = {{0, 1}, {8, 1}, {12, 2}, {24, 1}, {28, 1}};
        for (const auto& f : fields)
            for (int i = 0; i < 4; ++i) row[f[0] + i] = static_cast<uint8_t>(f[1] >> (8 * i));
        b.insert(b.end(), row.begin(), row.end());
        // The second record stays all zero, which is what makes address 2 deleted.
        b.insert(b.end(), 72, 0);
        // The escaped umlauts are split into separate literals so the hex escape does not swallow
        // the following letter.
        const std::vector<std::vector<std::string>> lists = {{"Stadtwerke", "S\xC3\xBC" "d"}, {"80331"}, {"M\xC3\xBCnchen"}};
        // Nine text lists follow the records, and only the first three hold strings. Each string
        // is its byte length, its bytes, and two further 32-bit ones.
        for (size_t i = 0; i < 9; ++i) {
            const auto& texts = i < lists.size() ? lists[i] : std::vector<std::string>{};
            PutU32(b, static_cast<uint32_t>(texts.size()));
            for (const std::string& s : texts) {
                PutU32(b, static_cast<uint32_t>(s.size()));
                PutText(b, s);
                PutU32(b, 1);
                PutU32(b, 1);
            }
        }
        std::string sError;
        ASSERT_TRUE(ReadBack(b, [&](CSerializer& s) { return db.Content().adressStamm.Load(s, 10007); }, &sError))
            << sError;
    }
    // Takes ownership of a malloc'd result, copies it and frees it. A null result becomes
    // "(null)", so the comparison fails visibly instead of crashing.
    static std::string Taken(char* p) {
        const std::string s = p ? p : "(null)";
        free(p);
        return s;
    }
};

TEST_F(DocumentSearchTest, EmptySearchGivesAllLiveRowsNewestFirstUpToTheLimit) {
    for (const char* sz : {"a", "b", "c", "d"}) Add(sz);
    // Key 2 is deleted, so the live rows newest first are 4, 3 and 1.
    ASSERT_TRUE(db.DeleteRow(2, false));
    EXPECT_EQ(SearchAll(), 3);
    EXPECT_EQ(Result(), (std::vector<uint32_t>{4, 3, 1}));

    for (uint16_t nMax : {2, 3}) {  // more live rows than the limit, and exactly as many
        SCOPED_TRACE(nMax);
        config.m_Configdata.MaxResultSet = nMax;
        // When the limit is reached, the count comes back negated, even when it is exactly
        // reached. With limit 3 and three live rows the search returns -3.
        EXPECT_EQ(SearchAll(), -static_cast<int>(nMax));
        const std::vector<uint32_t> newest = {4, 3, 1};
        EXPECT_EQ(Result(), std::vector<uint32_t>(newest.begin(), newest.begin() + nMax));
    }
}

TEST_F(DocumentSearchTest, EachTestNarrowsTheResult) {
    // Add takes subject, date, amount in cents, tags, a flag that sets flag bit 2, type and
    // partner. The "unpaid only" case tests bit 2 for 0 and finds only key 1.
    Add("Miete Maerz", 20240305, -150, "Alpha", false, 5, 7);
    Add("Strom", 20240410, 2000, "Beta; Alpha", true, 5);
    Add("Miete April", 20240501, 0, "", true, 3);
    // Sets flag bit 1 on key 3 alone, so the values 3 and 3 in the "paid and tax relevant" case
    // match only that row.
    db.Content().rows[2].Flags |= 1;
    const struct {
        const char* szName;
        int nExpected;
        std::vector<uint32_t> keys;
        std::function<int()> search;
    } cases[] = {
        {"subject word", 2, {3, 1}, [&] { return SearchAll(0, 0, "miete"); }},
        {"unknown subject word ends the search", 0, {}, [&] { return SearchAll(0, 0, "Wasser"); }},
        {"tags intersect", 1, {2}, [&] { return SearchAll(0, 0, "", "alpha;beta"); }},
        {"unknown tag is skipped", 2, {2, 1}, [&] { return SearchAll(0, 0, "", "Alpha; Gamma"); }},
        {"subject and tag", 1, {1}, [&] { return SearchAll(0, 0, "Miete", "Alpha"); }},
        {"unpaid only", 1, {1}, [&] { return SearchAll(0, 2); }},
        {"paid and tax relevant", 1, {3}, [&] { return SearchAll(3, 3); }},
        {"negative amounts", 1, {1}, [&] { return SearchAll(0, 0, "", "", -200, -100); }},
        {"amount from 0", 2, {3, 2}, [&] { return SearchAll(0, 0, "", "", 0, kNoBound); }},
        {"partner", 1, {1}, [&] { return db.Search(0, 0, 7, 0, 0, 0, kNoBound, kNoBound, 0, 0, "", "", ""); }},
        {"dates and type", 1, {2},
         [&] { return db.Search(0, 0, 0, 20240306, 20240430, 5, kNoBound, kNoBound, 0, 0, "", "", ""); }},
        {"subject search alone", 2, {3, 1}, [&] { return db.SearchBezeichnung("MIETE"); }},
    };
    // An unknown subject word yields 0 rows, while an unknown tag is dropped from the list. With
    // "Alpha; Gamma" the tag stage therefore acts as "Alpha" and gives {2, 1}.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(c.search(), c.nExpected);
        EXPECT_EQ(Result(), c.keys);
    }
}

TEST_F(DocumentSearchTest, FetchHandsOutRecordAndTextBlock) {
    LoadAddresses();
    const uint32_t nKey = Add("Gr\xC3\xB6\xC3\x9F" "e\xE2\x82\xAC", 20240305, -150, "Alpha;Beta", true, 5, 1);
    ASSERT_EQ(SearchAll(), 1);
    ReturnDataRow row;
    // The 0xAB fill makes any byte that the fetch leaves unwritten show up in the comparison
    // below.
    std::memset(&row, 0xAB, sizeof row);
    // The text block runs partner name, place, subject and tags back to back with no separators,
    // and the record's lengths are used to split it.
    EXPECT_EQ(Taken(db.FetchNext(&row)), "Stadtwerke S\xC3\xBC" "d80331 M\xC3\xBCnchenGr\xC3\xB6\xC3\x9F" "e\xE2\x82\xAC" "Beta; Alpha");
    Bytes expected;
    // Key, creation time, partner 1 and date, followed by type 5.
    for (uint32_t n : {nKey, Row(nKey).Created, 1u, 20240305u}) PutU32(expected, n);
    PutU16(expected, 5);
    expected.insert(expected.end(), 6, 0);
    // Amount -150 as a 64-bit two's complement value in two little-endian halves: the low word
    // 0xFFFFFF6A and the high word all ones.
    PutU32(expected, 0xFFFFFF6A);
    PutU32(expected, 0xFFFFFFFF);
    PutU32(expected, 2);
    // Lengths are counted in characters, not bytes: subject "Größe€" is 6 characters in 10 bytes,
    // then name 14, place 13 and tags 11.
    for (uint16_t n : {6, 14, 13, 11}) PutU16(expected, n);
    PutU32(expected, 0);
    PutU16(expected, 0);
    expected.insert(expected.end(), 6, 0);
    const auto* p = reinterpret_cast<const uint8_t*>(&row);
    EXPECT_EQ(Bytes(p, p + sizeof row), expected);

    // Once the result set is used up, each call returns null and marks the record with kNoDataRow.
    for (int i = 0; i < 2; ++i) {  // after the last row, every further call
        EXPECT_EQ(db.FetchNext(&row), nullptr);
        EXPECT_EQ(row.AccessKey, kNoDataRow);
    }
}

TEST_F(DocumentSearchTest, RowWithoutOrWithDeletedPartnerFetchesOnlySubjectAndTags) {
    LoadAddresses();
    Add("Miete", 20240305, 1, "Beta", false, 5, 0);
    // Key 1 has no partner, and key 2 points to address 2, which LoadAddresses left deleted. Both
    // yield only subject and tags, with zero partner lengths.
    Add("Strom", 20240305, 1, "", false, 5, 2);
    const struct {
        uint32_t nKey;
        const char* szBlock;
    } cases[] = {{1, "MieteBeta"}, {2, "Strom"}};
    for (const auto& c : cases) {
        ReturnDataRow row;
        EXPECT_EQ(Taken(db.GetRow(c.nKey, &row)), c.szBlock);
        EXPECT_EQ(row.nLenPartnerName + row.nLenPartnerOrt, 0);
    }
}

TEST_F(DocumentSearchTest, DeletedRowFetchesWithItsZeroFields) {
    Add("Miete");
    Add("Strom");
    ASSERT_TRUE(db.DeleteRow(1, false));
    ReturnDataRow row;
    // A deleted row still fetches, but its fields are zero: the key reads 0 and the subject is
    // empty.
    EXPECT_EQ(Taken(db.GetRow(1, &row)), "");
    EXPECT_EQ(row.AccessKey, 0u);
    EXPECT_EQ(row.nLenBezeichnung, 0);
    // The result set now holds just the key that GetRow fetched.
    EXPECT_EQ(Result(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(db.GetRow(3, &row), nullptr);
    EXPECT_EQ(db.nLastError(), eInvalidData);
}

TEST_F(DocumentSearchTest, FullKeyTextNamesTheRowAndItsCreator) {
    for (int i = 0; i < 10; ++i) Add("Miete");
    ASSERT_EQ(db.nAktUserDevice(), 0x10002u);
    // 65538 is 0x10002, the current user device that created row 10, so the key text ends with the
    // creator.
    EXPECT_EQ(Taken(db.GetFullAccessKey(10)), "1.10.65538");
    ReturnDataRow row;
    EXPECT_EQ(Taken(db.GetRowFullAccessKey("1.10.65538", &row)), "Miete");
    EXPECT_EQ(row.AccessKey, 10u);
    // Refused in turn: an empty text, a missing part, a non-digit, key 0, key 11 past the ten
    // rows, and a number too large to parse.
    for (const char* szBad : {"", "1.", "1.x.3", "1.0.3", "1.11.3", "1.99999999999999999999.1"}) {
        SCOPED_TRACE(szBad);
        db.ResetLastError();
        EXPECT_EQ(db.GetRowFullAccessKey(szBad, &row), nullptr);
        EXPECT_EQ(db.nLastError(), eInvalidData);
    }
    EXPECT_EQ(db.GetRowFullAccessKey(nullptr, &row), nullptr);
    EXPECT_EQ(db.GetFullAccessKey(11), nullptr);
}

TEST_F(DocumentSearchTest, GettersRefuseKeysOutsideTheRows) {
    Add("Miete", 20240305, -50, "Alpha");
    CMainData* pRow = nullptr;
    EXPECT_FALSE(db.GetDataRow(0, &pRow));
    EXPECT_EQ(db.nLastError(), eInvalidData);
    EXPECT_FALSE(db.GetDataRow(2, &pRow));
    ASSERT_TRUE(db.GetDataRow(1, &pRow));
    EXPECT_EQ(pRow->Betrag, -50);

    uint32_t nPartner = 9;
    CString sSubject, sTags, sType, sPartnerText, sTax, sAmount, sDate;
    ASSERT_TRUE(db.GetRowData(1, nPartner, sSubject, sTags, sType, sPartnerText, sTax, sAmount, sDate));
    // -50 cents reads "-0.50", and date 20240305 reads day.month.year.
    EXPECT_STREQ(sAmount, "-0.50");
    EXPECT_STREQ(sDate, "05.03.2024");
    EXPECT_STREQ(sTax, "nein");
    EXPECT_STREQ(sTags, "Alpha");
    // The caller's 9 is overwritten because the row has no partner.
    EXPECT_EQ(nPartner, 0u);
    EXPECT_FALSE(db.GetRowData(2, nPartner, sSubject, sTags, sType, sPartnerText, sTax, sAmount, sDate));
    EXPECT_EQ(Taken(db.GetSubject(1)), "Miete");
}

TEST(RowTextsTest, AmountsKeepTheirSignIn64Bits) {
    const struct {
        int64_t nCents;
        const char* szText;
    } cases[] = {{-150, "-1.50"}, {-50, "-0.50"}, {-5, "-0.05"}, {0, "0.00"}, {123456, "1234.56"},
                 {1099511627776, "10995116277.76"}, {INT64_MIN + 1, "-92233720368547758.07"}, {INT64_MIN, ""}};
    for (const auto& c : cases) EXPECT_EQ(sAmountText(c.nCents), c.szText) << c.nCents;
}

TEST(RowTextsTest, LongTextsAreCutBetweenCharactersToFitALengthField) {
    const struct {
        std::string sText;
        uint16_t nChars;
        size_t nBytes;
    } cases[] = {
        {std::string(70000, 'a'), 65535, 65535},
        {std::string(65535, 'a'), 65535, 65535},
        {"a" + std::string(3 * 70000, '\xE2'), 65535, 1 + 3 * 65534},  // three-byte leads
        {std::string(2 * 65536, '\xC3'), 65535, 2 * 65535},
        {"\xC3\xBC", 1, 2},
    };
    for (const auto& c : cases) {
        std::string s = c.sText;
        EXPECT_EQ(CutToU16Chars(s), c.nChars);
        EXPECT_EQ(s.size(), c.nBytes);
    }
}

TEST_F(DocumentSearchTest, StoredAndReadableFileNames) {
    for (int i = 0; i < 26; ++i) Add("Miete M\xC3\xA4rz/April", 20240305, -150);
    // rows[25] is key 26, whose hex form 1A begins the stored file name.
    db.Content().rows[25].Creator = 0x10001;
    char szName[64];
    bool bDeleted = false;
    ASSERT_TRUE(db.GetDocFilename(26, szName, sizeof szName, bDeleted));
    EXPECT_STREQ(szName, "1A_10001_0_0.DAT");
    // After the flag update the name shows the current user device 10002 instead of the stored
    // creator, and its last field turns from 0 to 1.
    ASSERT_TRUE(db.UpdateFlags(26, 2, 1));
    ASSERT_TRUE(db.GetDocFilename(26, szName, sizeof szName, bDeleted));
    EXPECT_STREQ(szName, "1A_10002_0_1.DAT");

    const struct {
        const char* szFormat;
        uint32_t nMax;
        const char* szName;
    } cases[] = {
        {"<1:yyyy-mm-dd> <3>", 64, "2024-03-05 Miete M\xC3\xA4rz_April"},
        {"<3$8>", 64, "Miete M"},  // not half an umlaut
        {"<3$9>", 64, "Miete M\xC3\xA4"},
        {"<7> <6> <0>", 64, "-1.50 Nein 1"},
        {"<2>", 64, "Rechnung"},
        {"Re <3", 64, "Re _3"},
        {"<42>", 64, "unkonwn"},
        {"", 64, "unkonwn"},
        {"<3>", 6, "Miete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szFormat);
        ASSERT_TRUE(db.GetReadableDocFilenameFormat(26, szName, c.nMax, c.szFormat));
        EXPECT_STREQ(szName, c.szName);
    }
    EXPECT_FALSE(db.GetReadableDocFilenameFormat(27, szName, 64, "<3>"));
    EXPECT_EQ(db.nLastError(), eInvalidData);
}

TEST_F(DocumentSearchTest, StatusCountsLiveDocumentsAndWhatIsLeftToSync) {
    for (const char* sz : {"Stadtwerke Nord", "Miete", "stadtwerke Sued"}) Add(sz);
    ASSERT_TRUE(db.DeleteRow(2, true));
    CDocSyncState& sync = db.SyncState();
    sync.LastDocToUpload = 5;
    sync.AktDocToUpload = 2;
    sync.LastDocToLoad = 7;
    sync.AktDocToLoad = 3;
    sync.LastSync = 111;
    StatusData status;
    std::memset(&status, 0xEE, sizeof status);
    ASSERT_TRUE(db.Status(&status, true));
    uint64_t nDbSize = 0;
    ASSERT_EQ(env.GetFileSize("/data/database/MainDB.dat", &nDbSize), kEnvOk);
    EXPECT_EQ(status.LastSync, 111u);
    EXPECT_EQ(status.nDocs, 2u);
    EXPECT_EQ(status.LastCreated, Row(3).Created);
    // 5 minus the 2 already uploaded leaves 3.
    EXPECT_EQ(status.nDocsToUpload, 3);
    EXPECT_EQ(status.nDocsToLoad, 5);
    // The database size in kB is the file size shifted right by 10.
    EXPECT_EQ(status.nkBDB, nDbSize >> 10);
    EXPECT_EQ(status.nkBVolltexteDB, 0u);  // no index file
    EXPECT_EQ(status.nkBDocuments, 0xEEEEEEEEu);  // the image engine's fields stay
    EXPECT_EQ(status.nDocFiles, 0xEEEE);

    // With this setting off, nothing is counted as left to load.
    config.m_Configdata.DokumenteLocalApp = 0;
    ASSERT_TRUE(db.Status(&status, false));
    EXPECT_EQ(status.nDocsToLoad, 0);

    // Subjects starting with "stadt", matched regardless of case, each ending in CRLF.
    char* szSubjects = db.AutofillBezeichnung("stadt");
    EXPECT_STREQ(szSubjects, "Stadtwerke Nord\r\nstadtwerke Sued\r\n");
    free(szSubjects);
}

TEST_F(DocumentSearchTest, WorkerSearchesWhileTheHostAddsAndDeletes) {
    std::atomic<bool> bDone{false};
    std::thread host([&] {
        for (uint32_t i = 1; i <= 300; ++i) {
            Add("Rechnung", 20240305, i, i % 2 ? "Alpha" : "");
            // Every third step deletes the previous key: 2, 5, …, 299, 100 rows in all. That
            // leaves 200 live rows for the final count.
            if (i % 3 == 0) db.DeleteRow(i - 1, false);
        }
        bDone = true;
    });
    ReturnDataRow row;
    while (!bDone) {
        SearchAll(0, 0, "rechnung", "alpha");
        // While rows change, each fetched record must still be a real row and never the end
        // marker.
        while (char* p = db.FetchNext(&row)) {
            EXPECT_NE(row.AccessKey, kNoDataRow);
            free(p);
        }
    }
    host.join();
    EXPECT_EQ(SearchAll(0, 0, "rechnung"), 200);
}

class FulltextSearchTest : public DocumentSearchTest {
protected:
    void SetUp() override {
        DocumentSearchTest::SetUp();
        // "D" and "anna" are the device and user names that the history test later expects at the
        // start of each entry text.
        index.SetBasePath("/data", "D", "anna");
        ASSERT_TRUE(index.Create()) << index.sLastError();
        db.SetFulltextIndex(&index);
    }
    void Index(uint32_t nKey, const std::vector<std::string>& words) {
        // Builds one OCR page holding the words and adds its serialized record to the index under
        // nKey.
        COCRTextePageBuilder page;
        page.Open();
        for (const std::string& s : words) ASSERT_TRUE(page.AddText(s.c_str(), static_cast<int>(s.size()), 0, 0, 10, 10));
        const Bytes record = Written([&](CSerializer& out) { return page.Write(out, false); });
        ASSERT_TRUE(index.AddPageData(nKey, record.data(), static_cast<uint32_t>(record.size())));
    }
    CVolltextDB index{&env};
};

TEST_F(FulltextSearchTest, FulltextWordsComeFirstAndLaterStagesIntersect) {
    Add("Police Haftpflicht", 20240305, 100, "Alpha");
    Add("Police Hausrat", 20240305, 100, "Beta");
    Add("Miete");
    Index(1, {"Versicherung", "Vertrag"});
    Index(2, {"Versicherung"});
    Index(3, {"Vertrag"});
    const struct {
        const char* szName;
        const char* szSubject;
        const char* szTags;
        const char* szWords;
        std::vector<uint32_t> keys;
    } cases[] = {
        {"one word", "", "", "versicherung", {2, 1}},
        {"every word", "", "", "Versicherung Vertrag", {1}},
        {"word and subject", "hausrat", "", "versicherung", {2}},
        {"word and tag", "", "Alpha", "vertrag", {1}},
        {"unknown word ends the search", "", "", "Kaution", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Word hits form the first set, and subject and tag stages then intersect it. "hausrat"
        // keeps only key 2 of the two "versicherung" documents.
        EXPECT_EQ(db.Search(0, 0, 0, 0, 0, 0, kNoBound, kNoBound, 0, 0, c.szSubject, c.szTags, c.szWords),
                  static_cast<int>(c.keys.size()));
        EXPECT_EQ(Result(), c.keys);
    }
    EXPECT_EQ(db.FulltextSearch("VERTRAG"), 2);
    EXPECT_EQ(Result(), (std::vector<uint32_t>{3, 1}));
}

TEST_F(FulltextSearchTest, RebuildOpensEveryLiveDocumentAndSavesTheIndex) {
    for (const char* sz : {"a", "b", "c"}) Add(sz);
    ASSERT_TRUE(db.DeleteRow(2, false));
    ASSERT_EQ(env.RemoveFile("/data/database/FulltextDB.dat"), kEnvOk);
    // Loading document 3 fails, yet the rebuild still succeeds. It records the failure in the
    // error text and saves the index.
    imageLink.nUnreadable = 3;
    EXPECT_TRUE(db.FulltextDBBuildNewLocalOnly());
    // Deleted key 2 is skipped, so only the live keys 1 and 3 are opened.
    EXPECT_EQ(imageLink.loaded, (std::vector<uint32_t>{1, 3}));
    EXPECT_STREQ(db.sLastError(), "FulltextDBBuildNewLocalOnly LoadFileLocalDocument AccessKey:3 failed");
    EXPECT_TRUE(env.FileExists("/data/database/FulltextDB.dat"));
}

}  // namespace

// The record of a history provider, pinned byte by byte: the partner key at offset 4, the four text
// lengths, two reserved bytes; the texts back to back.
TEST_F(DocumentSearchTest, HistoryProviderDataOfADocument) {
    LoadAddresses();
    const uint32_t nKey = Add("Miete", 20240305, 1000, "Alpha", false, 5, 1);
    ReturnHistoryProvidorRow row;
    // The 0xAB fill exposes any byte that GetHistoryProviderData leaves unwritten.
    std::memset(&row, 0xAB, sizeof row);
    row.AccessKey = nKey;
    CReturnTextGenerator gen(true);
    ASSERT_TRUE(db.GetHistoryProviderData(&row, &gen)) << db.sLastError();
    const std::string sType = db.Content().dokuTypes.GetText(5);
    // The partner text joins name and place with ", ", and its length below is counted in
    // characters.
    EXPECT_EQ(Taken(gen.sTexte()), "MieteAlpha" + sType + "Stadtwerke S\xC3\xBC" "d, 80331 M\xC3\xBCnchen");
    Bytes expected;
    for (uint32_t n : {nKey, 1u, 20240305u, Row(nKey).Created, Row(nKey).ChangeTime}) PutU32(expected, n);
    const uint16_t nPartnerLen = static_cast<uint16_t>(strlenUTF8("Stadtwerke S\xC3\xBC" "d, 80331 M\xC3\xBCnchen"));
    for (uint16_t n : {uint16_t{1}, uint16_t{5}, uint16_t{5}, static_cast<uint16_t>(sType.size()), nPartnerLen, uint16_t{0}})
        PutU16(expected, n);
    const auto* p = reinterpret_cast<const uint8_t*>(&row);
    EXPECT_EQ(Bytes(p, p + sizeof row), expected);

    row.AccessKey = nKey + 1;
    EXPECT_FALSE(db.GetHistoryProviderData(&row, &gen));
    EXPECT_EQ(db.nLastError(), 7u);
}

// The change history listed newest first: the creator's names lead each text, the filter leaves
// out users and devices or keeps one document's entries.
TEST_F(DocumentSearchTest, HistoryListingWithItsFilters) {
    const uint32_t nFirst = Add("Miete");
    const uint32_t nSecond = Add("Strom");
    const struct {
        int32_t nFilter;
        std::vector<uint32_t> keys;  // the listed document entries' keys, newest first
        bool bUsersAndDevices;
    } cases[] = {{0, {nSecond, nFirst}, true}, {-1, {nSecond, nFirst}, false}, {static_cast<int32_t>(nFirst), {nFirst}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nFilter);
        // Filter 0 lists everything, including user and device entries. -1 keeps only document
        // entries, and a key keeps that document's entries alone.
        const uint32_t nEntries = db.HistoryOpenFetch(c.nFilter);
        EXPECT_EQ(nEntries, db.History().nEntries());
        std::vector<uint32_t> keys;
        bool bUserOrDevice = false;
        ReturnHistoryRow row;
        while (char* p = db.HistoryFetchNext(&row)) {
            const std::string sText = Taken(p);
            EXPECT_NE(row.Time, 0u);
            // Each text starts with the user name and then the device name, split by the lengths
            // in the record.
            EXPECT_EQ(sText.substr(0, row.nUserLen), "anna");
            EXPECT_EQ(sText.substr(row.nUserLen, row.nDeviceLen).substr(0, 1), "D");
            if (row.ObjectType == CHistoryEntryData::User || row.ObjectType == CHistoryEntryData::Device)
                bUserOrDevice = true;
            else if (row.ObjectType == CHistoryEntryData::IndexData)
                keys.push_back(row.AccessKey);
        }
        // The fetch that ends the listing clears the time field.
        EXPECT_EQ(row.Time, 0u);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(bUserOrDevice, c.bUsersAndDevices);
    }
}

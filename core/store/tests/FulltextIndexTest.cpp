/*
 * Tests CVolltextDB, a word index that maps upper-cased words to document keys and is kept in an
 * encrypted file with a signature at its end. Words come in as serialized OCR page records,
 * through AddPageData, AddPage from a page file, or AddAktDocument through page-image hooks.
 * Search combines the words of a query into the caller's key array. Create or Load must succeed
 * first, and every other operation fails without them. Further tests pin the file bytes, check
 * that Save survives injected write, sync and rename failures, and run searches alongside adds and
 * removes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/IntArray.h"
#include "core/foundation/testing/FaultEnv.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"
#include "core/store/tests/StoreTestSupport.h"

using namespace store_test;

namespace {

constexpr char kIndexPath[] = "/data/database/FulltextDB.dat";

// The plain content of a container of type 1.
Bytes Content(CMemEnv& env) {
    // Opens the index file as a full-text container and reads all bytes that follow its header, so
    // tests can compare the plain content.
    CSerializer in(kIndexPath, false, &env);
    EXPECT_TRUE(in.OpenReadEncrypted(CSerializer::eFulltextDB, nullptr, 255)) << in.sLastError();
    Bytes content(in.nBytesLeft());
    EXPECT_TRUE(in.Read(content.data(), content.size()));
    in.Close();
    return content;
}

class FulltextIndexTest : public ::testing::Test {
protected:
    void SetUp() override { Prepare(m_env, m_db); }
    static void Prepare(CMemEnv& env, CVolltextDB& db) {
        for (const char* szDir : {"/data", "/data/database", "/data/scannedPages"}) (void)env.CreateDir(szDir);
        // "Pixel" and "anna" are written into the index file header that the first test checks.
        db.SetBasePath("/data", "Pixel", "anna");
    }
    void Add(CVolltextDB& db, uint32_t nKey, const std::vector<std::string>& words) {
        const Bytes record = PageTextRecord(words);
        ASSERT_TRUE(db.AddPageData(nKey, record.data(), static_cast<uint32_t>(record.size()))) << db.sLastError();
    }
    std::vector<uint32_t> Found(CVolltextDB& db, const char* szText, bool bAnd = false) {
        CIntArray keys;
        db.Search(szText, keys, bAnd);
        // Keys are returned in the order Search produced them, which the tests expect to be
        // highest key first.
        return Keys(keys);
    }

    CFaultEnv m_env;
    CVolltextDB m_db{&m_env};
};

TEST_F(FulltextIndexTest, NewIndexFileHoldsHeaderEmptySegmentAndSignature) {
    ASSERT_TRUE(m_db.Create()) << m_db.sLastError();
    const Bytes content = Content(m_env);
    // Header: 44-byte record with version 10004, then "Pixel", "anna" and the empty cloud file id
    // and revision with their NULs.
    ASSERT_EQ(content.size(), 44u + 6 + 5 + 2 + 16 + 19);
    // Version 10004 is 0x2714, stored little-endian as 0x14 0x27.
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 4), (Bytes{0x14, 0x27, 0, 0}));
    EXPECT_EQ(std::string(content.begin() + 44, content.begin() + 57), std::string("Pixel\0anna\0\0\0", 13));
    EXPECT_EQ(Bytes(content.begin() + 57, content.begin() + 73), Bytes(16, 0));
    EXPECT_EQ(std::string(content.end() - 19, content.end()), "SignatureVolltextDB");
}

TEST_F(FulltextIndexTest, SavedWordsLoadAndSearchByAllWords) {
    ASSERT_TRUE(m_db.Create());
    Add(m_db, 1, {"Miete", "März", "Stadtwerke"});
    Add(m_db, 2, {"Miete", "April"});
    Add(m_db, 3, {"Rechnung", "Stadtwerke", "FIRMA-NAME"});
    ASSERT_TRUE(m_db.Save()) << m_db.sLastError();

    CVolltextDB loaded(&m_env);
    Prepare(m_env, loaded);
    ASSERT_TRUE(loaded.Load()) << loaded.sLastError();
    // The distinct words are MIETE, MÄRZ, STADTWERKE, APRIL, RECHNUNG and FIRMA-NAME.
    EXPECT_EQ(loaded.nWords(), 6u);
    EXPECT_EQ(Found(loaded, "miete"), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(Found(loaded, "MÄRZ miete"), std::vector<uint32_t>{1});  // two-byte letters upper-cased
    EXPECT_EQ(Found(loaded, "firma-name"), std::vector<uint32_t>{});   // records keep words whole
    // Even with bAnd false, the second word intersects, and no key holds both words.
    EXPECT_EQ(Found(loaded, "Miete Rechnung"), std::vector<uint32_t>{});
    // A query made only of separators has no word and returns false.
    EXPECT_FALSE(loaded.Search(" ;", *std::make_unique<CIntArray>(), false));
    // OR for the first word widens the caller's keys; later words intersect.
    CIntArray keys;
    keys.Add(3);
    EXPECT_TRUE(loaded.Search("stadtwerke", keys, false));
    // The first word's keys 3 and 1 are appended to the 3 already present, without removing the
    // duplicate.
    EXPECT_EQ(Keys(keys), (std::vector<uint32_t>{3, 3, 1}));
    // Remove drops key 1 from every word, so MÄRZ is left with no key at all.
    ASSERT_TRUE(loaded.Remove(1));
    EXPECT_EQ(Found(loaded, "STADTWERKE"), std::vector<uint32_t>{3});
    EXPECT_EQ(Found(loaded, "MÄRZ"), std::vector<uint32_t>{});
}

TEST_F(FulltextIndexTest, AddPageSplitsWordsAndCopiesTheRecordWithItsSize) {
    ASSERT_TRUE(m_db.Create());
    COCRTextePageBuilder page(&m_env);
    page.Open();
    for (const char* szWord : {"FIRMA-NAME", "z.B.:"}) ASSERT_TRUE(page.AddText(szWord, static_cast<int>(strlen(szWord)), 0, 0, 5, 5));
    const Bytes expected = Written([&](CSerializer& out) { return page.Write(out, true); });
    ASSERT_TRUE(page.WriteOCRFile("/data/scannedPages/Text_1.dat"));
    bool bOk = false;
    // AddPage reads the page file, writes its record to out unchanged, and indexes the words.
    const Bytes copied = Written([&](CSerializer& out) { return m_db.AddPage(4, "/data/scannedPages/Text_1.dat", out); }, &bOk);
    ASSERT_TRUE(bOk) << m_db.sLastError();
    EXPECT_EQ(copied, expected);
    // Words read from a page file are split at "-", unlike the records given to AddPageData, which
    // keep "FIRMA-NAME" whole.
    EXPECT_EQ(Found(m_db, "FIRMA"), std::vector<uint32_t>{4});
    EXPECT_EQ(Found(m_db, "NAME"), std::vector<uint32_t>{4});
    EXPECT_EQ(Found(m_db, "z.b.:"), std::vector<uint32_t>{4});  // the query splits alike
}

TEST_F(FulltextIndexTest, StoredDocumentPagesAreBoundedAndCounted) {
    ASSERT_TRUE(m_db.Create());
    const Bytes good = PageTextRecord({"Vertrag", "Versicherung"});
    Bytes lying = good;
    lying[0] = 0xFF;  // claims far more words than the record holds
    // Of the three pages, only the first is valid. The short and the lying records add no words,
    // yet they do not fail the document.
    const std::vector<Bytes> pages = {good, Bytes{1, 2, 3}, lying};
    SPageImageHooks hooks;
    hooks.fnAktDocumentPages = [&] { return static_cast<uint32_t>(pages.size()); };
    hooks.fnAktPageText = [&](uint32_t nPage, std::vector<uint8_t>& record) {
        record = pages[nPage - 1];
        return true;
    };
    m_db.SetPageImageHooks(hooks);
    uint32_t nWords = 0;
    EXPECT_TRUE(m_db.AddAktDocument(9, nWords));
    // Only the two words of the valid page count.
    EXPECT_EQ(nWords, 2u);
    EXPECT_EQ(Found(m_db, "versicherung vertrag"), std::vector<uint32_t>{9});

    hooks.fnAktPageText = [](uint32_t, std::vector<uint8_t>&) { return false; };
    m_db.SetPageImageHooks(hooks);
    // A page text that cannot be fetched fails the whole document.
    EXPECT_FALSE(m_db.AddAktDocument(9, nWords));
    EXPECT_EQ(m_db.nLastError(), 6u);
}

TEST_F(FulltextIndexTest, KeysBeyondSixteenBitsAreRefused) {
    ASSERT_TRUE(m_db.Create());
    const Bytes record = PageTextRecord({"Miete"});
    EXPECT_FALSE(m_db.AddPageData(70000, record.data(), static_cast<uint32_t>(record.size())));
    EXPECT_EQ(m_db.nLastError(), 7u);
    // 65535 is refused as well, so only keys up to 65534 are accepted.
    EXPECT_FALSE(m_db.AddPageData(65535, record.data(), static_cast<uint32_t>(record.size())));
    EXPECT_EQ(Found(m_db, "MIETE"), std::vector<uint32_t>{});
    // 70000 cut to 16 bits would be 4464.
    EXPECT_EQ(Found(m_db, "MIETE"), std::vector<uint32_t>{});  // 4464 never appears either
}

TEST_F(FulltextIndexTest, WithoutALoadedIndexEveryOperationIsAnError) {
    uint32_t nWords = 0;
    CIntArray keys;
    const Bytes record = PageTextRecord({"Miete"});
    // No file exists yet, so Load fails and leaves the database without an index.
    EXPECT_FALSE(m_db.Load());
    EXPECT_EQ(m_db.nLastError(), 16u);
    EXPECT_FALSE(m_db.Search("MIETE", keys, false));
    EXPECT_FALSE(m_db.AddPageData(1, record.data(), static_cast<uint32_t>(record.size())));
    EXPECT_FALSE(m_db.AddAktDocument(1, nWords));
    EXPECT_FALSE(m_db.Remove(1));
    EXPECT_FALSE(m_db.Save());
    EXPECT_EQ(m_db.nLastError(), 7u);

    // A file of just ten bytes is not a loadable index either.
    ASSERT_EQ(m_env.WriteBytesToFile(kIndexPath, Bytes{0, 'V', 'e', 'L', 'u', 0xFF, 1, 0, 0, 0}), kEnvOk);
    EXPECT_FALSE(m_db.Load());
    EXPECT_NE(m_db.nLastError(), 0u);
    EXPECT_FALSE(m_db.Search("MIETE", keys, false));
}

TEST_F(FulltextIndexTest, DamagedSignatureKeepsNoIndex) {
    ASSERT_TRUE(m_db.Create());
    Add(m_db, 1, {"Miete"});
    ASSERT_TRUE(m_db.Save());
    Bytes file;
    ASSERT_EQ(m_env.ReadFileToBytes(kIndexPath, &file), kEnvOk);
    file.back() ^= 1;  // the plain container ends with the signature
    ASSERT_EQ(m_env.WriteBytesToFile(kIndexPath, file), kEnvOk);
    EXPECT_FALSE(m_db.Load());
    // After a signature failure no words are kept.
    EXPECT_EQ(m_db.nLastError(), 1u);
    EXPECT_EQ(m_db.nWords(), 0u);
}

TEST_F(FulltextIndexTest, InterruptedSaveLeavesTheOldOrTheNewIndex) {
    enum Kind { eWrite, eSync, eRename };
    for (Kind nKind : {eWrite, eSync, eRename}) {
        for (int n = 1; n <= 6; ++n) {
            // Each case gets a fresh environment, so no failure or file carries over between
            // cases.
            CFaultEnv env;
            {
                CVolltextDB db(&env);
                Prepare(env, db);
                ASSERT_TRUE(db.Create());
                Add(db, 1, {"Alt"});
                ASSERT_TRUE(db.Save());
                Add(db, 2, {"Neu"});
                if (nKind == eWrite) env.FailNthWrite(n);
                if (nKind == eSync) env.FailNthSync(n);
                if (nKind == eRename) env.FailNthRename(n);
                const bool bSaved = db.Save();
                env.DropUnsyncedData();
                env.FailNthWrite(0), env.FailNthSync(0), env.FailNthRename(0);
                CVolltextDB after(&env);
                Prepare(env, after);
                ASSERT_TRUE(after.Load()) << nKind << "/" << n << ": " << after.sLastError();
                // The word saved before the failure must always survive.
                EXPECT_EQ(Found(after, "ALT"), std::vector<uint32_t>{1});
                const auto neu = Found(after, "NEU");
                // The word added afterwards may be missing, but only if Save did not report
                // success.
                EXPECT_TRUE(neu.empty() || neu == std::vector<uint32_t>{2}) << nKind << "/" << n;
                if (bSaved) {
                    EXPECT_EQ(neu, std::vector<uint32_t>{2}) << nKind << "/" << n;
                }
            }
        }
    }
}

TEST_F(FulltextIndexTest, SearchesRunWhileDocumentsAreAddedAndRemoved) {
    ASSERT_TRUE(m_db.Create());
    std::atomic<bool> bDone{false};
    std::thread searcher([&] {
        while (!bDone) {
            CIntArray keys;
            m_db.Search("MIETE APRIL", keys, false);
            // Only keys 1 to 199 are ever added, so any key of 200 or more would be a corrupt
            // read.
            for (uint32_t i = 0; i < keys.GetCount(); ++i) EXPECT_LT(keys.GetAt(i), 200u);
        }
    });
    for (uint32_t nKey = 1; nKey < 200; ++nKey) {
        Add(m_db, nKey, {"Miete", "April", "Dok" + std::to_string(nKey)});
        if (nKey % 3 == 0) {
            // Each multiple of 3 removes the key before it: 2, 5, …, 197, 66 keys in all.
            ASSERT_TRUE(m_db.Remove(nKey - 1));
        }
    }
    bDone = true;
    searcher.join();
    // 199 added minus 66 removed leaves 133 keys.
    EXPECT_EQ(Found(m_db, "MIETE APRIL").size(), 199u - 66u);
}

}  // namespace

namespace {

// The fuzz seed was built by hand with Python's struct from the documented layout: header of
// Pixel/anna, APRIL {9}, MIETE {7, 5, 3}, ZINS {4, 2}, signature.
TEST_F(FulltextIndexTest, HandBuiltFileLoadsAndSavesToTheSameSegment) {
    std::ifstream in(VELUNORA_TEST_SOURCE_DIR "/../fuzz/seeds/FulltextFuzz/three_words.dat", std::ios::binary);
    const Bytes seed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(seed.size(), 57u + 16 + 17 + 18 + 10 + 19);
    // The container header wraps the seed: its marker bytes, 1, -100 as 16 bits, and the length of
    // the content.
    Bytes file = {0x00, 'V', 'e', 'L', 'u', 0xFF};
    PutU32(file, 1);
    PutU16(file, static_cast<uint16_t>(-100));
    PutU32(file, static_cast<uint32_t>(seed.size()));
    file.insert(file.end(), seed.begin(), seed.end());
    ASSERT_EQ(m_env.WriteBytesToFile(kIndexPath, file), kEnvOk);

    ASSERT_TRUE(m_db.Load()) << m_db.sLastError();
    EXPECT_EQ(Found(m_db, "miete"), (std::vector<uint32_t>{7, 5, 3}));
    // No key holds both ZINS and MIETE, so the intersection is empty.
    EXPECT_EQ(Found(m_db, "zins miete"), std::vector<uint32_t>{});
    EXPECT_EQ(Found(m_db, "April"), std::vector<uint32_t>{9});
    ASSERT_TRUE(m_db.Save());
    const Bytes saved = Content(m_env);
    // Save time and sequence change; the strings, segment and signature stay byte for byte.
    EXPECT_EQ(Bytes(saved.begin() + 16, saved.end()), Bytes(seed.begin() + 16, seed.end()));
}

}  // namespace

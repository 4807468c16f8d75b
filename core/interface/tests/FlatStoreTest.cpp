// The flat functions of the stores and services as a host calls them, each test on a store of its
// own in a temporary folder.
#include "core/interface/velunora.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps only the numeric code written through the pointer; the same function returns the message
// text, which the tests print by passing nullptr. nCode starts at 0, so the result is defined even
// if nothing is written.
int DBError() {
  int nCode = 0;
  libDBGetLastError(&nCode);
  return nCode;
}

// The core is started once per suite in a new temporary base folder, and each test creates a store
// folder of its own under that base, so rows, types, tags and addresses from one test are never
// seen by another.
class FlatStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp fills in the six X characters in place and returns that same buffer, so its text is
    // copied into s_sBase before the local array goes away.
    char szTemplate[] = "/tmp/velunora-flatstore-XXXXXX";
    s_sBase = mkdtemp(szTemplate);
    // Wires the services; the core may already run in another folder of this process.
    libInitSDK((s_sBase + "/library").c_str(), 1);
  }
  static void TearDownTestSuite() {
    // The core is shut down before its folders are removed; the error_code overload of remove_all
    // keeps a failed cleanup from throwing out of the teardown.
    CoreShutdown();
    std::error_code error;
    fs::remove_all(s_sBase, error);
  }
  void SetUp() override {
    // The pre-increment names the stores store-1, store-2 and so on in test order. The one path
    // serves as both folder arguments, with device "Telefon" and user "anna", the same values the
    // later libOpenDB and libReadDBInfo calls pass.
    m_sStore = s_sBase + "/store-" + std::to_string(++s_nStores);
    ASSERT_TRUE(libCreateDB(m_sStore.c_str(), m_sStore.c_str(), "Telefon", "anna", "", 5, ""))
        << libDBGetLastError(nullptr);
  }

  static int AddDocument(const char* szSubject) {
    // A row with partner key 0, date 20260314 and document type 1; the result is the new row's
    // key, which the tests require to be above 0.
    return libAddRow(0, 20260314, 1, 1000, false, szSubject, "", 1, false);
  }
  // A document whose row is saved: changing the new row saves the database.
  static bool AddSavedDocument(const char* szSubject) {
    // The update runs only when the add gave a key, and the only value it changes is the date,
    // moved to 20260315.
    const int nKey = AddDocument(szSubject);
    return nKey > 0 && libUpdateRow(false, static_cast<uint32_t>(nKey), 0, 20260315, 1, 1000, false, szSubject, "", 1,
                                    false);
  }
  static int Rows() {
    // Only the row count is returned. EXPECT_TRUE is used because gtest's ASSERT macros can only
    // return from functions that return void.
    uint32_t nRows = 0, nPages = 0;
    EXPECT_TRUE(libGetDocsPages(&nRows, &nPages));
    return static_cast<int>(nRows);
  }

  // Shared by every test of the suite: the base folder, and the counter that numbers each store.
  static std::string s_sBase;
  static int s_nStores;
  // This test's own store folder, set by SetUp.
  std::string m_sStore;
};
std::string FlatStoreTest::s_sBase;
int FlatStoreTest::s_nStores = 0;

}  // namespace

// Each case returns true only when its call looks as if it had succeeded, so every refusal must
// return false and leave its own code. The key store case throws its result away with the comma
// operator and is judged on its code alone.
TEST_F(FlatStoreTest, RefusalsLeaveTheirCodeAndChangeNothing) {
  // 65535 characters, used by every "too long" case, each of which expects code 3.
  const std::string sLong(65535, 'x');
  struct SCase {
    const char* szName;
    std::function<bool()> call;
    int nCode;
  } cases[] = {
      {"delete without an open document", [] { return libDeleteRow(0); }, 4},
      {"local key store without a lock mode", [] { return libCreateLocalKeyStorage("anna", "Geheim!2024"), false; }, 7},
      {"string encryption without the integrator's key", [] { return libEncryptString(1, "Text") != nullptr; }, 7},
      {"unknown document type", [] { return libAddRow(0, 20260314, 999, 1, false, "Miete", "", 1, false) != 0; }, 7},
      {"negative document type", [] { return libAddRow(0, 20260314, -6, 1, false, "Miete", "", 1, false) != 0; }, 7},
      {"subject too long", [&] { return libAddRow(0, 20260314, 1, 1, false, sLong.c_str(), "", 1, false) != 0; }, 3},
      {"address name too long",
       [&] {
         // An address of type 1 whose name is the long text; the other fields are empty apart from
         // the country "DE".
         return libAdressAddRow(1, sLong.c_str(), "", "", "DE", "", "", "", "", "", "", "", "") != 0;
       },
       3},
      {"notification too long", [&] { return libWriteNotification(1, "Titel", sLong.c_str(), 0); }, 3},
      {"content URL too long",
       [&] { return libDynContentUpdateOrInsert(1, 1, 1, 1, 1, 0, sLong.c_str(), "Text", 0, 0); }, 3},
      {"content of trigger 4",
       [] {
         ReturnDynContentItem item;
         // The insert with first argument 71 must succeed, so the case holds only if reading
         // trigger 4 then returns nothing; the expected code 8 is left by that read.
         return !libDynContentUpdateOrInsert(71, 1, 1, 1, 1, 0, "https://example.org", "Text", 0, 0) ||
                libGetDynContent(4, &item) != nullptr;
       },
       8},
      {"string encryption for provider 3", [] { return libEncryptString(3, "Text") != nullptr; }, 8},
      {"document type 0", [] { return libAddRow(0, 20260314, 0, 1, false, "Miete", "", 1, false) != 0; }, 7},
  };
  for (const SCase& c : cases) {
    // SCOPED_TRACE adds the case name to any failure in this iteration, which identifies the
    // failing row of the table.
    SCOPED_TRACE(c.szName);
    EXPECT_FALSE(c.call());
    // The code is read right after its call, before any later call can replace it; on a mismatch
    // the message is printed as well.
    EXPECT_EQ(DBError(), c.nCode) << libDBGetLastError(nullptr);
  }
  // The comma operator runs the refused call first and compares only the message it leaves. These
  // texts must match the core's wording byte for byte.
  EXPECT_STREQ((libDeleteRow(0), libDBGetLastError(nullptr)), "kein aktuelle Dokument zum löschen geöffnet");
  EXPECT_STREQ((libAddRow(0, 20260314, 0, 1, false, "Miete", "", 1, false), libDBGetLastError(nullptr)),
               "DocType darf nicht 0 sein");
  EXPECT_STREQ((libEncryptString(3, "Text"), libDBGetLastError(nullptr)), "EncryptString Provider:3 ungültig");
  ReturnDynContentItem item;
  EXPECT_STREQ((libGetDynContent(0, &item), libDBGetLastError(nullptr)), "Get Trigger:0 ungueltig");
  // None of the refused adds left a row, and the refused key store wrote no file.
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(fs::exists(m_sStore + "/KeyStore.DAT"));
}

TEST_F(FlatStoreTest, InstallationTest) {
  // An empty or null data path does not count as a new installation. The store that SetUp created
  // does not count either.
  EXPECT_FALSE(libIsNewInstalled("", m_sStore.c_str()));
  EXPECT_FALSE(libIsNewInstalled(nullptr, nullptr));
  const std::string sEmpty = s_sBase + "/empty";
  fs::create_directories(sEmpty);
  EXPECT_TRUE(libIsNewInstalled(sEmpty.c_str(), sEmpty.c_str()));  // no ConfigData.DAT
  EXPECT_FALSE(libIsNewInstalled(m_sStore.c_str(), m_sStore.c_str()));
}

// The devices a database image lists (0 when it cannot be read).
uint32_t DevicesOf(const std::vector<char>& image, const std::string& sStore) {
  uint32_t nState = 0, nRows = 0, nTime = 0, nUsers = 0, nDevices = 0;
  int nNutzung = 0, nDBState = 0;
  // Reads the image against this test's store with the same device, user and last argument as
  // SetUp, and 0 as the fifth argument; every output but the device count is dropped.
  if (!libReadDBInfo(reinterpret_cast<const uint8_t*>(image.data()), static_cast<int>(image.size()), "", 0, &nState,
                     &nRows, &nTime, &nUsers, &nDevices, &nNutzung, &nDBState, sStore.c_str(), sStore.c_str(),
                     "Telefon", "anna", 5))
    return 0;
  return nDevices;
}

std::vector<char> FileBytes(const std::string& sPath) {
  std::ifstream file(sPath, std::ios::binary);
  // A missing file leaves the stream failed, so the range is empty and an empty vector comes back.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The installation keeps its unique device name ("Telefon§§2") and opens under it again: the device
// list does not grow and an open writes nothing.
TEST_F(FlatStoreTest, TenStartsOfOneInstallationAddNoDevice) {
  const std::string sDatabase = m_sStore + "/database/MainDB.dat";
  const std::vector<char> created = FileBytes(sDatabase);
  // A count above 0 also shows that the freshly created image could be read at all.
  const uint32_t nDevices = DevicesOf(created, m_sStore);
  ASSERT_GT(nDevices, 0u);
  for (int nStart = 0; nStart < 10; ++nStart) {
    ASSERT_TRUE(libOpenDB(m_sStore.c_str(), m_sStore.c_str(), "Telefon", "anna", "", false, ""))
        << libDBGetLastError(nullptr);
  }
  const std::vector<char> reopened = FileBytes(sDatabase);
  EXPECT_EQ(DevicesOf(reopened, m_sStore), nDevices);
  // Byte-for-byte equality shows that the ten opens wrote nothing, which the unchanged device
  // count alone would not show.
  EXPECT_TRUE(reopened == created);
}

// The token is the sum of the bytes of the three texts, each read as signed char, but three empty
// or null texts give 0x0001A5A5. For "ab", "c", "d" that is 97+98+99+100 = 394. "ä" is the bytes
// 0xC3 and 0xA4, which count as -61 and -92, and their sum -153 wraps to 4294967143 as uint32_t.
TEST_F(FlatStoreTest, TokenSumsSignedBytes) {
  const struct {
    const char *a, *b, *c;
    uint32_t nToken;
  } cases[] = {
      {"", "", "", 0x0001A5A5u},
      {nullptr, nullptr, nullptr, 0x0001A5A5u},
      {"a", "", "", 97u},
      {"ab", "c", "d", 97u + 98u + 99u + 100u},
      {"\xC3\xA4", "", "", static_cast<uint32_t>(-61 - 92)},  // "ä": two bytes above 0x7F count negative
  };
  // A null first text is printed as "(null)" because streaming a null char pointer is undefined.
  for (const auto& c : cases) EXPECT_EQ(libGetToken(c.a, c.b, c.c), c.nToken) << (c.a ? c.a : "(null)");
}

// A host that copies the empty results and frees nothing leaks nothing (LeakSanitizer would report it).
TEST_F(FlatStoreTest, EmptyTextResultsBelongToTheCore) {
  // An unknown queue key and document index -1 each give an empty text, not null. The second call
  // returns the very same pointer, which shows that the core hands out one buffer it keeps.
  const char* szName = libInQueueOpen(4711);
  ASSERT_NE(szName, nullptr);
  EXPECT_STREQ(szName, "");
  EXPECT_EQ(libInQueueOpen(4712), szName);
  const char* szText = libFulltextGetTextDocument(-1);
  ASSERT_NE(szText, nullptr);
  EXPECT_STREQ(szText, "");
  EXPECT_EQ(libFulltextGetTextDocument(-1), szText);
}

// Saves a row, then tries a create over the same folder, which must fail with code 5. Reopening
// still returns the row with its updated date, so the refused create overwrote nothing.
TEST_F(FlatStoreTest, CreateOverAnExistingStoreIsRefusedAndKeepsIt) {
  const int nKey = AddDocument("Miete");
  ASSERT_GT(nKey, 0);
  ASSERT_TRUE(libUpdateRow(false, static_cast<uint32_t>(nKey), 0, 20260315, 1, 1000, false, "Miete", "", 1, false));

  EXPECT_FALSE(libCreateDB(m_sStore.c_str(), m_sStore.c_str(), "Telefon", "anna", "", 5, ""));
  EXPECT_EQ(DBError(), 5);
  ASSERT_TRUE(libOpenDB(m_sStore.c_str(), m_sStore.c_str(), "Telefon", "anna", "", false, ""))
      << libDBGetLastError(nullptr);
  ReturnDataRow row;
  // libGetRow fills the record and returns the row's texts in a malloc'd buffer, which the caller
  // frees.
  char* szTexts = libGetRow(static_cast<uint32_t>(nKey), &row);
  ASSERT_NE(szTexts, nullptr) << libDBGetLastError(nullptr);
  EXPECT_EQ(row.Date, 20260315u);
  free(szTexts);
}

TEST_F(FlatStoreTest, DynamicContentTakesTriggerAndTypeByMeaning) {
  // The second argument picks the trigger and the third the type: item 5 gets trigger 1 and type
  // 7, and item 6 gets trigger 2 and type 1. The reads below, which go by trigger, return exactly
  // those.
  ASSERT_TRUE(libDynContentUpdateOrInsert(5, 1, 7, 1, 1, 0, "https://example.org/a", "Erster", 0, 0));
  ASSERT_TRUE(libDynContentUpdateOrInsert(6, 2, 1, 1, 1, 0, "https://example.org/b", "Zweiter", 0, 0));
  ASSERT_TRUE(libDynContentSave());
  ReturnDynContentItem item{};
  char* szText = libGetDynContent(1, &item);
  ASSERT_NE(szText, nullptr) << libDBGetLastError(nullptr);
  EXPECT_EQ(item.nID, 5u);
  EXPECT_EQ(item.nType, 7);
  // The returned block holds the URL first, nURLLen bytes long, and then the text up to its
  // terminator.
  EXPECT_EQ(std::string(szText + item.nURLLen), "Erster");
  free(szText);
  szText = libGetDynContent(2, &item);
  ASSERT_NE(szText, nullptr);
  EXPECT_EQ(item.nID, 6u);
  EXPECT_EQ(item.nType, 1);
  free(szText);
  // Marking an item as shown goes by its ID, 5, not by its trigger.
  EXPECT_TRUE(libDynContentShown(5, 0));
}

TEST_F(FlatStoreTest, AddressesAreFoundByCustomerNumber) {
  // Two addresses with the customer numbers K-4711 and K-1; the search must match only the first.
  const int nKey = libAdressAddRow(1, "Müller", "", "", "DE", "80331", "München", "", "", "", "K-4711", "", "");
  ASSERT_GT(nKey, 0) << libDBGetLastError(nullptr);
  ASSERT_GT(libAdressAddRow(1, "Schmidt", "", "", "DE", "10115", "Berlin", "", "", "", "K-1", "", ""), 0);
  // The further texts narrow nothing.
  EXPECT_EQ(libAdressSearch(0, 0, 0, "", "", "", "", "K-4711", "x", "y", "", ""), 1);
  ReturnAdressRow row;
  char* szTexts = libAdressFetchNext(&row);
  ASSERT_NE(szTexts, nullptr);
  EXPECT_EQ(row.AccessKey, nKey);
  // nLen counts characters, but the copy below takes 7 bytes because "ü" is two bytes in UTF-8.
  EXPECT_EQ(row.nLen[0], 6);  // characters, "ü" is one
  EXPECT_EQ(std::string(szTexts, 7), "Müller");
  free(szTexts);

  // An address that documents refer to stays.
  ASSERT_GT(libAddRow(static_cast<uint32_t>(nKey), 20260314, 1, 1, false, "Brot", "", 1, false), 0);
  // The row added with partner key nKey blocks this delete with code 23. The key nKey + 1 has no
  // rows pointing to it and is deleted.
  EXPECT_FALSE(libAdressDelete(static_cast<uint32_t>(nKey)));
  EXPECT_EQ(DBError(), 23);
  EXPECT_TRUE(libAdressDelete(static_cast<uint32_t>(nKey) + 1));
}

TEST_F(FlatStoreTest, TypesAndTagsInUseStay) {
  // A second type with the same name is refused with a negative result and code 5.
  const int nType = libAddDokuTyp("Mietvertrag");
  ASSERT_GT(nType, 0);
  EXPECT_LT(libAddDokuTyp("Mietvertrag"), 0);
  EXPECT_EQ(DBError(), 5);
  const int nTag = libAddTag("Steuer");
  ASSERT_GT(nTag, 0);
  ASSERT_GT(libAddRow(0, 20260314, nType, 1, false, "Miete", "Steuer", 1, false), 0);
  // Both getters return the name and write a count through nCount, which reads 1 after the one row
  // that uses this type and tag.
  int nCount = 0;
  EXPECT_STREQ(libGetDokuTyp(nType, &nCount), "Mietvertrag");
  EXPECT_EQ(nCount, 1);
  EXPECT_STREQ(libGetTag(nTag, &nCount), "Steuer");
  EXPECT_EQ(nCount, 1);
  // An unknown type key gives nullptr.
  EXPECT_EQ(libGetDokuTyp(10000, &nCount), nullptr);
  EXPECT_FALSE(libRemoveDokuTyp(nType));
  EXPECT_EQ(DBError(), 23);
  EXPECT_FALSE(libRemoveTag(nTag));
  EXPECT_EQ(DBError(), 23);
  const int nUnused = libAddDokuTyp("Quittung");
  EXPECT_TRUE(libRemoveDokuTyp(nUnused));
}

TEST_F(FlatStoreTest, IndexOfTheOpenDocument) {
  // nWords starts at 99, so the test sees the call write 0.
  ASSERT_TRUE(libFulltextCreateNewDB());
  uint32_t nWords = 99;
  EXPECT_TRUE(libFulltextAddAktDocument(1, true, &nWords));  // no document open: nothing to add
  EXPECT_EQ(nWords, 0u);
  EXPECT_TRUE(libFulltextCloseDoc());
  // The empty index finds nothing for "MIETE".
  EXPECT_EQ(libFulltextSearch("MIETE"), 0);
}

TEST_F(FlatStoreTest, DamagedImagesChangeNothing) {
  ASSERT_GT(AddDocument("Miete"), 0);
  // Sixteen bytes with only the first three set, refused both by the merge (result 0, code 7) and
  // by the read into another folder.
  const uint8_t aImage[16] = {1, 2, 3};
  EXPECT_EQ(libMergeDB(aImage, sizeof aImage, "file", "rev", 1), 0);
  EXPECT_EQ(DBError(), 7);
  uint32_t nState = 9, nRows = 9, nTime = 9, nUsers = 9, nDevices = 9;
  int nNutzung = 9, nDBState = 9;
  // A restore into another folder that fails leaves this store in place.
  const std::string sOther = s_sBase + "/restore-target";
  EXPECT_FALSE(libReadDBInfo(aImage, sizeof aImage, "", 1, &nState, &nRows, &nTime, &nUsers, &nDevices, &nNutzung,
                             &nDBState, sOther.c_str(), sOther.c_str(), "Tablet", "anna", 5));
  EXPECT_FALSE(fs::exists(sOther + "/database/MainDB.dat"));
  // The store keeps its one row and goes on accepting rows, the sync mark and the scheduler's
  // start and shutdown.
  EXPECT_EQ(Rows(), 1);
  ASSERT_GT(AddDocument("Strom"), 0);
  EXPECT_TRUE(libSetDBIsSync()) << libDBGetLastError(nullptr);
  EXPECT_TRUE(fs::exists(m_sStore + "/database/MainDB.dat"));
  EXPECT_FALSE(libCheckAktPassword("Geheim!2024"));
  EXPECT_TRUE(libBackgroundSchedulerStart());
  EXPECT_TRUE(libBackgroundSchedulerShutdown());
}

namespace {
std::vector<uint8_t> DatabaseBytes(const std::string& sStore) {
  std::ifstream file(sStore + "/database/MainDB.dat", std::ios::binary);
  // The brace pair is the default-constructed end iterator; the bytes are read as char and stored
  // as uint8_t.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}
}  // namespace

// The first folder is restored into a second one and both add a document; merging the second
// folder's copy into the first keeps the first folder's own document.
TEST_F(FlatStoreTest, MergeKeepsTheLocalChangeMadeAfterTheCopy) {
  ASSERT_TRUE(AddSavedDocument("Miete"));
  // The bytes of the first store after Miete was saved.
  std::vector<uint8_t> image = DatabaseBytes(m_sStore);
  const std::string sSecond = m_sStore + "-tablet";
  uint32_t nState = 0, nRows = 0, nTime = 0, nUsers = 0, nDevices = 0;
  int nNutzung = 0, nDBState = 0;
  // With fifth argument 1, the second folder and device "Tablet", the image is restored there.
  // Wasser is then saved in that second store, and its bytes become the image to merge.
  ASSERT_TRUE(libReadDBInfo(image.data(), static_cast<int>(image.size()), "", 1, &nState, &nRows, &nTime, &nUsers,
                            &nDevices, &nNutzung, &nDBState, sSecond.c_str(), sSecond.c_str(), "Tablet", "anna", 5))
      << libDBGetLastError(nullptr);
  ASSERT_TRUE(AddSavedDocument("Wasser"));
  image = DatabaseBytes(sSecond);
  // Reopening the first store may also end with code 16, which is accepted; Heizung is then added
  // there.
  EXPECT_TRUE(libOpenDB(m_sStore.c_str(), m_sStore.c_str(), "Telefon", "anna", "", false, "") || DBError() == 16)
      << libDBGetLastError(nullptr);
  ASSERT_TRUE(AddSavedDocument("Heizung"));
  // The merge of the second store's image must return 3, and that value is handed on to
  // libCloseMergeDB.
  ASSERT_EQ(libMergeDB(image.data(), static_cast<int>(image.size()), "file", "rev", 2), 3) << libDBGetLastError(nullptr);
  ASSERT_TRUE(libCloseMergeDB(3, true)) << libDBGetLastError(nullptr);
  // Each subject is found exactly once: Wasser came in with the merge, while Heizung and Miete
  // were already local.
  EXPECT_EQ(libSearchBezeichnung("Wasser"), 1);
  EXPECT_EQ(libSearchBezeichnung("Heizung"), 1);
  EXPECT_EQ(libSearchBezeichnung("Miete"), 1);
}

// A host lists the change history of one document: its entries with the creator's names, then the end.
TEST_F(FlatStoreTest, HistoryOfADocument) {
  const int nKey = AddDocument("Miete");
  ASSERT_GT(nKey, 0);
  // A second document, whose entries the fetch for nKey must leave out.
  ASSERT_GT(AddDocument("Strom"), 0);
  EXPECT_GT(libHistoryOpenFetch(nKey), 0);
  ReturnHistoryRow row;
  int nListed = 0;
  // Each fetch returns a malloc'd text that begins with the user name, nUserLen bytes long,
  // followed by a device part of nDeviceLen; a null result ends the list.
  while (char* szText = libHistoryFetchNext(&row)) {
    ++nListed;
    EXPECT_EQ(row.AccessKey, static_cast<uint32_t>(nKey));
    EXPECT_EQ(std::string(szText).substr(0, row.nUserLen), "anna");
    EXPECT_GT(row.nDeviceLen, 0);
    free(szText);
  }
  EXPECT_GT(nListed, 0);
  // The fetch that ended the list still wrote the record and left Time at 0.
  EXPECT_EQ(row.Time, 0u);
  // A null record is refused with code 7.
  EXPECT_EQ(libHistoryFetchNext(nullptr), nullptr);
  EXPECT_EQ(DBError(), 7);
}

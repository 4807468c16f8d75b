// A freshly created main database on an in-memory file system, with a fake image engine for the
// changes that store a document under a new name, and readers of history records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"
#include "core/store/StoreImageLink.h"
#include "core/store/tests/StoreTestSupport.h"

namespace store_test {

class CFakeImageLink : public CStoreImageLink {
public:
    bool CopyAndUploadOnly(uint32_t nKey, const char* szOldFilename) override {
        calls.emplace_back(nKey, szOldFilename);
        return bSucceed;
    }
    bool LoadFileLocalDocument(uint32_t nKey) override {
        loaded.push_back(nKey);
        return nKey != nUnreadable;
    }
    bool bSucceed = true;
    uint32_t nUnreadable = 0;
    std::vector<uint32_t> loaded;
    std::vector<std::pair<uint32_t, std::string>> calls;
};

class RowsFixture : public ::testing::Test {
protected:
    RowsFixture() : config(&env), history(&env), db(&env, &history, &config) {
        for (const char* szDir : {"/data", "/data/database"}) (void)env.CreateDir(szDir);
        db.SetBasePath("/data", "D", "anna");
    }
    void SetUp() override {
        ASSERT_TRUE(db.Create()) << db.sLastError();
        db.SetImageLink(&imageLink);
    }
    uint32_t Add(const char* szSubject, uint32_t nDate = 20240305, int64_t nBetrag = 1000, const char* szTags = "",
                 bool bPaid = false, uint16_t nType = 5, uint32_t nPartner = 0) {
        return db.AddRow(nPartner, nDate, nType, nBetrag, false, szSubject, szTags, 1, bPaid);
    }
    const CMainData& Row(uint32_t nKey) { return db.Content().rows.at(nKey - 1); }
    Bytes RowBytes(uint32_t nKey) {
        Bytes b(CMainData::kSize);
        Row(nKey).Store(b.data());
        return b;
    }
    // The change records of an entry, each as its bytes.
    static std::vector<Bytes> Records(CHistoryEntry entry) {
        std::vector<Bytes> records;
        entry.ResetFetch();
        uint32_t nSize = 0;
        while (const uint8_t* p = entry.FetchNextChangeEntry(&nSize)) records.emplace_back(p, p + nSize);
        return records;
    }
    // A value record of an Update entry as documented: type, column, new, old (little-endian).
    static Bytes ValueRecord(uint8_t nType, uint8_t nColumn, uint32_t nNew, uint32_t nOld) {
        Bytes b{nType, nColumn};
        PutU32(b, nNew);
        PutU32(b, nOld);
        return b;
    }

    CMemEnv env;
    CDeviceConfigStorage config;
    CHistory history;
    CMainDatabase db;
    CFakeImageLink imageLink;
};

}  // namespace store_test

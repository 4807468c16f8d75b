// A data folder with a main database on a memory environment, for the merge and restore tests:
// a store made by Create, rows with their document files and thumbnails, and byte snapshots of
// the whole folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Format.h"
#include "core/foundation/testing/FaultEnv.h"
#include "core/store/MainDatabase.h"

namespace store_test {

// The paths whose content differs between two snapshots, one per line; empty when equal.
inline std::string sChangedFiles(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::string sChanged;
    for (const auto& [sPath, sText] : before) {
        const auto it = after.find(sPath);
        if (it == after.end()) sChanged += "gone " + sPath + "\n";
        else if (it->second != sText) sChanged += "changed " + sPath + "\n";
    }
    for (const auto& [sPath, sText] : after)
        if (!before.count(sPath)) sChanged += "new " + sPath + "\n";
    return sChanged;
}

class CStoreFolder {
public:
    static constexpr char kDbPath[] = "/database/MainDB.dat";

    CStoreFolder(CMemEnv& env, std::string sBase, std::string sDevice, std::string sUser = "anna")
        : m_env(env), m_sBase(std::move(sBase)), m_sDevice(std::move(sDevice)), m_sUser(std::move(sUser)) {
        for (const char* szDir : {"", "/database", "/dokumentes", "/docStamps", "/queueCloudUploadCache"})
            (void)env.CreateDir(m_sBase + szDir);
        Open();
    }

    // A new database object on the folder (the previous one is dropped), not loaded.
    void Open() {
        m_db.reset();
        m_history = std::make_unique<CHistory>(&m_env);
        m_config = std::make_unique<CDeviceConfigStorage>(&m_env);
        m_db = std::make_unique<CMainDatabase>(&m_env, m_history.get(), m_config.get());
        m_db->SetBasePath(m_sBase.c_str(), m_sDevice.c_str(), m_sUser.c_str());
    }
    bool Load() { return m_db->Load(nullptr, nullptr, "", 5); }
    // A new store with nRows rows, each with its document file and thumbnail.
    void Create(uint32_t nRows) {
        ASSERT_TRUE(m_db->Create()) << m_db->sLastError();
        m_sDevice = m_db->sGeraet();
        for (uint32_t i = 0; i < nRows; ++i) AddDocument(sFormatC("Brief %u", i + 1));
    }
    uint32_t AddDocument(const std::string& sSubject, uint32_t nPartner = 0) {
        const uint32_t nKey = m_db->AddRow(nPartner, 20260101, 1, 100, false, sSubject.c_str(), "", 1, false);
        EXPECT_NE(nKey, 0u) << m_db->sLastError();
        // The image engine records the stored file as it stores a document.
        EXPECT_TRUE(m_history->New(CHistoryEntryData::DocuFile, CHistoryEntryData::Add, nKey, 0));
        EXPECT_TRUE(m_db->Save()) << m_db->sLastError();
        PutFile(sDocPath(nKey), "doc " + sSubject);
        PutFile(sStampPath(nKey), "stamp " + sSubject);
        return nKey;
    }
    std::string sDocPath(uint32_t nKey) {
        char szName[64];
        bool bDeleted = false;
        EXPECT_TRUE(m_db->GetDocFilename(nKey, szName, sizeof szName, bDeleted));
        return m_sBase + "/dokumentes/" + szName;
    }
    std::string sStampPath(uint32_t nKey) const { return m_sBase + sFormatC("/docStamps/StampImage_%u.dat", nKey); }
    void PutFile(const std::string& sPath, const std::string& sText) {
        ASSERT_EQ(m_env.WriteBytesToFile(sPath, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sText.data()),
                                                                          sText.size())),
                  kEnvOk);
    }
    std::string sFile(const std::string& sPath) const {
        std::vector<uint8_t> bytes;
        if (m_env.ReadFileToBytes(sPath, &bytes) != kEnvOk) return "<missing>";
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> DbBytes() const {
        std::vector<uint8_t> bytes;
        (void)m_env.ReadFileToBytes(m_sBase + kDbPath, &bytes);
        return bytes;
    }
    // Every file under the folder with its content.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        Collect(m_sBase, files);
        return files;
    }
    // Every live row's document file exists (with nDevice, only of the rows that device made: the
    // others are downloaded later).
    void ExpectRowFiles(uint32_t nDevice = 0) {
        for (uint32_t nKey = 1; nKey <= m_db->Content().rows.size(); ++nKey) {
            const CMainData& row = m_db->Content().rows[nKey - 1];
            if (row.AccessKey == 0 || (nDevice && (row.Creator & 0xFFFF) != nDevice)) continue;
            EXPECT_TRUE(m_env.FileExists(sDocPath(nKey))) << "row " << nKey;
        }
    }
    // The upload the host makes: the cloud state recorded and saved, then the file's bytes.
    std::vector<uint8_t> Upload(const char* szRevision) {
        EXPECT_TRUE(m_db->SetCloudUpload("fid", szRevision, static_cast<uint32_t>(m_env.NowSeconds()), 1));
        return DbBytes();
    }

    CMainDatabase& db() { return *m_db; }
    CHistory& history() { return *m_history; }
    CDeviceConfigStorage& config() { return *m_config; }
    const std::string& sBase() const { return m_sBase; }

private:
    void Collect(const std::string& sDir, std::map<std::string, std::string>& files) const {
        std::vector<std::string> names;
        if (m_env.ListDir(sDir, &names) != kEnvOk) {
            files[sDir] = sFile(sDir);
            return;
        }
        for (const std::string& s : names) Collect(sDir + "/" + s, files);
    }

    CMemEnv& m_env;
    std::string m_sBase;
    std::string m_sDevice;
    std::string m_sUser;
    std::unique_ptr<CHistory> m_history;
    std::unique_ptr<CDeviceConfigStorage> m_config;
    std::unique_ptr<CMainDatabase> m_db;
};

}  // namespace store_test

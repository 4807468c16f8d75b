// An image engine on an in-memory (fault-injecting) data folder "/data" with a store that keeps
// its rows in "/data/database/rows.txt" and a real full-text index, so that a failed write, sync
// or rename anywhere leaves files, rows and index to be compared afterwards.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/InstallationIdent.h"
#include "core/foundation/IntArray.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/FaultEnv.h"
#include "core/image/ImageManager.h"
#include "core/image/StoredDocumentLink.h"
#include "core/image/tests/EngineFixture.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"

// Stands in for the document store. Rows are a key-to-revision map saved as "key revision" lines
// in kRowsFile. History entries wait in m_pendingHistory until a Save succeeds, so a failed save
// leaves both the saved rows and m_history unchanged.
class CFakeDocLink : public CStoredDocumentLink {
 public:
  static constexpr uint32_t kUserDevice = 0x10001;
  static constexpr const char* kRowsFile = "/data/database/rows.txt";

  explicit CFakeDocLink(CEnv* pEnv) : m_pEnv(pEnv), m_index(pEnv), m_ident(pEnv) {
    m_ident.TEST_SetNumbers(0x1234, 0x5678);
  }
  // A row of the document store as the caller creates it before a build.
  void AddRow(uint32_t nKey) { m_rows[nKey] = 0; }
  // What a restart (or the flat interface's rollback) sees: the rows as last saved.
  void Reload() {
    // Unsaved rows are dropped, and a missing rows file leaves no rows at all.
    m_rows.clear();
    std::vector<uint8_t> data;
    if (m_pEnv->ReadFileToBytes(kRowsFile, &data) != kEnvOk) return;
    std::string s(data.begin(), data.end());
    unsigned nKey = 0, nRevision = 0;
    // Each pass parses one line and moves at past its newline. A line without a newline ends the
    // loop, since npos + 1 would wrap to 0. Save ends every line with a newline, so the loop
    // normally stops when sscanf finds nothing at the end.
    for (size_t at = 0; sscanf(s.c_str() + at, "%u %u", &nKey, &nRevision) == 2; at = s.find('\n', at) + 1) {
      m_rows[nKey] = nRevision;
      if (s.find('\n', at) == std::string::npos) break;
    }
  }
  static std::string sName(uint32_t nKey, uint32_t nRevision) {
    char sz[40];
    // Fields are hex; for example key 0x2A at revision 3 gives 2A_10001_0_3.DAT.
    snprintf(sz, sizeof(sz), "%X_%X_0_%X.DAT", nKey, kUserDevice, nRevision);
    return sz;
  }

  bool GetDocFilename(uint32_t nKey, std::string& s) override {
    auto it = m_rows.find(nKey);
    if (it == m_rows.end()) return false;
    s = sName(nKey, it->second);
    return true;
  }
  bool GetNextDocFilename(uint32_t nKey, std::string& s) override {
    auto it = m_rows.find(nKey);
    if (it == m_rows.end()) return false;
    // The name the next revision will get, one above the held revision; the row itself is not
    // changed.
    s = sName(nKey, it->second + 1);
    return true;
  }
  uint32_t nAktUserDevice() override { return kUserDevice; }
  bool UpdateDocOnly(uint32_t nKey, uint16_t) override {
    if (!m_rows.count(nKey)) return false;
    // Bumps the revision and undoes it if the save fails, so memory and file agree.
    ++m_rows[nKey];
    if (Save()) return true;
    --m_rows[nKey];
    return false;
  }
  bool PublicFilename(uint32_t, std::string& s, uint32_t) override {
    s = "2026-01-02 Rechnung";
    return true;
  }
  bool InQueueRemove(uint32_t nEntry, uint32_t) override {
    // The entry is recorded even when the save that follows fails.
    m_removedQueueEntries.push_back(nEntry);
    return Save();
  }
  bool Save() override {
    std::string s;
    for (auto [nKey, nRevision] : m_rows) s += std::to_string(nKey) + " " + std::to_string(nRevision) + "\n";
    CSerializer file(kRowsFile, true, m_pEnv);
    // Any failing step aborts the serializer and keeps the pending history for a later successful
    // save.
    if (!file.OpenWrite(0) || !file.Write(s.data(), static_cast<uint32_t>(s.size())) || !file.Close()) {
      file.Abort();
      return false;
    }
    // History moves to m_history only once the rows have reached the file.
    m_history.insert(m_history.end(), m_pendingHistory.begin(), m_pendingHistory.end());
    m_pendingHistory.clear();
    return true;
  }
  // Handed out as a malloc'ed copy made by MallocCopyOf.
  char* GetSubject(uint32_t nKey) override { return MallocCopyOf("Row " + std::to_string(nKey)); }
  int32_t GetAccessKeyFromUniqueKey(const char* sz) override { return m_ident.GetAccessKeyFromUniqueKey(sz); }
  bool HistoryNew(uint32_t nObject, uint32_t nChange, uint32_t nKey) override {
    m_pendingHistory.push_back(std::to_string(nObject) + "/" + std::to_string(nChange) + "/" + std::to_string(nKey));
    return true;
  }
  void HistoryAddDocuFileInfo(uint8_t nKind, uint16_t, uint32_t nParameter) override {
    m_pendingHistory.push_back("page change " + std::to_string(nKind) + " " + std::to_string(nParameter));
  }
  bool FulltextAddPage(uint32_t nKey, const char* szPath, CSerializer& file) override {
    return m_index.AddPage(nKey, szPath, file);
  }
  void FulltextRemove(uint32_t nKey) override { m_index.Remove(nKey); }
  bool FulltextCloseDoc() override { return m_index.CloseDoc(); }
  bool FulltextAddPageData(uint32_t nKey, const uint8_t* pRecord, uint32_t nSize) override {
    return m_index.AddPageData(nKey, pRecord, nSize);
  }
  bool FulltextSave() override { return m_index.Save(); }

  // The keys whose documents hold the word, as the saved index says.
  std::vector<uint32_t> SavedKeysOf(const char* szWord) {
    // Loads the index from disk into a separate CVolltextDB, so only saved words count; a failed
    // load or search gives an empty result.
    CVolltextDB saved(m_pEnv);
    saved.SetBasePath("/data", "Geraet", "User");
    CIntArray keys;
    std::vector<uint32_t> result;
    if (!saved.Load() || !saved.Search(szWord, keys, false)) return result;
    for (uint32_t i = 0; i < keys.GetCount(); ++i) result.push_back(keys.GetData()[i]);
    return result;
  }

  static char* MallocCopyOf(const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    // Copies size + 1 bytes so the terminator is included.
    memcpy(p, s.c_str(), s.size() + 1);
    return p;
  }

  CEnv* m_pEnv;
  CVolltextDB m_index;
  CInstallationIdent m_ident;
  std::map<uint32_t, uint32_t> m_rows;  // key -> revision
  std::vector<std::string> m_pendingHistory;
  std::vector<std::string> m_history;  // entries saved with the rows
  std::vector<uint32_t> m_removedQueueEntries;
};

// One data folder with its engine and store; the configuration is restored when it goes.
class CStoredDocumentWorld {
 public:
  static constexpr const char* kPages = "/data/scannedPages";

  // Copies the global device configuration, which Init changes, so the destructor can restore it
  // for later tests.
  CStoredDocumentWorld() : m_savedConfig(DeviceConfigStorage().m_Configdata) {}
  ~CStoredDocumentWorld() { DeviceConfigStorage().m_Configdata = m_savedConfig; }

  void Init() {
    DeviceConfig& config = DeviceConfigStorage().m_Configdata;
    config.DokumenteLocalApp = 1;
    config.SyncMode = 0;
    config.DokumenteLocalPublic = 0;
    config.bOCRAktiv = 1;
    ASSERT_EQ(m_env.CreateDir("/data"), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/data", "/data", "/public"));
    ASSERT_TRUE(m_engine.Install());
    m_link.m_index.SetBasePath("/data", "Geraet", "User");
    ASSERT_TRUE(m_link.m_index.Create());
    // Installs the fake link; a test can later replace it with another CStoredDocumentLink.
    m_engine.SetStoredDocumentLink(&m_link);
  }

  std::string PageFile(const char* szKind, uint32_t n, const char* szExt) const {
    // For example, PageFile("Text", 2, ".dat") gives /data/scannedPages/Text_2.dat.
    return std::string(kPages) + "/" + szKind + "_" + std::to_string(n) + szExt;
  }
  // A stack of pages, page n with the words given for it (none: no page text file).
  void MakeStack(const std::vector<std::vector<const char*>>& pageWords) {
    // Pages are numbered from 1; an empty list writes no files and leaves a stack of 0 pages.
    uint32_t n = 0;
    for (const auto& words : pageWords) {
      ++n;
      CScannedPageContainer page(&m_env);
      // Colour 100 + 20n gives each page its own image: 120 for page 1, 140 for page 2.
      ASSERT_TRUE(page.WritePage(PageFile("OrgCutImage", n, ".dat").c_str(), true, ColourPage(100 + 20 * n), -1, 200,
                                 200));
      // Holds the four bytes "jpeg", not an image.
      ASSERT_EQ(m_env.WriteBytesToFile(PageFile("OrgImage", n, ".jpg"), Bytes("jpeg")), kEnvOk);
      ASSERT_TRUE(m_engine.WriteStamp(false, ColourPage(), PageFile("StampImage", n, ".dat").c_str()));
      if (words.empty()) continue;
      COCRTextePageBuilder text(&m_env);
      text.Open();
      text.SetPageSet(64, 48);
      uint16_t x = 0;
      for (const char* szWord : words) {
        // Each word spans x to x + 10, and the next one starts 12 further on, so the boxes don't
        // overlap.
        ASSERT_TRUE(text.AddText(szWord, static_cast<int>(strlen(szWord)), x, 2, x + 10, 8));
        x += 12;
      }
      ASSERT_TRUE(text.WriteOCRFile(PageFile("Text", n, ".dat").c_str()));
    }
    // Tells the engine the stack holds n pages.
    m_engine.TEST_SetPages(n, 1);
  }
  std::string DocPath(const char* szFolder, uint32_t nKey, uint32_t nRevision) const {
    return std::string("/data/") + szFolder + "/" + CFakeDocLink::sName(nKey, nRevision);
  }
  // Pages of the container at sPath; -1 when it does not open.
  int DocumentPages(const std::string& sPath) {
    CDocumentContainer document(&m_env);
    bool bMissing = false;
    // The -1 keeps a failed open apart from an empty document.
    return document.Open(1, sPath.c_str(), &bMissing) ? static_cast<int>(document.nPages()) : -1;
  }

  DeviceConfig m_savedConfig;
  // m_env is declared before m_engine and m_link, which take its address when they are built.
  CFaultEnv m_env;
  CImageManager m_engine{&m_env};
  CFakeDocLink m_link{&m_env};
};

class CStoredDocumentTest : public ::testing::Test, public CStoredDocumentWorld {
 protected:
  // Init runs in SetUp, so its ASSERT failures skip the test body.
  void SetUp() override { Init(); }
};

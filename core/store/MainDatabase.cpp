/*
 * Owns the main database content and the history, reads and writes MainDB.dat through the
 * serializer it derives from, and guards its operations on the content with the store lock it
 * shares with the history. All content lives in one SMainDBContent. A load reads a complete new
 * content and history off to the side and swaps them in only after the whole file is read. It
 * keeps the previous ones to restore if identifying the user and device, migrating or saving then
 * fails. Save writes the blocks in the order MainDBFormat lists and restores the header if writing
 * fails; deleted rows, pages and the last key are derived from the rows after each load.
 */
#include "core/store/MainDatabase.h"

#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/PerfTracer.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"

using namespace MainDBFormat;

// The instance is created on the first call and never deleted, so it lives until the process ends.
// The function-local static makes that first construction happen once even with concurrent
// callers, and the instance is then registered as the error publisher.
CMainDatabase& MainDatabase() {
    static CMainDatabase* pDatabase = [] {
        auto* p = new CMainDatabase();
        SetErrorPublisher(p);
        return p;
    }();
    return *pDatabase;
}

// Without a given history the database uses HistroyLogger(), which it does not own; the destructor
// detaches it.
CMainDatabase::CMainDatabase(CEnv* pEnv, CHistory* pHistory, CDeviceConfigStorage* pConfig)
    : CSerializer(kFileName, true, pEnv),
      m_history(pHistory ? *pHistory : HistroyLogger()),
      m_pConfig(pConfig),
      m_db(std::make_unique<SMainDBContent>(this)),
      m_SyncState(pEnv),
      m_Ident(pEnv) {
    SetClassName("CMainDatabase");
    // The published error lives in this object; its own errors are not copied onto itself.
    SetPublishError(false);
    m_bBackup = 1;
    m_history.SetOwner(this);
    // The history takes the database's lock, so its operations and the database's are serialized
    // on one lock.
    m_history.ShareLock(&m_lock);
    // The ident takes its signatures from the history.
    m_Ident.SetSignatureSource([this](char* pBuffer, uint32_t nSize) { return m_history.Signature(pBuffer, nSize); });
}

CMainDatabase::~CMainDatabase() {
    // m_history may be an outside object, so it must not keep pointers to this object or to its
    // lock.
    m_history.SetOwner(nullptr);
    m_history.ShareLock(nullptr);
}

uint32_t CMainDatabase::nNow() { return NowGWT(pEnv()); }

CDeviceConfigStorage& CMainDatabase::Config() { return m_pConfig ? *m_pConfig : DeviceConfigStorage(); }

// Example: base "/b", folder "/docStamps" and name "x" give "/b/docStamps/x"; an empty name gives
// the folder itself.
std::string CMainDatabase::sPath(const char* szFolder, const std::string& sName) const {
    return m_sBasePath + szFolder + (sName.empty() ? "" : "/" + sName);
}

// The error's own lock stores and reads code and text as one.
void CMainDatabase::PublishError(uint32_t nCode, const char* szText) { RouteLastError(nCode, szText); }

uint32_t CMainDatabase::ReadPublishedError(char* szOut, size_t nOutSize) { return CopyLastError(szOut, nOutSize); }

std::string CMainDatabase::sBasePath() {
    // Read under the publish mutex rather than the store lock, so it can be read while a store
    // operation holds that lock.
    std::lock_guard<std::mutex> lock(m_publishMutex);
    return m_sBasePath;
}

void CMainDatabase::SetBasePath(const char* szBasePath, const char* szGeraet, const char* szUser) {
    CStoreLockGuard guard(m_lock, "SetBasePath");
    {
        std::lock_guard<std::mutex> lock(m_publishMutex);
        // Null arguments become empty strings, here and for device and user below.
        m_sBasePath = szBasePath ? szBasePath : "";
    }
    m_sGeraet = szGeraet ? szGeraet : "";
    m_sUser = szUser ? szUser : "";
    // The serializer's file is always the base path plus "/database/MainDB.dat".
    SetFilePath((m_sBasePath + kFileName).c_str());
    m_SyncState.SetBasePath(m_sBasePath.c_str());
    Tracer().Write(21, "CMainDatabase::SetBasePath %s", m_sBasePath.c_str());
}

bool CMainDatabase::LockDB(const char* szHolder) {
    // Blocks until the lock is held; the result is always true.
    m_lock.Lock(szHolder);
    return true;
}

bool CMainDatabase::UnLockDB(const char* szHolder) {
    m_lock.UnLock(szHolder);
    return true;
}

void CMainDatabase::Close() {
    CStoreLockGuard guard(m_lock, "Close");
    // Everything but the header is dropped; the history is left as it is and the key counter
    // restarts at 0.
    auto fresh = std::make_unique<SMainDBContent>(this);
    fresh->header = std::move(m_db->header);
    m_db = std::move(fresh);
    m_nLastKey = 0;
}

bool CMainDatabase::CreateDir(const char* szSubPath) {
    const std::string sDir = m_sBasePath + (szSubPath ? szSubPath : "");
    // An existing path counts as success and is only traced.
    if (pEnv()->FileExists(sDir)) {
        Tracer().Write(21, "CMainDatabase::Create mkir %s existiert bereits. errno:%d", sDir.c_str(), 17);
        return true;
    }
    // Private to the user like every working folder of the data folder.
    const EnvErrno nErr = pEnv()->CreateDir(sDir);
    if (nErr != kEnvOk) return SetLastError(eFailed, "CreateDir %s failed. errno:%d", sDir.c_str(), nErr);
    Tracer().Write(21, "CMainDatabase::Create Verzeichnis angelegt %s", sDir.c_str());
    return true;
}

void CMainDatabase::AddDefaultDokuTypes() {
    CTextList& types = m_db->dokuTypes;
    types.Free();
    // Replaces the list with 8 consecutive text resources starting at eTextDocTypeLetter, given
    // indexes 1 to 8.
    for (uint32_t i = 0; i < 8; ++i)
        types.AddText(TextResourcen().sTextBase(static_cast<CTextResourcen::enText>(CTextResourcen::eTextDocTypeLetter + i)),
                      i + 1);
}

// Row k carries key k, so after a load the counter equals the row count and the next row gets the
// count plus 1.
uint32_t CMainDatabase::GetNewKey() { return ++m_nLastKey; }

void CMainDatabase::ReadDBStatistik(uint32_t& nRows, uint32_t& nDeleted, uint32_t& nDokuTypes, uint32_t& nTags,
                                    uint32_t& nAdressen) {
    CStoreLockGuard guard(m_lock, "ReadDBStatistik");
    nRows = static_cast<uint32_t>(m_db->rows.size());
    // Deleted rows and pages come from counters, not from a scan of the rows here.
    nDeleted = m_nDeleted;
    nDokuTypes = m_db->dokuTypes.GetSize();
    nTags = m_db->tags.GetSize();
    nAdressen = m_db->adressStamm.nRows();
}

void CMainDatabase::GetDocsPages(uint32_t& nRows, uint32_t& nPages) {
    CStoreLockGuard guard(m_lock, "GetDocsPages");
    nRows = static_cast<uint32_t>(m_db->rows.size());
    nPages = m_nTotalPages;
}

bool CMainDatabase::Create() {
    CStoreLockGuard guard(m_lock, "Create");
    Tracer().Write(21, "CDocSyncState::Init");
    m_SyncState.Init(m_sBasePath.c_str());
    // Close keeps only the header, which is then marked changed and recreated.
    Close();
    m_db->header.m_bChanged = true;
    m_db->header.Create();
    if (!CreateDir(kDatabaseFolder)) return false;
    AddDefaultDokuTypes();
    m_history.Create();
    // User 1 on device 1 gives 1 << 16 | 1 = 65537.
    m_nAktUserDevice = nUserDevice(1, 1);
    m_db->users.AddOnDemand(m_sUser.c_str(), nNow(), &m_history);
    m_db->devices.AddOnDemand(m_sGeraet.c_str(), nNow(), &m_history);
    if (!Save()) return false;
    Config().WriteDefaultShareSignature();
    // Reading back the file just written rebuilds the derived counters and identifies user and
    // device through the normal load path.
    return Load(nullptr, nullptr, nullptr, 255);
}

bool CMainDatabase::WriteContent() {
    SMainDBContent& db = *m_db;
    // The header goes first, stamped with the current version and time; Load checks that version
    // before reading the rest.
    if (!db.header.Save(*this, m_sGeraet.c_str(), m_sUser.c_str(), kVersion, nNow())) return false;
    if (!Write(static_cast<uint32_t>(db.rows.size()))) return false;
    // The history block follows the row count but comes before the rows, and ReadContent mirrors
    // this order.
    if (!m_history.Save(*this)) return SetLastError(eFailed, "Save History failed");
    std::vector<uint8_t> rows(db.rows.size() * CMainData::kSize);
    for (size_t i = 0; i < db.rows.size(); ++i) db.rows[i].Store(rows.data() + i * CMainData::kSize);
    // An empty table writes no row bytes, and Load reads none for a count of 0.
    if (!rows.empty() && !Write(rows.data(), static_cast<uint32_t>(rows.size()))) return false;
    if (!db.subjects.Save(*this) || !db.tags.Save(*this) || !Write(kSignature1, kSignatureSize) ||
        !db.tagValues.Save(*this))
        return false;
    if (!db.users.Save(*this)) return SetLastError(eFailed, "Save UserList failed");
    if (!db.devices.Save(*this)) return SetLastError(eFailed, "Save DeviceList failed");
    if (!db.inQueue.Save(*this)) return SetLastError(eFailed, "Save File Save InQueue failed. errno:%d ", 0);
    if (!db.adressStamm.Save(*this)) return SetLastError(eFailed, "Save AdressStamm failed");
    // The two signatures let ReadContent detect a stream that has slipped out of step between
    // blocks.
    if (!Write(kSignature2, kSignatureSize)) return false;
    if (!db.dokuTypes.Save(*this)) return SetLastError(eFailed, "Save ListDokuTyp failed");
    return true;
}

bool CMainDatabase::Save() {
    CStoreLockGuard guard(m_lock, "Save");
    SMainDBContent& db = *m_db;
    Tracer().Write(21,
                   "Start SaveDB %d Rows, %d ListBetreff, %d Tags, %d TagKombinationen, %d UserList, %d DeviceList, "
                   "%d InQueueEntries",
                   static_cast<int>(db.rows.size()), db.subjects.GetSize(), db.tags.GetSize(), db.tagValues.GetSize(),
                   db.users.GetSize(), db.devices.GetSize(), db.inQueue.GetSize());
    // A failed save leaves the header as the file on disk has it.
    const CDBHeader before = db.header;
    // Each of the three failure points restores the header copy before returning.
    if (!OpenWriteEncrypted(eMainDB)) {
        db.header = before;
        return Abort();
    }
    if (!WriteContent()) {
        db.header = before;
        return Abort();
    }
    if (!CSerializer::Close()) {
        db.header = before;
        return SetLastError(eFailed, "Save Close failed");
    }
    Tracer().Write(21, "SaveDB OK AktSequenz:%d, LastUpdate:%s, SequenzUpdateCloud:%d, LastUpdateCloud:%s",
                   db.header.m_nAktSequenz, TimeToString(db.header.m_nLastUpdate).c_str(),
                   db.header.m_nSequenzUpdateCloud, TimeToString(db.header.m_nLastUpdateCloud).c_str());
    return true;
}

// Reads every block after the header into content (and the history block into history).
// Bounds errors of the blocks keep their code 7; other failures are code 1 with the block's text.
bool CMainDatabase::ReadContent(SMainDBContent& db, CHistory& history, bool& bHistoryRead) {
    auto fail = [this](const char* szText) {
        return nLastError() == eInvalidData ? false : SetLastError(eFailed, "%s", szText);
    };
    const uint32_t nVersion = db.header.m_nVersion;
    uint32_t nRows = 0;
    if (!Read(&nRows)) return fail("Load Read Anz failed");
    Tracer().Write(21,
                   "LoadDB Version:%d, Rows:%d, Geraet:%s, User:%s, AktSequenz:%d, LastUpdate:%s, SequenzUpdateCloud:%d, "
                   "LastUpdateCloud:%s",
                   nVersion, nRows, db.header.m_sGeraet.value_or("").c_str(), db.header.m_sUser.value_or("").c_str(),
                   db.header.m_nAktSequenz, TimeToString(db.header.m_nLastUpdate).c_str(),
                   db.header.m_nSequenzUpdateCloud, TimeToString(db.header.m_nLastUpdateCloud).c_str());
    if (nVersion > kLastVersionWithoutHistory) {
        if (!history.Load(*this)) {
            // History bounds errors are copied over with their own code and text.
            if (history.nLastError() == eInvalidData) return SetLastError(history);
            return SetLastError(eFailed, "Load History failed");
        }
        bHistoryRead = true;
    }
    // Checked in 64 bits before allocating: 1000 rows need 56000 bytes left.
    if (uint64_t{nRows} * CMainData::kSize > nBytesLeft())
        return SetLastError(eInvalidData, "Load Rows:%u > %llu bytes left", nRows,
                            static_cast<unsigned long long>(nBytesLeft()));
    std::vector<uint8_t> rows(size_t{nRows} * CMainData::kSize);
    if (nRows && !Read(rows.data(), rows.size())) return fail("Load Read failed");
    db.rows.resize(nRows);
    for (uint32_t i = 0; i < nRows; ++i) db.rows[i].Load(rows.data() + size_t{i} * CMainData::kSize);

    // One byte longer and zeroed, so the text read can be traced as a terminated string.
    char signature[kSignatureSize + 1] = {};
    if (!db.subjects.Load(*this)) return fail("Load Betreff failed");
    if (!db.tags.Load(*this)) return fail("Load Tags failed");
    if (!Read(signature, kSignatureSize)) return fail("Read Signature failed");
    // A mismatch means the blocks before it were read with the wrong layout, so loading stops.
    if (std::memcmp(signature, kSignature1, kSignatureSize) != 0) return SetLastError(eFailed, "Signature ungueltig");
    if (!db.tagValues.Load(*this)) return fail("Load TagValues failed");
    if (!db.users.Load(*this)) return fail("Load UserList failed");
    Tracer().Write(21, "Devices:");
    if (!db.devices.Load(*this)) return fail("Load DeviceList failed");
    if (!db.inQueue.Load(*this)) return fail("Load InQueue failed");
    // The address block gets the version to read by. Its own bounds error is taken over, and a
    // bounds error of the serializer is kept as it is.
    if (!db.adressStamm.Load(*this, nVersion)) {
        if (nLastError() == eInvalidData) return false;
        if (db.adressStamm.nLastError() == eInvalidData) return SetLastError(static_cast<CErrorHandler&>(db.adressStamm));
        return SetLastError(eFailed, "Load AdressStamm failed");
    }
    if (!Read(signature, kSignatureSize)) return fail("Read Signature2 failed");
    if (std::memcmp(signature, kSignature2, kSignatureSize) != 0)
        return SetLastError(eFailed, "Load failed. Read Signature2 %s ungueltig", signature);
    // Files up to 10002 have no document-type block; LoadContent fills in the defaults for them.
    if (nVersion > kLastVersionWithoutDokuTypes && !db.dokuTypes.Load(*this)) return fail("Load ListDokuTyp failed");
    return true;
}

bool CMainDatabase::Load(const char* szUniqueDevice, const char* szUser, const char* szPassword,
                         uint8_t nPasswordStore) {
    return LoadContent(szUniqueDevice, szUser, szPassword, nPasswordStore, false);
}

bool CMainDatabase::LoadMerge(const char* szUser) { return LoadContent(nullptr, szUser, nullptr, 255, true); }

// bMerge: a cloud copy from the memory image the serializer holds open, into a temporary object
// whose history is its own; users and devices are only looked up, the sync state is not read.
bool CMainDatabase::LoadContent(const char* szUniqueDevice, const char* szUser, const char* szPassword,
                                uint8_t nPasswordStore, bool bMerge) {
    CStoreLockGuard guard(m_lock, "Load");
    CPerfTracer perf("CMainDatabase::Load");
    ResetLastError();
    if (!bMerge) m_SyncState.Load(m_sBasePath.c_str());

    auto content = std::make_unique<SMainDBContent>(this);
    CHistory loadedHistory(pEnv());
    bool bHistoryRead = false;
    // A merge reads the image already open in the serializer from its start instead of opening the
    // file.
    if (bMerge && !Seek(0)) return SetLastError(eInvalidState, "Load Merge Datei nicht geoeffnet");
    if (!bMerge && !OpenReadEncrypted(eMainDB, szPassword, nPasswordStore)) {
        // Exception and password-rule errors keep their code; any other open failure becomes an
        // invalid-data error.
        if (nLastError() != eException && nLastError() != ePasswordRule)
            SetLastError(eInvalidData, "Load MainDB OpenReadEncrypted");
        CSerializer::Close();
        return false;
    }
    bool bOk = content->header.Load(*this);
    if (!bOk && nLastError() != eInvalidData) SetLastError(eFailed, "Load CDBHeader::Load failed ");
    const uint32_t nVersion = content->header.m_nVersion;
    // The accepted range is 10000 to 10007; any other file gets eVersionTooNew and none of its
    // content is taken over.
    if (bOk && (nVersion > kVersion || nVersion < kFirstVersion)) {
        bOk = SetLastError(eVersionTooNew, "Load DBVserion:%d invalid MaxSuportet Version:%d", nVersion, kVersion);
    }
    bOk = bOk && ReadContent(*content, loadedHistory, bHistoryRead);
    if (!bOk) {
        // The error is copied before Close, so the read failure is reported rather than anything
        // Close records.
        const CErrorHandler failure = *this;
        CSerializer::Close();
        return SetLastError(failure);
    }
    if (!CSerializer::Close()) return SetLastError(eFailed, "Load Database Close failed");
    if (nVersion <= kLastVersionWithoutDokuTypes) {
        // AddDefaultDokuTypes works on m_db, so the new content is swapped in for the call and
        // back out again.
        std::swap(m_db, content);
        AddDefaultDokuTypes();
        std::swap(m_db, content);
    }

    // From here on the new content is in place; a later failure puts the previous one back.
    std::unique_ptr<SMainDBContent> previous = std::move(m_db);
    m_db = std::move(content);
    CHistory previousHistory(pEnv());
    // The current history is parked for rollBack, and a history read from the file takes its
    // place.
    m_history.MoveTo(previousHistory);
    if (bHistoryRead) loadedHistory.MoveTo(m_history);
    const std::string sPreviousUser = m_sUser, sPreviousGeraet = m_sGeraet;
    const uint32_t nPreviousUserDevice = m_nAktUserDevice;
    // rollBack keeps the failure that triggered it. It restores content, history, names and the
    // user-device value, then returns SetLastError's result.
    auto rollBack = [&]() {
        const CErrorHandler failure = *this;
        m_db = std::move(previous);
        previousHistory.MoveTo(m_history);
        m_sUser = sPreviousUser;
        m_sGeraet = sPreviousGeraet;
        m_nAktUserDevice = nPreviousUserDevice;
        return SetLastError(failure);
    };
    if (szUser) m_sUser = szUser;

    bool bNeedSave = false;
    // A merge only looks up user and device and never asks for a save.
    if (bMerge) IdentifyMergeUserDevice();
    else if (!IdentifyUserDevice(szUniqueDevice, bNeedSave)) return rollBack();
    bool bSaved = false;
    if (nVersion <= kLastVersionWithoutHistory) {
        if (!(bMerge ? MigrateMergeHistory() : MigrateHistory(nVersion))) return rollBack();
        // Migration saves on its own, so a save that identification asked for is not repeated.
        bSaved = true;
    }
    if (bNeedSave) {
        // The comma operator runs rollBack first, then replaces its error with this message and
        // returns that result.
        if (!bSaved && !Save()) return rollBack(), SetLastError(eInvalidData, "Load failed. bNeedToSaveDB failed");
        Config().SetDeviceName(m_sGeraet.c_str());
        if (!Config().WriteUniqueDeviceName())
            SetLastError(eInvalidData, "Load failed. bNeedToSaveDeviceConfigStorage Save failed");
    }
    m_nDeleted = 0;
    m_nTotalPages = 0;
    for (const CMainData& row : m_db->rows) {
        if (row.AccessKey == 0) m_nDeleted++;
        m_nTotalPages += row.Pages;
    }
    // Row k has key k, so the next key is the row count plus one; deleted rows keep their place
    // and count here.
    m_nLastKey = static_cast<uint32_t>(m_db->rows.size());
    BuildDocTypeCount();
    Tracer().Write(21,
                   "LoadDB OK %d LastKey, %d Rows, %d ListBetreff, %d Tags, %d TagKombinationen, %d UserList, %d "
                   "DeviceList, %d InQueue",
                   m_nLastKey, static_cast<int>(m_db->rows.size()), m_db->subjects.GetSize(), m_db->tags.GetSize(),
                   m_db->tagValues.GetSize(), m_db->users.GetSize(), m_db->devices.GetSize(), m_db->inQueue.GetSize());
    // A commit cut short left documents under old or temporary names; the rows already use the
    // new ones. A failure is reported and the load stands: the next load tries again.
    if (!bMerge) (void)FinishMergeFilePlan();
    return true;
}

bool CMainDatabase::IdentifyUserDevice(const char* szUniqueDevice, bool& bNeedSave) {
    const CUserDeviceEntry* pUser = m_db->users.AddOnDemand(m_sUser.c_str(), nNow(), &m_history);
    // Runs after the user lookup and before the device lookup, which uses m_sGeraet as this call
    // leaves it.
    if (!SetUniqueDeviceName(szUniqueDevice, m_db->devices.GetSize(), false, bNeedSave)) return false;
    const CUserDeviceEntry* pDevice = m_db->devices.AddOnDemand(m_sGeraet.c_str(), nNow(), &m_history);
    // Without both entries the previous user-device value stays and identification still succeeds.
    if (pUser == nullptr || pDevice == nullptr) return true;
    // Example: user 2 on device 3 gives 2 << 16 | 3 = 131075.
    m_nAktUserDevice = nUserDevice(pUser->nId, pDevice->nId);
    m_history.SetUserDevice(m_nAktUserDevice);
    Tracer().Write(21, "AktUserDevice %X, Device: %s, User:%s", m_nAktUserDevice, m_sGeraet.c_str(), m_sUser.c_str());
    return true;
}

bool CMainDatabase::MigrateHistory(uint32_t nOldVersion) {
    m_history.Create();
    if (!HistoryUrladen()) return SetLastError(eInvalidData, "Load Migration DBVersionHistory HistoryUrladen failed");
    // The last upload predates the rebuilt history.
    if (static_cast<int32_t>(m_db->header.m_nSequenzUpdateCloud) > 0)
        m_db->header.m_nSequenzUpdateCloud = static_cast<uint32_t>(-static_cast<int32_t>(m_db->header.m_nSequenzUpdateCloud));
    // The save writes version 10007, so the next load skips this migration.
    if (!Save()) return SetLastError(eInvalidData, "Load failed. Migration DBVersionHistory Save failed");
    Tracer().Write(21, "LoadDB Migration OK DBVersion:%d", nOldVersion);
    return true;
}

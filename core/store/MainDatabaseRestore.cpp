// Information on a cloud copy of the database and the restore of the local store from it.
// The copy is read through a temporary database object on the memory image; nothing local is
// created or replaced before the copy has opened with the password and loaded.
#include <array>
#include <cstring>

#include "core/foundation/ChunkCipher.h"
#include "core/foundation/Crypto.h"
#include "core/foundation/DateText.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"

using namespace MainDBFormat;

namespace {

// Opening a copy reads its key block into the registered key store; the local keys come back
// when the reading is done.
class CKeyStateGuard {
public:
    // Only an active guard looks up the registered cipher. When that cipher is a CCrypto, its
    // state is saved here; otherwise the guard does nothing. Passing false leaves whatever keys
    // are loaded in place when the scope ends.
    explicit CKeyStateGuard(bool bActive) : m_pCrypto(bActive ? dynamic_cast<CCrypto*>(&ChunkCipher()) : nullptr) {
        if (m_pCrypto) m_pCrypto->SaveState();
    }
    // Restores the saved state when the scope closes, on every path out of it, including the early
    // failure returns in ReadDBInfo.
    ~CKeyStateGuard() {
        if (m_pCrypto) m_pCrypto->RestoreState();
    }
    // Copying is removed so that one saved state is restored by one object only.
    CKeyStateGuard(const CKeyStateGuard&) = delete;
    CKeyStateGuard& operator=(const CKeyStateGuard&) = delete;

private:
    CCrypto* m_pCrypto;
};

// Linear scan of the device list, comparing names with VelunoraStringIsEqual; an empty list gives
// false.
bool HasDevice(const CUserDeviceList& devices, const std::string& sName) {
    for (uint32_t i = 0; i < devices.GetSize(); ++i)
        if (VelunoraStringIsEqual(devices[i].sName.c_str(), sName.c_str())) return true;
    return false;
}

}  // namespace

// Fills the copy's figures for ReadDBInfo: live-row count, last update time, user and device
// counts, whether it is used on more than one device, and how its first row relates in time to the
// local first row. It fails only for a format version newer than kVersion. Rows stored under
// device 0 set an error but the call still returns true.
bool CMainDatabase::ReadNutzungAndCompare(const std::vector<CMainData>& localRows, const std::string& sLocalGeraet,
                                          uint32_t& nRows, uint32_t& nSaveTime, uint32_t& nUsers,
                                          uint32_t& nDevices, enNutzung& eNutzung, enDBState& eDBState) {
    CStoreLockGuard guard(m_lock, "ReadNutzungAndCompare");
    const SMainDBContent& db = *m_db;
    if (db.header.m_nVersion > kVersion)
        return SetLastError(eVersionTooNew, "ReadNutzungAndCompare DBVersion:%d invalid MaxSuportet Version:%d",
                            db.header.m_nVersion, kVersion);
    // nRows counts only live rows (AccessKey not 0), while nUsers and nDevices are plain list
    // sizes.
    nRows = 0;
    nSaveTime = db.header.m_nLastUpdate;
    nUsers = db.users.GetSize();
    nDevices = db.devices.GetSize();

    // Per device id (the low byte of the creator): live rows, first and last created time.
    struct SDeviceRows {
        // nFirst starts at the largest value so the first min takes the row's time; a device
        // without rows keeps nCount 0 and is skipped in the trace.
        uint32_t nCount = 0, nFirst = UINT32_MAX, nLast = 0;
    };
    std::array<SDeviceRows, 256> perDevice{};
    for (const CMainData& row : db.rows) {
        if (row.AccessKey == 0) continue;
        nRows++;
        // Only the low byte of Creator picks the slot, so creators 0x105 and 0x205 share slot 5.
        SDeviceRows& d = perDevice[row.Creator & 0xFF];
        d.nCount++;
        d.nFirst = std::min(d.nFirst, row.Created);
        d.nLast = std::max(d.nLast, row.Created);
    }
    // Slot 0 is left out of the trace and reported as invalid data below.
    for (uint32_t nId = 1; nId < perDevice.size(); ++nId) {
        const SDeviceRows& d = perDevice[nId];
        if (d.nCount == 0) continue;
        const CUserDeviceEntry* pDevice = db.devices.Find(nId);
        Tracer().Write(41, "ReadNutzungAndCompare First:%s; Last:%s, Anz:%d, Device:%s", TimeToString(d.nFirst).c_str(),
                       TimeToString(d.nLast).c_str(), d.nCount, pDevice ? pDevice->sName.c_str() : "*** NotFound ***");
    }
    // The details go into the last-error state without failing the call, so the figures are still
    // delivered.
    if (perDevice[0].nCount)
        SetLastErrorDetails(eInvalidData, "ReadNutzungAndCompare", "%d Daten mit Device 0 abgelegt",
                            perDevice[0].nCount);

    eNutzung = eNutzungOneDevice;
    // More than one device, or a copy that does not list the local device name, counts as
    // multi-device use. For example, a single device named differently from sLocalGeraet gives
    // eNutzungMultiDevices.
    if (nDevices >= 2 || !HasDevice(db.devices, sLocalGeraet)) {
        eNutzung = eNutzungMultiDevices;
        Tracer().Write(21, "ReadNutzungAndCompare MultiGeraete. m_DeviceList.GetSize():%d, sDevice:%s", nDevices,
                       sLocalGeraet.c_str());
    }
    // Empty means no rows at all, so deleted rows count as rows here. Otherwise the Created times
    // of the first rows decide: the earlier start is the older side, and equal times give
    // eDBStateSameStart.
    if (db.rows.empty() && localRows.empty()) {
        eDBState = eDBStateBothEmpty;
    } else if (db.rows.empty()) {
        eDBState = eDBStateCloudEmpty;
    } else if (localRows.empty()) {
        eDBState = eDBStateLocalEmpty;
    } else if (db.rows.front().Created < localRows.front().Created) {
        eDBState = eDBStateCloudOlder;
    } else if (localRows.front().Created < db.rows.front().Created) {
        eDBState = eDBStateLocalOlder;
    } else {
        eDBState = eDBStateSameStart;
    }
    return true;
}

// Opens a cloud image in a throw-away database object and reports its figures. nRestore 0 only
// reports, 1 also writes the image as the local store, and any other value also renames the local
// device without restoring. nState shows how far it got: 0 or 1 for unencrypted or encrypted, 2
// for a missing password, 3 for a failed open, 4 after a restore.
bool CMainDatabase::ReadDBInfo(const uint8_t* pImage, uint32_t nSize, const char* szPassword, uint32_t nRestore,
                               uint32_t& nState, uint32_t& nRows, uint32_t& nSaveTime, uint32_t& nUsers,
                               uint32_t& nDevices, enNutzung& eNutzung, enDBState& eDBState) {
    CStoreLockGuard guard(m_lock, "ReadDBInfo");
    ResetLastError();
    nState = 0;
    // The copy gets its own history object, so opening and loading it write nothing into this
    // database's history.
    CHistory copyHistory(pEnv());
    CMainDatabase copy(pEnv(), &copyHistory, m_pConfig);
    copy.SetClassName("ReadDBInfo Memory");
    bool bEncrypted = false;
    // A null image is refused here before IsEncrypted would read it; otherwise the copy's error is
    // taken over.
    if (!pImage || !copy.IsEncrypted(eMainDB, pImage, nSize, bEncrypted)) {
        Tracer().Write(21, "ReadDBInfo Memory.IsEncrypted rc:false, bEnrypted:%d", bEncrypted);
        return pImage ? SetLastError(copy) : SetLastError(eNullPointer, "ReadDBInfo Image NULL");
    }
    nState = bEncrypted ? 1 : 0;
    // A null password counts as length 0.
    const size_t nPasswordLen = szPassword ? std::strlen(szPassword) : 0;
    Tracer().Write(21, "ReadDBInfo bEnrypted:%d, LenPassword:%d", bEncrypted, static_cast<int>(nPasswordLen));
    // Only an encrypted image needs a password; an unencrypted one is opened even with none.
    if (bEncrypted && nPasswordLen == 0) {
        nState = 2;
        return SetLastError(ePasswordRule, "ReadDBInfo Password fehlt");
    }
    {
        // A restore takes the copy's keys as the local ones; the other modes keep the local keys.
        CKeyStateGuard keys(nRestore != 1);
        // The copy takes this database's base path, device and user names before it is opened.
        copy.SetBasePath(m_sBasePath.c_str(), m_sGeraet.c_str(), m_sUser.c_str());
        if (!copy.OpenReadEncrypted(eMainDB, szPassword, bEncrypted ? 0 : 5, pImage, nSize)) {
            Tracer().Write(21, "ReadDBInfo OpenReadEncrypted failed");
            nState = 3;
            return SetLastError(copy);
        }
        // LoadMerge runs under the same key scope as the open; when the block ends, the keys are
        // put back for every mode but restore.
        if (!copy.LoadMerge(m_sUser.c_str())) return SetLastError(copy);
    }
    // The copy's rows are compared with the local rows and the local device name, under the copy's
    // own lock.
    if (!copy.ReadNutzungAndCompare(m_db->rows, m_sGeraet, nRows, nSaveTime, nUsers, nDevices, eNutzung, eDBState)) {
        SetLastError(copy);
        return SetLastError(eInvalidData, "ReadDBInfo ReadNutzung failed");
    }
    if (copy.nLastError() != eNoError) SetLastError(copy);  // rows of device 0, reported with the information
    // Kept so that a failed restore can set the device name back.
    const std::string sPreviousGeraet = m_sGeraet;
    if (nRestore != 0) {
        bool bNeedSave = false;
        // The copy picks a device name unique among its nDevices entries, and the local database
        // takes it over; the change is logged as error details, not as a failure.
        copy.SetUniqueDeviceName(nullptr, nDevices, true, bNeedSave);
        m_sGeraet = copy.sGeraet();
        SetLastErrorDetails(eInvalidData, "ReadDBInfo Restore neues Device anlegen", "nRestore:%d Device:%s->%s Entrys:%d",
                            nRestore, sPreviousGeraet.c_str(), m_sGeraet.c_str(), nDevices);
    }
    Tracer().Write(21,
                   "ReadDBInfo from Memory. nRestore:%d, Size: %d, State:%d, nRows:%d, TimeStamp:%s, pNutzung:%d, "
                   "pDBState:%d",
                   nRestore, nSize, nState, nRows, TimeToString(nSaveTime).c_str(), eNutzung, eDBState);
    // Modes other than 1 stop here without touching the local files.
    if (nRestore != 1) return true;
    // nUsers + nDevices, the copy's list sizes, let RestoreFromCopy tell whether loading added
    // users or devices.
    if (!RestoreFromCopy(pImage, nSize, nUsers + nDevices)) {
        // On a failed restore the previous device name comes back, both in memory and in the
        // configuration.
        m_sGeraet = sPreviousGeraet;
        Config().SetDeviceName(m_sGeraet.c_str());
        return false;
    }
    nState = 4;
    return true;
}

// When opening or writing fails, Abort ends the write and its result is returned; otherwise the
// result of the serializer's Close is returned.
bool CMainDatabase::WriteImageSafe(const uint8_t* pImage, uint32_t nSize) {
    // The image goes to ".TMP" and is renamed over the database file in one step; the previous
    // file stays as ".bak".
    if (!OpenWrite(0) || !Write(pImage, nSize)) return Abort();
    return CSerializer::Close();
}

// Writes the image as the local store, loads and saves it, and sets the document sync state. Any
// failure after the write puts the previous store file back and reloads it, or removes the written
// file when there was no previous one.
bool CMainDatabase::RestoreFromCopy(const uint8_t* pImage, uint32_t nSize, uint32_t nCopyUsersDevices) {
    if (!CreateDir(kDatabaseFolder)) return false;
    Tracer().Write(21, "ReadDBInfo RestoreDB from Memory");
    // The previous store, put back when the copy, once written, does not become the store.
    std::vector<uint8_t> previous;
    // A failed read, for example when there is no store file yet, counts as having no previous
    // store.
    const bool bHadStore = pEnv()->ReadFileToBytes(sFilePath(), &previous) == kEnvOk;
    auto undo = [&]() {
        // The failure is copied first because rewriting and reloading the previous store can
        // overwrite the last-error state; it is reported again at the end.
        const CErrorHandler failure = *this;
        if (bHadStore && WriteImageSafe(previous.data(), static_cast<uint32_t>(previous.size())))
            (void)Load(nullptr, nullptr, nullptr, 255);
        else if (!bHadStore)
            (void)pEnv()->RemoveFile(sFilePath());
        return SetLastError(failure);
    };
    // Nothing local has changed before this write, so a failure here needs no undo.
    if (!WriteImageSafe(pImage, nSize)) return SetLastError(eFailed, "ReadDBInfo Restore MemoryDB OpenWrite failed");
    Tracer().Write(21, "ReadDBInfo Restore MemoryDB isStored, Load Data from Memory");
    // The store is reloaded from the file just written, so from here on the in-memory database is
    // the copy.
    if (!Load(nullptr, nullptr, nullptr, 255)) {
        SetLastError(eFailed, "ReadDBInfo Restore MemoryDB Load stored DB failed");
        return undo();
    }
    // Example: the copy held 2 users and 3 devices (5 in total) and the loaded store also has 5,
    // so the sequence counter is lowered by one before Save.
    if (m_db->users.GetSize() + m_db->devices.GetSize() == nCopyUsersDevices) {
        Tracer().Write(21, "ReadDBInfo DB From Memory Data loaded. Keine neuen Ger\xC3\xA4te oder User, AktSequenz nicht "
                           "inkrementieren");
        m_db->header.m_nAktSequenz--;
    }
    if (!Save()) {
        SetLastError(eFailed, "Save after Load failed Load failed");
        return undo();
    }
    Tracer().Write(21, "ReadDBInfo DB From Memory Data loaded. Set DocSyncState");
    CDocSyncState& s = m_SyncState;
    // With documents kept in the app, every document from key 1 up to the last key is queued to
    // load; otherwise the load range is 0 to 0. Both upload positions start at the last key.
    const bool bLocal = Config().m_Configdata.DokumenteLocalApp != 0;
    s.AktDocToLoad = bLocal ? 1 : 0;
    s.LastDocToLoad = bLocal ? m_nLastKey : 0;
    s.LastDocToUpload = s.AktDocToUpload = m_nLastKey;
    // A failure here also rolls back, even though the store has already been saved once.
    if (!s.Update(1, nNow())) {
        SetLastError(eFailed, "ReadDBInfo Restore MemoryDB DocSyncState.Update failed");
        return undo();
    }
    Config().WriteDefaultShareSignature();
    // A failed final save still rolls back to the previous store.
    return Save() || undo();
}

// Updates the document sync state with the value 2 and the current time, under the store lock; a
// failure takes over the sync state's error.
bool CMainDatabase::SetIsSync() {
    CStoreLockGuard guard(m_lock, "SetIsSync");
    if (!m_SyncState.Update(2, nNow())) return SetLastError(m_SyncState);
    return true;
}

// Checks the base path by writing Android.txt there, containing a greeting line followed by the
// path itself. On failure the error carries the environment's error code and the path.
bool CMainDatabase::TestAndroidPath() {
    Tracer().Write(21, "TestAndroidPath");
    const std::string sPath = m_sBasePath + "/Android.txt";
    const std::string sText = "Hello Android\r\n" + m_sBasePath;
    const EnvErrno nErr = pEnv()->WriteBytesToFile(
        sPath, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sText.data()), sText.size()));
    if (nErr != kEnvOk) return SetLastError(eFailed, "errno:%d fopen %s", nErr, sPath.c_str());
    return true;
}

// Merging a cloud copy: the temporary database object that holds the copy replays the entries of
// the local history that the copy lacks, re-keying what the copy has already used, and is saved as
// the ".mrg" file with the plan of document renames beside it. The local database, its history and
// its files are only read here: the renames are carried out when the merge is committed.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/foundation/DateText.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Format.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"
#include "core/store/MergeFilePlan.h"

using namespace MainDBFormat;

namespace {

using H = CHistoryEntryData;
// Appended to the base path and kFileName to name the file the merged copy is saved as.
constexpr char kMergeSuffix[] = ".mrg";

// The first byte of a change record gives its column kind. A device Add is accepted only when that
// record is text.
bool IsTextRecord(const uint8_t* p) { return p[0] == CHistoryChangeEntryCol::eText; }

// The ids the two lists both hand out for different names.
std::vector<uint16_t> ClashingIds(const CUserDeviceList& local, const CUserDeviceList& cloud) {
    std::vector<uint16_t> ids;
    for (uint32_t i = 0; i < cloud.GetSize(); ++i) {
        const CUserDeviceEntry& entry = cloud[i];
        const CUserDeviceEntry* pLocal = local.Find(entry.nId);
        if (pLocal && !VelunoraStringIsEqual(pLocal->sName.c_str(), entry.sName.c_str())) {
            Tracer().Write(41, "Id %d: lokal %s, Cloud %s", entry.nId, pLocal->sName.c_str(), entry.sName.c_str());
            ids.push_back(entry.nId);
        }
    }
    return ids;
}

}  // namespace

// --- Loading and saving the copy ---

void CMainDatabase::IdentifyMergeUserDevice() {
    // The creator stays 0 unless both the user and the device are found by name in the copy. A 0
    // is looked up again after the first replay pass in WriteHistoryToDB.
    const CUserDeviceEntry* pUser = m_db->users.Get(m_sUser.c_str(), nNow());
    const CUserDeviceEntry* pDevice = m_db->devices.Get(m_sGeraet.c_str(), nNow());
    m_nAktUserDevice = pUser && pDevice ? nUserDevice(pUser->nId, pDevice->nId) : 0;
    Tracer().Write(21, "AktUserDevice %X, Device: %s, User:%s", m_nAktUserDevice, m_sGeraet.c_str(), m_sUser.c_str());
}

// This object's history is its own, so the rebuilt history goes straight into it.
bool CMainDatabase::MigrateMergeHistory() {
    // The history is created empty and then rebuilt by HistoryUrladen; if that fails, the
    // migration stops.
    m_history.Create();
    if (!HistoryUrladen()) return SetLastError(eInvalidData, "Load Migration DBVersionHistory HistoryUrladen failed");
    // A positive cloud sequence is stored negated, for example 42 becomes -42 held as uint32_t.
    // Zero and values that are already negative stay as they are.
    if (static_cast<int32_t>(m_db->header.m_nSequenzUpdateCloud) > 0)
        m_db->header.m_nSequenzUpdateCloud = static_cast<uint32_t>(-static_cast<int32_t>(m_db->header.m_nSequenzUpdateCloud));
    m_db->header.m_nAktSequenz++;
    return true;
}

std::string CMainDatabase::sMergeFilePath() const { return m_sBasePath + kFileName + kMergeSuffix; }

// Save writes to the database's current file path. The path is therefore pointed at the ".mrg"
// file with backup off, and both are restored whatever Save returns.
bool CMainDatabase::SaveMerge() {
    CStoreLockGuard guard(m_lock, "Save");
    const std::string sPath = sMergeFilePath();
    // A missing ".mrg" file (ENOENT) is expected. Any other removal error is only traced, and the
    // save is still tried.
    if (const EnvErrno e = pEnv()->RemoveFile(sPath); e != kEnvOk && e != ENOENT)
        Tracer().Write(3, "Save mrg-Datei %s kann nicht geloescht werden. errno:%d ", sPath.c_str(), e);
    const std::string sOwnPath = sFilePath();
    const uint8_t bBackup = m_bBackup;
    SetFilePath(sPath.c_str());
    m_bBackup = 0;
    const bool bOk = Save();
    m_bBackup = bBackup;
    SetFilePath(sOwnPath.c_str());
    return bOk;
}

// --- The merge ---

bool CMainDatabase::ReplayUserDevice(CHistoryEntry& entry, CHistory& local, bool& bDeviceRenamed) {
    // User entries go straight into the copy's user list. Device entries must be Adds and get a
    // device id in the copy. Either way, a changed key is recorded as a mapping in the local
    // history.
    H& h = entry.m_HistroyEntry;
    const uint32_t nOldKey = h.m_nAccessKey;
    if (h.m_ObjectType == H::User) {
        if (!m_db->users.WriteHistoryToDB(entry, nNow()))
            return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB Sequenz false",
                                       "Sequenz:%d, ObjectTyp:%d, ChangeTyp:%d, AccessKey:%d", h.m_nAktSequenz,
                                       h.m_ObjectType, h.m_ChangeType, h.m_nAccessKey);
    } else {
        entry.ResetFetch();
        const uint8_t* p = entry.FetchNextChangeEntry();
        // Any device entry other than an Add whose first change record is text makes the replay
        // fail.
        if (h.m_ChangeType != H::Add || p == nullptr || !IsTextRecord(p))
            return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB Sequenz false",
                                       "Sequenz:%d, ObjectTyp:%d, ChangeTyp:%d, AccessKey:%d", h.m_nAktSequenz,
                                       h.m_ObjectType, h.m_ChangeType, h.m_nAccessKey);
        // A device of that name in the copy is another installation: this one takes a new name.
        if (m_db->devices.Get(m_sGeraet.c_str(), nNow()) != nullptr) {
            const std::string sBefore = m_sGeraet;
            bool bNeedSave = false;
            SetUniqueDeviceName(nullptr, m_db->devices.GetSize(), true, bNeedSave);
            bDeviceRenamed = true;
            // The creator found under the old name is the other installation's.
            m_nAktUserDevice = 0;
            // The rename is recorded as an error but not returned, so the replay goes on with the
            // new name.
            SetLastErrorDetails(eInvalidData, "WriteHistoryToDB Device bereits vorhanden",
                                "HistroyEntry.m_nAccessKey:%d Device:%s->%s Entrys:%d", h.m_nAccessKey, sBefore.c_str(),
                                m_sGeraet.c_str(), m_db->devices.GetSize());
        }
        // The device is added with the entry's time if it is not present, and its id in the copy
        // becomes the entry's access key.
        const CUserDeviceEntry* pDevice = m_db->devices.AddOnDemand(m_sGeraet.c_str(), h.m_nTime, nullptr);
        if (pDevice == nullptr) return SetLastError(eFailed, "WriteHistoryToDB Device AddOnDemand failed");
        h.m_nAccessKey = pDevice->nId;
    }
    if (h.m_nAccessKey != nOldKey) {
        Tracer().Write(41, "Key umsetzen AktSequenz:%d, ObjTyp:%d AccessKey:%d->%d", h.m_nAktSequenz, h.m_ObjectType,
                       nOldKey, h.m_nAccessKey);
        // Later entries that refer to the old key look it up through this mapping.
        local.AddNewObjectKey(h.m_ObjectType, nOldKey, h.m_nAccessKey);
    }
    return true;
}

// Applies one replayed entry to the copy according to its object type. Document-file entries are
// only collected for the rename plan. A key that changed is recorded in the local history's
// mapping, except for document files.
bool CMainDatabase::ReplayEntry(CHistoryEntry& entry, CHistory& local, std::vector<uint32_t>& docKeys,
                                std::vector<uint32_t>& queueKeys, std::vector<uint32_t>& queueCreators) {
    H& h = entry.m_HistroyEntry;
    const uint32_t nOldKey = h.m_nAccessKey;
    bool bOk = true;
    switch (h.m_ObjectType) {
        case H::DocuFile: {
            entry.ResetFetch();
            // Queue files are collected with their creator, because both make up the file name.
            // Other document files are collected once per key.
            if (entry.isQueueDocFile()) {
                Tracer().Write(41, "QueueDocFilesToMove.Add nOldId:%d Sequenz:%d, ObjectTyp:%d, ChangeTyp:%d, AccessKey:%d",
                               nOldKey, h.m_nAktSequenz, h.m_ObjectType, h.m_ChangeType, h.m_nAccessKey);
                queueKeys.push_back(nOldKey);
                queueCreators.push_back(h.m_Creator);
            } else {
                Tracer().Write(41, "DocFilesToMove.AddUnique nOldId:%d Sequenz:%d, ObjectTyp:%d, ChangeTyp:%d, AccessKey:%d",
                               nOldKey, h.m_nAktSequenz, h.m_ObjectType, h.m_ChangeType, h.m_nAccessKey);
                if (std::find(docKeys.begin(), docKeys.end(), nOldKey) == docKeys.end()) docKeys.push_back(nOldKey);
            }
            // A document file takes the new key of its index entry.
            h.m_nAccessKey = local.GetNewObjectKey(H::IndexData, nOldKey);
            // Only non-queue files must point to an existing document in the copy.
            bOk = entry.isQueueDocFile() || CheckKey(h.m_nAccessKey, "WriteHistoryToDB DocuFile");
            break;
        }
        case H::IndexData:
            bOk = WriteIndexHistoryToDB(entry, local);
            break;
        case H::Adressstamm:
            // The callback lets the address block turn local address keys into the keys the copy
            // assigned earlier in the replay.
            bOk = Adressen().WriteHistoryToDB(entry, [&local](uint32_t nKey) {
                return local.GetNewObjectKey(H::Adressstamm, nKey);
            }) || SetLastError(static_cast<CErrorHandler&>(m_db->adressStamm));
            break;
        case H::Queue:
            // Entries of this device that the copy had to re-key are found under their new key.
            if (h.m_ChangeType != H::Add) h.m_nAccessKey = local.GetNewObjectKey(H::Queue, nOldKey);
            bOk = m_db->inQueue.WriteHistoryToDB(entry);
            break;
        case H::Schlagwoerter:
        case H::DokuTyp:
            // An Add creates the entry and gets its key in the copy. Any other change must find
            // the key already assigned to it.
            if (h.m_ChangeType != H::Add) h.m_nAccessKey = local.GetNewObjectKey(h.m_ObjectType, nOldKey);
            bOk = WriteTextListHistoryToDB(entry);
            break;
        default:  // users and devices: the first pass
            break;
    }
    if (!bOk) {
        const std::string sCause = sLastError();
        return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB Sequenz false",
                                   "Sequenz:%d, ObjectTyp:%d, ChangeTyp:%d, AccessKey:%d %s", h.m_nAktSequenz,
                                   h.m_ObjectType, h.m_ChangeType, nOldKey, sCause.c_str());
    }
    // Document-file keys are not recorded, because they follow the IndexData mapping.
    if (h.m_nAccessKey != nOldKey && h.m_ObjectType != H::DocuFile) {
        Tracer().Write(41, "Key umsetzen AktSequenz:%d, ObjTyp:%d AccessKey:%d->%d", h.m_nAktSequenz, h.m_ObjectType,
                       nOldKey, h.m_nAccessKey);
        local.AddNewObjectKey(h.m_ObjectType, nOldKey, h.m_nAccessKey);
    }
    return true;
}

// Returns false on failure, eMergeReplace when the sync point calls for replacing, and
// eMergeMerged after the copy and the rename plan are written. Both objects must have separate
// histories.
int CMainDatabase::WriteHistoryToDB(CMainDatabase& localDB, uint32_t nThisDevice, uint32_t nSyncSequenz,
                                    const char* szFileId, const char* szRevision, uint32_t nUpdateTime) {
    Tracer().Write(41, "WriteHistoryToDB Version 1");
    CHistory& local = localDB.History();
    CHistory& cloud = m_history;
    if (&local == &cloud || &localDB == this)
        return SetLastError(eInvalidState, "WriteHistoryToDB CloudDB ohne eigene History");
    // Loading checks the copy's history whole before any cursor walks it.
    if (!LoadMerge(m_sUser.c_str())) {
        const std::string sCause = sLastError();
        return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB LoadDB from Memory failed", "%s", sCause.c_str());
    }
    CDBHeader& header = m_db->header;
    const std::string sHeaderUser = header.m_sUser.value_or(""), sHeaderDevice = header.m_sGeraet.value_or("");
    // The user and device named in the copy's header must exist in the copy's own lists.
    if (m_db->users.Get(sHeaderUser.c_str(), nNow()) == nullptr)
        return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB CloudDB User not found", "User %s", sHeaderUser.c_str());
    if (m_db->devices.Get(sHeaderDevice.c_str(), nNow()) == nullptr)
        return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB CloudDB Device not found", "Device %s",
                                   sHeaderDevice.c_str());
    header.m_nSequenzUpdateCloud = nSyncSequenz;
    header.m_nLastUpdateCloud = nUpdateTime;

    // The cursors of the transfer list point into the local log: no worker may fold an entry into
    // it until the replayed entries are written.
    std::optional<CStoreLockGuard> historyLock;
    // The lock is held in an optional so that it can be released before the file plan and the
    // save, which do not touch the local log.
    historyLock.emplace(local.Lock(), "WriteHistoryToDB");
    local.ResetMergeData();
    cloud.ResetMergeData();
    cloud.SetClashingCreatorIds(ClashingIds(localDB.m_db->users, m_db->users),
                                ClashingIds(localDB.m_db->devices, m_db->devices));
    local.Dump("pLocalHistory", 30);
    cloud.Dump("NewHistory", 30);
    Tracer().Write(41, "vor FindSyncPoint pLocalHistory->m_aHistoryEntries.size():%d",
                   static_cast<int>(local.m_aHistoryEntries.size()));
    bool bReplace = false;
    auto withoutSequenz = [&]() {
        if (cloud.FindSyncPointWithoutSequenz(local, nThisDevice, bReplace, 0, 0, header.m_nSequenzUpdateCloud, false))
            return true;
        const std::string sCause = cloud.sLastError();
        SetLastErrorDetails(eInvalidData, "WriteHistoryToDB FindSyncPointWithoutSequenz failed", "%s", sCause.c_str());
        return false;
    };
    // A sync sequence that is non-negative as int32_t is located directly, with a fallback to the
    // search without a sequence. A negative one goes straight to that search.
    if (static_cast<int32_t>(nSyncSequenz) >= 0) {
        const uint32_t nLast = cloud.GetLastSequenz();
        // A header that does not continue the cloud history is repaired and the run continues. For
        // example, last 40 with AktSequenz 45 becomes 41.
        if (header.m_nAktSequenz != nLast + 1) {
            SetLastErrorDetails(eInvalidData, "WriteHistoryToDB NewHistory LastSquenz >= AktSequenz",
                                "NewHistory.nLastSquenz:%d >= m_DBHeader.m_nAktSequenz:%d", nLast, header.m_nAktSequenz);
            header.m_nAktSequenz = nLast + 1;
        }
        if (!cloud.FindSyncPoint(nSyncSequenz, local, nThisDevice, bReplace)) {
            SetLastError(eInvalidData, "WriteHistoryToDB FindSyncPoint failed. Try FindSyncPointWithoutSequenz");
            if (!withoutSequenz()) return local.ResetMergeData(), false;
            SetLastError(eInvalidData, "WriteHistoryToDB FindSyncPoint failed FindSyncPointWithoutSequenz OK");
        }
    } else if (!withoutSequenz()) {
        return local.ResetMergeData(), false;
    }
    // On replace, the copy is not changed or saved: the caller gets eMergeReplace.
    if (bReplace) {
        local.ResetMergeData();
        return eMergeReplace;
    }
    local.ReorgMergeSequenz();
    Tracer().Write(41, "pLocalHistory->m_aHistoryEntries.size():%d", static_cast<int>(local.m_aHistoryEntries.size()));

    // The replay works on copies: the local log stays as it is whatever the merge's outcome.
    std::vector<CHistoryEntry> replay;
    replay.reserve(local.m_aHistoryEntries.size());
    // The local list is walked from its end to its start, and each entry is copied so the local
    // log itself is never changed.
    for (auto it = local.m_aHistoryEntries.rbegin(); it != local.m_aHistoryEntries.rend(); ++it)
        replay.push_back(CHistoryEntry::OwnedCopy(*it));
    // Clears the merge data of both histories so that a failed run leaves no cursors or key
    // mappings behind.
    auto fail = [&]() {
        local.ResetMergeData();
        cloud.ResetMergeData();
        return false;
    };

    bool bDeviceRenamed = false;
    // Users and devices are replayed first, so that the creator and any device rename are settled
    // before other entries are stamped.
    for (CHistoryEntry& entry : replay) {
        const H& h = entry.m_HistroyEntry;
        Tracer().Write(41, "Loop1 Sequenz:%d, ObjekTyp:%d, Size:%d", h.m_nAktSequenz, h.m_ObjectType, h.m_nSize);
        if ((h.m_ObjectType == H::User || h.m_ObjectType == H::Device) && !ReplayUserDevice(entry, local, bDeviceRenamed))
            return fail();
    }
    // When no creator is known yet, the current user and device must now both exist in the copy.
    if (m_nAktUserDevice == 0) {
        const CUserDeviceEntry* pDevice = m_db->devices.Get(m_sGeraet.c_str(), nNow());
        const CUserDeviceEntry* pUser = m_db->users.Get(m_sUser.c_str(), nNow());
        if (pDevice == nullptr)
            return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB Device nicht gefunden", "Device:%s Entrys:%d",
                                       m_sGeraet.c_str(), m_db->devices.GetSize()),
                   fail();
        if (pUser == nullptr)
            return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB User nicht gefunden", "User:%s Entrys:%d",
                                       m_sUser.c_str(), m_db->users.GetSize()),
                   fail();
        m_nAktUserDevice = nUserDevice(pUser->nId, pDevice->nId);
    }

    std::vector<uint32_t> docKeys, queueKeys, queueCreators;
    for (CHistoryEntry& entry : replay) {
        H& h = entry.m_HistroyEntry;
        Tracer().Write(41, "Loop2 Sequenz:%d, ObjekTyp:%d, Size:%d", h.m_nAktSequenz, h.m_ObjectType, h.m_nSize);
        // Every replayed entry is stamped with this merge's creator.
        h.m_Creator = m_nAktUserDevice;
        // Object types above Device are rejected, and the whole merge fails.
        if (h.m_ObjectType > H::Device)
            return SetLastErrorDetails(eInvalidData, "WriteHistoryToDB ung\xFCltiger Objekttyp", "Objekttyp:%d", h.m_ObjectType),
                   fail();
        if (!ReplayEntry(entry, local, docKeys, queueKeys, queueCreators)) return fail();
        // The entry is moved into the copy's list of new entries, which WriteNewEntries writes
        // below.
        cloud.m_aNewEntries.push_back(std::move(entry));
    }

    header.m_sCloudFileId = std::string(szFileId ? szFileId : "");
    header.m_sCloudRevision = std::string(szRevision ? szRevision : "");
    header.m_nLastUpdateCloud = nUpdateTime;
    if (!cloud.WriteNewEntries(header.m_nAktSequenz, m_nAktUserDevice, header.m_nSequenzUpdateCloud))
        return SetLastError(cloud), fail();
    historyLock.reset();
    // An eInvalidData left in the cloud history is passed on as this object's last error while the
    // merge goes on.
    if (cloud.nLastError() == eInvalidData) SetLastError(cloud);
    cloud.Dump("vor Save", 40);

    if (!MergeDocuFiles(docKeys, queueKeys, queueCreators, localDB)) {
        const std::string sCause = sLastError();
        return SetLastErrorDetails(eFailed, "WriteHistoryToDB DocFiles konnten nicht gemerged", "%s", sCause.c_str()), fail();
    }
    local.ResetMergeData();
    cloud.ResetMergeData();
    // Document type counts are rebuilt after the replay, before saving.
    BuildDocTypeCount();
    if (!SaveMerge()) {
        const std::string sCause = sLastError();
        // Without its database the plan must not be carried out by anyone.
        (void)pEnv()->RemoveFile(sMergeFilePlanPath(m_sBasePath + kDatabaseFolder));
        return SetLastErrorDetails(eFailed, "WriteHistoryToDB Save failed", "%s", sCause.c_str());
    }
    Tracer().Write(21, "Merge Exit OK nAktSequenz:%d, SequenzUpdateCloud:%d, LastUpdateCloud:%s, FileId:%s, FileRevision:%s",
                   header.m_nAktSequenz, header.m_nSequenzUpdateCloud, TimeToString(header.m_nLastUpdateCloud).c_str(),
                   header.m_sCloudFileId->c_str(), header.m_sCloudRevision->c_str());
    // The new device name goes to the device config only after the merge file has been saved.
    if (bDeviceRenamed) {
        Config().SetDeviceName(m_sGeraet.c_str());
        if (!Config().WriteUniqueDeviceName())
            SetLastError(eInvalidData, "WriteHistoryToDB bNeedToSaveDeviceConfigStorage Save failed");
    }
    return eMergeMerged;
}

// Builds the rename plan: queue files named from key and creator, and document files whose name in
// the copy differs from the local one. The plan is only written here, not carried out.
bool CMainDatabase::MergeDocuFiles(const std::vector<uint32_t>& docKeys, const std::vector<uint32_t>& queueKeys,
                                   const std::vector<uint32_t>& queueCreators, CMainDatabase& localDB) {
    const CHistory& local = localDB.History();
    std::vector<SMergeFileMove> moves;
    for (size_t i = 0; i < queueKeys.size(); ++i) {
        const uint32_t nOld = queueKeys[i], nNew = local.GetNewObjectKey(H::Queue, nOld);
        // A queue key without a matching creator uses 0 in its name.
        const uint32_t nCreator = i < queueCreators.size() ? queueCreators[i] : 0;
        // For example, old key 1A with creator 2 gives "1A_2.DAT", and new key 1C gives
        // "1C_2.DAT". Equal names are left out.
        SMergeFileMove move{true, nOld, nNew, sFormatC("%X_%X.DAT", nOld, nCreator), sFormatC("%X_%X.DAT", nNew, nCreator), true};
        if (move.sOldName != move.sNewName) moves.push_back(std::move(move));
    }
    char szOld[64], szNew[64];
    for (const uint32_t nOld : docKeys) {
        bool bDeleted = false;
        // A deleted local document is skipped. A missing name for any other document fails the
        // plan.
        if (!localDB.GetDocFilename(nOld, szOld, sizeof szOld, bDeleted)) {
            if (!bDeleted) return SetLastErrorDetails(eInvalidData, "MergeDocuFile Old no Filename", "AccessId:%d, ", nOld);
            Tracer().Write(41, "Delete File OldDB AccessId:%d", nOld);
            continue;
        }
        const uint32_t nNew = local.GetNewObjectKey(H::IndexData, nOld);
        // The new name comes from the copy, under the key the replay assigned to the document.
        if (!GetDocFilename(nNew, szNew, sizeof szNew, bDeleted)) {
            if (!bDeleted) return SetLastErrorDetails(eInvalidData, "MergeDocuFile New no Filename", "AccessId:%d", nNew);
            Tracer().Write(41, "Delete File AccessId:%d", nNew);
            continue;
        }
        if (std::string(szOld) != szNew) moves.push_back({false, nOld, nNew, szOld, szNew, false});
    }
    const std::string sPlan = sMergeFilePlanPath(m_sBasePath + kDatabaseFolder);
    // The plan is written even when it is empty.
    if (const EnvErrno e = WriteMergeFilePlan(*pEnv(), sPlan, moves); e != kEnvOk)
        return SetLastErrorDetails(eFailed, "MergeDocuFiles Logdatei kann nicht geschrieben werden", "%s errno:%d",
                                   sPlan.c_str(), e);
    return true;
}

// Merging a cloud copy of the database into this one. The copy is read through a temporary
// database object on the memory image ("MergeDB Memory"); the history synchronisation
// (MainDatabaseMerge.cpp) replays this device's new entries onto it and saves the result as the
// ".mrg" file, which waits for CloseMergeDB. Until then nothing local changes.
#include <cerrno>
#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/Format.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"
#include "core/store/TextCopies.h"

using namespace MainDBFormat;

namespace {

// Renders a header for trace and error texts; a missing cloud file id or revision prints as an
// empty string, and both update times go through TimeToString.
std::string sHeaderText(const CDBHeader& h) {
    return sFormatC("FileId:%s, Rev:%s, AktSequenz:%d %s, SequenzUpdateCloud:%d %s",
                    h.m_sCloudFileId.value_or("").c_str(), h.m_sCloudRevision.value_or("").c_str(), h.m_nAktSequenz,
                    TimeToString(h.m_nLastUpdate).c_str(), h.m_nSequenzUpdateCloud,
                    TimeToString(h.m_nLastUpdateCloud).c_str());
}

// The copy's header read from its plain first chunk, for the message of a copy that does not open.
bool ReadPlainHeader(const uint8_t* pImage, uint32_t nSize, CDBHeader& header) {
    // Succeeds only when the header-only open of the image and the parse of the header both
    // succeed; the callers use that to choose the "defekt" message over the plain open failure.
    CSerializer reader;
    return reader.OpenReadHeaderOnly(pImage, nSize) && header.Load(reader);
}

// One tab-separated report line: the name, the number of rows in the content, then the current
// sequence and the cloud-update sequence, each with its time.
std::string sDbLine(const char* szName, CMainDatabase& db) {
    const CDBHeader& h = db.Header();
    return sFormatC("%s\tDokumente:%d\tAktSequenz:%d %s, SequenzUpdateCloud:%d %s\n", szName,
                    static_cast<int>(db.Content().rows.size()), h.m_nAktSequenz,
                    TimeToString(h.m_nLastUpdate).c_str(), h.m_nSequenzUpdateCloud,
                    TimeToString(h.m_nLastUpdateCloud).c_str());
}

// One line per list entry with id, name and creation time; an empty list gives an empty string.
std::string sListLines(const CUserDeviceList& list) {
    std::string s;
    for (uint32_t i = 0; i < list.GetSize(); ++i)
        s += sFormatC("%d\t%s\t%s\n", list[i].nId, list[i].sName.c_str(), TimeToString(list[i].nCreated).c_str());
    return s;
}

}  // namespace

// The temporary copy gets its own class name for the trace, plus the base path, device name and
// user of this database.
void CMainDatabase::PrepareCloudCopy(CMainDatabase& cloud) const {
    cloud.SetClassName("MergeDB Memory");
    cloud.SetBasePath(m_sBasePath.c_str(), m_sGeraet.c_str(), m_sUser.c_str());
}

// Returns true only when the encrypted open succeeds; on failure bDamaged says whether a plain
// header could still be read, and a null image fails with bDamaged false without any open.
bool CMainDatabase::OpenCloudCopy(CMainDatabase& cloud, const uint8_t* pImage, uint32_t nSize, bool& bDamaged) const {
    bDamaged = false;
    if (pImage && cloud.OpenReadEncrypted(eMainDB, nullptr, 255, pImage, nSize)) return true;
    CDBHeader plainHeader;
    bDamaged = pImage && ReadPlainHeader(pImage, nSize, plainHeader);
    return false;
}

// Returns Failed, NoChanges, Replace or Merged; Replace is committed here through CloseMergeDB,
// while Merged leaves the merged file for a later CloseMergeDB.
uint32_t CMainDatabase::MergeDB(const uint8_t* pImage, uint32_t nSize, const char* szFileId, const char* szRevision,
                                uint32_t nProvider) {
    CStoreLockGuard guard(m_lock, "MergeDB");
    ResetLastError();
    if (!pImage) return SetLastError(eNullPointer, "MergeDB Image NULL"), eMergeStateFailed;
    CHistory cloudHistory(pEnv());
    CMainDatabase cloud(pEnv(), &cloudHistory, m_pConfig);
    PrepareCloudCopy(cloud);
    const CDBHeader& local = m_db->header;
    // Only an open that failed with eFailed, and whose plain header still reads, is reported as a
    // damaged copy with both headers in the details.
    if (!cloud.OpenReadEncrypted(eMainDB, nullptr, 255, pImage, nSize)) {
        CDBHeader cloudHeader;
        if (cloud.nLastError() == eFailed && ReadPlainHeader(pImage, nSize, cloudHeader))
            SetLastErrorDetails(eInvalidData, "MergeDB OpenReadEncrypted CloudDB defekt",
                                "MergeDB CloudDB defekt LokaleDB Geraet:%s %s %sCloudDB Geraet:%s %s\t",
                                m_sGeraet.c_str(), sHeaderText(local).c_str(), "",
                                cloudHeader.m_sGeraet.value_or("").c_str(), sHeaderText(cloudHeader).c_str());
        else
            SetLastError(eInvalidData, "MergeDB Cloud OpenReadEncrypted failed");
        return eMergeStateFailed;
    }
    CDBHeader cloudHeader;
    if (!cloudHeader.Load(cloud)) {
        SetLastError(eFailed, "MergeDB LoadHeader failed. nSize:%d", nSize);
        return eMergeStateFailed;
    }
    // A copy written in a newer format than kVersion is refused before anything is compared.
    if (cloudHeader.m_nVersion > kVersion) {
        SetLastError(eVersionTooNew, "ReadDBInfo DBVserion:%d invalid MaxSuportet Version:%d", cloudHeader.m_nVersion,
                     kVersion);
        return eMergeStateFailed;
    }
    Tracer().Write(21, "MergeDB AktDB  %s", sHeaderText(local).c_str());
    Tracer().Write(21, "MergeDB NewDB  %s", sHeaderText(cloudHeader).c_str());
    // Nothing to merge when the copy carries the cloud sequence this database last synced and has
    // not moved on since: local 12 and copy 12 with AktSequenz 12 give NoChanges, while copy
    // AktSequenz 13 goes on to the merge.
    if (cloudHeader.m_nSequenzUpdateCloud == local.m_nSequenzUpdateCloud &&
        cloudHeader.m_nSequenzUpdateCloud == cloudHeader.m_nAktSequenz) {
        // A failed sync state update is recorded as the last error but does not change the
        // NoChanges result.
        if (!m_SyncState.Update(2, nNow())) SetLastError(m_SyncState);
        Tracer().Write(21,
                       "MergeDB Cloud DB nicht geaendert. SequenzUpdateCloud CloudDB:%d==LocalDB:%d && CloudDB "
                       "AktSequenz:%d==SequenzUpdateCloud:%d",
                       cloudHeader.m_nSequenzUpdateCloud, local.m_nSequenzUpdateCloud, cloudHeader.m_nAktSequenz,
                       cloudHeader.m_nSequenzUpdateCloud);
        return eMergeStateNoChanges;
    }
    // A plan left by an earlier merge that was never committed must not be carried out with this one.
    DropMergeFilePlan();
    // The copy's header takes the time of this merge as its last cloud update.
    Tracer().Write(41, "MergeDB Provider:%u", nProvider);
    // The copy takes this database's history from its last cloud sequence onward, stamped with the
    // given file id and revision; the result chooses between replace, merged and failure.
    const int nResult = cloud.WriteHistoryToDB(*this, m_nAktUserDevice, local.m_nSequenzUpdateCloud, szFileId,
                                               szRevision, nNow());
    if (nResult == eMergeStateReplace) {
        Tracer().Write(21, "MergeDB lokale DB nicht geaendert, ersetzen. AktSequenz:%d == SequenzUpdateCloud:%d ",
                       local.m_nAktSequenz, local.m_nSequenzUpdateCloud);
        // Replace: the downloaded image itself becomes the database file, and CloseMergeDB in the
        // replace state skips the merged-file branch and reloads.
        if (!WriteImageSafe(pImage, nSize)) {
            SetLastError(eFailed, "Save File %s kann nicht geoeffnet werden. errno:%d ", sFilePath(), nLastError());
            return eMergeStateFailed;
        }
        if (!CloseMergeDB(eMergeStateReplace, true)) return eMergeStateFailed;
    } else if (nResult != eMergeStateMerged) {
        // Any other result is a failure: the copy's error is passed in first, then the generic
        // message.
        SetLastError(cloud);
        SetLastError(eFailed, "Cloud Merge failed");
        // Whatever the failed merge left is not to be committed.
        DropMergeFilePlan();
        (void)pEnv()->RemoveFile(sMergeFilePath());
        return eMergeStateFailed;
    }
    Tracer().Write(21, "MergeDB rc:%d OK Size:%d %s", nResult, nSize, sFilePath());
    return static_cast<uint32_t>(nResult);
}

// Builds a report on the copy without changing this database and returns it through ExternCopy;
// nMergeState becomes Merged only when the report is complete, otherwise it stays Failed and the
// text is the last error message.
char* CMainDatabase::CheckMergeDB(const uint8_t* pImage, uint32_t nSize, const char* szFileId, const char* szRevision,
                                  uint32_t nProvider, uint32_t& nMergeState) {
    CStoreLockGuard guard(m_lock, "CheckMergeDB");
    ResetLastError();
    nMergeState = eMergeStateFailed;
    Tracer().Write(21, "CheckMergeDB FileId:%s, Rev:%s, Provider:%u", szFileId ? szFileId : "",
                   szRevision ? szRevision : "", nProvider);
    CHistory cloudHistory(pEnv());
    CMainDatabase cloud(pEnv(), &cloudHistory, m_pConfig);
    PrepareCloudCopy(cloud);
    bool bDamaged = false;
    if (!OpenCloudCopy(cloud, pImage, nSize, bDamaged)) {
        SetLastError(eInvalidData, bDamaged ? "MergeDB CloudDB defekt" : "MergeDB Cloud OpenReadEncrypted failed");
        return ExternCopy(sLastError());
    }
    CDBHeader cloudHeader;
    if (!cloudHeader.Load(cloud)) {
        SetLastError(eFailed, "MergeDB LoadHeader CloudDB failed. nSize:%d", nSize);
        return ExternCopy(sLastError());
    }
    // The rows are loaded for this user, so the row count and the lists below describe the copy's
    // content.
    if (!cloud.LoadMerge(m_sUser.c_str())) {
        SetLastError(eFailed, "CloudDB Read Rows failed. nSize:%d", nSize);
        return ExternCopy(sLastError());
    }
    const CDBHeader& local = m_db->header;
    const CDBHeader& copy = cloud.Header();
    std::string s = sDbLine("AktDB", *this) + sDbLine("CloudDB", cloud);
    // Cases: local 10 and copy 12 give "lokal aelter"; local 12 and copy 10 give "cloud aelter";
    // both at 10 with a local cloud sequence of 9 is not "MergeNoChanges" and, not being smaller,
    // also reads "cloud aelter".
    if (local.m_nAktSequenz == copy.m_nAktSequenz && local.m_nAktSequenz == local.m_nSequenzUpdateCloud)
        s += "MergeNoChanges";
    else
        s += local.m_nAktSequenz < copy.m_nAktSequenz ? "lokal aelter" : "cloud  aelter";
    s += "\nDevices:\n" + sListLines(cloud.Content().devices) + "\nUser:\n" + sListLines(cloud.Content().users);
    // This device and this user are looked up by name in the copy's lists; a null result prints as
    // not found.
    const CUserDeviceEntry* pDevice = cloud.Content().devices.Get(m_sGeraet.c_str(), nNow());
    const CUserDeviceEntry* pUser = cloud.Content().users.Get(m_sUser.c_str(), nNow());
    s += sFormatC("\nAktUserDevice %X, Device: %s, User:%s", cloud.nAktUserDevice(),
                  pDevice ? pDevice->sName.c_str() : "Device not Found", pUser ? pUser->sName.c_str() : "User not Found");
    s += sFormatC("\nDocSyncState LastDocToLoad:%u, AktDocToLoad:%u, LastDocToUpload:%u, AktDocToUpload:%u",
                  m_SyncState.LastDocToLoad, m_SyncState.AktDocToLoad, m_SyncState.LastDocToUpload,
                  m_SyncState.AktDocToUpload);
    nMergeState = eMergeStateMerged;
    return ExternCopy(s);
}

// Opens the copy as CheckMergeDB does, loads its rows for this user and writes the history object
// the copy was built on to szPath.
bool CMainDatabase::DumpCloudHistoryToFile(const uint8_t* pImage, uint32_t nSize, const char* szPath) {
    CStoreLockGuard guard(m_lock, "DumpCloudHistoryToFile");
    CHistory cloudHistory(pEnv());
    CMainDatabase cloud(pEnv(), &cloudHistory, m_pConfig);
    PrepareCloudCopy(cloud);
    bool bDamaged = false;
    if (!OpenCloudCopy(cloud, pImage, nSize, bDamaged))
        return bDamaged ? SetLastError(eInvalidData, "DumpCloudHistoryToFile CloudDB defekt") : SetLastError(cloud);
    if (!cloud.LoadMerge(m_sUser.c_str())) return SetLastError(cloud);
    if (!cloudHistory.Dump(szPath)) return SetLastError(cloudHistory);
    return true;
}

// Ending a merge: the commit puts the merged database (the ".mrg" file) in place and carries out
// its file plan; the rollback deletes both. The database file is never missing on the way: the
// ".mrg" replaces it in one rename, after ".bak" was refreshed from it.
#include <cerrno>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"

using namespace MainDBFormat;

bool CMainDatabase::Reload() {
    CDocSyncState& s = m_SyncState;
    const uint32_t nLastDocToLoad = s.LastDocToLoad;
    const uint32_t nAktDocToLoad = s.AktDocToLoad;
    // The configuration holds the unique name once one was made; until then the current one stays.
    if (*Config().sDeviceName()) m_sGeraet = Config().sDeviceName();
    if (!Load(nullptr, nullptr, nullptr, 255)) return SetLastError(eFailed, "MergeDB  Reload failed");
    s.AktDocToLoad = nAktDocToLoad;
    if (nLastDocToLoad < m_nLastKey) {
        Tracer().Write(21, "MergeDB %d neue Dokumente zum Nachladen, %d insgesamte nachzuladen", m_nLastKey - nLastDocToLoad,
                       m_nLastKey - nAktDocToLoad);
        s.LastDocToLoad = m_nLastKey;
    }
    if (!s.Update(1, nNow())) return SetLastError(s);
    Tracer().Write(21, "MergeDB Commit OK");
    return true;
}

bool CMainDatabase::CloseMergeDB(uint32_t nMergeState, bool bCommit) {
    CStoreLockGuard guard(m_lock, "CloseMergeDB");
    const std::string sDbPath = sFilePath();
    const std::string sMrgPath = sMergeFilePath();
    Tracer().Write(21, "CloseMergeDB MergeState:%d, Commit:%d, LastKey:%d, LastDocToLoad:%d, AktDocToLoad:%d", nMergeState,
                   bCommit, m_nLastKey, m_SyncState.LastDocToLoad, m_SyncState.AktDocToLoad);
    bool bPlanOk = true;
    if (nMergeState == eMergeStateMerged && !bCommit) {
        DropMergeFilePlan();
        const EnvErrno nErr = pEnv()->RemoveFile(sMrgPath);
        if (nErr != kEnvOk && nErr != ENOENT)
            return SetLastErrorDetails(eFailed, "CloseMergeDB Rollback File kann nicht gel\xC3\xB6scht werden",
                                       "File %s errno:%d ", sMrgPath.c_str(), nErr);
        Tracer().Write(21, "CloseMergeDB MergeState:%d, Rollback OK", nMergeState);
        return true;
    }
    if (nMergeState == eMergeStateMerged) {
        if (!pEnv()->FileExists(sMrgPath))
            return SetLastErrorDetails(eFailed, "CloseMergeDB File kann umbenannt werden", "%s-> %s errno:%d ",
                                       sMrgPath.c_str(), sDbPath.c_str(), ENOENT);
        ResetLastError();
        BackupCopy();
        if (nLastError() != eNoError) return SetLastError(eFailed, "CloseMergeDB BackupCopy DB failed");
        if (!MarkMergeCommit()) return false;
        const EnvErrno nErr = pEnv()->RenameFile(sMrgPath, sDbPath);
        if (nErr != kEnvOk) {
            (void)pEnv()->RemoveFile(sMergeRunMarkerPath());
            return SetLastErrorDetails(eFailed, "CloseMergeDB File kann umbenannt werden", "%s-> %s errno:%d ",
                                       sMrgPath.c_str(), sDbPath.c_str(), nErr);
        }
        bPlanOk = FinishMergeFilePlan();
    } else if (m_sGeraet != Config().sDeviceName()) {
        Config().SetDeviceName(m_sGeraet.c_str());
        if (!Config().WriteUniqueDeviceName())
            SetLastErrorDetails(eFailed, "DeviceConfigStorage UniqueDeviceName Restore failed", "%s", m_sGeraet.c_str());
    }
    if (!bPlanOk) {
        // The committed database stays; the documents still to rename are finished by the next load.
        const CErrorHandler planError = *this;
        (void)Reload();
        return SetLastError(planError);
    }
    return Reload();
}

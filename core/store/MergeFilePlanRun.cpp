// Carrying out the file plan of a committed merge: re-keyed documents and their thumbnails take
// their new names. Every file first moves to a temporary name (old -> tmp) and only then to its
// new one (tmp -> new), so a chain or a cycle of re-keyed documents never overwrites a live file;
// an existing target is never replaced.
//
// A run marker beside the plan ("MergeMoveDataFiles.run") says how far a run got, so that a run
// cut short by a kill is finished by the next load: "commit" once the merged database is in
// place (written before the ".mrg" is renamed; a ".mrg" still present means the commit never
// happened and the marker is dropped), "rename" once every file of the open lines stands under
// its temporary name.
#include <cerrno>

#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"
#include "core/store/MergeFilePlan.h"

using namespace MainDBFormat;

namespace {

constexpr char kRunMarkerName[] = "/MergeMoveDataFiles.run";
constexpr char kMarkerCommit[] = "commit\r\n";
constexpr char kMarkerRename[] = "rename\r\n";
constexpr char kTmpSuffix[] = ".mrgtmp";

std::string sStampName(uint32_t nKey) { return sFormatC("StampImage_%u.dat", nKey); }

// Writes the bytes through a temporary file and one rename, so a kill leaves the old or the new text.
EnvErrno WriteAtomic(CEnv& env, const std::string& sPath, const std::string& sText) {
    const std::string sTmp = sPath + ".TMP";
    const EnvErrno nErr =
        env.WriteBytesToFile(sTmp, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sText.data()), sText.size()));
    if (nErr != kEnvOk) {
        (void)env.RemoveFile(sTmp);
        return nErr;
    }
    return env.RenameFile(sTmp, sPath);
}

// Renames when the source is there and the target is not. kEnvOk also when there is nothing to move.
EnvErrno MoveIfPresent(CEnv& env, const std::string& sFrom, const std::string& sTo) {
    if (!env.FileExists(sFrom)) return kEnvOk;
    if (env.FileExists(sTo)) return EEXIST;
    return env.RenameFile(sFrom, sTo);
}

}  // namespace

std::string CMainDatabase::sMergeRunMarkerPath() const { return m_sBasePath + kDatabaseFolder + kRunMarkerName; }

bool CMainDatabase::MarkMergeCommit() {
    const EnvErrno nErr = WriteAtomic(*pEnv(), sMergeRunMarkerPath(), kMarkerCommit);
    if (nErr != kEnvOk)
        return SetLastErrorDetails(eFailed, "CloseMergeDB MergeMoveDataFiles kann nicht markiert werden", "errno:%d ", nErr);
    return true;
}

void CMainDatabase::DropMergeFilePlan() {
    // The marker goes first: a plan without marker is never carried out.
    (void)pEnv()->RemoveFile(sMergeRunMarkerPath());
    (void)pEnv()->RemoveFile(sMergeRunMarkerPath() + ".TMP");
    (void)pEnv()->RemoveFile(sMergeFilePlanPath(m_sBasePath + kDatabaseFolder));
}

bool CMainDatabase::FinishMergeFilePlan() {
    CEnv& env = *pEnv();
    const std::string sMarker = sMergeRunMarkerPath();
    std::vector<uint8_t> marker;
    if (env.ReadFileToBytes(sMarker, &marker) != kEnvOk) return true;
    const std::string sState(marker.begin(), marker.end());
    if (env.FileExists(sMergeFilePath())) {
        // The merged database never took the place of the old one: its plan does not apply.
        (void)env.RemoveFile(sMarker);
        return true;
    }
    const std::string sPlan = sMergeFilePlanPath(m_sBasePath + kDatabaseFolder);
    std::vector<SMergeFileMove> moves;
    std::string sReason;
    const EnvErrno nRead = ReadMergeFilePlan(env, sPlan, &moves, &sReason);
    if (nRead != kEnvOk) {
        (void)env.RemoveFile(sMarker);
        if (nRead == ENOENT) return true;
        return SetLastErrorDetails(eInvalidData, "MergeMoveDataFiles ungueltig", "%s errno:%d", sReason.c_str(), nRead);
    }
    const std::string sDocs = m_sBasePath + kDocumentFolder + "/";
    const std::string sStamps = m_sBasePath + kStampFolder + "/";
    auto failed = [&](const char* szWhat, const std::string& sFrom, EnvErrno nErr) {
        return SetLastErrorDetails(nErr == EEXIST ? eAlreadyExists : eFailed, "MergeMoveDataFiles umbenennen failed",
                                   "%s %s errno:%d", szWhat, sFrom.c_str(), nErr);
    };
    if (sState != kMarkerRename) {
        for (const SMergeFileMove& m : moves) {
            if (m.bDone) continue;
            EnvErrno nErr = MoveIfPresent(env, sDocs + m.sOldName, sDocs + m.sNewName + kTmpSuffix);
            if (nErr != kEnvOk) return failed("Datei", m.sOldName, nErr);
            nErr = MoveIfPresent(env, sStamps + sStampName(m.nOldKey), sStamps + sStampName(m.nNewKey) + kTmpSuffix);
            if (nErr != kEnvOk) return failed("Stamp", sStampName(m.nOldKey), nErr);
        }
        if (const EnvErrno nErr = WriteAtomic(env, sMarker, kMarkerRename); nErr != kEnvOk)
            return failed("Marker", sMarker, nErr);
    }
    for (SMergeFileMove& m : moves) {
        if (m.bDone) continue;
        EnvErrno nErr = MoveIfPresent(env, sDocs + m.sNewName + kTmpSuffix, sDocs + m.sNewName);
        if (nErr != kEnvOk) return failed("Datei", m.sNewName, nErr);
        nErr = MoveIfPresent(env, sStamps + sStampName(m.nNewKey) + kTmpSuffix, sStamps + sStampName(m.nNewKey));
        if (nErr != kEnvOk) return failed("Stamp", sStampName(m.nNewKey), nErr);
        m.bDone = true;
        if (const EnvErrno nWrite = WriteAtomic(env, sPlan, FormatMergeFilePlan(moves)); nWrite != kEnvOk)
            return failed("Plan", sPlan, nWrite);
        Tracer().Write(21, "MergeDocuFiles %u -> %u %s OK", m.nOldKey, m.nNewKey, m.sNewName.c_str());
    }
    (void)env.RemoveFile(sMarker);
    return true;
}

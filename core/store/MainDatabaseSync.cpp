// The main database's users and devices, inbound queue, sync state and cloud upload state.
#include <cstdlib>
#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Format.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDBFormat.h"
#include "core/store/MainDatabase.h"
#include "core/store/TextCopies.h"

using namespace MainDBFormat;

namespace {

// The number after the unique-device suffix at the end of the name (at least one character before
// it), or -1.
int nUniqueDeviceNumber(const std::string& sName, size_t* pnSuffixAt) {
    // rfind takes the last occurrence of the suffix. A suffix at position 0 is rejected so that a
    // base name remains. The digits must be 1 to 5 decimal characters, so atoi stays within 99999.
    // For example, a base name, the suffix and "3" give 3, with the suffix position written out.
    const size_t nAt = sName.rfind(kUniqueDeviceSuffix);
    if (nAt == std::string::npos || nAt == 0) return -1;
    const std::string sDigits = sName.substr(nAt + std::strlen(kUniqueDeviceSuffix));
    if (sDigits.empty() || sDigits.size() > 5 || sDigits.find_first_not_of("0123456789") != std::string::npos) return -1;
    *pnSuffixAt = nAt;
    return std::atoi(sDigits.c_str());
}

}  // namespace

// Renames this device to its base name plus the suffix plus the device count + 1, and passes the
// new name to Config. A name not starting with szUnique is only reported. A numbered name is kept
// unless bSetNew is set or its number exceeds the list size. If nDevices disagrees with the list,
// the list size wins. For example, 2 devices and no number give number 3 and bNeedSave true. The
// call always returns true.
bool CMainDatabase::SetUniqueDeviceName(const char* szUnique, uint32_t nDevices, bool bSetNew, bool& bNeedSave) {
    const uint32_t nListSize = m_db->devices.GetSize();
    Tracer().Write(41, "SetUniqueDeviceName sDevice:%s, m_DeviceList.GetSize():%d nDevices:%d, bSetNew:%d",
                   m_sGeraet.c_str(), nListSize, nDevices, bSetNew);
    size_t nSuffixAt = 0;
    const int nIdName = nUniqueDeviceNumber(m_sGeraet, &nSuffixAt);
    if (szUnique && *szUnique && m_sGeraet.compare(0, std::strlen(szUnique), szUnique) != 0)
        SetLastErrorDetails(eInvalidData, "SetUniqueDeviceName UniqueDeviceName not valid for Device",
                            "Device:%s UniqueDeviceName:%s nDeviceIdName:%d, m_DeviceList.GetSize():%d",
                            m_sGeraet.c_str(), szUnique, nIdName, nListSize);
    if (nIdName >= 0) {
        // For example, number 2 with 3 devices listed is kept and nothing changes. Number 5 with 3
        // devices is reported and renumbered.
        if (!bSetNew && nListSize >= static_cast<uint32_t>(nIdName)) return true;
        if (!bSetNew)
            SetLastErrorDetails(eInvalidData, "SetUniqueDeviceName UniqueDeviceName not valid",
                                "m_sGeraet:%s nDeviceIdName:%d, m_DeviceList.GetSize():%d", m_sGeraet.c_str(), nIdName,
                                nListSize);
        // The old suffix and number are cut off, so the new ones replace them instead of piling
        // up.
        m_sGeraet.resize(nSuffixAt);
    }
    uint32_t m = nDevices;
    if (nListSize != m) {
        SetLastErrorDetails(eInvalidData,
                            nListSize < m ? "SetUniqueDeviceName nDevices > GetSize" : "SetUniqueDeviceName nDevices < GetSize",
                            "m_sGeraet:%s nDeviceIdName:%d, m_DeviceList.GetSize():%d", m_sGeraet.c_str(), nIdName,
                            nListSize);
        m = nListSize;
    }
    m_sGeraet += sFormatC("%s%d", kUniqueDeviceSuffix, m + 1);
    Config().SetDeviceName(m_sGeraet.c_str());
    Tracer().Write(41, "SetUniqueDeviceName sDeviceNew:%s", m_sGeraet.c_str());
    // A save is needed only when the number changed. For example, old 3 and new 3 need none, while
    // no old number always needs one.
    bNeedSave = static_cast<uint32_t>(nIdName < 0 ? 0 : nIdName) != m + 1;
    return true;
}

// The high 16 bits select the user and the low 16 bits the device. For example, 0x00020005 is user
// 2, device 5. An unknown id becomes "<id> NotValid". The two names come back joined, and
// *pnUserLen gives the user part's length in UTF-8 characters so the host can split them.
char* CMainDatabase::UserDeviceString(uint32_t nUserDevice, uint32_t* pnUserLen) {
    CStoreLockGuard guard(m_lock, "UserDeviceString");
    const CUserDeviceEntry* pUser = m_db->users.Find(nUserDevice >> 16);
    const CUserDeviceEntry* pDevice = m_db->devices.Find(nUserDevice & 0xFFFF);
    const std::string sUser = pUser ? pUser->sName : sFormatC("%d NotValid", nUserDevice >> 16);
    const std::string sDevice = pDevice ? pDevice->sName : sFormatC("%d NotValid", nUserDevice & 0xFFFF);
    if (pnUserLen) *pnUserLen = strlenUTF8(sUser.c_str());
    return ExternCopy(sUser + sDevice);
}

std::string CMainDatabase::sHistoryDeviceName(uint32_t nCreator) const {
    const CUserDeviceEntry* pDevice = m_db->devices.Find(nCreator & 0xFFFF);
    return pDevice ? pDevice->sName : sFormatC("%d NotValid", nCreator & 0xFFFF);
}

uint32_t CMainDatabase::InQueueAdd() {
    CStoreLockGuard guard(m_lock, "InQueueAdd");
    Tracer().Write(21, "CMainDatabase::InQueueAdd");
    // The entry is stamped with the current user device and time, and the history records it. Both
    // are taken back if the save fails, and the caller then gets key 0.
    const uint32_t nKey = m_db->inQueue.Add(m_nAktUserDevice, nNow(), m_history).AccessKey;
    if (!Save()) {
        m_db->inQueue.TakeBackLast();
        m_history.TakeBackLast();
        return 0;
    }
    Tracer().Write(21, "CMainDatabase::InQueueAdd %d Entries", m_db->inQueue.GetSize());
    return nKey;
}

char* CMainDatabase::InQueueGet(uint32_t nPosition, ReturnInQueueRow* pRow) {
    CStoreLockGuard guard(m_lock, "InQueueGet");
    Tracer().Write(21, "CMainDatabase::InQueueGet Entry %d ", nPosition);
    const CInQueueEntry* pEntry = m_db->inQueue.GetAt(nPosition);
    // With pRow given it is cleared first, so an unknown position yields a zeroed row and nullptr.
    if (pRow == nullptr) return nullptr;
    *pRow = ReturnInQueueRow{};
    if (pEntry == nullptr) return nullptr;
    uint32_t nUserLen = 0;
    char* szCreator = UserDeviceString(pEntry->Creator, &nUserLen);
    *pRow = ReturnInQueueRow{pEntry->AccessKey, pEntry->Added, pEntry->Opened, pEntry->Retry,
                             static_cast<int32_t>(nUserLen)};
    return szCreator;
}

// The empty text for an unknown key or a failed save is allocated like every text result, so
// the host can free every result alike.
char* CMainDatabase::InQueueOpen(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "InQueueOpen");
    Tracer().Write(21, "CMainDatabase::InQueueOpen Entry %d ", nKey);
    CInQueueEntry* pEntry = m_db->inQueue.Find(nKey);
    if (pEntry == nullptr) {
        Tracer().Write(1, "CInQueue::Open AccessKey: %d not Found", nKey);
        return ExternCopy("");
    }
    // The old open time goes into history column 2 next to the new one.
    const uint32_t nOld = pEntry->Opened;
    pEntry->Opened = nNow();
    m_history.New(CHistoryEntryData::Queue, CHistoryEntryData::Update, nKey, 0);
    m_history.m_AktHistroyEntry.AddTabColumn(2, pEntry->Opened, nOld, CHistoryChangeEntryCol::eTime);
    // Key and creator are written in hex. For example, key 26 and creator 0x10003 give
    // "1A_10003.DAT".
    const std::string sName = sFormatC("%X_%X.DAT", nKey, pEntry->Creator);
    if (!Save()) return ExternCopy("");
    return ExternCopy(sName);
}

bool CMainDatabase::InQueueSetRetry(uint32_t nKey, uint32_t nRetry) {
    CStoreLockGuard guard(m_lock, "InQueueSetRetry");
    Tracer().Write(21, "CMainDatabase::InQueueSetRetry Entry %d ", nKey);
    CInQueueEntry* pEntry = m_db->inQueue.Find(nKey);
    if (pEntry == nullptr) return false;
    const uint32_t nOld = pEntry->Retry;
    pEntry->Retry = nRetry;
    m_history.New(CHistoryEntryData::Queue, CHistoryEntryData::Update, nKey, 0);
    // History column 3 records the new and old retry count.
    m_history.m_AktHistroyEntry.AddTabColumn(3, nRetry, nOld, CHistoryChangeEntryCol::eTime);
    return Save();
}

bool CMainDatabase::InQueueRemove(uint32_t nKey, uint32_t nDocKey) {
    CStoreLockGuard guard(m_lock, "InQueueRemove");
    CInQueue& queue = m_db->inQueue;
    // A position of 0 means the key is not queued. The copy taken next lets a failed save put the
    // entry back at the same position.
    const int nPosition = queue.nPosition(nKey);
    if (nPosition == 0) return false;
    const CInQueueEntry entry = *queue.Find(nKey);
    // The receipt goes first: a queue entry never leaves without its receipt on disk.
    CSerializer receipt(sPath(kQueueFolder, sFormatC("%X_%X.REO", nKey, entry.Creator)).c_str(), true, pEnv());
    // The receipt named "<key>_<creator>.REO" holds the document key. If opening or writing it
    // fails, the write is aborted and Abort's result is returned.
    if (!receipt.OpenWrite(4) || !receipt.Write(nDocKey)) return SetLastError(receipt), receipt.Abort();
    if (!receipt.Close()) {
        SetLastError(receipt);
        return SetLastError(eFailed, "Remove Close failed");
    }
    m_history.New(CHistoryEntryData::Queue, CHistoryEntryData::Remove, nKey, 0);
    queue.Erase(nKey);
    // A failed save reinserts the entry and drops the history record, so memory matches the file
    // on disk again.
    if (!Save()) {
        queue.Insert(static_cast<uint32_t>(nPosition), entry);
        m_history.TakeBackLast();
        return false;
    }
    Tracer().Write(21, "CMainDatabase::InQueueRemove retunred true. Entries %d", queue.GetSize());
    return true;
}

bool CMainDatabase::AktivateUpload(uint32_t nNewSyncMode, uint32_t nAktSyncMode) {
    CStoreLockGuard guard(m_lock, "AktivateUpload");
    // Only a switch between zero and non-zero sync mode changes anything. Two non-zero modes count
    // as no change.
    if ((nNewSyncMode == 0) == (nAktSyncMode == 0)) {
        Tracer().Write(21, "AktivateUpload AktSyncMode:%d, NewSyncMode:%d nichts zu tun", nAktSyncMode, nNewSyncMode);
        return true;
    }
    CDocSyncState& s = m_SyncState;
    if (nNewSyncMode != 0) {
        // Activating marks every row up to now as pending. For example, with Akt 4 and 10 rows,
        // Status then reports 6 to upload. Deactivating sets Last to Akt, which leaves nothing
        // pending.
        s.LastDocToUpload = static_cast<uint32_t>(m_db->rows.size());
        Tracer().Write(41, "CDocSyncState::AktivateUpload aktivieren SyncMode:%d, nAktDocToUpload:%d, nLastDocToUpload:%d",
                       nNewSyncMode, s.AktDocToUpload, s.LastDocToUpload);
    } else {
        s.LastDocToUpload = s.AktDocToUpload;
        Tracer().Write(41,
                       "CDocSyncState::AktivateUpload deaktivieren SyncMode:%d, nAktDocToUpload:%d, nLastDocToUpload:%d",
                       nNewSyncMode, s.AktDocToUpload, s.LastDocToUpload);
    }
    // A failed update is passed to SetLastError, and its result becomes the return value.
    return s.Update(0, nNow()) || SetLastError(s);
}

bool CMainDatabase::MoveToUpload(const std::string& sFrom, const std::string& sTo) {
    const uint32_t nLast = m_SyncState.LastDocToUpload;
    // With DokumenteLocalApp set, the document is copied and stays in the document folder.
    // Otherwise it is renamed and leaves that folder.
    if (Config().m_Configdata.DokumenteLocalApp) {
        CSerializer copier(nullptr, false, pEnv());
        if (!copier.CopyFile(sFrom.c_str(), sTo.c_str(), true)) {
            SetLastError(copier);
            return SetLastError(eFailed, "NextAccessKeyToUpLoad Copy %s-> %s failed, LastDocToUpload:%d", sFrom.c_str(),
                                sTo.c_str(), nLast);
        }
        Tracer().Write(41, "NextAccessKeyToUpLoad copy %s-> %s OK, LastDocToUpload:%d", sFrom.c_str(), sTo.c_str(), nLast);
        return true;
    }
    const EnvErrno nErr = pEnv()->RenameFile(sFrom, sTo);
    if (nErr != kEnvOk)
        return SetLastError(eFailed, "NextAccessKeyToUpLoad rename %s-> %s failed errno:%d, LastDocToUpload:%d",
                            sFrom.c_str(), sTo.c_str(), nErr, nLast);
    Tracer().Write(41, "NextAccessKeyToUpLoad rename %s-> %s OK, LastDocToUpload:%d", sFrom.c_str(), sTo.c_str(), nLast);
    return true;
}

// Looks for the next row to upload, from key AktDocToUpload+1 up to LastDocToUpload. Rows
// GetDocFilename refuses are traced as deleted and skipped. The first movable document goes to the
// upload folder, the cursor advances and is saved, and the upload path is returned. On an error
// the cursor stays on that row, so the next call retries it.
char* CMainDatabase::NextDocToUpLoad() {
    CStoreLockGuard guard(m_lock, "NextDocToUpLoad");
    CDocSyncState& s = m_SyncState;
    const uint32_t nStart = s.AktDocToUpload;
    while (s.AktDocToUpload < s.LastDocToUpload) {
        const uint32_t nRows = static_cast<uint32_t>(m_db->rows.size());
        // The end mark can exceed the row count. Walking stops there with an error instead of
        // reading past the rows.
        if (s.AktDocToUpload >= nRows) {
            SetLastError(eInvalidData, "GetDocFilename AccessKey:%d ungueltig. Anz:%d", s.AktDocToUpload + 1, nRows);
            break;
        }
        char szName[64];
        bool bDeleted = false;
        if (!GetDocFilename(s.AktDocToUpload + 1, szName, sizeof szName, bDeleted)) {
            Tracer().Write(41, "NextAccessKeyToUpLoad %d gel\xC3\xB6scht", s.AktDocToUpload + 1);
            s.AktDocToUpload++;
            continue;
        }
        if (!CreateDir(kUploadFolder)) break;
        const std::string sTo = sPath(kUploadFolder, szName);
        if (!MoveToUpload(sPath(kDocumentFolder, szName), sTo)) break;
        s.AktDocToUpload++;
        if (!s.Update(0, nNow())) SetLastError(s);
        return ExternCopy(sTo);
    }
    // Deleted rows passed on the way stay passed.
    if (s.AktDocToUpload != nStart && !s.Update(0, nNow())) SetLastError(s);
    return nullptr;
}

char* CMainDatabase::GetNextDocToLoad(uint32_t* pnKey) {
    CStoreLockGuard guard(m_lock, "GetNextDocToLoad");
    CDocSyncState& s = m_SyncState;
    while (true) {
        // AktDocToLoad is the next key and LastDocToLoad is inclusive. Once past the end, or with
        // a cursor of 0, *pnKey is set to 0 and the result is nullptr.
        const uint32_t nKey = s.LastDocToLoad < s.AktDocToLoad ? 0 : s.AktDocToLoad;
        if (pnKey) *pnKey = nKey;
        if (nKey == 0) return nullptr;
        Tracer().Write(100, "GetNextDocToLoad pAccessKey:%d", nKey);
        const std::string sStamp = m_sBasePath + sFormatC("%s/StampImage_%d.dat", kStampFolder, nKey);
        // An existing stamp image marks the document as loaded, so it is skipped. Skips here only
        // move the cursor in memory. DocToLoadLoaded is what saves it.
        if (pEnv()->FileExists(sStamp)) {
            Tracer().Write(100, "GetNextDocToLoad Stamp vorhanden. %s", sStamp.c_str());
            s.AktDocToLoad++;
            continue;
        }
        if (nKey > m_db->rows.size()) {
            SetLastError(eInvalidData, "GetDocFilename AccessKey:%d ung\xFCltig. Anz:%d", nKey,
                         static_cast<int>(m_db->rows.size()));
            return nullptr;
        }
        char szName[64];
        bool bDeleted = false;
        if (!GetDocFilename(nKey, szName, sizeof szName, bDeleted)) {
            Tracer().Write(100, "GetNextDocToLoad Dokument:%d gel\xC3\xB6scht", nKey);
            s.AktDocToLoad++;
            continue;
        }
        Tracer().Write(100, "GetNextDocToLoad GetDocFilename. %s", szName);
        return ExternCopy(szName);
    }
}

bool CMainDatabase::DocToLoadLoaded(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "DocToLoadLoaded");
    CDocSyncState& s = m_SyncState;
    // Only the key GetNextDocToLoad would hand out now is accepted, so confirmations must come in
    // order.
    if (nKey != s.AktDocToLoad) {
        Tracer().Write(21, "CMainDatabase::DocToLoadLoaded unerwarteter AccessKey:%d, Erwartet:%d", nKey, s.AktDocToLoad);
        return false;
    }
    s.AktDocToLoad = nKey + 1;
    return s.Update(0, nNow()) || SetLastError(s);
}

bool CMainDatabase::SetCloudUpload(const char* szFileId, const char* szRevision, uint32_t nTime, uint32_t nProvider) {
    CStoreLockGuard guard(m_lock, "SetCloudUpload");
    CDBHeader& h = m_db->header;
    const CDBHeader before = h;
    h.m_sCloudFileId = std::string(szFileId ? szFileId : "");
    h.m_sCloudRevision = std::string(szRevision ? szRevision : "");
    h.m_nCloudProvider = nProvider;
    h.m_nLastUpdateCloud = nTime;
    // A zero time clears the upload mark. Any other time marks the current sequence as the
    // uploaded one.
    h.m_nSequenzUpdateCloud = nTime != 0 ? h.m_nAktSequenz : 0;
    // The save that records the upload raises the sequence again.
    h.m_nAktSequenz--;
    Tracer().Write(21,
                   "CMainDatabase::SetCloudUpload FileId:%s, Rev:%s, nAktSequenz:%d, SequenzUpdateCloud:%d, "
                   "LastUpdateCloud:%s, prodvider:%d",
                   h.m_sCloudFileId->c_str(), h.m_sCloudRevision->c_str(), h.m_nAktSequenz, h.m_nSequenzUpdateCloud,
                   TimeToString(nTime).c_str(), nProvider);
    if (Save()) return true;
    m_db->header = before;
    return false;
}

char* CMainDatabase::GetCloudUpload(uint32_t* pnFileIdLen, uint32_t* pnLastUpdate, uint32_t* pnProvider,
                                    uint32_t* pnSaves) {
    CStoreLockGuard guard(m_lock, "GetCloudUpload");
    const CDBHeader& h = m_db->header;
    const std::string sFileId = h.m_sCloudFileId.value_or(""), sRevision = h.m_sCloudRevision.value_or("");
    if (pnFileIdLen) *pnFileIdLen = static_cast<uint32_t>(sFileId.size());
    if (pnLastUpdate) *pnLastUpdate = h.m_nLastUpdateCloud;
    if (pnProvider) *pnProvider = h.m_nCloudProvider;
    // This is the number of saves since the recorded upload.
    if (pnSaves) *pnSaves = h.m_nAktSequenz - h.m_nSequenzUpdateCloud;
    Tracer().Write(21,
                   "CMainDatabase::GetCloudUpload FileId:%s, Rev:%s, nAktSequenz:%d, SequenzUpdateCloud:%d, "
                   "LastUpdateCloud:%s",
                   sFileId.c_str(), sRevision.c_str(), h.m_nAktSequenz, h.m_nSequenzUpdateCloud,
                   TimeToString(h.m_nLastUpdateCloud).c_str());
    // File id and revision come back joined, and *pnFileIdLen gives the byte length of the id part
    // so the host can split them.
    return ExternCopy(sFileId + sRevision);
}

bool CMainDatabase::LoadIdent() {
    // The ident is loaded once for each base path and loaded again after the path changes. An
    // empty base path never counts as loaded.
    if (m_sIdentBase == m_sBasePath && !m_sIdentBase.empty()) return true;
    if (!m_Ident.Load(m_sBasePath.c_str())) return SetLastError(static_cast<CErrorHandler&>(m_Ident));
    m_sIdentBase = m_sBasePath;
    return true;
}

char* CMainDatabase::GetAnonymousIdent() {
    CStoreLockGuard guard(m_lock, "GetAnonymousIdent");
    if (!LoadIdent()) return nullptr;
    const std::string sIdent = m_Ident.GetAnonymousIdent();
    // An empty ident counts as a failure and takes the ident's own error.
    if (sIdent.empty()) return SetLastError(static_cast<CErrorHandler&>(m_Ident)), nullptr;
    return ExternCopy(sIdent);
}

char* CMainDatabase::GetUniqueKey(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "GetUniqueKey");
    return LoadIdent() ? ExternCopy(m_Ident.GetUniqueKey(nKey)) : nullptr;
}

int32_t CMainDatabase::GetAccessKeyFromUniqueKey(const char* szText) {
    CStoreLockGuard guard(m_lock, "GetAccessKeyFromUniqueKey");
    // When the ident cannot be loaded, the call returns kNotAKey instead of a key.
    return LoadIdent() ? m_Ident.GetAccessKeyFromUniqueKey(szText) : CInstallationIdent::kNotAKey;
}

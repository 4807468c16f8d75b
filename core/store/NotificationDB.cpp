/*
 * Keeps one notification per document key (title, message and a value) and saves the whole store
 * to one file after every change. Rows point by index into two text lists. A deleted row is zeroed
 * and reused by the next add. Every public call takes m_lock. Key 0 means the current document,
 * found through the callback from SetCurrentDocumentKey.
 */
#include "core/store/NotificationDB.h"

#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

namespace {

constexpr char kNotificationSignature[] = "NotificationSignature1";
// The size leaves out the terminating NUL; this many bytes are written after the rows and compared
// on load.
constexpr uint32_t kNotificationSignatureSize = sizeof kNotificationSignature - 1;

// The lists refuse a text that is empty after trimming.
bool IsBlankText(const char* szText) {
    // A null text counts as blank, and only spaces are skipped, so a tab alone is not blank.
    if (szText == nullptr) return true;
    while (*szText == ' ') ++szText;
    return *szText == '\0';
}

}  // namespace

CNotificationDB::CNotificationDB(CEnv* pEnv) : CSerializer(nullptr, true, pEnv) {
    SetClassName("CNotificationDB");
    m_bBackup = 1;
}

CNotificationDB& NotificationDB() {
    static CNotificationDB* pDB = new CNotificationDB();  // never destroyed: the host may call during exit
    return *pDB;
}

void CNotificationDB::SetBasePath(const char* szDataPath, const char* szDeviceName, const char* szUserName) {
    CStoreLockGuard guard(m_lock, "SetBasePath");
    m_sDataPath = szDataPath ? szDataPath : "";
    m_sDeviceName = szDeviceName ? szDeviceName : "";
    m_sUserName = szUserName ? szUserName : "";
    // Null arguments become empty strings; the device and user names go into the header on each
    // save.
    SetFilePath((m_sDataPath + "/database/NotificationDB.dat").c_str());
    Tracer().Write(21, "CNotificationDB::SetBasePath %s", m_sDataPath.c_str());
}

void CNotificationDB::SetCurrentDocumentKey(std::function<uint32_t()> fnCurrentKey) {
    CStoreLockGuard guard(m_lock, "SetCurrentDocumentKey");
    m_fnCurrentKey = std::move(fnCurrentKey);
}

bool CNotificationDB::LockDB(const char* szHolder) {
    m_lock.Lock(szHolder);
    // Always returns true; the holder name is passed on to the lock.
    return true;
}

bool CNotificationDB::UnLockDB(const char* szHolder) {
    m_lock.UnLock(szHolder);
    return true;
}

// Clears memory only; the file is not touched.
void CNotificationDB::Empty() {
    m_rows.clear();
    m_Titles.Free();
    m_Messages.Free();
}

bool CNotificationDB::Create() {
    CStoreLockGuard guard(m_lock, "Create");
    Empty();
    m_header.m_bChanged = true;
    m_header.Create();
    // Writes a fresh header and empty tables, then loads them back, so success means the new file
    // also reads.
    return Save() && Load(nullptr);
}

uint32_t CNotificationDB::ResolveKey(uint32_t nKey, const char* szCaller) {
    // A non-zero key is used as given. Key 0 asks the callback, and a missing callback or a 0 from
    // it fails with eNotFound.
    if (nKey != 0) return nKey;
    nKey = m_fnCurrentKey ? m_fnCurrentKey() : 0;
    if (nKey == 0) {
        SetLastError(eNotFound, "%s keine AccessKey und kein aktives Dokument", szCaller);
        return 0;
    }
    Tracer().Write(41, "%s Aktives Dokument AccessKey:%u", szCaller, nKey);
    return nKey;
}

// Linear search over all rows. Find(0) returns a free slot left by DeleteNotification.
CNotificationDB::SRow* CNotificationDB::Find(uint32_t nKey) {
    for (SRow& row : m_rows)
        if (row.nKey == nKey) return &row;
    return nullptr;
}

uint32_t CNotificationDB::WriteNotification(uint32_t nKey, const char* szTitle, const char* szMessage,
                                            uint32_t nValue) {
    CStoreLockGuard guard(m_lock, "WriteNotification");
    nKey = ResolveKey(nKey, "WriteNotification");
    if (nKey == 0) return 0;
    SRow* pRow = Find(nKey);
    // Checked before anything changes, so a refused write leaves the row and lists as they were.
    if (IsBlankText(szTitle) || IsBlankText(szMessage)) {
        if (pRow) SetLastError(eInvalidData, "WriteNotification UpdateRow %u fehlgeschlagen", nKey);
        else SetLastError(eInvalidData, "WriteNotification AddRow fehlgeschlagen");
        return 0;
    }
    if (pRow) {
        bool bChanged = false;
        // On an existing row the value and both texts are replaced; the lists return the text
        // indexes that the row keeps.
        pRow->nValue = nValue;
        // Column 0: a notification is no change of the main database's history.
        pRow->nTitle = static_cast<uint32_t>(
            m_Titles.UpdateTextEntry(static_cast<int>(pRow->nTitle), szTitle, nKey, bChanged, 0, nullptr));
        pRow->nMessage = static_cast<uint32_t>(
            m_Messages.UpdateTextEntry(static_cast<int>(pRow->nMessage), szMessage, nKey, bChanged, 0, nullptr));
    } else {
        SRow row{nKey, nValue, static_cast<uint32_t>(m_Titles.AddText(szTitle, nKey)),
                 static_cast<uint32_t>(m_Messages.AddText(szMessage, nKey))};
        // A zeroed slot is reused, so delete-and-add cycles do not grow the row table.
        SRow* pFree = Find(0);
        if (pFree) *pFree = row;
        else m_rows.push_back(row);
    }
    // A failed save returns 0, but the change stays in memory.
    if (!Save()) {
        SetLastError(eFailed, "WriteNotification Save %u fehlgeschlagen", nKey);
        return 0;
    }
    return nKey;
}

// Returns title and message joined in one buffer from ExternDataAlloc; nTitleLen tells the caller
// where the title ends. Missing texts count as empty.
char* CNotificationDB::Result(const SRow& row, ReturnNotification& out) {
    const char* szTitle = m_Titles.GetText(row.nTitle);
    const char* szMessage = m_Messages.GetText(row.nMessage);
    const std::string sText = std::string(szTitle ? szTitle : "") + (szMessage ? szMessage : "");
    char* pResult = static_cast<char*>(ExternDataAlloc(sText.size() + 1));
    if (pResult == nullptr) {
        // On a failed allocation, kNone in nAccessKey marks that there is no result.
        out.nAccessKey = kNone;
        return nullptr;
    }
    std::memcpy(pResult, sText.c_str(), sText.size() + 1);
    CReturnTextGenerator counter(false);
    out.nAccessKey = row.nKey;
    out.nValue = row.nValue;
    out.nTitleLen = counter.AddTextSize(szTitle);
    return pResult;
}

char* CNotificationDB::GetNotification(uint32_t nKey, ReturnNotification& out) {
    CStoreLockGuard guard(m_lock, "GetNotification");
    // Reset first, so a miss reports kNone with zero value and length.
    out = {kNone, 0, 0};
    nKey = ResolveKey(nKey, "GetNotification");
    if (nKey == 0) return nullptr;
    const SRow* pRow = Find(nKey);
    return pRow ? Result(*pRow, out) : nullptr;
}

char* CNotificationDB::FetchNotification(uint32_t& nPosition, ReturnNotification& out) {
    CStoreLockGuard guard(m_lock, "FetchNotification");
    out = {kNone, 0, 0};
    // nPosition is the caller's cursor; it moves past each row read, free rows are skipped, and at
    // the end the call returns null with nPosition equal to the row count.
    while (nPosition < m_rows.size()) {
        const SRow& row = m_rows[nPosition++];
        if (row.nKey != 0) return Result(row, out);
    }
    return nullptr;
}

bool CNotificationDB::DeleteNotification(uint32_t nKey) {
    CStoreLockGuard guard(m_lock, "DeleteNotification");
    nKey = ResolveKey(nKey, "DeleteNotification");
    if (nKey == 0) return false;
    SRow* pRow = Find(nKey);
    // A missing notification is no error; it is only traced.
    if (pRow == nullptr) {
        Tracer().Write(41, "DeleteNotification keine Notification f\xC3\xBCr AccessKey:%u vorhanden", nKey);
        return true;
    }
    *pRow = SRow{};
    m_Titles.RemoveAllKeyEntrys(nKey);
    m_Messages.RemoveAllKeyEntrys(nKey);
    if (!Save()) return SetLastError(eFailed, "DeleteNotification Save %u fehlgeschlagen", nKey);
    return true;
}

bool CNotificationDB::WriteContent() {
    // File order: header, row count, row bytes, signature, title list, message list. ReadContent
    // reads them back in exactly this order.
    if (!m_header.Save(*this, m_sDeviceName.c_str(), m_sUserName.c_str(), kVersion, NowGWT(pEnv()))) return false;
    std::vector<uint8_t> rows(m_rows.size() * kRowSize);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        uint8_t* p = rows.data() + i * kRowSize;
        // Each row is four little-endian uint32 values at offsets 0, 4, 8 and 12: key, value,
        // title and message index.
        StoreLE32(m_rows[i].nKey, p);
        StoreLE32(m_rows[i].nValue, p + 4);
        StoreLE32(m_rows[i].nTitle, p + 8);
        StoreLE32(m_rows[i].nMessage, p + 12);
    }
    return Write(static_cast<uint32_t>(m_rows.size())) &&
           (rows.empty() || Write(rows.data(), static_cast<uint32_t>(rows.size()))) &&
           Write(kNotificationSignature, kNotificationSignatureSize) && m_Titles.Save(*this) && m_Messages.Save(*this);
}

bool CNotificationDB::Save() {
    CStoreLockGuard guard(m_lock, "Save");
    // Restored on each failure path, so a later save starts again from the header the file has.
    const CDBHeader before = m_header;  // a failed save leaves the header as the file has it
    if (!OpenWrite(0) || !WriteContent()) {
        m_header = before;
        return Abort();
    }
    if (!Close()) {
        m_header = before;
        return SetLastError(eFailed, "Save Close failed");
    }
    return true;
}

bool CNotificationDB::ReadContent() {
    // A header failure keeps an eInvalidData error as it was set and reports any other as eFailed.
    if (!m_header.Load(*this)) return nLastError() == eInvalidData ? false : SetLastError(eFailed, "Load CDBHeader::Load failed ");
    if (m_header.m_nVersion > kVersion)
        return SetLastError(eVersionTooNew, "Load DBVserion:%u invalid MaxSuportet Version:%u", m_header.m_nVersion,
                            kVersion);
    uint32_t nRows = 0;
    if (!Read(&nRows)) return SetLastError(eFailed, "Load Read Anz failed");
    Tracer().Write(21,
                   "LoadNotificationDB Version:%u, Rows:%u, Geraet:%s, User:%s, AktSequenz:%u, LastUpdate:%s, "
                   "SequenzUpdateCloud:%u, LastUpdateCloud:%s",
                   m_header.m_nVersion, nRows, m_header.m_sGeraet.value_or("").c_str(),
                   m_header.m_sUser.value_or("").c_str(), m_header.m_nAktSequenz,
                   TimeToString(m_header.m_nLastUpdate).c_str(), m_header.m_nSequenzUpdateCloud,
                   TimeToString(m_header.m_nLastUpdateCloud).c_str());
    // Multiplied in 64 bits and checked against the bytes left, so a huge count cannot overflow or
    // allocate before failing. For example, 0x10000000 rows of 16 bytes exceed 32 bits.
    if (uint64_t{nRows} * kRowSize > nBytesLeft())
        return SetLastError(eInvalidData, "Load Rows:%u > %llu bytes left", nRows,
                            static_cast<unsigned long long>(nBytesLeft()));
    std::vector<uint8_t> rows(size_t{nRows} * kRowSize);
    // With zero rows the read is skipped, since no row bytes were written.
    if (nRows && !Read(rows.data(), rows.size())) return SetLastError(eFailed, "Load Read failed");
    char signature[kNotificationSignatureSize] = {};
    if (!Read(signature, kNotificationSignatureSize)) return SetLastError(eFailed, "Read Signature failed");
    if (std::memcmp(signature, kNotificationSignature, kNotificationSignatureSize) != 0) return SetLastError(eFailed, "Signature ungueltig");
    if (!m_Titles.Load(*this)) return SetLastError(eFailed, "Load Title failed");
    if (!m_Messages.Load(*this)) return SetLastError(eFailed, "Load Messages failed");
    // Rows are built only after every read and the signature check have passed.
    for (uint32_t i = 0; i < nRows; ++i) {
        const uint8_t* p = rows.data() + size_t{i} * kRowSize;
        m_rows.push_back(SRow{LoadLE32(p), LoadLE32(p + 4), LoadLE32(p + 8), LoadLE32(p + 12)});
    }
    return true;
}

bool CNotificationDB::Load(const char* szUser) {
    CStoreLockGuard guard(m_lock, "Load");
    // Emptied first, so a load never mixes with earlier content.
    Empty();
    // A null user keeps the current user name.
    if (szUser) m_sUserName = szUser;
    if (!OpenRead()) {
        const uint32_t nCode = nLastError();
        // Open failures other than these three are reported as eInvalidData.
        if (nCode != eFailed && nCode != eException && nCode != ePasswordRule)
            SetLastError(eInvalidData, "Load CNotificationDB OpenReadEncrypted");
        Abort();
        return false;
    }
    if (!ReadContent()) {
        // The read error is kept aside, since Empty and Abort run before it is returned.
        const CErrorHandler failure = *this;
        Empty();
        Abort();
        return SetLastError(failure);
    }
    // A failed close returns false with the rows already loaded in memory.
    if (!Close()) return SetLastError(eFailed, "Load Database Close failed");
    Tracer().Write(21, "LoadNotificationDB OK %zu Rows, %u ListTitle, %u ListMessage", m_rows.size(),
                   m_Titles.GetSize(), m_Messages.GetSize());
    return true;
}

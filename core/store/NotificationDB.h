// CNotificationDB: at most one notification (title, message, value) per stored document.
//
// "<data folder>/database/NotificationDB.dat", a raw file (no container), written through the
// safe save with the previous file kept as ".bak"; little-endian: CDBHeader (version 10001,
// stamped with device and user), u32 row count N, N 16-byte rows (u32 document key, 0 = free;
// u32 value; u32 title index; u32 message index), the 22 bytes "NotificationSignature1", the title
// list and the message list (CTextList's stored form; their entries carry the document keys).
// Every change is saved at once. Key 0 in Write, Get and Delete means the document open in the
// image engine. One global instance, NotificationDB(); every operation takes the store's lock,
// so the host may call from several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/Serializer.h"
#include "core/foundation/VelunoraRecords.h"  // ReturnNotification
#include "core/store/DBHeader.h"
#include "core/store/StoreLock.h"
#include "core/store/TextList.h"


class CNotificationDB : public CSerializer {
public:
    static constexpr uint32_t kVersion = 10001;
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    // pEnv (null: the real one) must outlive the object.
    explicit CNotificationDB(CEnv* pEnv = nullptr);

    void SetBasePath(const char* szDataPath, const char* szDeviceName, const char* szUserName);
    // The key of the document open in the image engine (0 when none); unset: none.
    void SetCurrentDocumentKey(std::function<uint32_t()> fnCurrentKey);
    // Empties the store, saves and loads it again.
    bool Create();
    // szUser, when set, replaces the user name. On failure the store is empty.
    bool Load(const char* szUser);
    bool Save();

    // Stores the notification of the key; the key, or 0 (nothing changed, nothing saved) when the
    // title or message is empty or the key cannot be determined.
    uint32_t WriteNotification(uint32_t nKey, const char* szTitle, const char* szMessage, uint32_t nValue);
    // Title followed by message (ExternDataAlloc; the caller frees it), or null.
    char* GetNotification(uint32_t nKey, ReturnNotification& out);
    // The next stored notification from row *pnPosition on; null after the last.
    char* FetchNotification(uint32_t& nPosition, ReturnNotification& out);
    bool DeleteNotification(uint32_t nKey);

    bool LockDB(const char* szHolder);
    bool UnLockDB(const char* szHolder);

    uint32_t nRows() const { return static_cast<uint32_t>(m_rows.size()); }

private:
    struct SRow {
        uint32_t nKey = 0;
        uint32_t nValue = 0;
        uint32_t nTitle = 0;
        uint32_t nMessage = 0;
    };
    static constexpr uint32_t kRowSize = 16;

    void Empty();
    bool WriteContent();
    bool ReadContent();
    // Key 0 becomes the current document's key; 0 when there is none (error 4 with szCaller).
    uint32_t ResolveKey(uint32_t nKey, const char* szCaller);
    char* Result(const SRow& row, ReturnNotification& out);
    SRow* Find(uint32_t nKey);

    CStoreLock m_lock{"LockDB"};
    std::string m_sDataPath;
    std::string m_sDeviceName;
    std::string m_sUserName;
    std::function<uint32_t()> m_fnCurrentKey;
    CDBHeader m_header;
    std::vector<SRow> m_rows;
    CTextList m_Titles;
    CTextList m_Messages;
};

CNotificationDB& NotificationDB();

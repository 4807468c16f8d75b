/*
 * Collects the OCR words of one page into a page builder and writes them as a page file, with
 * m_mutex serialising the pages. A feeder calls OpenPage, then AddWord for each word, then
 * WriteOCRFile or ClosePageUnwritten. The lock taken by OpenPage is kept in m_lockHeld across
 * those calls, and m_holderThread lets the later calls refuse a thread without an open page.
 * ReReadOCR takes the same lock and sets m_bReReadOCR, so words that arrive while its region hook
 * runs are appended to one text instead.
 */
#include "core/store/VolltextDB.h"

#include <cstdio>
#include <cstring>

#include "core/foundation/Tracer.h"

namespace {

// The original host used fixed 256-byte path buffers; a longer path is refused, not cut.
constexpr size_t kMaxPagePath = 256;

}  // namespace

CVolltextDB::CVolltextDB(CEnv* pEnv) : m_pEnv(pEnv), m_PageBuilder(pEnv) { SetClassName("CVolltextDB"); }

CVolltextDB& VolltextDB() {
    static CVolltextDB* pVolltextDB = new CVolltextDB();  // never destroyed: workers may feed during exit
    return *pVolltextDB;
}

// Null arguments become empty strings; the index path is derived from the data path.
void CVolltextDB::SetBasePath(const char* szDataPath, const char* szDeviceName, const char* szUserName) {
    m_sDataPath = szDataPath ? szDataPath : "";
    m_sDeviceName = szDeviceName ? szDeviceName : "";
    m_sUserName = szUserName ? szUserName : "";
    m_sIndexPath = m_sDataPath + "/database/FulltextDB.dat";
    Tracer().Write(21, "CVolltextDB::SetBasePath %s", m_sDataPath.c_str());
}

void CVolltextDB::SetPageImageHooks(SPageImageHooks hooks) { m_hooks = std::move(hooks); }

// The holder name is read only for the trace; the waiter count brackets the blocking lock.
void CVolltextDB::Lock(const char* szHolder) {
    {
        std::lock_guard<std::mutex> guard(m_holderMutex);
        if (!m_sHolder.empty())
            Tracer().Write(11, "CVolltextDB Lock by %s, wait for:%s", szHolder, m_sHolder.c_str());
    }
    ++m_nPageLockWaiters;
    std::unique_lock<std::mutex> lock(m_mutex);
    --m_nPageLockWaiters;
    Hold(std::move(lock), szHolder);
}

// Moving the lock into the member keeps the mutex held after this call returns, until UnLock.
void CVolltextDB::Hold(std::unique_lock<std::mutex> lock, const char* szHolder) {
    m_lockHeld = std::move(lock);
    m_holderThread = std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(m_holderMutex);
    m_sHolder = szHolder;
}

// No-op when this thread already holds the page; otherwise it tries once without blocking, and
// only then lets fnWait decide how to wait while Lock runs.
void CVolltextDB::TakePageLock(WaitFunction fnWait) {
    if (IsPageOpenOnThisThread())
        return;
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock())
        return Hold(std::move(lock), "ReadPage");
    fnWait([this] { Lock("ReadPage"); });
}

void CVolltextDB::UnLock() {
    {
        std::lock_guard<std::mutex> guard(m_holderMutex);
        m_sHolder.clear();
    }
    // The thread id is reset before the mutex is released, so this thread's AddWord and closers
    // fail from here on.
    m_holderThread = std::thread::id();
    // Empty the shared member while the mutex is still held: the next holder assigns to it as
    // soon as the mutex is free.
    std::unique_lock<std::mutex> lock = std::move(m_lockHeld);
}

// Example: data path "/d", folder "/aktDokuPages" and page 7 give "/d/aktDokuPages/Text_7.dat";
// 255 characters still fit.
bool CVolltextDB::PageFilePath(const char* szFolder, uint32_t nPage, std::string& sPath) {
    char szPath[kMaxPagePath];
    int n = std::snprintf(szPath, sizeof szPath, "%s%s/Text_%u.dat", m_sDataPath.c_str(), szFolder, nPage);
    if (n < 0 || static_cast<size_t>(n) >= sizeof szPath)
        return SetLastError(eTooLong, "CVolltextDB page file path too long: %d bytes", n);
    sPath = szPath;
    return true;
}

bool CVolltextDB::OpenPage(uint32_t nPage, uint16_t nWidth, uint16_t nHeight) {
    // A second open on the feeding thread would wait for itself forever: start the page afresh.
    if (m_holderThread != std::this_thread::get_id())
        Lock("ReadPage");
    Tracer().Write(21, "CVolltextDB::OpenPage nPage:%u, AktAccessKey:%u, nAktPage:%u, bReReadOCR:%d", nPage,
                   AktAccessKey, nAktPage, m_bReReadOCR);
    // Reopening the builder drops any unwritten words of an earlier open on this thread; the page
    // number is cut to 16 bits.
    m_PageBuilder.Open();
    m_PageBuilder.SetPageSet(nWidth, nHeight);
    AktAccessKey = 0;
    nAktPage = static_cast<uint16_t>(nPage);
    return true;
}

bool CVolltextDB::AddWord(const char* szText, uint16_t nLeft, uint16_t nTop, uint16_t nRight, uint16_t nBottom) {
    // In re-read mode the page lock is not checked, and the words are joined by single blanks.
    if (m_bReReadOCR) {
        if (!m_sReReadText.IsEmpty())
            m_sReReadText.Append(" ");
        m_sReReadText.Append(szText);
        return true;
    }
    if (m_holderThread != std::this_thread::get_id())
        return SetLastError(eInvalidState, "CVolltextDB::AddWord no page open");
    const char* szWord = szText ? szText : "";
    if (!m_PageBuilder.AddText(szWord, static_cast<int>(std::strlen(szWord)), nLeft, nTop, nRight, nBottom))
        return SetLastError(m_PageBuilder);
    return true;
}

bool CVolltextDB::WriteOCRFile(uint32_t nPage) {
    if (m_holderThread != std::this_thread::get_id())
        return SetLastError(eInvalidState, "CVolltextDB::WriteOCRFile nPage:%u no page open", nPage);
    // Without the hook, or when it returns true, the page goes to "/scannedPages".
    const char* szFolder = !m_hooks.fnIsEditingScanStack || m_hooks.fnIsEditingScanStack() ? "/scannedPages"
                                                                                              : "/aktDokuPages";
    std::string sPath;
    bool bResult = PageFilePath(szFolder, nPage, sPath);
    if (bResult) {
        Tracer().Write(41, "CVolltextDB::WriteOCRFile %u Woerter %s", m_PageBuilder.nWordCount(), sPath.c_str());
        bResult = m_PageBuilder.WriteOCRFile(sPath.c_str()) || SetLastError(m_PageBuilder);
    }
    // The page is closed and the lock released even when the path or the write fails; the result
    // reports the failure.
    AktAccessKey = 0;
    nAktPage = 0;
    UnLock();
    return bResult;
}

bool CVolltextDB::ClosePageUnwritten() {
    if (m_holderThread != std::this_thread::get_id())
        return SetLastError(eInvalidState, "CVolltextDB::ClosePageUnwritten no page open");
    m_PageBuilder.Open();
    AktAccessKey = 0;
    nAktPage = 0;
    UnLock();
    return true;
}

bool CVolltextDB::ReReadOCR(CString& sText, uint32_t nPage, CRect rect) {
    Lock("ReReadOCR");
    m_sReReadText = "";
    m_bReReadOCR = true;
    m_ReReadRect = rect;
    // A missing hook counts as failure, and sText is then left unchanged.
    bool bResult = m_hooks.fnReadRegion && m_hooks.fnReadRegion(nPage, m_ReReadRect);
    m_bReReadOCR = false;
    if (bResult) {
        sText = m_sReReadText;
        Tracer().Write(21, "CVolltextDB::ReReadOCR nPage:%u, Rect:%d %d %d %d %s", nPage, m_ReReadRect.left,
                       m_ReReadRect.top, m_ReReadRect.right, m_ReReadRect.bottom, sText.c_str());
    } else {
        Tracer().Write(21, "CVolltextDB::ReReadOCR failed nPage:%u, Rect:%d %d %d %d", nPage, m_ReReadRect.left,
                       m_ReReadRect.top, m_ReReadRect.right, m_ReReadRect.bottom);
    }
    UnLock();
    return bResult;
}

bool CVolltextDB::RestoreOCRFile(uint32_t nPage, const uint8_t* pRecord, uint32_t nSize) {
    // Takes no page lock and always writes into "/aktDokuPages".
    if (nSize == 0)
        return SetLastError(eInvalidData, "CVolltextDB::RestoreOCRFile nPage:%u Size 0", nPage);
    // A builder of its own: a page may be fed at the same time.
    COCRTextePageBuilder page(m_pEnv);
    if (!page.LoadDocumentPage(pRecord, nSize))
        return SetLastError(page);
    std::string sPath;
    if (!PageFilePath("/aktDokuPages", nPage, sPath))
        return false;
    Tracer().Write(41, "COCRTextePageBuilder::RestoreOCRFile %s", sPath.c_str());
    return page.WriteOCRFile(sPath.c_str()) || SetLastError(page);
}

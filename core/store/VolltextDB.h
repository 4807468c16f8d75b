// CVolltextDB: the full-text object: the word index of the stored documents (FulltextDB.dat in
// "<data folder>/database", see WordSegment.h for the word table) and the page-text feed: the host's recognised words
// of one page arrive through OpenPage, AddWord and WriteOCRFile and become the page text file
// Text_<n>.dat; ReReadOCR has a page region recognised again through the host. One global
// instance, VolltextDB().
//
// Threads: the host feeds pages from its recognition thread; ReReadOCR runs on an analysis worker
// and the host's recognition callback runs synchronously inside it, so its AddWord calls arrive
// while the re-read holds the lock. OpenPage takes the object's lock and WriteOCRFile releases it
// (both on the feeding thread); ReReadOCR takes and releases it. AddWord takes no lock: it relies
// on the one held by OpenPage or ReReadOCR. The page and document texts (GetText, GetTextDocument)
// take no lock: each call reads with a page builder of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/Rect.h"
#include "core/foundation/String.h"
#include "core/store/DBHeader.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/StoreLock.h"
#include "core/store/WordSegment.h"

class CIntArray;
class CSerializer;

class CEnv;

// What the feed needs of the image engine, which sits above the store and registers these at
// start-up.
struct SPageImageHooks {
    // True while the scan stack is edited (page files in "/scannedPages"), false while a stored
    // document is open (page files in "/aktDokuPages"). Unset: the scan stack.
    std::function<bool()> fnIsEditingScanStack;
    // Cuts the region (widened in place) out of the page image and hands it to the host's
    // recognition, which feeds the words back through AddWord on this thread. Unset: false.
    std::function<bool(uint32_t nPage, CRect& rect)> fnReadRegion;
    // Pages of the stored document open for editing, and the page-text record of one of them
    // (1-based). Unset: no pages.
    std::function<uint32_t()> fnAktDocumentPages;
    // nPage 0 is the current page; the page fetched becomes the current one.
    std::function<bool(uint32_t nPage, std::vector<uint8_t>& record)> fnAktPageText;
    // Pages of the current page set (scan stack or open document) and the current page of the
    // open document. Unset: 0.
    std::function<uint32_t()> fnPages;
    std::function<uint32_t()> fnAktPage;
};

class CVolltextDB : public CErrorHandler {
public:
    // pEnv (null: the real one) must outlive the object.
    explicit CVolltextDB(CEnv* pEnv = nullptr);

    // Keeps the data folder, device and user names; the index lives in
    // "<data folder>/database/FulltextDB.dat".
    void SetBasePath(const char* szDataPath, const char* szDeviceName, const char* szUserName);
    void SetPageImageHooks(SPageImageHooks hooks);

    // Begins a page: takes the lock (waiting while another page is fed or a region re-read) and
    // keeps it until WriteOCRFile. Opening again on the thread that holds the page starts the
    // page afresh. Always true.
    bool OpenPage(uint32_t nPage, uint16_t nWidth, uint16_t nHeight);
    // Adds a word with its box to the open page, or in re-read mode to the re-read text. False
    // (word dropped) for a word over 255 bytes, a full page, or when no page is open (code 8).
    bool AddWord(const char* szText, uint16_t nLeft, uint16_t nTop, uint16_t nRight, uint16_t nBottom);
    // Writes the open page to "<data folder><page folder>/Text_<nPage>.dat" and releases the lock
    // whatever the result. False (code 8) when this thread has no page open.
    bool WriteOCRFile(uint32_t nPage);
    // Drops the open page without writing it and releases the lock (a page whose scan was
    // cancelled). False (code 8) when this thread has no page open.
    bool ClosePageUnwritten();
    // Whether the calling thread has a page open (OpenPage without WriteOCRFile yet).
    bool IsPageOpenOnThisThread() const { return m_holderThread == std::this_thread::get_id(); }
    // Takes the page lock for the OpenPage that follows on this thread (which then takes it no more).
    // When another thread holds it, the wait runs through fnWait, so a caller holding a lock of its own
    // can let go of that while it waits. Nothing when this thread holds it already.
    using WaitFunction = void (*)(const std::function<void()>& fnWait);
    void TakePageLock(WaitFunction fnWait);
    // Threads waiting for the page lock right now (traces and tests).
    int nPageLockWaiters() const { return m_nPageLockWaiters; }
    // Has a page region recognised again through the host; sText gets the words joined by single
    // blanks. False when no region reader is registered or it fails.
    bool ReReadOCR(CString& sText, uint32_t nPage, CRect rect);
    // Writes a stored document's page-text record back as the page's text file in
    // "/aktDokuPages" (page size 0). False for size 0 or an unreadable record.
    bool RestoreOCRFile(uint32_t nPage, const uint8_t* pRecord, uint32_t nSize);

    void SetPageTextRenderer(PageTextRenderer fnRender);

    // --- Page texts in reading order ---
    // Every call reads and renders with a page builder of its own and takes no lock, so a page
    // fed on another thread neither disturbs it nor is disturbed. Texts are malloc'ed; the
    // caller frees them.
    //
    // The text of page nPage of the current page set (its Text_<n>.dat), or for nPage -1 the
    // texts of all pages, "\r\n\r\n" before each page after the first that has text (a page
    // without a file or text adds nothing). Null when the page, or every page, has no text; for
    // -1 without pages, code 4.
    char* GetText(int nPage);
    // The text of the stored document open for editing: for nPage other than -1 its current
    // page; for -1 its pages from 1 on, "\n\n" before each page after the first whose record is
    // not empty. Stops after a page once the text holds nMaxSize bytes or more (0: no limit; text
    // written to pSerializer does not count) or the page number reaches nMaxPages (0: no limit);
    // pnPagesRead gets the last page fetched and pbAllRead whether it was the last one (both may
    // be null). A record of 1 to 7 bytes, or of 8 whose word count is not 0, fails with code 7; a
    // record that cannot be rendered sets code 7 and adds no text. The current page is restored.
    // With pSerializer the text goes there and "" is returned; otherwise the text, null when
    // nothing was added. Null on any failure.
    char* GetTextDocument(int nPage, CSerializer* pSerializer, int nMaxSize, int nMaxPages, int* pnPagesRead,
                          bool* pbAllRead);
    // Renders a page-text record held in memory; null when it cannot be read or rendered.
    char* GetTextDocumentPage(const uint8_t* pRecord, uint32_t nSize);

    // --- The word index ---
    // Starts an empty index and saves it.
    bool Create();
    // Reads FulltextDB.dat (or what an interrupted save left: see the serializer's safe save).
    // A missing file is error 16; damaged content error 1 or 7. On failure no index is in memory.
    bool Load();
    // Writes FulltextDB.dat through the safe save, keeping the previous file as ".bak".
    bool Save();
    // Discards the index in memory.
    void Close();
    // Ends adding a document: empties the page builder and saves.
    bool CloseDoc();
    // Indexes the page text file's words (split into tokens) under the key and appends the page's
    // record, preceded by its size, to the serializer.
    bool AddPage(uint32_t nKey, const char* szPath, CSerializer& serializer);
    // Indexes each word of a page-text record as one entry (not split).
    bool AddPageData(uint32_t nKey, const uint8_t* pRecord, uint32_t nSize);
    // Indexes every page of the stored document open for editing; nWords counts the words.
    bool AddAktDocument(uint32_t nKey, uint32_t& nWords);
    // Removes the key from every word. False when no index is loaded.
    bool Remove(uint32_t nKey);
    // The documents holding every word of szText: the first word with bAndMode (OR widens the
    // keys the caller passes in), every later one in AND mode. False when a word is missing, the
    // text has no word or no index is loaded.
    bool Search(const char* szText, CIntArray& keys, bool bAndMode);
    // The full-text part of an auto-fill search: each search word of the matcher looked up (the
    // last one, while still typed, as a prefix), later words limited to the documents of the
    // earlier ones. Nothing is found without an index. Always true.
    bool SearchAutoFillTextMatcher(CTextMatcher& matcher);
    // Words in the index; 0 without one.
    uint32_t nWords();

    uint32_t AktAccessKey = 0;  // key of the document being indexed
    uint16_t nAktPage = 0;      // page being fed

private:
    void Lock(const char* szHolder);
    void Hold(std::unique_lock<std::mutex> lock, const char* szHolder);
    void UnLock();
    bool PageFilePath(const char* szFolder, uint32_t nPage, std::string& sPath);
    bool IndexReady(const char* szCaller);
    bool AddRecordWords(uint32_t nKey, const COCRTextePageBuilder& page, bool bTokenize);
    char* RenderPage(const COCRTextePageBuilder& page);
    char* GetTextAllPages();
    char* GetTextDocumentPages(CSerializer* pSerializer, int nMaxSize, int nMaxPages, int* pnPagesRead,
                               bool* pbAllRead);

    CEnv* m_pEnv;
    std::string m_sDataPath;
    std::string m_sDeviceName;
    std::string m_sUserName;
    std::string m_sIndexPath;
    SPageImageHooks m_hooks;
    PageTextRenderer m_fnRenderPage;
    COCRTextePageBuilder m_PageBuilder;
    CRect m_ReReadRect;
    bool m_bReReadOCR = false;
    CString m_sReReadText;

    std::mutex m_mutex;                          // serialises the feed and the re-read
    std::unique_lock<std::mutex> m_lockHeld;     // owned from OpenPage/ReReadOCR to their release
    std::mutex m_holderMutex;                    // guards m_sHolder
    std::string m_sHolder;                       // name of the current holder, for traces
    std::atomic<std::thread::id> m_holderThread;  // thread holding m_mutex, default id when none
    std::atomic<int> m_nPageLockWaiters{0};

    CStoreLock m_indexLock{"LockVolltextDB"};  // guards the two below
    std::unique_ptr<CWordSegment> m_pWordSegment;  // null until Create or Load succeeds
    CDBHeader m_header;
};

// The global full-text object; built on first use and never destroyed.
CVolltextDB& VolltextDB();

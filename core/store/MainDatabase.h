// CMainDatabase: the document index of the store: rows, the lists they point into, users and
// devices, the inbound queue, the address block and the change history, all kept in memory and
// written whole to "<base>/database/MainDB.dat" (layout in MainDBFormat.h) by every saving
// operation, through the serializer's safe save with a ".bak" copy. Also keeps the sync state
// "<base>/ClientState.DAT" and the cloud upload state of the header.
//
// One global instance, MainDatabase(); it registers itself as the error publisher, so its last
// error is the core's published one. Its lists report index errors on it.
//
// Threads: one lock (CStoreLock "LockDB") guards the content, the history log and the address
// block. Every public operation takes it; the host may hold it across calls with
// LockDB("App") and then call operations on the same thread. Results that are texts are
// allocated with ExternDataAlloc; the caller frees them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/ErrorPublisher.h"
#include "core/foundation/IntArray.h"
#include "core/foundation/InstallationIdent.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/String.h"
#include "core/store/DocSyncState.h"
#include "core/store/History.h"
#include "core/store/MainDBContent.h"
#include "core/store/ReturnDataRow.h"
#include "core/store/StoreLock.h"

class CCrypto;
class CDeviceConfigStorage;
class CMainDatabase;
class CReturnTextGenerator;
class CStoreImageLink;
class CTextMatcher;
class CVolltextDB;
class CXMLAdresse;
struct StatusData;

// The address master's view of its database (MainDatabaseAdress.cpp).
class CMainDatabaseAdressOwner : public CAdressStammOwner {
public:
    explicit CMainDatabaseAdressOwner(CMainDatabase& db) : m_db(db) {}
    CHistory& AdressHistory() override;
    uint32_t nAdressCreator() override;
    uint32_t nAdressNow() override;
    uint32_t nAdressSearchLimit() override;
    uint32_t CountRowsAdresse(uint32_t nKey) override;
    bool SaveAdressStamm() override;
    std::string sAdressDataFolder() override;
    CEnv* pAdressEnv() override;

private:
    CMainDatabase& m_db;
};

class CMainDatabase : public CSerializer, public CErrorPublisher, public CHistoryOwner {
public:
    // Null arguments mean the real environment, the global history log and device configuration;
    // given ones must outlive the database.
    explicit CMainDatabase(CEnv* pEnv = nullptr, CHistory* pHistory = nullptr, CDeviceConfigStorage* pConfig = nullptr);
    ~CMainDatabase() override;

    // --- Lifecycle ---
    void SetBasePath(const char* szBasePath, const char* szGeraet, const char* szUser);
    // A new, empty database with the default document types and user and device 1, saved and
    // loaded again.
    bool Create();
    // Reads the file (versions 10000 to 10007; up to 10004 the history is rebuilt and the file
    // saved at once as 10007). szUser, when set, replaces the user name; nPasswordStore 5 means
    // not encrypted, 255 keeps the mode of the crypto object. On failure (error 7 for damaged
    // data, 21 for a version outside 10000..10007, 1 for a block that does not read) the
    // database stays as it was before the call.
    bool Load(const char* szUniqueDevice, const char* szUser, const char* szPassword, uint8_t nPasswordStore);
    // Writes the whole database. False (the previous file stays) when any block or the close fails.
    bool Save();
    // Frees the content; header and names stay.
    void Close();
    bool CreateDir(const char* szSubPath);
    void AddDefaultDokuTypes();
    uint32_t GetNewKey();
    bool LockDB(const char* szHolder);
    bool UnLockDB(const char* szHolder);
    void ReadDBStatistik(uint32_t& nRows, uint32_t& nDeleted, uint32_t& nDokuTypes, uint32_t& nTags, uint32_t& nAdressen);
    void GetDocsPages(uint32_t& nRows, uint32_t& nPages);

    // --- Rows ---
    // Rebuilds the live-row count per document type; error 7 without types or for a bad type.
    bool BuildDocTypeCount();
    // "%X_%X_%X_%X.DAT" (key, owner, 0, revision). False for a deleted row (bDeleted set) or a
    // key outside the rows (error 7, empty buffer).
    bool GetDocFilename(uint32_t nKey, char* szBuffer, size_t nSize, bool& bDeleted);
    char* GetDocFilename(uint32_t nKey);
    // The name the live row takes with its next revision, changed by this user and device: a
    // rebuilt document is written under it before the row takes the revision. Errors as
    // GetDocFilename.
    bool GetNextDocFilename(uint32_t nKey, char* szBuffer, size_t nSize, bool& bDeleted);
    // A readable export name (see ReadableFilename.h) into the buffer of nMaxLen bytes, with the
    // row's date (or the date it was created) in front when bWithDate. Error 7 for a key outside
    // the rows or nMaxLen below 40.
    bool GetReadableDocFilename(uint32_t nKey, char* szBuffer, uint32_t nMaxLen, bool bWithDate);

    // --- Document rows, document types and tags (history entries as the change log needs) ---
    // Every refusal reports on this object's last error and changes nothing.
    // The new row's key, or 0: error 7 for date or type 0, tag errors 3 and 4, error 1 when the
    // history entry cannot start; a subject empty after trimming gives 0 with "AddRow
    // fehlgeschlagen" traced and no error of its own. Does not save.
    uint32_t AddRow(uint32_t nPartner, uint32_t nDate, uint16_t nDokuTyp, int64_t nBetrag, bool bSteuerRelevant,
                    const char* szBezeichnung, const char* szTags, uint16_t nPages, bool bGezahlt);
    // Error 7 (date, type, key, deleted row), tag errors 3/4, 9 when nothing changed; false with
    // nothing changed also for an empty subject. Otherwise saves: the save's result.
    bool UpdateRow(bool bNewRevision, uint32_t nKey, uint32_t nPartner, uint32_t nDate, uint16_t nDokuTyp,
                   int64_t nBetrag, bool bSteuerRelevant, const char* szBezeichnung, const char* szTags,
                   uint16_t nPages, bool bGezahlt);
    // Flag 2 paid, 3 the further state bit, 4 both as a two-bit state. Makes a new revision,
    // has the image engine store the document under its new name (failure: error 1, row and
    // history as before) and saves. Error 7 (key), 1 (deleted row), 9 (flags unchanged).
    bool UpdateFlags(uint32_t nKey, uint16_t nFlag, uint8_t nValue);
    // New page count and revision after the image engine rebuilt a document; no history entry.
    // Error 7 for a key outside the rows or a deleted row.
    bool UpdateDocOnly(uint32_t nKey, uint16_t nPages);
    // Clears the row (amount: the deleted mark) and its keys in the lists; saves when bSave.
    // Error 7 for a key outside the rows; a row already deleted gives true unchanged.
    bool DeleteRow(uint32_t nKey, bool bSave);
    bool OwnDocument(uint32_t nKey);
    bool IsDocDeleted(uint32_t nKey);
    // Narrows the search's tag result by the tags named in the text; error 3 for a long part.
    bool SearchTagData(const char* szTags);

    // Document types: the new number, the negative number of an existing name (from the host
    // also error 5) or 0 (errors 6, 7, 3, 1, or the save's).
    int AddDokuTyp(const char* szName, bool bFromHost);
    // Number of the named type; 0 for an empty name, -1 when unknown.
    int GetDokuTyp(const char* szName);
    // The name (pointer into the list, valid while the lock is held and the list unchanged) or
    // null; nCount the live rows of the type, -1 above the counted types.
    const char* sGetDokuTyp(uint32_t nNumber, int& nCount);
    bool DokuTypValid(uint32_t nNumber);
    bool UpdateDokuTyp(uint32_t nNumber, const char* szName);
    bool RemoveDokuTyp(uint32_t nNumber);
    // Tags: as the document types (object type Schlagwoerter in the history).
    int AddTag(const char* szName, bool bFromHost);
    int GetTag(const char* szName);
    const char* sGetTag(uint32_t nNumber, int& nCount);
    // All tag names in number order, each followed by ";" (removed tags skipped); caller frees.
    char* sGetTagsList();
    bool UpdateTag(uint32_t nNumber, const char* szName);
    bool RemoveTag(uint32_t nNumber);

    // --- Search and fetch (the result list is newest first; one cursor hands it out) ---
    // The number of keys found, 0 for none, the negative count when MaxResultSet stopped it.
    int Search(uint32_t nFilingFrom, uint32_t nFilingTo, uint32_t nPartner, uint32_t nDateFrom, uint32_t nDateTo,
               uint16_t nDokuTyp, int64_t nBetragFrom, int64_t nBetragTo, uint32_t nFlagValues, uint32_t nFlagsToTest,
               const char* szBezeichnung, const char* szTags, const char* szVolltext);
    int SearchBezeichnung(const char* szWords);
    int FulltextSearch(const char* szWords);
    // The next row of the result: fills *pRow (unwritten bytes zeroed) and gives the text block
    // (caller frees), or null with key 0xFFFFFFFF at the end (error 7 for a bad key in the list).
    char* FetchNext(ReturnDataRow* pRow);
    // Makes the key the only result and fetches it; error 7 for a key outside the rows.
    char* GetRow(uint32_t nKey, ReturnDataRow* pRow);
    // The same for a full key text "1.<key>.<creator>"; error 7 for a text shorter than 3 bytes,
    // without a number at its third byte, or with a key outside the rows.
    char* GetRowFullAccessKey(const char* szFullKey, ReturnDataRow* pRow);
    // "1.%d.%d" (key, creator), caller frees; null with error 7 for a key outside the rows.
    char* GetFullAccessKey(uint32_t nKey);
    // The row itself (valid while the lock is held); false with error 7 for 0 or above the rows.
    bool GetDataRow(uint32_t nKey, CMainData** ppRow);
    // Advances nPosition (start with -1) to the next row of the partner; false at the end.
    bool GetNextRowPartner(int& nPosition, uint32_t nPartner, CMainData** ppRow);
    bool GetBezeichnung(uint32_t nIndex, CString& sText);
    // The combination's tag names joined with "; "; false for an index above the list.
    bool GetTags(uint32_t nTagValues, CString& sText);
    // The subject (caller frees; null without one); error 7 and the default title for a bad key.
    char* GetSubject(uint32_t nKey);
    // The values a document's PDF properties show; error 7 for a key outside the rows.
    bool GetRowData(uint32_t nKey, uint32_t& nPartner, CString& sBezeichnung, CString& sTags, CString& sDokuTyp,
                    CString& sPartner, CString& sSteuer, CString& sBetrag, CString& sDate);
    uint32_t CountRowsAdresse(uint32_t nPartner);
    // The document pRow->AccessKey for a history provider: the record's fields and, through pGen
    // (text mode; the caller takes the text with sTexte), subject, tags, type name and partner line.
    // Error 7 "GetHistoryProviderData ungueltig" for a key outside the rows.
    bool GetHistoryProviderData(ReturnHistoryProvidorRow* pRow, CReturnTextGenerator* pGen);
    // The change history listed for a host (CHistory::OpenFetch and FetchNext) under the database's lock.
    uint32_t HistoryOpenFetch(int32_t nKeyFilter);
    char* HistoryFetchNext(ReturnHistoryRow* pRow);
    // A file name built from a format of "<n[:date format][$length]>" placeholders, filtered as
    // GetReadableDocFilename filters; error 7 for a key outside the rows.
    bool GetReadableDocFilenameFormat(uint32_t nKey, char* szBuffer, uint32_t nMaxLen, const char* szFormat);
    // The value of placeholder nValue for the row (see GetReadableDocFilenameFormat).
    void GetValue(uint32_t nValue, const CMainData& row, const char* szDateFormat, CString& sText);
    // Fills the database's fields of the status; with bSize also the file sizes (kilobytes).
    // Always true.
    bool Status(StatusData* pStatus, bool bSize);
    // Traces every row, last to first, at level 21.
    void DumpResultSet();
    // Up to 12 subjects beginning with the prefix (any case), each followed by "\r\n"; caller
    // frees.
    char* AutofillBezeichnung(const char* szPrefix);
    // The keys of the last search, newest first.
    const CIntArray& ResultSet() const { return m_ResultSet; }

    // Rebuilds the full-text index from the documents stored on this device (saved and loaded
    // again every 100 rows); errors 2 for a document that does not load or index. The result is
    // that of the final save.
    bool FulltextDBBuildNewLocalOnly();

    // The image engine's side of UpdateFlags and the rebuild; must outlive its use (null: none
    // registered, and such changes are refused).
    void SetImageLink(CStoreImageLink* pLink) { m_pImageLink = pLink; }
    // The full-text index the searches use (null: the global VolltextDB()); must outlive its use.
    void SetFulltextIndex(CVolltextDB* pIndex) { m_pVolltext = pIndex; }
    // The auto-fill matcher asked to search again after a row was deleted (null: the global
    // TextMatcher()); must outlive its use.
    void SetTextMatcher(CTextMatcher* pMatcher) { m_pMatcher = pMatcher; }

    // --- Users, devices ---
    // Makes the device name unique with the suffix "§§" and the device number; see the .cpp.
    bool SetUniqueDeviceName(const char* szUnique, uint32_t nDevices, bool bSetNew, bool& bNeedSave);
    // The device name an installation opens under: the unique name its device configuration kept
    // (szKept) when that was made from the host's device name szDevice, else szDevice itself. So the
    // next start finds its own device again instead of adding one more.
    static std::string sKeptDeviceName(const char* szDevice, const char* szKept);
    // The user's name followed by the device's name ("%d NotValid" for unknown ids);
    // *pnUserLen receives the UTF-8 characters of the user part.
    char* UserDeviceString(uint32_t nUserDevice, uint32_t* pnUserLen);

    // --- Inbound queue ---
    // Adds an entry and saves; its key, or 0 (entry and history entry taken back) on failure.
    uint32_t InQueueAdd();
    // The entry at a 1-based position and its creator text; key 0 and null when there is none.
    char* InQueueGet(uint32_t nPosition, ReturnInQueueRow* pRow);
    // Marks the entry opened and saves; its file name "%X_%X.DAT", or an empty text.
    char* InQueueOpen(uint32_t nKey);
    bool InQueueSetRetry(uint32_t nKey, uint32_t nRetry);
    // Writes the receipt "<base>/queueCloudUploadCache/%X_%X.REO" (the document key), then takes
    // the entry out of the queue and saves; a failure keeps the entry.
    bool InQueueRemove(uint32_t nKey, uint32_t nDocKey);

    // --- Sync state ---
    bool AktivateUpload(uint32_t nNewSyncMode, uint32_t nAktSyncMode);
    // The next live document to upload, copied (documents kept locally) or moved into
    // "/cloudUploadCache" (created when missing); the path where it now is, or null.
    char* NextDocToUpLoad();
    char* GetNextDocToLoad(uint32_t* pnKey);
    bool DocToLoadLoaded(uint32_t nKey);
    CDocSyncState& SyncState() { return m_SyncState; }

    // --- Cloud upload state ---
    bool SetCloudUpload(const char* szFileId, const char* szRevision, uint32_t nTime, uint32_t nProvider);
    char* GetCloudUpload(uint32_t* pnFileIdLen, uint32_t* pnLastUpdate, uint32_t* pnProvider, uint32_t* pnSaves);

    // --- Installation identity (numbers read or made on first use in the base folder) ---
    // The anonymous identifier from the history signature; null on failure.
    char* GetAnonymousIdent();
    // The document key text of a row written into PDFs; null on failure.
    char* GetUniqueKey(uint32_t nKey);
    // The key inside a document key text, or a negative value (malformed, other installation).
    int32_t GetAccessKeyFromUniqueKey(const char* szText);

    // --- Auto-fill search (MainDatabaseAutoFill.cpp) ---
    // Hands the text to the scheduler's auto-fill matcher and queues the search (command 7) with
    // nFlags; the result reaches the host's callback from a worker. Always true.
    bool SearchAutoFill(const char* szSearch, uint32_t nFlags);
    // Asks a running search to stop and waits up to 500 ms for the workers. Always true.
    bool SearchAutoFillAbort();

    // --- Address master data (MainDatabaseAdress.cpp); each takes the database lock ---
    // See AdressStamm.h. Key 0 is the own address (My.dat in the data folder).
    uint32_t AdressAddRow(uint16_t nType, CAdressStamm::Texte aszTexte);
    bool AdressUpdate(uint32_t nKey, uint16_t nType, CAdressStamm::Texte aszTexte);
    bool AdressDelete(uint32_t nKey);
    char* AdressGet(uint32_t nKey, ReturnAdressRow* pRow);
    int AdressSearch(uint32_t nFrom, uint32_t nTo, uint16_t nType, const char* szName, const char* szPLZ,
                     const char* szOrt, const char* szStrasse, const char* szKundenNr);
    char* AdressFetchNext(ReturnAdressRow* pRow);
    int AdressAutofill(const char* szText);
    char* AdressFetchNextAutoFill(ReturnAdressAutoFillRow* pRow);
    bool GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass);
    // The analysis's lookups of a found partner.
    int32_t SearchAdresse(SAdressMatch& found);
    int32_t SearchAdresse(const CXMLAdresse& adresse);
    bool GetAdresse(uint32_t nKey, CXMLAdresse& adresse);
    // The address row with the record's e-mail (CAdressStamm::Find), else 0.
    uint32_t FindAdresse(const CXMLAdresse& adresse);

    // --- The search's auto-fill job (MainDatabaseAutoFillJob.cpp) ---
    // Runs the matcher's search of the newest queued text under the database lock: subjects,
    // tags, the full-text index and the address names and places, as the matcher's filter says.
    // In research mode (nFlags 0) the matching documents become the search result that FetchNext
    // walks, newest first.
    // False when the matcher did not start a search (nothing queued, or another job still runs);
    // the caller then must not call SetReady. After a true result the caller hands
    // matcher.sText() to the host (unless aborted) and calls matcher.SetReady().
    bool SearchAutoFillThread(const char* szSearch, uint32_t nFlags);
    bool SearchAutoFillThread(CTextMatcher& matcher, CVolltextDB& volltext, const char* szSearch, uint32_t nFlags);

    // --- Merging a cloud copy (MainDatabaseMerge.cpp) ---
    // These run on a temporary object that holds the cloud copy: constructed with a history object
    // of its own (never the local log), given this installation's base folder, device and user
    // (SetBasePath), its serializer opened on the copy's memory image (OpenReadEncrypted with the
    // image).
    enum enWriteHistoryResult : int { eMergeReplace = 2, eMergeMerged = 3 };
    // Reads the copy from the start of the open image; the history goes into this object's log.
    // Users and devices are only looked up (current user/device 0 when unknown). Errors as Load.
    bool LoadMerge(const char* szUser);
    // Writes the database to its path + ".mrg" (an old one is replaced); the result of the save.
    bool SaveMerge();
    std::string sMergeFilePath() const;
    // Replays the local database's entries that the copy lacks onto the copy and saves it as the
    // ".mrg" file with the plan of document renames (MergeFilePlan.h) beside it: eMergeMerged. When
    // the local database has nothing the copy lacks: eMergeReplace, nothing written. Otherwise 0
    // with the last error set; the local database and its files are never changed. The local
    // history's lock is held while its entries are read.
    int WriteHistoryToDB(CMainDatabase& local, uint32_t nThisDevice, uint32_t nSyncSequenz, const char* szFileId,
                         const char* szRevision, uint32_t nUpdateTime);
    // Replay of one entry onto the rows (IndexData) and the tags or document types; keys of other
    // objects inside the entry go through history's key maps. False (last error set, nothing
    // changed) for a key outside its list or an unknown column.
    bool WriteIndexHistoryToDB(CHistoryEntry& entry, const CHistory& history);
    bool WriteTextListHistoryToDB(CHistoryEntry& entry);
    // Writes the plan of document renames for the re-keyed documents: queued documents (with their
    // creators) and stored ones, old names from local, new names from this object.
    bool MergeDocuFiles(const std::vector<uint32_t>& docKeys, const std::vector<uint32_t>& queueKeys,
                        const std::vector<uint32_t>& queueCreators, CMainDatabase& local);

    // --- Merge and restore of a cloud copy (the byte image of a "MainDB.dat", plain or encrypted) ---
    // The outcome of MergeDB that the host hands back to CloseMergeDB.
    enum enMergeState : uint32_t {
        eMergeStateFailed = 0,     // the copy is not readable
        eMergeStateNoChanges = 1,  // neither side changed since the last upload
        eMergeStateReplace = 2,    // the local database had not changed: the copy replaced it
        eMergeStateMerged = 3,     // both changed: the merged database waits in the ".mrg" file
    };
    enum enNutzung : uint32_t { eNutzungOneDevice = 1, eNutzungMultiDevices = 2 };
    enum enDBState : uint32_t {
        eDBStateCloudOlder = 2,  // the copy's first row was created first
        eDBStateLocalOlder = 3,  // the local first row was created first
        eDBStateCloudEmpty = 4,
        eDBStateLocalEmpty = 5,
        eDBStateBothEmpty = 7,
        eDBStateSameStart = 8,  // both first rows created at the same time
    };
    // Merges the copy into this database (MainDatabaseMergeDB.cpp); the merge state, 0 after an
    // error. Nothing local changes before CloseMergeDB, except for result 2, which writes the
    // copy through the safe save and reloads.
    uint32_t MergeDB(const uint8_t* pImage, uint32_t nSize, const char* szFileId, const char* szRevision,
                     uint32_t nProvider);
    // Merge state 3: commit puts the ".mrg" in place of the database file in one rename (the old
    // file kept as ".bak") and carries out the file plan of the merge; rollback deletes both.
    // Other states reload. A failed reload after a commit keeps the committed file (error 1).
    bool CloseMergeDB(uint32_t nMergeState, bool bCommit);
    // Information on the copy (MainDatabaseRestore.cpp). nState: 0 plain / not a database, 1
    // encrypted, 2 encrypted without password, 3 not opened, 4 restored. Restore mode 1 makes
    // the copy the local store, only after it opened and loaded; a failed restore leaves the
    // previous store in place. Other modes change nothing local but the device name's suffix.
    bool ReadDBInfo(const uint8_t* pImage, uint32_t nSize, const char* szPassword, uint32_t nRestore,
                    uint32_t& nState, uint32_t& nRows, uint32_t& nSaveTime, uint32_t& nUsers, uint32_t& nDevices,
                    enNutzung& eNutzung, enDBState& eDBState);
    // Run on the object holding a copy: its live rows, save time, users and devices, and how it
    // compares with the local rows and device name. Error 21 for a version above 10007.
    bool ReadNutzungAndCompare(const std::vector<CMainData>& localRows, const std::string& sLocalGeraet,
                               uint32_t& nRows, uint32_t& nSaveTime, uint32_t& nUsers, uint32_t& nDevices,
                               enNutzung& eNutzung, enDBState& eDBState);
    // Stamps the last sync time into the sync state file.
    bool SetIsSync();
    // Diagnostics that nothing calls: the report of a copy against this database (caller frees;
    // the last error's text when the copy does not open; nMergeState 3 when it opened), and the
    // copy's history as a text dump to a file.
    char* CheckMergeDB(const uint8_t* pImage, uint32_t nSize, const char* szFileId, const char* szRevision,
                       uint32_t nProvider, uint32_t& nMergeState);
    bool DumpCloudHistoryToFile(const uint8_t* pImage, uint32_t nSize, const char* szPath);
    // Writes "<base>/Android.txt" ("Hello Android" and the base folder): shows the folder is
    // writable. Nothing calls it.
    bool TestAndroidPath();
    // Finishes a file plan left by an interrupted commit ("MergeMoveDataFiles.dat", lines
    // without "OK"). Called by Load; true when nothing is left to do.
    bool FinishMergeFilePlan();

    // --- Passwords (MainDatabasePassword.cpp) ---
    // Not supported: changes nothing, always false.
    bool ChangePassword(const char* szOld, const char* szNew);
    int32_t CheckPasswordStrength(const char* szPassword);
    // Whether the password opens the database (or, without encryption, the key store).
    bool CheckAktPassword(const char* szPassword);
    // The key store the password operations use (null: the core's); must outlive its use.
    void SetCrypto(CCrypto* pCrypto) { m_pCrypto = pCrypto; }

    // --- History initial load ---
    bool HistoryUrladen();
    bool HistoryUrladenIndex();

    // --- Content (read by the operations built on the database; hold the lock) ---
    SMainDBContent& Content() { return *m_db; }
    CDBHeader& Header() { return m_db->header; }
    CHistory& History() { return m_history; }
    uint32_t nAktUserDevice() const { return m_nAktUserDevice; }
    uint32_t nLastKey() const { return m_nLastKey; }
    const std::vector<uint32_t>& DokuTypCounts() const { return m_DokuTypAnz; }
    const std::string& sBasePathText() const { return m_sBasePath; }
    const std::string& sGeraet() const { return m_sGeraet; }
    const std::string& sUser() const { return m_sUser; }

    // CErrorPublisher: the published error is this object's last error.
    void PublishError(uint32_t nCode, const char* szText) override;
    uint32_t ReadPublishedError(char* szOut, size_t nOutSize) override;
    std::string sBasePath() override;
    // CHistoryOwner
    uint32_t nHistoryCreator() const override { return m_nAktUserDevice; }
    uint32_t nHistorySequenz() const override { return m_db->header.m_nAktSequenz; }
    std::string sHistoryDeviceName(uint32_t nCreator) const override;
    std::string sHistoryUserName(uint32_t nCreator) const override;

private:
    bool ReadContent(SMainDBContent& content, CHistory& history, bool& bHistoryRead);
    bool LoadContent(const char* szUniqueDevice, const char* szUser, const char* szPassword, uint8_t nPasswordStore,
                     bool bMerge);
    bool IdentifyUserDevice(const char* szUniqueDevice, bool& bNeedSave);
    void IdentifyMergeUserDevice();
    // The temporary object of a cloud copy (constructed on a history of its own) takes this
    // installation's base folder, device and user.
    void PrepareCloudCopy(CMainDatabase& cloud) const;
    // Opens the copy's image for the diagnostics; on failure bDamaged tells a store file that does
    // not open from data that is no store file at all.
    bool OpenCloudCopy(CMainDatabase& cloud, const uint8_t* pImage, uint32_t nSize, bool& bDamaged) const;
    bool MigrateHistory(uint32_t nOldVersion);
    bool MigrateMergeHistory();
    // The merge's replay of one transferred entry (MainDatabaseMerge.cpp).
    bool ReplayEntry(CHistoryEntry& entry, CHistory& local, std::vector<uint32_t>& docKeys,
                     std::vector<uint32_t>& queueKeys, std::vector<uint32_t>& queueCreators);
    bool ReplayUserDevice(CHistoryEntry& entry, CHistory& local, bool& bDeviceRenamed);
    bool WriteContent();
    uint32_t nNow();
    CDeviceConfigStorage& Config();
    std::string sPath(const char* szFolder, const std::string& sName = "") const;
    bool MoveToUpload(const std::string& sFrom, const std::string& sTo);
    bool LoadIdent();

    // Document rows, types and tags: helpers of the operations above (lock held).
    bool ParseTags(const char* szTags, std::vector<uint32_t>& tagIndexes);
    // pbChanged null: the tags of a new row; else of an existing one (set when its combination moved).
    uint32_t ApplyTags(const std::vector<uint32_t>& tagIndexes, uint32_t nKey, uint32_t nOldTagValues, bool* pbChanged);
    bool CheckKey(uint32_t nKey, const char* szWhat);
    bool CheckName(const char* szName, bool bDokuTyp, std::string& sTrimmed);
    int AddName(CTextList& list, const char* szName, bool bFromHost, bool bDokuTyp);
    bool UpdateName(CTextList& list, uint32_t nNumber, const char* szName, bool bDokuTyp);
    bool RemoveName(CTextList& list, uint32_t nNumber, bool bDokuTyp);
    void ResetSearch();
    char* FetchRow(ReturnDataRow* pRow);
    std::string sRowTags(uint32_t nTagValues, bool bFetchTrace);
    CIntArray m_ResultSet{true};  // search result, descending keys
    uint32_t m_nFetchPosition = 0;
    bool m_bSearchFirst = false;
    CStoreImageLink* m_pImageLink = nullptr;
    CVolltextDB* m_pVolltext = nullptr;
    CVolltextDB& Volltext();
    CTextMatcher* m_pMatcher = nullptr;
    CTextMatcher& Matcher();
    CCrypto* m_pCrypto = nullptr;
    CCrypto& Crypto();
    // Merge and restore helpers (lock held).
    bool WriteImageSafe(const uint8_t* pImage, uint32_t nSize);
    bool RestoreFromCopy(const uint8_t* pImage, uint32_t nSize, uint32_t nCopyUsersDevices);
    bool Reload();
    std::string sMergeRunMarkerPath() const;
    // The merged database is about to take the place of the old one: its file plan applies.
    bool MarkMergeCommit();
    // Deletes the file plan of a merge that is not committed, marker first.
    void DropMergeFilePlan();

    CHistory& m_history;
    CDeviceConfigStorage* m_pConfig;
    CStoreLock m_lock{"LockDB"};
    std::string m_sBasePath;
    std::string m_sGeraet;
    std::string m_sUser;
    std::unique_ptr<SMainDBContent> m_db;
    uint32_t m_nLastKey = 0;
    uint32_t m_nAktUserDevice = 0;
    uint32_t m_nDeleted = 0;
    uint32_t m_nTotalPages = 0;
    std::vector<uint32_t> m_DokuTypAnz;
    CDocSyncState m_SyncState;
    CInstallationIdent m_Ident;
    std::string m_sIdentBase;  // base folder the identity numbers were read from
    std::mutex m_publishMutex;  // guards m_sBasePath for the error publisher's readers

    // Address master data and auto-fill
    friend class CMainDatabaseAdressOwner;
    // The address block of the current content, connected to this database (hold the lock).
    CAdressStamm& Adressen();
    CMainDatabaseAdressOwner m_adressOwner{*this};
};

// The global database, built on first use (registered as the error publisher), never destroyed.
CMainDatabase& MainDatabase();

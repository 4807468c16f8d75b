/* Velunora: the flat C interface of the document-scanning core.
 *
 * Every function may be called from any thread; none lets an exception out. A function that fails
 * returns false, 0 or null. Functions that go through the SDK object (start-up, page stack, text
 * recognition, export) leave the reason in libGetLastError / libGetLastErrorCode; a caught
 * exception there is code 2 with the exception's text. Functions that go straight to the image
 * engine keep the reason in the engine.
 *
 * Ownership: a returned "char*" or a buffer handed out through a "uint8_t**" was allocated with
 * malloc and belongs to the caller (free it with free or ExternDataFree). A returned
 * "const char*" belongs to the core: copy it, never free it (each function says how long it lives).
 * Texts are NUL-terminated UTF-8; page numbers are 1-based.
 *
 * Compiles as C99 and as C++. */

#ifndef VELUNORA_H
#define VELUNORA_H

/* The records passed by value or through pointers (CaptureTemplate, ReturnDataRow, ...). */
#include "core/foundation/VelunoraRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Callbacks into the host ----
 * Texts handed to a callback belong to the receiver (free them with ExternDataFree). The analysis
 * and auto-fill callbacks run on background workers and should return quickly. */
typedef int (*DataAnalyzerReadyCallback)(const char* szResult, ReturnDataRow row, ReturnAdressRow address,
                                         ReturnAnalyzeData data);
typedef void (*DataAnalyzerReadyJsonCallback)(const char* szJson);
typedef int (*SearchAutoFillReadyCallback)(const char* szResult);
/* Recognises the image file synchronously, feeds its words with libFulltextAddWord and returns true. */
typedef bool (*ReadOCRAusschnittCallback)(const char* szImagePath);
/* Renders page 1 of a PDF as JPEG into *ppJpeg / *pnSize; the core copies the bytes, the buffer stays the host's. */
typedef void (*FirstPDFPageJPGCallback)(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnSize);
typedef void (*SendToAppCenterCallback)(int nCode, const char* szClass, const char* szMessage, const char* szDetail);
typedef void (*SendEventToAppCenterCallback)(const char* szEvent, int nValue);

/* Null when the library is loaded. The core reads them atomically; set them through the setters
 * (libDataAnalyzerReadyJson has none: write it directly, e.g. with __atomic_store_n). */
extern DataAnalyzerReadyCallback libDataAnalyzerReady;
extern DataAnalyzerReadyJsonCallback libDataAnalyzerReadyJson;
extern SearchAutoFillReadyCallback libSearchAutoFillReady;
extern ReadOCRAusschnittCallback libReadOCRAusschnitt;
extern FirstPDFPageJPGCallback libFirstPDFPage;
extern SendToAppCenterCallback libSendToAppCenter;
extern SendEventToAppCenterCallback libSendEventToAppCenter;

/* Set by libFreeAllScannedPages and imageCancelEditAktDoc; cleared by libReadOCRAktPage. */
extern bool bCancelReadOCR;

void libSetCallbackDataAnalyzerReady(DataAnalyzerReadyCallback pfn);
void libSetCallbackSearchAutoFillReady(SearchAutoFillReadyCallback pfn);
void libSetCallbackReadOCRAusschnitt(ReadOCRAusschnittCallback pfn);
void libSetCallbackFirstPDFPageJPG(FirstPDFPageJPGCallback pfn);
void libSetCallback(SendToAppCenterCallback pfn);
void libSetAppCenterEventCallback(SendEventToAppCenterCallback pfn);

/* The trampolines the core calls; each forwards to the variable above. */
int DataAnalyzerReady(const char* szResult, ReturnDataRow row, ReturnAdressRow address, ReturnAnalyzeData data);
/* Without a JSON callback the text is kept for libAnalyze (copied). */
void DataAnalyzerReadyJson(const char* szJson);
int SearchAutoFillReady(const char* szResult);
bool ReadOCRAusschnitt(const char* szImagePath);
/* Without a renderer: null and 0, traced. */
void FirstPDFPageJPG(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnSize);
void SendToAppCenter(int nCode, const char* szClass, const char* szMessage, const char* szDetail);
void SendEventToAppCenter(const char* szEvent, int nValue);

/* ---- Life cycle and errors ---- */

/* Starts the core in szBasePath + "/Velunora" (created, installed or loaded); a second call repeats
 * the start-up in the same folder. It sets no language: see libSetSprache. */
bool libInitSDK(const char* szBasePath, int nAppVersion);
/* Stops and joins the core's threads; call before the process exits. */
void CoreShutdown(void);
int libVersion(void);
/* The SDK object's last error text and, through pnCode when given, its code, read together: a copy
 * for the calling thread (core-owned), valid until that thread calls libGetLastError again. */
const char* libGetLastError(int* pnCode);
int libGetLastErrorCode(void);
/* The text is stored as given, never used as a format; true only for code 0. */
bool libSetLastError(int nCode, const char* szText);
bool libDeleteTempFiles(bool bResetTrace);
bool libEmptyTempDir(void);
bool imageEmptyTempDir(void);
char* imageLibVersion(void);
/* Copies rows of nRowLength bytes, dropping nPadding bytes behind each source row. */
bool ImageCopyMemory(uint8_t* pDest, const uint8_t* pSrc, int nSize, int nRowLength, int nPadding);
bool imageTestMemoryManagement(const uint8_t* pA, const uint8_t* pB, int nLength);
/* Diagnostic entry: traces its argument at level 3. */
void libKnallBumm(int nValue);
/* Frees a buffer or text the core handed out; null is only traced. */
void ExternDataFree(void* pData);

/* ---- Page stack ---- */

bool libInitScanStapel(void);
bool imageStartAufnahme(bool bEditPages);
/* New stack; the page is loaded from the file (the result says only that loading started). */
bool libLoadFile(const char* szPath);
/* New stack from encoded image bytes (longer side at most 4000). */
bool libLoad(const uint8_t* pData, int nSize, const char* szExtension);
bool libAddPageFile(const char* szPath);
/* Waits (up to 60 s) until the files of libLoadFile and libAddPageFile are loaded. False with the first
 * that could not be read since the stack was emptied (its code, "LoadFile <path> could not be read:
 * <why>"), or with code 4 when the loads did not end in time. */
bool libWaitForFileLoads(void);
bool libAddPage(const uint8_t* pData, int nSize, const char* szExtension);
bool libLoadOrgJPEGFile(const uint8_t* pData, int nSize);
bool libLoadOrgJPEGCamera(const uint8_t* pBGRA, int nBytesPerRow, int nWidth, int nHeight, bool bSwappedDimensions,
                          bool bReplace);
bool imageLoadOrgJPEG(const uint8_t* pJpeg, int nSize, int nWidth, int nHeight, bool bSwappedDimensions);
bool imageLoadOrgJPEGSDK(const uint8_t* pJpeg, int nSize, int nWidth, int nHeight, bool bSwappedDimensions);
bool imageLoadOrgJPEGFileSDK(const uint8_t* pData, int nSize, bool bIgnoreOrientationTag, int nOrientation,
                             int nMaxSize);
bool imageLoadYuv420888(const uint8_t* pData, int nWidth, int nHeight);
bool imageLoadFromMemory(const uint8_t* pData, int nSize);
bool libLoadDocFile(const char* szPath, int nDocumentType, int nPageCount);
bool imageLoadDocFile(const char* szPath, int nDocumentType, int nPageCount);
bool libLoadDocFileMemory(const uint8_t* pData, int nSize, int nDocumentType, int nPageCount);
bool imageLoadDocFileMemory(const uint8_t* pData, int nSize, int nDocumentType, int nPageCount);
bool libGoToPage(int nPage, bool bForceReload);
int libNAktPage(void);
int libNPages(void);
int imageNScannedPages(void);
bool libRemovePage(int nPage);
bool libMovePage(int nFrom, int nTo);
bool libFreeAllScannedPages(void);
int libLoadScannedImages(void);
bool libStoreAktToOrgCut(void);
bool imageFree(void);
void libSetOCRFunctional(bool bFunctional);
bool imageStartEditAktDoc(bool bNoHistory);
bool imageCancelEditAktDoc(void);
bool imageIsAktDocChanged(void);
int imageAktDocFormat(void);
int imageAktDocAccessKey(void);
/* Stored documents: view one from memory or from its file (page 1 current). */
bool imageLoadMemoryDocument(int nAccessKey, const uint8_t* pData, int nSize);
bool imageLoadFileLocalDocument(int nAccessKey);
/* Bits: 1 the local file reads, 2 the cloud copy reads, 4 the thumbnail reads; 8, 16, 32: the same
 * file exists but does not read. */
int imageExistsFileLocalDocument(int nAccessKey);
/* Stores a received document file under its name (a file already there counts as restored). */
bool imageRestoreFileLocalDocument(const char* szName, const uint8_t* pData, int nSize);
/* The current image as "<data>/Documents/<nAccessKey>.jpg"; the path, or null. */
char* imageStoreFileLocalDocument(int nAccessKey);
/* The current page: a native document's data as stored, else the image as JPEG. */
bool imageStoreToMemory(uint8_t** ppData, int* pnSize);
/* Stores the page stack as the document nAccessKey (pPages null or every page once; nUpdateMode
 * 0 new, 1 new revision, 3 from the inbound queue nQueueEntry). A failure's reason is in
 * libDBGetLastError for modes 0 and 3 and for a recreated public folder. */
bool imageBuildDokument(const uint32_t* pPages, int nPageCount, int nAccessKey, bool bToQueue, int nUpdateMode,
                        int nQueueEntry);
/* Subject of a stored document (0: the open one; during a new scan the default title). */
char* libGetSubject(int nAccessKey);

/* ---- Image, corners, filters, thumbnails ----
 * Corners: x1,y1 top-right, x2,y2 bottom-right, x3,y3 bottom-left, x4,y4 top-left. */

bool libLoadAndCalcClipingColor(const uint8_t* pFrame, int nWidth, int nHeight, int* x1, int* y1, int* x2, int* y2,
                                int* x3, int* y3, int* x4, int* y4, bool bBGRA);
bool imageLoadAndCalcCliping(const uint8_t* pFrame, int nWidth, int nHeight, int* x1, int* y1, int* x2, int* y2,
                             int* x3, int* y3, int* x4, int* y4);
void libCancelCalcCliping(void);
bool libCalcCliping(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
/* Cuts the current page; the page is queued for text recognition again unless it still waits there. */
bool libCut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
bool libImageGetCornerPoints(int nPage, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
bool libLoadOrg(void);
bool libSetAktImageModeToLoadOrg(void);
void libSetClipingModelPath(const char* szPath);
bool libRotate(int nDirection);
bool libConvert(int nColorMode);
/* The outs are written only on success. */
bool libGetColorModeAktPage(short* pnColorMode, uint8_t* pnDirection);
bool libLoadAktPageColorMode(int nColorMode, int nDirection);
bool imageChangeContBrightPara(int nContrast, int nBrightness);
bool imageCancelColorEdit(void);
bool libLoadPreviewImage(void);
char* libGetFilterPreviewImage(int nColorMode);
bool libReleasePreviewImage(void);
bool libAktImageJPG(uint8_t** ppJpeg, int* pnSize, int* pnWidth, int* pnHeight, int nMaxWidth, int nMaxHeight);
bool imageAktImageJPGSpecificPage(int nPage, uint8_t** ppJpeg, int* pnSize);
bool imageImagePageJPG(int nPage, uint8_t** ppJpeg, int* pnSize, bool bOriginal);
bool imageAktImageYUV(uint8_t** ppYuv, int* pnSize, int* pnWidth, int* pnHeight);
bool imageAktImageRGBASize(int* pnWidth, int* pnHeight, int nMaxWidth);
bool imageAktImageRGBAEx(uint8_t* pBuffer, int nWidth, int nHeight, int nUnused, int nBytesPerRow);
void libGetSizeAktImage(int* pnWidth, int* pnHeight);
char* libGetAktDokuPagePath(int nPage);
bool libGetStampJPG(int nPage, uint8_t** ppJpeg, int* pnSize);
bool imageStamp(uint8_t** ppColour, int* pnColour, uint8_t** ppGrey, int* pnGrey, uint8_t** ppBlackWhite,
                int* pnBlackWhite, int nWidth, int nHeight);
/* True when the stamp was copied; false also when its size differs (the size is written back). */
bool imageGetStamp(bool bScanPage, int nKey, uint8_t* pBuffer, int* pnWidth, int* pnHeight, int nBytesPerRow);
bool imageWritePageStamp(const uint8_t* pJpeg, int nSize, int nPage, int nOrgFileMode);
bool imageWritePageStampSDK(void);
/* Always null. */
char* imageRestoreTexteDocFile(void);

/* ---- Export ---- */

/* The scan stack as one PDF in szFolder; the path of the written file. */
char* libWritePDF(const char* szFolder, const char* szName, bool bOverwrite, int nPageFormat, int nMaxSizeKB);
char* libWriteImage(int nPage, const char* szPath, int nUnused);
/* Source 0 the photo as taken, 1 the processed page, 2 the cut page without filter. */
bool libGetImage(int nPage, uint8_t** ppJpeg, int* pnSize, int nSource);
char* imageWriteJPGs(int nAccessKey, const char* szFolder, const char* szName, bool bOverwrite);
char* imageWriteTextFile(int nAccessKey, int nPage, const char* szFolder);
void imageResetBuildUniqueFileName(void);
bool libOptimizeAndStorePDF(const uint8_t* pPdf, int nSize);

/* ---- Text recognition by the host ----
 * 1. libNextOCRPageJPG until true (the page stays first in the queue); 2. recognise the JPEG;
 * 3. libFulltextOpenPage (blocks while another page is open); 4. libFulltextAddWord per text;
 * 5. libFulltextWriteOCRFile, on the thread that opened the page. */

bool libNextOCRPageJPG(uint8_t** ppJpeg, int* pnPage, int* pnSize);
bool libFulltextOpenPage(int nPage, int nWidth, int nHeight);
/* A text with blanks is split into words with boxes shared out per character. */
bool libFulltextAddWord(const char* szText, int nLeft, int nTop, int nRight, int nBottom);
/* The host still recognises page nPage: call it now and then (every second or so) while a page takes
 * long. The core's waits for the recognition (libWritePDF, libAnalyze, libFulltextGetText) go on while
 * words, finished pages or these calls come, and give up after about 5 s without any. */
void libFulltextReadingPage(int nPage);
bool libFulltextWriteOCRFile(int nPage);
/* Finishes page nPage without words. */
void libReadOCRAktPage(int nPage);
/* Page text (-1: all pages); malloc'ed. */
char* libFulltextGetText(int nPage);

/* ---- Analysis ---- */

/* Core-owned JSON, valid until the next libAnalyze, libInitScanStapel or imageStartAufnahme. */
const char* libAnalyze(void);
bool libAnalyzeConfig(int nOptions, const char* szOwnIBAN);
int libCheckAnalyzeResultValid(const char* szJson);
bool libStartAnalyzePages(int nPage);
bool libStopAnalyzePages(void);
bool libCheckIBAN(const char* szText);
/* Analyses the stored document nAccessKey; the result text (malloc'ed) or null. */
char* libAnalyzeDoc(int nAccessKey, ReturnDataRow* pRow, ReturnAdressRow* pAddress, ReturnAnalyzeData* pData);
/* Shows an e-invoice XML as the scan stack (a rendered PDF page) and reads its payment data. */
bool libLoadXRechnung(const uint8_t* pXML, int nSize, const char* szUnused);

/* ---- Trace and texts ---- */

/* The text is written as given, never used as a format. */
void libWriteTrace(int nLevel, const char* szText);
void libSetLogLevel(int nLevel);
void libSetTraceLevel(int nLevel);
char* libLoggerFilename(void);
void libOpenTrace(int nLevel, const char* szPath, const char* szAppName, int nVersion);
void libSetTraceFile(const char* szPath);
bool libResetTraceFile(void);
/* The language of the core's texts (default document types of a new database, search prefixes, PDF
 * labels): "pt-BR", "DE...", "ES...", anything else English. German until a host sets one; start-up
 * keeps it. */
bool libSetSprache(const char* szLanguage);

/* ---- Device configuration ---- */

bool libReadDeviceConfig(uint8_t* pnAutoCapture);
bool libWriteDeviceConfig(uint8_t nAutoCapture);
bool libSetScanConfig(int nJpegQuality, int nOCRColorMode);
/* Template number from 1; the name is core-owned, valid until the next template change. */
const char* libGetCaptureTemplate(int nTemplate, CaptureTemplate* pTemplate);
bool libUpdateCaptureTemplate(int nTemplate, CaptureTemplate captureTemplate, const char* szName);
bool libInsertCaptureTemplate(CaptureTemplate captureTemplate, const char* szName);
bool libWriteShareSignature(const char* szSignature);
char* libReadShareSignature(void);
bool libWriteCloudConfig(int nNumber, const char* szText);
char* libReadCloudConfig(int nNumber);

/* ==== Stores and services ====
 * The document management behind the scanning: main database, key store, documents, types and
 * tags, inbound queue, addresses, full-text index, notifications, dynamic content, cloud
 * bookkeeping, background scheduler and auto-fill. Call libInitSDK first (it wires the services),
 * then libCreateDB or libOpenDB. Every function here leaves its reason in libDBGetLastError (a
 * caught exception is code 2 with its text); the texts the host hands in are copied. */

/* ---- Key store and passwords ---- */

bool libCreateKeyFile(const char* szPath, const char* szKeyBase64);
/* The key file's content in Base64; *pbOk false with a message text when it cannot be read. */
char* libOpenKeyFile(const char* szPath, const char* szUnused, bool* pbOk);
char* libGenHash(const char* szPassword, bool* pbOk);
/* Encrypted under the integrator's 32-byte key of provider 1 or 2 (the build options
 * VELUNORA_STRING_KEY1 / VELUNORA_STRING_KEY2, 64 hex digits each); without a key null and error 7. */
char* libEncryptString(int nProvider, const char* szText);
char* libCreatePassword(void);
char* libValidPasswordSpecChar(void);
char* libGetUser(void);
bool libCheckAktPassword(const char* szPassword);
int libCheckPasswordStrength(const char* szPassword);
/* Always false: passwords are not changed in place. */
bool libChangePassword(const char* szOldPassword, const char* szNewPassword);
/* Only with password-store mode 5 and a lock mode set in the device configuration (else error 7). */
void libCreateLocalKeyStorage(const char* szUser, const char* szPassword);

/* ---- Main database and installation ---- */

bool libIsNewInstalled(const char* szAppPath, const char* szDataPath);
/* A new store. A folder that already holds a main database is refused with error 5: delete the
 * folder first to start afresh. */
bool libCreateDB(const char* szAppPath, const char* szDataPath, const char* szDevice, const char* szUser,
                 const char* szPassword, int nPasswordStore, const char* szPublicPath);
bool libOpenDB(const char* szAppPath, const char* szDataPath, const char* szDevice, const char* szUser,
               const char* szPassword, bool bFallBack, const char* szPublicPath);
bool libOpenNotificationDB(const char* szAppPath, const char* szDataPath);
/* true: holds the database for the calling thread across calls; false releases it. */
bool libLockDB(bool bLock);
/* Merges a cloud copy of the database: the merge state (1 nothing to do, 2 replaced, 3 merged and
 * waiting for libCloseMergeDB), 0 on failure. */
int libMergeDB(const uint8_t* pData, int nSize, const char* szFileId, const char* szRevision, int nProvider);
bool libCloseMergeDB(int nMergeState, bool bCommit);
/* Reads a database image: its state (0 plain or no database, 1 encrypted, 2 encrypted without
 * password, 3 not opened, 4 restored), rows, save time, users, devices, usage (1 one device, 2
 * several) and how it compares with the local store. Restore 1 makes it the local store in the data
 * path, only once it has opened with the password and loaded; a failed restore changes nothing. */
bool libReadDBInfo(const uint8_t* pData, int nSize, const char* szPassword, int nRestore, uint32_t* pnState,
                   uint32_t* pnRows, uint32_t* pnTime, uint32_t* pnUsers, uint32_t* pnDevices, int* pnNutzung,
                   int* pnDBState, const char* szAppPath, const char* szDataPath, const char* szDevice,
                   const char* szUser, int nPasswordStore);
bool libReadDBStatistik(uint32_t* pnRows, uint32_t* pnDeleted, uint32_t* pnDokuTypen, uint32_t* pnTags,
                        uint32_t* pnAdressen, int* pnWords);
bool libSetDBIsSync(void);
/* The stores' last error text and its code through pnCode, read together: a copy for the calling
 * thread (core-owned), valid until that thread calls libDBGetLastError again. */
const char* libDBGetLastError(int* pnCode);
bool libGetStatus(StatusData* pStatus, bool bSize);
bool libGetDocsPages(uint32_t* pnDocs, uint32_t* pnPages);
char* libGetAnonymousIdent(void);

/* ---- Document types, tags and documents ---- */

/* The new key, the negative key of an existing name (error 5), or 0. */
int libAddDokuTyp(const char* szName);
/* Core-owned name, valid until the calling thread's next libGetDokuTyp or libGetTag; null past the end. */
const char* libGetDokuTyp(int nIndex, int* pnCount);
bool libUpdateDokuTyp(int nKey, const char* szName);
bool libRemoveDokuTyp(int nKey);
int libAddTag(const char* szName);
const char* libGetTag(int nIndex, int* pnCount);
bool libUpdateTag(int nKey, const char* szName);
bool libRemoveTag(int nKey);
/* Texts longer than 65534 bytes are refused with error 3. */
int libAddRow(uint32_t nPartner, uint32_t nDate, int nDokuTyp, int64_t nBetrag, bool bSteuerRelevant,
              const char* szBezeichnung, const char* szTags, int nPages, bool bGezahlt);
bool libUpdateRow(bool bNewRevision, uint32_t nKey, uint32_t nPartner, uint32_t nDate, int nDokuTyp, int64_t nBetrag,
                  bool bSteuerRelevant, const char* szBezeichnung, const char* szTags, int nPages, bool bGezahlt);
bool libUpdateFlags(uint32_t nKey, int nFlag, int nValue);
/* Key 0: the document open in the image engine (error 4 when there is none). */
bool libDeleteRow(uint32_t nKey);
/* The hit count (negative when cut at the result limit); then libFetchNext. 0 leaves a key, date or type
 * open, INT64_MIN an amount bound, an empty text its criterion. */
int libSearch(uint32_t nFilingFrom, uint32_t nFilingTo, uint32_t nDateFrom, uint32_t nDateTo, uint32_t nPartner,
              int nDokuTyp, int64_t nBetragFrom, int64_t nBetragTo, uint32_t nFlagValues, uint32_t nFlagsToTest,
              const char* szBezeichnung, const char* szTag, const char* szVolltext);
int libSearchBezeichnung(const char* szWords);
/* The row's texts (partner name, partner place, subject, tags), or null with key 0xFFFFFFFF. */
char* libFetchNext(ReturnDataRow* pRow);
char* libGetRow(uint32_t nKey, ReturnDataRow* pRow);
char* libGetRowFullAccessKey(const char* szFullKey, ReturnDataRow* pRow);
char* libGetFullAccessKey(uint32_t nKey);
char* libGetDocFilename(uint32_t nKey);

/* ---- Change history ----
 * Records: ReturnHistoryRow; ReturnHistoryProvidorRow (32 bytes, its field at offset 4 the partner's
 * address key) is what the store fills for a history provider. */

/* Starts a listing of the change history, newest entry first: nKeyFilter -1 leaves out user and
 * device entries, a document key lists only that document's entries, 0 lists all. Returns the number
 * of entries in the history. */
int libHistoryOpenFetch(int nKeyFilter);
/* The next listed entry: the record and its text (user and device names of its creator, then the
 * readable changes), which the caller frees; null with Time 0 at the end. */
char* libHistoryFetchNext(ReturnHistoryRow* pRow);

/* ---- Inbound queue ---- */

int libInQueueAdd(void);
/* Entry at the 1-based position; its creator text, or null with key 0. */
char* libInQueueGet(int nIndex, ReturnInQueueRow* pRow);
bool libInQueueRemove(uint32_t nKey);
/* The entry's file name (the caller frees it); for a key not in the queue an empty text that belongs
 * to the core: copy it, never free it. */
char* libInQueueOpen(uint32_t nKey);
bool libInQueueSetRetry(uint32_t nKey, uint32_t nRetry);

/* ---- Addresses ---- */

int libAdressAddRow(int nType, const char* szName1, const char* szName2, const char* szName3, const char* szLand,
                    const char* szPLZ, const char* szOrt, const char* szStrasse, const char* szEmail,
                    const char* szTelefon, const char* szKundenNr, const char* szBankverbindung,
                    const char* szWebsite);
bool libAdressUpdate(uint32_t nKey, int nType, const char* szName1, const char* szName2, const char* szName3,
                     const char* szLand, const char* szPLZ, const char* szOrt, const char* szStrasse,
                     const char* szEmail, const char* szTelefon, const char* szKundenNr,
                     const char* szBankverbindung, const char* szWebsite);
bool libAdressDelete(uint32_t nKey);
int libAdressAutofill(const char* szText);
char* libAdressFetchNextAutoFill(ReturnAdressAutoFillRow* pRow);
char* libAdressGet(uint32_t nKey, ReturnAdressRow* pRow);
/* Empty texts are no criterion. The four further texts are accepted for hosts of the earlier
 * interface and do not narrow the search. */
int libAdressSearch(uint32_t nCreatedFrom, uint32_t nCreatedTo, int nType, const char* szName, const char* szPLZ,
                    const char* szOrt, const char* szStrasse, const char* szKundenNr, const char* szFurther1,
                    const char* szFurther2, const char* szFurther3, const char* szFurther4);
char* libAdressFetchNext(ReturnAdressRow* pRow);

/* ---- Full-text index of stored documents ---- */

int libFulltextSearch(const char* szWords);
bool libFulltextCloseDoc(void);
/* Text of the open document (page, or -1 for all), which the caller frees; an empty result is an
 * empty text that belongs to the core: copy it, never free it. */
char* libFulltextGetTextDocument(int nPage);
bool libFulltextCreateNewDB(void);
bool libFulltextAddAktDocument(uint32_t nKey, bool bSave, uint32_t* pnWords);

/* ---- Notifications and dynamic content ---- */

/* Key 0: the document open in the image engine. */
bool libWriteNotification(uint32_t nKey, const char* szTitle, const char* szMessage, uint32_t nValue);
char* libGetNotification(uint32_t nKey, ReturnNotification* pNotification);
/* Start *pnPosition at 0; null at the end. */
char* libFetchNotification(uint32_t* pnPosition, ReturnNotification* pNotification);
bool libDeleteNotification(uint32_t nKey);
/* Trigger 1 to 3; the item waits until the trigger has counted nCountToShow events and nDaysToShow
 * days passed since the last shown item; tValidUntil 0 is unlimited. */
bool libDynContentUpdateOrInsert(uint32_t nID, int nTrigger, int nType, int nPriority, int nCountToShow,
                                 int nDaysToShow, const char* szURL, const char* szText, uint32_t nExtra,
                                 uint32_t tValidUntil);
bool libDynContentSave(void);
bool libDynContentShown(uint32_t nID, uint32_t nRetryIn);
char* libGetDynContent(int nTrigger, ReturnDynContentItem* pItem);

/* ---- Cloud bookkeeping ---- */

bool libSetCloudUpload(const char* szFileId, const char* szRevision, uint32_t nTime, uint32_t nProvider);
/* File id followed by the revision; *pnFileIdLen bytes are the file id. */
char* libGetCloudUpload(uint32_t* pnFileIdLen, uint32_t* pnLastUpdate, uint32_t* pnProvider, uint32_t* pnSaves);
char* libNextDocToUpLoad(void);
char* libGetNextDocToLoad(uint32_t* pnKey);
/* Mode 0 fetched by the synchronisation, 1 stored and indexed, 2 only the thumbnail. */
bool libBackgroudDocLoaded(const uint8_t* pData, int nSize, uint32_t nKey, const char* szFileName, int nMode);

/* ---- Scheduler, auto-fill and token ---- */

bool libBackgroundSchedulerStart(void);
bool libBackgroundSchedulerShutdown(void);
/* The result arrives through SearchAutoFillReadyCallback on a worker. */
bool libSearchAutoFill(const char* szSearch, uint32_t nFlags);
bool libSearchAutoFillAbort(void);
/* A checksum of the three texts (their bytes summed as signed 8-bit values), 0x0001A5A5 when all are
 * empty: a quick change marker for the host, never a credential. */
uint32_t libGetToken(const char* szText1, const char* szText2, const char* szText3);

#ifdef __cplusplus
}
#endif

#endif /* VELUNORA_H */

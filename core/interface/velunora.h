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

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define VELUNORA_STATIC_ASSERT static_assert
#else
#define VELUNORA_STATIC_ASSERT _Static_assert
#endif

/* ---- Records passed by value or through pointers ---- */

/* A capture template of the host, stored and returned without being read. */
typedef struct CaptureTemplate {
  uint8_t Data[24];
} CaptureTemplate;

/* One document row; its texts (partner name, partner place, subject, tags) follow back to back in
 * the text block handed out with it. Lengths count characters. */
typedef struct ReturnDataRow {
  uint32_t Key; /* 0xFFFFFFFF: no further row */
  uint32_t Created;
  uint32_t PartnerKey;
  uint32_t Date; /* YYYYMMDD */
  uint16_t DocType;
  uint8_t Reserved18[6];
  int64_t Amount; /* cents */
  uint32_t Flags;
  uint16_t nLenSubject;
  uint16_t nLenPartnerName;
  uint16_t nLenPartnerPlace;
  uint16_t nLenTags;
  uint32_t Changed;
  uint16_t Revision;
  uint8_t Reserved50[6];
} ReturnDataRow;

/* One address; its twelve texts follow in the text block in the order of the lengths. */
typedef struct ReturnAdressRow {
  int32_t Key; /* 0 the own address, -1 no row */
  uint16_t Type;
  uint8_t Padding6[2];
  uint32_t Created;
  uint16_t nLenName1, nLenName2, nLenName3, nLenLand, nLenPLZ, nLenOrt;
  uint16_t nLenStrasse, nLenEmail, nLenTelefon, nLenKundenNr, nLenBankverbindung, nLenWebsite;
} ReturnAdressRow;

/* State of one page analysis, handed to DataAnalyzerReadyCallback. */
typedef struct ReturnAnalyzeData {
  uint64_t Reserved0[3];
  uint16_t nLenInvoiceId;
  uint16_t nLenReference;
  uint16_t nLenPartner;
  uint16_t nLenMessage;
  uint16_t nPage;
  uint16_t nPagesRead;
  int16_t nLevelAmount;
  int16_t nLevelInvoiceId;
  int16_t nLevelDate;
  uint16_t nAddressSource;
  int32_t nTemplateResult;
  int32_t nState;
  uint8_t Reserved52[4];
} ReturnAnalyzeData;

/* One auto-fill hit: the natural C layout (8 bytes). */
typedef struct ReturnAdressAutoFillRow {
  uint32_t Key; /* 0xFFFFFFFF at the end */
  uint16_t nLenName;
} ReturnAdressAutoFillRow;

VELUNORA_STATIC_ASSERT(sizeof(CaptureTemplate) == 24, "CaptureTemplate size");
VELUNORA_STATIC_ASSERT(sizeof(ReturnDataRow) == 56, "ReturnDataRow size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, DocType) == 16, "ReturnDataRow.DocType");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, Amount) == 24, "ReturnDataRow.Amount");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, Flags) == 32, "ReturnDataRow.Flags");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, nLenSubject) == 36, "ReturnDataRow.nLenSubject");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, Changed) == 44, "ReturnDataRow.Changed");
VELUNORA_STATIC_ASSERT(offsetof(ReturnDataRow, Revision) == 48, "ReturnDataRow.Revision");
VELUNORA_STATIC_ASSERT(sizeof(ReturnAdressRow) == 36, "ReturnAdressRow size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressRow, Type) == 4, "ReturnAdressRow.Type");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressRow, Created) == 8, "ReturnAdressRow.Created");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressRow, nLenName1) == 12, "ReturnAdressRow.nLenName1");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressRow, nLenWebsite) == 34, "ReturnAdressRow.nLenWebsite");
VELUNORA_STATIC_ASSERT(sizeof(ReturnAnalyzeData) == 56, "ReturnAnalyzeData size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nLenInvoiceId) == 24, "ReturnAnalyzeData.nLenInvoiceId");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nPage) == 32, "ReturnAnalyzeData.nPage");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nLevelAmount) == 36, "ReturnAnalyzeData.nLevelAmount");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nAddressSource) == 42, "ReturnAnalyzeData.nAddressSource");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nTemplateResult) == 44, "ReturnAnalyzeData.nTemplateResult");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAnalyzeData, nState) == 48, "ReturnAnalyzeData.nState");
VELUNORA_STATIC_ASSERT(sizeof(ReturnAdressAutoFillRow) == 8, "ReturnAdressAutoFillRow size");
VELUNORA_STATIC_ASSERT(offsetof(ReturnAdressAutoFillRow, nLenName) == 4, "ReturnAdressAutoFillRow.nLenName");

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

/* Starts the core in szBasePath + "/Velunora" (created, installed or loaded). */
bool libInitSDK(const char* szBasePath, int nAppVersion);
/* Stops and joins the core's threads; call before the process exits. */
void CoreShutdown(void);
int libVersion(void);
/* The SDK object's last error text (core-owned, valid until its next change); the code through
 * pnCode when given. */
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
/* Cuts the current page; the page is queued for text recognition again. */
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

#undef VELUNORA_STATIC_ASSERT
#ifdef __cplusplus
}
#endif

#endif /* VELUNORA_H */

/* Compiled as C99 and as C++ by the header test: the records of velunora.h have the sizes and
 * offsets of the documented layouts, so hosts in either language see the same bytes. */
#include "core/interface/velunora.h"

#ifdef __cplusplus
/* Stringizing the condition makes a failed check print itself; C++ uses static_assert and C the
   _Static_assert keyword. */
#define CHECK(condition) static_assert(condition, #condition)
#else
#define CHECK(condition) _Static_assert(condition, #condition)
#endif

/* Each check fails the build if a record's size or a field offset moves away from the fixed
   layout, whether through a new field, a reordered one or different padding. */
CHECK(sizeof(CaptureTemplate) == 24);

CHECK(sizeof(ReturnDataRow) == 56);
/* The first four ReturnDataRow fields lie 4 bytes apart, up to DokuTyp at 16. Betrag starts 8
   bytes later, at 24, and the four length fields from 36 to 42 lie 2 bytes apart, so none of them
   is wider than 2 bytes. */
CHECK(offsetof(ReturnDataRow, AccessKey) == 0);
CHECK(offsetof(ReturnDataRow, Created) == 4);
CHECK(offsetof(ReturnDataRow, AccessKeyPartner) == 8);
CHECK(offsetof(ReturnDataRow, Date) == 12);
CHECK(offsetof(ReturnDataRow, DokuTyp) == 16);
CHECK(offsetof(ReturnDataRow, Betrag) == 24);
CHECK(offsetof(ReturnDataRow, Flags) == 32);
CHECK(offsetof(ReturnDataRow, nLenBezeichnung) == 36);
CHECK(offsetof(ReturnDataRow, nLenPartnerName) == 38);
CHECK(offsetof(ReturnDataRow, nLenPartnerOrt) == 40);
CHECK(offsetof(ReturnDataRow, nLenTags) == 42);
/* ChangeTime at 44 and Revision at 48 end a record of 56 bytes. */
CHECK(offsetof(ReturnDataRow, ChangeTime) == 44);
CHECK(offsetof(ReturnDataRow, Revision) == 48);

CHECK(sizeof(ReturnAdressRow) == 36);
CHECK(offsetof(ReturnAdressRow, AccessKey) == 0);
CHECK(offsetof(ReturnAdressRow, Type) == 4);
CHECK(offsetof(ReturnAdressRow, Created) == 8);
/* nLen starts at 12 and nLen[11] lies at 34, so its elements are 2 bytes each; 12 elements from 12
   reach 36, the whole record. */
CHECK(offsetof(ReturnAdressRow, nLen) == 12);
CHECK(offsetof(ReturnAdressRow, nLen[11]) == 34);

CHECK(sizeof(ReturnAnalyzeData) == 56);
/* Only the fields from 24 on are pinned; nState at 48 leaves 8 bytes up to the size of 56. */
CHECK(offsetof(ReturnAnalyzeData, nLenInvoiceId) == 24);
CHECK(offsetof(ReturnAnalyzeData, nLenReference) == 26);
CHECK(offsetof(ReturnAnalyzeData, nLenPartner) == 28);
CHECK(offsetof(ReturnAnalyzeData, nLenMessage) == 30);
CHECK(offsetof(ReturnAnalyzeData, nPage) == 32);
CHECK(offsetof(ReturnAnalyzeData, nPagesRead) == 34);
CHECK(offsetof(ReturnAnalyzeData, nLevelAmount) == 36);
CHECK(offsetof(ReturnAnalyzeData, nLevelInvoiceId) == 38);
CHECK(offsetof(ReturnAnalyzeData, nLevelDate) == 40);
CHECK(offsetof(ReturnAnalyzeData, nAddressSource) == 42);
CHECK(offsetof(ReturnAnalyzeData, nTemplateResult) == 44);
CHECK(offsetof(ReturnAnalyzeData, nState) == 48);

CHECK(sizeof(ReturnAdressAutoFillRow) == 8);
CHECK(offsetof(ReturnAdressAutoFillRow, AccessKey) == 0);
CHECK(offsetof(ReturnAdressAutoFillRow, nNameLen) == 4);

CHECK(sizeof(StatusData) == 40);
/* Only some StatusData offsets are checked; nDocs at 28 and nThumbnailFiles at 34 leave 6 bytes
   between them. */
CHECK(offsetof(StatusData, LastSyncUpdate) == 4);
CHECK(offsetof(StatusData, nkBDB) == 20);
CHECK(offsetof(StatusData, LastCreated) == 24);
CHECK(offsetof(StatusData, nDocs) == 28);
CHECK(offsetof(StatusData, nThumbnailFiles) == 34);
CHECK(offsetof(StatusData, nDocsToLoad) == 36);

CHECK(sizeof(ReturnHistoryRow) == 20);
CHECK(offsetof(ReturnHistoryRow, ObjectType) == 4);
CHECK(offsetof(ReturnHistoryRow, ChangeType) == 6);
CHECK(offsetof(ReturnHistoryRow, Sequenz) == 8);
CHECK(offsetof(ReturnHistoryRow, AccessKey) == 12);
CHECK(offsetof(ReturnHistoryRow, nUserLen) == 16);
CHECK(offsetof(ReturnHistoryRow, nDeviceLen) == 18);

CHECK(sizeof(ReturnHistoryProvidorRow) == 32);
CHECK(offsetof(ReturnHistoryProvidorRow, AccessKeyPartner) == 4);
CHECK(offsetof(ReturnHistoryProvidorRow, Date) == 8);
CHECK(offsetof(ReturnHistoryProvidorRow, Created) == 12);
CHECK(offsetof(ReturnHistoryProvidorRow, ChangeTime) == 16);
CHECK(offsetof(ReturnHistoryProvidorRow, Pages) == 20);
CHECK(offsetof(ReturnHistoryProvidorRow, nLenBezeichnung) == 22);
CHECK(offsetof(ReturnHistoryProvidorRow, nLenTags) == 24);
CHECK(offsetof(ReturnHistoryProvidorRow, nLenDokuTyp) == 26);
CHECK(offsetof(ReturnHistoryProvidorRow, nLenPartner) == 28);

CHECK(sizeof(ReturnInQueueRow) == 20);
CHECK(offsetof(ReturnInQueueRow, Added) == 4);
CHECK(offsetof(ReturnInQueueRow, Opened) == 8);
CHECK(offsetof(ReturnInQueueRow, Retry) == 12);

CHECK(sizeof(ReturnNotification) == 12);
CHECK(offsetof(ReturnNotification, nValue) == 4);
CHECK(offsetof(ReturnNotification, nTitleLen) == 8);

/* The 8-byte record whose nID and nType FlatStoreTest reads back after libGetDynContent. */
CHECK(sizeof(ReturnDynContentItem) == 8);
CHECK(offsetof(ReturnDynContentItem, nType) == 4);

/* Every callback type takes the documented arguments. */
static int OnData(const char* szResult, ReturnDataRow row, ReturnAdressRow address, ReturnAnalyzeData data) {
  /* The records are taken by value, so their layouts also shape the call itself; the body reads
     each argument so that none is left unused. */
  return szResult != NULL && row.AccessKey == 0 && address.AccessKey == 0 && data.nPage == 0;
}
static void OnJson(const char* szJson) { (void)szJson; }
static int OnAutoFill(const char* szResult) { return szResult != NULL; }
static bool OnRegion(const char* szPath) { return szPath != NULL; }
static void OnFirstPage(const uint8_t* pPdf, int nSize, uint8_t** ppJpeg, int* pnSize) {
  (void)pPdf, (void)nSize, (void)ppJpeg, (void)pnSize;
}
static void OnReport(int nCode, const char* szClass, const char* szMessage, const char* szDetail) {
  (void)nCode, (void)szClass, (void)szMessage, (void)szDetail;
}
static void OnEvent(const char* szEvent, int nValue) { (void)szEvent, (void)nValue; }

void SetAllCallbacks(void);
/* Declared first so that the external definition has a prototype. Each setter receives a function
   of exactly its callback type, so a changed parameter list fails to compile. */
void SetAllCallbacks(void) {
  libSetCallbackDataAnalyzerReady(OnData);
  /* The JSON callback is a variable that the host assigns directly, with no setter. */
  libDataAnalyzerReadyJson = OnJson;
  libSetCallbackSearchAutoFillReady(OnAutoFill);
  libSetCallbackReadOCRAusschnitt(OnRegion);
  libSetCallbackFirstPDFPageJPG(OnFirstPage);
  libSetCallback(OnReport);
  libSetAppCenterEventCallback(OnEvent);
}

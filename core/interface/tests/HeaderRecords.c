/* Compiled as C99 and as C++ by the header test: the records of velunora.h have the sizes and
 * offsets of the documented layouts, so hosts in either language see the same bytes. */
#include "core/interface/velunora.h"

#ifdef __cplusplus
#define CHECK(condition) static_assert(condition, #condition)
#else
#define CHECK(condition) _Static_assert(condition, #condition)
#endif

CHECK(sizeof(CaptureTemplate) == 24);

CHECK(sizeof(ReturnDataRow) == 56);
CHECK(offsetof(ReturnDataRow, Key) == 0);
CHECK(offsetof(ReturnDataRow, Created) == 4);
CHECK(offsetof(ReturnDataRow, PartnerKey) == 8);
CHECK(offsetof(ReturnDataRow, Date) == 12);
CHECK(offsetof(ReturnDataRow, DocType) == 16);
CHECK(offsetof(ReturnDataRow, Amount) == 24);
CHECK(offsetof(ReturnDataRow, Flags) == 32);
CHECK(offsetof(ReturnDataRow, nLenSubject) == 36);
CHECK(offsetof(ReturnDataRow, nLenPartnerName) == 38);
CHECK(offsetof(ReturnDataRow, nLenPartnerPlace) == 40);
CHECK(offsetof(ReturnDataRow, nLenTags) == 42);
CHECK(offsetof(ReturnDataRow, Changed) == 44);
CHECK(offsetof(ReturnDataRow, Revision) == 48);

CHECK(sizeof(ReturnAdressRow) == 36);
CHECK(offsetof(ReturnAdressRow, Key) == 0);
CHECK(offsetof(ReturnAdressRow, Type) == 4);
CHECK(offsetof(ReturnAdressRow, Created) == 8);
CHECK(offsetof(ReturnAdressRow, nLenName1) == 12);
CHECK(offsetof(ReturnAdressRow, nLenName2) == 14);
CHECK(offsetof(ReturnAdressRow, nLenName3) == 16);
CHECK(offsetof(ReturnAdressRow, nLenLand) == 18);
CHECK(offsetof(ReturnAdressRow, nLenPLZ) == 20);
CHECK(offsetof(ReturnAdressRow, nLenOrt) == 22);
CHECK(offsetof(ReturnAdressRow, nLenStrasse) == 24);
CHECK(offsetof(ReturnAdressRow, nLenEmail) == 26);
CHECK(offsetof(ReturnAdressRow, nLenTelefon) == 28);
CHECK(offsetof(ReturnAdressRow, nLenKundenNr) == 30);
CHECK(offsetof(ReturnAdressRow, nLenBankverbindung) == 32);
CHECK(offsetof(ReturnAdressRow, nLenWebsite) == 34);

CHECK(sizeof(ReturnAnalyzeData) == 56);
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
CHECK(offsetof(ReturnAdressAutoFillRow, Key) == 0);
CHECK(offsetof(ReturnAdressAutoFillRow, nLenName) == 4);

/* Every callback type takes the documented arguments. */
static int OnData(const char* szResult, ReturnDataRow row, ReturnAdressRow address, ReturnAnalyzeData data) {
  return szResult != NULL && row.Key == 0 && address.Key == 0 && data.nPage == 0;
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
void SetAllCallbacks(void) {
  libSetCallbackDataAnalyzerReady(OnData);
  libDataAnalyzerReadyJson = OnJson;
  libSetCallbackSearchAutoFillReady(OnAutoFill);
  libSetCallbackReadOCRAusschnitt(OnRegion);
  libSetCallbackFirstPDFPageJPG(OnFirstPage);
  libSetCallback(OnReport);
  libSetAppCenterEventCallback(OnEvent);
}

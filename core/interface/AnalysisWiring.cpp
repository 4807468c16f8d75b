#include "core/interface/AnalysisWiring.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "core/analysis/DataAnalyzer.h"
#include "core/analysis/DataAnalyzerDokument.h"
#include "core/analysis/DocumentAnalysisJobs.h"
#include "core/analysis/InvoicePageReaders.h"
#include "core/analysis/OCRPage.h"
#include "core/foundation/BackgroundScheduler.h"
#include "core/image/ImageManager.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/VelunoraSDK.h"
#include "core/pdf/AnalyzeData.h"
#include "core/store/MainDatabase.h"

namespace {
void CopyError(const char* szText, char* szError, size_t nErrorSize) {
  if (szError == nullptr || nErrorSize == 0) return;
  std::snprintf(szError, nErrorSize, "%s", szText);
}

// The stored document nAccessKey as the image engine's viewed document: kept when it is open
// already, else opened (page 1 current). Its page count, -1 when it cannot be opened. A document
// being edited is never closed under the host's edit: then -1 too.
int OpenStoredDocument(uint32_t nAccessKey, int& nAktPage) {
  CImageManager& engine = ImageManager();
  if (engine.EditMode() == CImageManager::eEditAktDoc) return -1;
  const bool bOpen = engine.EditMode() == CImageManager::eViewAktDoc && engine.nAktAccessKey() == nAccessKey;
  if (!bOpen && !engine.LoadFileLocalDocument(nAccessKey)) return -1;
  nAktPage = static_cast<int>(engine.nAktPage());
  return static_cast<int>(engine.nPages());
}

// The page's text record; the engine makes the page current, so its size is that page's.
bool StoredPageText(int nPage, COCRPage::SStoredPageText& text) {
  CImageManager& engine = ImageManager();
  if (!engine.GetAktPageTextData(&text.pRecord, &text.nSize, nPage)) return false;
  text.nCols = static_cast<int>(engine.nAktPageCols());
  text.nRows = static_cast<int>(engine.nAktPageRows());
  return true;
}
}  // namespace

void RegisterDocumentAnalysis() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never destroyed: a worker may still run a page while the process ends.
    static auto* pJobs = new CDocumentAnalysisJobs(&ForwardAnalysisRecords);
    BackgroundScheduler().SetAnalysisJobs(pJobs);
    SDocumentPageHooks hooks;
    hooks.fnPreparePage = [](COCRPage& page, int nAccessKey, int nPage) {
      if (nAccessKey == 0) page.m_sPageTextPath = ImageManager().sFilenameTextFile(static_cast<uint32_t>(nPage));
      if (nAccessKey > 0) page.m_fnStoredPageText = &StoredPageText;
    };
    hooks.fnStoredPages = &OpenStoredDocument;
    hooks.fnRestoreAktPage = [](int nAktPage) {
      const uint8_t* pRecord = nullptr;
      uint32_t nSize = 0;
      return ImageManager().GetAktPageTextData(&pRecord, &nSize, nAktPage);
    };
    hooks.fnMakeReaders = [](CAddressCollector& collector, int nPage) -> std::unique_ptr<CPageReaders> {
      return std::make_unique<CInvoicePageReaders>(&collector, nPage);
    };
    hooks.fnReadZahlstatus = [](COCRPage& page) { return page.ReadZahlstatus(); };
    hooks.fnSEPACreditor = [](COCRPage& page) { return page.m_sUnternehmen; };
    hooks.fnSearchAdresse = [](SAdressMatch& found) { return MainDatabase().SearchAdresse(found); };
    hooks.fnLoadEigene = [](CXMLAdresse& target) {
      CXMLAdresse own;
      if (!own.GetEigene()) return false;
      for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) target.sText[i] = own.sText[i];
      return true;
    };
    DataAnalyzerDokument().SetHooks(std::move(hooks));
    // Page analyses still running are waited for as long as the background work moves on.
    DataAnalyzerDokument().SetJobWaiter([](int nMillis) { return VelunoraSDK().WaitForBackgroundJobs(nMillis); });
    // The e-invoice's payment JSON follows the host's option bits too.
    SetAnalyzeOptionsSource([] { return DataAnalyzerDokument().nReadFlags(); });
  });
  SDocumentAnalyzerService analyzer;
  analyzer.fnFree = [] { DataAnalyzerDokument().Free(); };
  analyzer.fnNeedToReadMore = [](int nPage) { return DataAnalyzerDokument().NeedToReadMore(nPage); };
  analyzer.fnWaitForReady = [] { return DataAnalyzerDokument().WaitForReady(); };
  analyzer.fnPagesStarted = [] { return DataAnalyzerDokument().nSizePages(); };
  analyzer.fnStop = [](bool bFree) { return DataAnalyzerDokument().Stop(bFree); };
  analyzer.fnSetToRead = [](uint32_t nOptions) { return DataAnalyzerDokument().SetToRead(nOptions); };
  analyzer.fnSetOwnIBAN = [](const char* szIBAN) { return DataAnalyzerDokument().SetOwnIBAN(szIBAN); };
  analyzer.fnGetAlternateJson = [] { return DataAnalyzerDokument().sGetAlternateJson(); };
  analyzer.fnAnalyzeDoc = [](uint32_t nAccessKey, ReturnDataRow& row, ReturnAdressRow& address, ReturnAnalyzeData& data,
                             uint32_t& nErrorCode, char* szError, size_t nErrorSize) {
    // A temporary entry per call: it keeps nothing but its last error.
    CDataAnalzyer entry;
    char* szResult = entry.AnalyzeDoc(nAccessKey, 0, &row, &address, &data, false);
    nErrorCode = entry.nLastError();
    CopyError(nErrorCode ? entry.sLastError() : "", szError, nErrorSize);
    return szResult;
  };
  analyzer.fnReadZUGFeRD = [](const uint8_t* pXML, int nSize, uint32_t& nErrorCode, char* szError, size_t nErrorSize) {
    CDataAnalyzerDokument& doc = DataAnalyzerDokument();
    if (doc.ReadZUGFeRD(pXML, nSize)) {
      nErrorCode = 0;
      CopyError("", szError, nErrorSize);
      return true;
    }
    std::string sError;
    nErrorCode = doc.LastError(sError);
    CopyError(sError.c_str(), szError, nErrorSize);
    return false;
  };
  SetDocumentAnalyzerService(std::move(analyzer));
}

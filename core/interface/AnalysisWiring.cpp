#include "core/interface/AnalysisWiring.h"

#include <mutex>

#include "core/analysis/DataAnalyzerDokument.h"
#include "core/analysis/DocumentAnalysisJobs.h"
#include "core/analysis/InvoicePageReaders.h"
#include "core/analysis/OCRPage.h"
#include "core/foundation/BackgroundScheduler.h"
#include "core/image/ImageManager.h"
#include "core/interface/FacadeServices.h"
#include "core/pdf/AnalyzeData.h"
#include "core/store/MainDatabase.h"

void RegisterDocumentAnalysis() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never destroyed: a worker may still run a page while the process ends.
    static auto* pJobs = new CDocumentAnalysisJobs(&ForwardAnalysisRecords);
    BackgroundScheduler().SetAnalysisJobs(pJobs);
    SDocumentPageHooks hooks;
    hooks.fnPreparePage = [](COCRPage& page, int nAccessKey, int nPage) {
      if (nAccessKey == 0) page.m_sPageTextPath = ImageManager().sFilenameTextFile(static_cast<uint32_t>(nPage));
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
    // The e-invoice's payment JSON follows the host's option bits too.
    SetAnalyzeOptionsSource([] { return DataAnalyzerDokument().nReadFlags(); });
  });
  SDocumentAnalyzerService analyzer;
  analyzer.fnFree = [] { DataAnalyzerDokument().Free(); };
  analyzer.fnNeedToReadMore = [](int nPage) { return DataAnalyzerDokument().NeedToReadMore(nPage); };
  analyzer.fnWaitForReady = [] { return DataAnalyzerDokument().WaitForReady(); };
  analyzer.fnStop = [](bool bFree) { return DataAnalyzerDokument().Stop(bFree); };
  analyzer.fnSetToRead = [](uint32_t nOptions) { return DataAnalyzerDokument().SetToRead(nOptions); };
  analyzer.fnSetOwnIBAN = [](const char* szIBAN) { return DataAnalyzerDokument().SetOwnIBAN(szIBAN); };
  analyzer.fnGetAlternateJson = [] { return DataAnalyzerDokument().sGetAlternateJson(); };
  SetDocumentAnalyzerService(std::move(analyzer));
}

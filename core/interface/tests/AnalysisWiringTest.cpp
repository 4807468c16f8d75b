// The start-up's analysis wiring: the analyzer service reaches the document collector, a page
// queued for analysis is a command 8 of the scheduler, and a stop takes it out of the queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/analysis/DataAnalyzerDokument.h"
#include "core/foundation/BackgroundScheduler.h"
#include "core/interface/AnalysisWiring.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/SchedulerWiring.h"
#include "core/pdf/AnalyzeData.h"

namespace {

class AnalysisWiringTest : public ::testing::Test {
 protected:
  ~AnalysisWiringTest() override {
    DataAnalyzerDokument().SetToRead(0);
    DataAnalyzerDokument().SetOwnIBAN("");
    DataAnalyzerDokument().Free();
    SetSchedulerService({});
    SetDocumentAnalyzerService({});
  }
};

TEST_F(AnalysisWiringTest, ServiceReachesTheCollectorAndTheQueue) {
  RegisterBackgroundScheduler();
  RegisterDocumentAnalysis();
  const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
  const SSchedulerService& scheduler = SchedulerService();
  ASSERT_TRUE(analyzer.fnSetToRead && analyzer.fnSetOwnIBAN && analyzer.fnStop && analyzer.fnNeedToReadMore);
  ASSERT_TRUE(scheduler.fnAddAnalyzePage);

  EXPECT_TRUE(analyzer.fnSetToRead(15));
  EXPECT_TRUE(analyzer.fnSetOwnIBAN("DE89370400440532013000"));
  EXPECT_EQ(DataAnalyzerDokument().nReadFlags(), 15u);
  EXPECT_EQ(AnalyzeOptions(), 15u);  // the e-invoice's JSON follows the same bits
  EXPECT_TRUE(DataAnalyzerDokument().IsOwnIBAN("DE89 3704 0044 0532 0130 00"));

  ASSERT_EQ(BackgroundScheduler().nThreadCount(), 0);  // the page stays queued
  EXPECT_TRUE(analyzer.fnNeedToReadMore(1));
  ASSERT_TRUE(scheduler.fnAddAnalyzePage(2));
  EXPECT_EQ(BackgroundScheduler().QueueLen(), 1u);
  EXPECT_TRUE(analyzer.fnStop(true));
  EXPECT_EQ(BackgroundScheduler().QueueLen(), 0u);
  EXPECT_FALSE(analyzer.fnNeedToReadMore(2));

  // An e-invoice's payment JSON is the result the host gets first.
  EXPECT_EQ(analyzer.fnGetAlternateJson(), nullptr);
  const std::string sXML =
      "<?xml version=\"1.0\"?><Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
      "<ID>R-9</ID></Invoice>";
  ASSERT_TRUE(DataAnalyzerDokument().ReadZUGFeRD(reinterpret_cast<const uint8_t*>(sXML.data()), static_cast<int>(sXML.size())));
  char* pJson = analyzer.fnGetAlternateJson();
  ASSERT_NE(pJson, nullptr);
  EXPECT_NE(std::string(pJson).find("\"InvoiceId\": \"R-9\""), std::string::npos) << pJson;
  free(pJson);
}

}  // namespace

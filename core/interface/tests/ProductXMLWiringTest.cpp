// The hooks of the product XML on the real image engine and store: a stored native document's
// container is opened and its PDF's description read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/DataAnalyzer.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/image/ColorMode.h"
#include "core/image/DocumentContainer.h"
#include "core/image/ScannedPageContainer.h"
#include "core/interface/ProductXMLWiring.h"

TEST(ProductXMLWiringTest, StoredNativeDocumentIsReadThroughItsContainer) {
  // The hooks are registered before the analyzer reads the container.
  RegisterProductXMLHooks();
  CTempFolder folder("velunora-productxml");
  ASSERT_FALSE(folder.Path().empty());
  const std::string sXML = "<VelunoraDocument>\r\n<Title>Vertrag</Title>\r\n<DokuTyp>6</DokuTyp>\r\n</VelunoraDocument>\r\n";
  // A minimal PDF with one embedded-file stream holding the XML. /Length is the XML's byte count:
  // 20 + 24 + 22 + 21 = 87.
  const std::string sPDF = "%PDF-1.6\r\n4 0 obj\r\n<< /Type /EmbeddedFile /Length " + std::to_string(sXML.size()) +
                           ">>\r\nstream\r\n" + sXML + "\r\nendstream\r\nendobj\r\n%%EOF\r\n";
  const std::string sPage = folder.Path() + "/page1.dat";
  const std::string sContainer = folder.Path() + "/doc.dat";
  CScannedPageContainer page;
  // The PDF is written as a native document page, the page is added to a container, and the
  // container file's bytes are what the analyzer receives.
  ASSERT_TRUE(page.WriteNativeDocFile(sPage.c_str(), eDocumentTypePDF,
                                      std::span(reinterpret_cast<const uint8_t*>(sPDF.data()), sPDF.size())));
  CDocumentContainer document;
  ASSERT_TRUE(document.AddPage(sPage.c_str(), nullptr)) << document.sLastError();
  ASSERT_TRUE(document.WriteToFile(sContainer.c_str())) << document.sLastError();
  std::ifstream file(sContainer, std::ios::binary);
  const std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

  CDataAnalzyer analyzer;
  ReturnDataRow row;
  ReturnAdressRow adresse, sender;
  // The result is the title in a malloc'd buffer, freed below, and the row takes DokuTyp 6 from
  // the XML.
  char* p = analyzer.LoadVelunoraPDF(image.data(), static_cast<int>(image.size()), &row, &adresse, &sender);
  ASSERT_NE(p, nullptr) << analyzer.sLastError();
  EXPECT_STREQ(p, "Vertrag");
  free(p);
  EXPECT_EQ(row.DokuTyp, 6);

  // Bare "%PDF" bytes are no container: the call gives no result and error code 4.
  const uint8_t aNoContainer[] = {'%', 'P', 'D', 'F'};
  EXPECT_EQ(analyzer.LoadVelunoraPDF(aNoContainer, sizeof aNoContainer, &row, &adresse, &sender), nullptr);
  EXPECT_EQ(analyzer.nLastError(), 4u);
}

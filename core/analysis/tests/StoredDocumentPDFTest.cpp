// A stored document's own description read back from the product XML of its PDF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <zlib.h>

#include "core/analysis/DataAnalyzer.h"
#include "core/analysis/StoredDocumentPDF.h"
#include "core/analysis/tests/DocumentFixtures.h"

namespace {

// Stands in for the image engine: the "container" is the PDF itself, or nothing for "kein PDF".
bool PassThrough(const uint8_t* pData, uint32_t nSize, std::string& sPDF, std::string& sReason) {
  // Copies the bytes unchanged into sPDF, so what PDFWithXML builds reaches the reader as it is.
  // Only the exact text "kein PDF" fails, and its reason closes the analyzer's error text
  // "LoadVelunoraPDF not Found no PDF file".
  sPDF.assign(reinterpret_cast<const char*>(pData), nSize);
  if (sPDF == "kein PDF") return sReason = "no PDF file", false;
  return true;
}

// Installs PassThrough as the opener for one test's lifetime and puts the previous opener back on
// destruction, so tests that follow keep the opener they had.
class COpenerScope {
 public:
  COpenerScope() : m_saved(GetStoredDocumentPDFOpener()) { SetStoredDocumentPDFOpener(&PassThrough); }
  ~COpenerScope() { SetStoredDocumentPDFOpener(m_saved); }

 private:
  StoredDocumentPDFOpener m_saved;
};

std::string Address(const char* szName1, const char* szEmail) {
  // Only Name1 and Email vary. Type is 1, and Land, PLZ and Ort are fixed to DE, 10115 and Berlin,
  // which is why these values show up in the expected concatenated text.
  return std::string("<Type>1</Type>\r\n<Name1>") + szName1 +
         "</Name1>\r\n<Name2></Name2>\r\n<Name3></Name3>\r\n<Land>DE</Land>\r\n<PLZ>10115</PLZ>\r\n"
         "<Ort>Berlin</Ort>\r\n<Strasse></Strasse>\r\n<Email>" + szEmail +
         "</Email>\r\n<Telefon></Telefon>\r\n<KundenNr></KundenNr>\r\n<Bankverbindung></Bankverbindung>\r\n"
         "<Website></Website>\r\n";
}

// A PDF as the writer embeds the product XML: the file stream with the XML as it stands.
std::string PDFWithXML(const std::string& sXML) {
  // /Length counts the bytes of the XML alone; the CR LF around it belongs to the stream framing.
  return "%PDF-1.6\r\n3 0 obj\r\n<< /Type /Filespec /F (Velunora.xml) >>\r\nendobj\r\n4 0 obj\r\n"
         "<< /Type /EmbeddedFile /Subtype /text#2Fxml /Length " +
         std::to_string(sXML.size()) + ">>\r\nstream\r\n" + sXML + "\r\nendstream\r\nendobj\r\n%%EOF\r\n";
}

// Returns the text buffer or null on failure; the callers release a non-null result with free.
char* Load(CDataAnalzyer& analyzer, const std::string& sData, ReturnDataRow& row, ReturnAdressRow& adresse,
           ReturnAdressRow& sender) {
  return analyzer.LoadVelunoraPDF(reinterpret_cast<const uint8_t*>(sData.data()), static_cast<int>(sData.size()),
                                  &row, &adresse, &sender);
}

}  // namespace

TEST(StoredDocumentPDFTest, ReadsTheDocumentAndBothAddresses) {
  COpenerScope opener;
  CFakeMasterData master;
  // Row key 7 carries the same Name1, country, postcode, city and email as the document's Adresse,
  // so that address gets key 7 in adresse.AccessKey and row.AccessKeyPartner. The Sender matches
  // no row.
  master.rows[7] = {"Stadtwerke", "", "", "DE", "10115", "Berlin", "", "kasse@stadtwerke.example", "", "", "", ""};
  CScriptedDocument d;
  CDataAnalzyer analyzer(&d.doc, &master);
  const std::string sXML = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<VelunoraDocument>\r\n"
                           "<Title>Strom &amp; Gas</Title>\r\n<Datum>5.3.2024</Datum>\r\n<Tags>Haus</Tags>\r\n"
                           "<DokuTyp>5</DokuTyp>\r\n<Betrag>11900</Betrag>\r\n<steuerPflichtig>1</steuerPflichtig>\r\n"
                           "<Adresse>\r\n" + Address("Stadtwerke", "kasse@stadtwerke.example") + "</Adresse>\r\n"
                           "</VelunoraDocument>\r\n<Sender>\r\n" + Address("Anna Muster", "anna@example.org") +
                           "</Sender>\r\n";
  ReturnDataRow row;
  ReturnAdressRow adresse, sender;
  // The Sender element follows the closing VelunoraDocument tag here, yet it is still read into
  // sender.
  char* p = Load(analyzer, PDFWithXML(sXML), row, adresse, sender);
  ASSERT_NE(p, nullptr) << analyzer.sLastError();
  // The non-empty text fields are joined without separators: title (with &amp; decoded), tags, the
  // address fields, then the sender fields. The lengths follow from this: "Strom & Gas" is 11,
  // "Haus" is 4, "Stadtwerke" is 10 and "Anna Muster" is 11.
  EXPECT_EQ(std::string(p), "Strom & GasHausStadtwerkeDE10115Berlinkasse@stadtwerke.example"
                            "Anna MusterDE10115Berlinanna@example.org");
  free(p);
  // The day.month.year text "5.3.2024" becomes the number 20240305 (year, month and day as
  // digits).
  EXPECT_EQ(row.Date, 20240305u);
  EXPECT_EQ(row.DokuTyp, 5);
  EXPECT_EQ(row.Betrag, 11900);
  EXPECT_EQ(row.nLenBezeichnung, 11);
  EXPECT_EQ(row.nLenTags, 4);
  EXPECT_EQ(row.AccessKeyPartner, 7u);
  EXPECT_EQ(adresse.AccessKey, 7);
  EXPECT_EQ(adresse.Type, 1);
  EXPECT_EQ(adresse.nLen[0], 10);
  EXPECT_EQ(sender.AccessKey, 0);  // not in the address master
  EXPECT_EQ(sender.nLen[0], 11);
}

TEST(StoredDocumentPDFTest, WhatIsMissingIsAnError) {
  COpenerScope opener;
  CFakeMasterData master;
  CScriptedDocument d;
  CDataAnalzyer analyzer(&d.doc, &master);
  ReturnDataRow row;
  ReturnAdressRow adresse, sender;
  EXPECT_EQ(Load(analyzer, "kein PDF", row, adresse, sender), nullptr);
  EXPECT_STREQ(analyzer.sLastError(), "LoadVelunoraPDF not Found no PDF file");
  EXPECT_EQ(Load(analyzer, PDFWithXML("<?xml version=\"1.0\"?><Andere/>"), row, adresse, sender), nullptr);
  // XML whose root is not VelunoraDocument fails with error number 4, not with a null text.
  EXPECT_EQ(analyzer.nLastError(), 4u);

  // A document without addresses: its values, and both address records without a key.
  char* p = Load(analyzer, PDFWithXML("<VelunoraDocument>\r\n<Title>Brief</Title>\r\n</VelunoraDocument>\r\n"), row,
                 adresse, sender);
  ASSERT_NE(p, nullptr) << analyzer.sLastError();
  EXPECT_STREQ(p, "Brief");
  free(p);
  // Without Adresse or Sender elements both keys are -1, unlike the 0 of an address that was read
  // but found in no master row.
  EXPECT_EQ(adresse.AccessKey, -1);
  EXPECT_EQ(sender.AccessKey, -1);
  EXPECT_EQ(row.Betrag, 0);
}

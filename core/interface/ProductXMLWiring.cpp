/*
 * Supplies two hooks: one writes an address from the store into an XML serializer, the other opens
 * a stored-document container in memory and copies out its PDF.
 */
#include "core/interface/ProductXMLWiring.h"

#include <string>

#include "core/analysis/StoredDocumentPDF.h"
#include "core/image/ColorMode.h"
#include "core/image/DocumentContainer.h"
#include "core/pdf/XMLSerializer.h"
#include "core/pdf/eAPDFWriter.h"
#include "core/store/MainDatabase.h"
#include "core/store/XMLAdresse.h"

namespace {

bool WriteAddress(unsigned int nAddressKey, CXMLSerializer& target) {
  CXMLAdresse adresse;
  // Key 0 loads the address without a database lookup; any other key is fetched from the main
  // database.
  const bool bFound = nAddressKey == 0 ? adresse.Load() : MainDatabase().GetAdresse(nAddressKey, adresse);
  return bFound && adresse.CopyTo(&target);
}

bool OpenContainerPDF(const uint8_t* pData, uint32_t nSize, std::string& sPDF, std::string& sReason) {
  CDocumentContainer container;
  if (!container.OpenMemory(0, pData, nSize)) {
    sReason = container.sLastError();
    return false;
  }
  if (container.AktDocFormat() != eDocumentTypePDF) {
    sReason = "the document holds scanned pages, no PDF file";
    return false;
  }
  const uint8_t* pPDF = nullptr;
  uint32_t nPDF = 0;
  int nWidth = 0, nHeight = 0;
  // The PDF is taken from page 1, and a null data pointer counts as failure even when GetPage
  // succeeds.
  if (!container.GetPage(1, &pPDF, &nPDF, &nWidth, &nHeight) || pPDF == nullptr) {
    sReason = container.sLastError();
    return false;
  }
  // The bytes are copied before the local container is destroyed at return.
  sPDF.assign(reinterpret_cast<const char*>(pPDF), nPDF);
  return true;
}

}  // namespace

void RegisterProductXMLHooks() {
  SetProductAddressSource(&WriteAddress);
  SetStoredDocumentPDFOpener(&OpenContainerPDF);
}

// The SDK object's e-invoice import: the XML rendered as a text PDF into the scan stack, and its
// payment data handed to the document analysis.
#include <string>

#include "core/foundation/Tracer.h"
#include "core/image/ColorMode.h"
#include "core/image/ImageManager.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/VelunoraSDK.h"
#include "core/pdf/ErechnungToPDF.h"
#include "core/pdf/eAPDFWriterText.h"

namespace {
constexpr const char* kTemplateName = "XRechnungTemplate.txt";
constexpr const char* kTempPdfName = "XRechnungTemp.PDF";
}  // namespace

bool CVelunoraSDK::LoadXRechnung(const uint8_t* pXML, int nSize) {
  const std::string sFolder = sDataPath();
  if (sFolder.empty()) return SetLastError(eNotCompleted, "Load GetConstDataPath failed");
  if (pXML == nullptr || nSize <= 0) return SetLastError(eInvalidData, "LoadXRechnung no XML (size %d)", nSize);
  const bool bLoaded = RenderXRechnung(sFolder + kTemplateName, pXML, nSize);

  // The payment data are read whether or not the printable form could be made.
  const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
  if (!analyzer.fnReadZUGFeRD)
    return SetLastError(eInvalidData, "LoadXRechnung not available: this build has no document analysis");
  uint32_t nCode = 0;
  char szError[kMaxErrorText + 1] = {};
  const bool bRead = analyzer.fnReadZUGFeRD(pXML, nSize, nCode, szError, sizeof szError);
  if (!bRead && bLoaded) RouteLastError(nCode != 0 ? nCode : static_cast<uint32_t>(eFailed), szError);
  Tracer().Write(41, "LoadXRechnung loaded:%d read:%d", bLoaded ? 1 : 0, bRead ? 1 : 0);
  return bLoaded && bRead;
}

bool CVelunoraSDK::RenderXRechnung(const std::string& sTemplatePath, const uint8_t* pXML, int nSize) {
  CImageManager& engine = ImageManager();
  const std::string sPdfPath = engine.sTempFilename(kTempPdfName);
  CeAPDFWriterText writer;
  CErechnungToPDF renderer;  // holds the XML the writer embeds: it lives until the writer closes
  if (!writer.Open(sPdfPath.c_str())) return SetLastError(writer);
  if (!renderer.Open(&writer, sTemplatePath.c_str(), pXML, nSize) || !renderer.Parse(false)) {
    SetLastError(renderer);
    writer.Abort();
    return false;
  }
  if (!writer.ClosePDF(true)) return SetLastError(writer);
  if (!engine.LoadNativeDocFile(sPdfPath.c_str(), eDocumentTypePDF, static_cast<uint32_t>(writer.nPageCount())))
    return SetLastError(engine);
  return true;
}

// Export of the pages: the scan stack as one PDF, as JPEG files or as a text file.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/foundation/Env.h"
#include "core/foundation/Format.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/image/PDFFileWriter.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"

namespace {

// The default name is used for scanned pages, and when no readable name is found outside the view
// mode.
constexpr const char* kDefaultDocumentName = "Velunora";
// Names are cut to one byte less than this, so they fit the szPath buffers of the same size.
constexpr size_t kNameBufferSize = 256;

char* MallocCopy(const std::string& sText) { return CReturnTextGenerator(false).sTextOnly(sText.c_str()); }

// Page texts from m_pPageTexts are released with std::free, so they must come from malloc.
struct PageTextDeleter {
  void operator()(char* p) const { std::free(p); }
};
using OwnedPageText = std::unique_ptr<char, PageTextDeleter>;

}  // namespace

// The name is chosen in this order: a non-empty szName; the default name in eEditScannedPages; the
// readable name of nAccessKey, or of the current document when the key is 0. If that lookup fails,
// eViewAktDoc is an error and the other modes fall back to the default.
bool CImageManager::ChooseDocumentName(uint32_t nAccessKey, const char* szName, std::string& sName) {
  if (szName != nullptr && *szName != '\0') {
    sName = szName;
  } else if (m_EditMode == eEditScannedPages) {
    sName = kDefaultDocumentName;
  } else {
    const uint32_t nKey = nAccessKey != 0 ? nAccessKey : m_AktDocument.nAccessKey();
    if (!m_fnReadableName || !m_fnReadableName(nKey, sName)) {
      if (m_EditMode == eViewAktDoc) return SetLastError(eNotFound, "No file name for document %u", nKey);
      sName = kDefaultDocumentName;
    }
  }
  // A 300-character name keeps its first 255 characters.
  if (sName.size() >= kNameBufferSize) sName.resize(kNameBufferSize - 1);
  return true;
}

char* CImageManager::WritePDF(uint32_t nAccessKey, const char* szFolder, const char* szName, bool bOverwrite,
                              uint32_t nPageFormat, uint32_t /*nUnused*/, const char* /*szUnused*/, bool bBranding,
                              const char* szPassword, uint32_t nOptimizerFlags, uint32_t nMaxSizeKB) {
  std::string sName;
  if (!ChooseDocumentName(nAccessKey, szName, sName)) return nullptr;
  char szPath[kNameBufferSize];
  // When overwriting is off, BuildUniqueFileName is asked for a name that does not yet exist. The
  // path it returns can therefore differ from sName.
  if (BuildUniqueFileName(szPath, szFolder, sName.c_str(), "pdf", !bOverwrite) == nullptr) return nullptr;
  // Only eViewAktDoc exports the stored document; every other mode exports the scanned pages.
  const bool bWritten = m_EditMode == eViewAktDoc
                            ? AktDocumentToPDF(szPath, nPageFormat, bBranding, szPassword, nOptimizerFlags, nMaxSizeKB)
                            : ScannedPagesToPDF(szPath, nPageFormat, bBranding, szPassword, nOptimizerFlags, nMaxSizeKB);
  // The final path is returned, so the caller learns a name that was made unique.
  return bWritten ? MallocCopy(szPath) : nullptr;
}

bool CImageManager::AktDocumentToPDF(const char* szPath, uint32_t nPageFormat, bool bBranding, const char* szPassword,
                                     uint32_t nOptimizerFlags, uint32_t nMaxSizeKB) {
  return DocumentToPDF(m_AktDocument, 0, szPath, nPageFormat, bBranding, szPassword, nOptimizerFlags, nMaxSizeKB);
}

// A key of 0 leaves the writer's document key unset; AktDocumentToPDF always passes 0.
bool CImageManager::DocumentToPDF(CDocumentContainer& document, uint32_t nDocumentKey, const char* szPath,
                                  uint32_t nPageFormat, bool bBranding, const char* szPassword,
                                  uint32_t nOptimizerFlags, uint32_t nMaxSizeKB) {
  // A native document is written as it is, without a writer.
  if (document.AktDocFormat() == eDocumentTypePDF) {
    if (document.WritePDF(szPath, szPassword, nullptr)) return true;
    SetLastError(document);
    return false;
  }
  CPDFFileWriter writer(m_pEnv);
  writer.SetInstallationIdent(m_pInstallationIdent);
  if (nDocumentKey != 0) writer.SetDocumentKey(nDocumentKey);
  if (!writer.Open(static_cast<int>(document.nPages()), szPath, m_bExportPDFA, static_cast<int>(nPageFormat),
                   bBranding, szPassword, nOptimizerFlags, nMaxSizeKB))
    return SetLastError(writer.Errors());
  if (document.WritePDF(szPath, szPassword, &writer)) return true;
  // The document's own error is preferred. The writer's errors are used only when the document
  // reports none.
  return SetLastError(document.nLastError() != eNoError ? static_cast<const CErrorHandler&>(document)
                                                        : writer.Errors());
}

bool CImageManager::ScannedPagesToPDF(const char* szPath, uint32_t nPageFormat, bool bBranding,
                                      const char* szPassword, uint32_t nOptimizerFlags, uint32_t nMaxSizeKB) {
  Tracer().Write(41, "ScannedPagesToPDF m_nPages:%d", m_nPages);
  // The changed current page is stored first, so the page files on disk include the latest edits.
  if (!SaveDirtyPage()) return false;
  if (m_nPages == 0) return SetLastError(eFailed, "ScannedPagesToPDF keine Seiten verfuegbar");

  CPDFFileWriter writer(m_pEnv);
  writer.SetInstallationIdent(m_pInstallationIdent);
  if (!writer.Open(static_cast<int>(m_nPages), szPath, m_bExportPDFA, static_cast<int>(nPageFormat), bBranding,
                   szPassword, nOptimizerFlags, nMaxSizeKB))
    return SetLastError(writer.Errors());

  CScannedPageContainer page(m_pEnv);
  // With a size limit, every page's size is given to the writer and StartOptimize is called before
  // the first page is added.
  if (nMaxSizeKB != 0) {
    for (uint32_t n = 1; n <= m_nPages; ++n) {
      if (!page.AddSizeToPDF(static_cast<int>(n), sFilenameOrgCutFile(n).c_str(), writer))
        return SetLastError(eInvalidData, "ScannedPagesToPDF AddSizeToPDF Seite %u failed", n);
    }
    writer.StartOptimize();
  }

  const bool bTexts = bOCRActive();
  for (uint32_t n = 1; n <= m_nPages; ++n) {
    std::vector<uint8_t> text;
    if (bTexts) {
      COCRTextePageBuilder builder(m_pEnv);
      // A page without readable text is still exported, just without a text layer, and the error
      // remains as the last error.
      if (!builder.ReadForPDF(sFilenameTextFile(n).c_str(), text)) {
        SetLastError(eInvalidData, "ScannedPagesToPDF Seite %u kein Text", n);
        text.clear();
      }
    }
    const std::string sPageFile = sFilenameOrgCutFile(n);
    if (page.AddToPDF(sPageFile.c_str(), writer, text.empty() ? nullptr : text.data(),
                      static_cast<uint32_t>(text.size())))
      continue;
    // The first failing page stops the loop. A native PDF page is then written to szPath on its
    // own, which cannot carry a password.
    writer.Abort();
    if (page.GetAktDocFormat() == eDocumentTypePDF) {
      if (szPassword != nullptr && *szPassword != '\0')
        return SetLastError(eInvalidState, "Password not valid for native PDF documents");
      if (!page.WritePDF(sPageFile.c_str(), szPath)) return SetLastError(page);
      return true;
    }
    // The writer's error is the cause when it has one (the page then only says that AddPage
    // failed); otherwise the page's own.
    CErrorHandler cause;
    cause.SetLastError(writer.Errors().nLastError() != eNoError ? writer.Errors()
                                                                : static_cast<const CErrorHandler&>(page));
    const std::string sMessage = sFormatC("ScannedPagesToPDF Seite %u failed", n);
    return SetLastErrorDetails(eInvalidData, sMessage.c_str(), "%s: %s", sMessage.c_str(), cause.sLastError());
  }
  // ClosePDF finishes the file; its failure returns the writer's errors.
  if (!writer.ClosePDF(true)) return SetLastError(writer.Errors());
  return true;
}

char* CImageManager::WriteJPGs(uint32_t nAccessKey, const char* szFolder, const char* szName, bool bOverwrite) {
  std::string sName;
  if (!ChooseDocumentName(nAccessKey, szName, sName)) return nullptr;
  char szPath[kNameBufferSize];
  if (BuildUniqueFileName(szPath, szFolder, sName.c_str(), "jpg", !bOverwrite) == nullptr) return nullptr;
  if (m_EditMode == eViewAktDoc) {
    if (!m_AktDocument.WriteJPG(szPath)) {
      SetLastError(m_AktDocument);
      return nullptr;
    }
  } else if (!ScannedPagesToJPG(szPath)) {
    return nullptr;
  }
  // Unlike WritePDF and WriteTextFile, this returns the chosen name, not the built path.
  return MallocCopy(sName);
}

bool CImageManager::ScannedPagesToJPG(const char* szPath) {
  Tracer().Write(41, "ScannedPagesToJPG m_nPages:%d", m_nPages);
  if (!SaveDirtyPage()) return false;
  if (m_nPages == 0) return SetLastError(eFailed, "ScannedPagesToJPG keine Seiten verfuegbar");
  CScannedPageContainer page(m_pEnv);
  // A single page is written with index 0; with several pages each gets its number n, starting at
  // 1.
  if (m_nPages == 1) {
    if (!page.AddToJPG(sFilenameOrgCutFile(1).c_str(), szPath, 0))
      return SetLastError(eInvalidData, "ScannedPagesToJPG Seite %d failed", 0);
    return true;
  }
  for (uint32_t n = 1; n <= m_nPages; ++n) {
    if (!page.AddToJPG(sFilenameOrgCutFile(n).c_str(), szPath, static_cast<int>(n)))
      return SetLastError(eInvalidData, "ScannedPagesToJPG Seite %u failed", n);
  }
  return true;
}

bool CImageManager::ScannedPageToJPG(int nPage, const char* szPath) {
  Tracer().Write(41, "ScannedPageToJPG nPages:%d", m_nPages);
  if (!SaveDirtyPage()) return false;
  if (m_nPages == 0) return SetLastError(eFailed, "ScannedPageToJPG keine Seiten verfuegbar");
  // The cast turns a negative page into a huge number. For example, -1 becomes 4294967295 and
  // fails here as "not enough pages". A page of 0 reaches the next check.
  if (static_cast<uint32_t>(nPage) > m_nPages) return SetLastError(eFailed, "ScannedPageToJPG not enough pages");
  if (nPage < 1) return SetLastError(eFailed, "ScannedPageToJPG page %d not valid", nPage);
  CScannedPageContainer page(m_pEnv);
  if (!page.AddToJPG(sFilenameOrgCutFile(static_cast<uint32_t>(nPage)).c_str(), szPath, 0))
    return SetLastError(eInvalidData, "ScannedPagesToJPG Seite %d failed", 0);
  return true;
}

char* CImageManager::WriteTextFile(uint32_t nAccessKey, int nPage, const char* szFolder) {
  Tracer().Write(41, "CImageManager::WriteTextFile m_EditMode:%d, nAccessKey:%u, nPage:%d", m_EditMode, nAccessKey,
                 nPage);
  if (m_pPageTexts == nullptr) {
    SetLastError(eInvalidState, "WriteTextFile keine Seitentexte");
    return nullptr;
  }
  std::string sName;
  // No explicit name is given, so the name always comes from the mode or the document key.
  if (!ChooseDocumentName(nAccessKey, nullptr, sName)) return nullptr;
  char szPath[kNameBufferSize];
  // Passing false here matches the other exports when overwriting is allowed.
  if (BuildUniqueFileName(szPath, szFolder, sName.c_str(), "txt", false) == nullptr) return nullptr;

  // Through ".TMP": a failed or aborted write leaves no cut text at the path.
  CSerializer file(szPath, true, m_pEnv);
  if (!file.OpenWrite(0)) {
    SetLastError(file);
    return nullptr;
  }
  bool bWritten = false;
  if (m_EditMode == eViewAktDoc) {
    // The stored document's page texts go straight into the file.
    const OwnedPageText sDone(m_pPageTexts->GetTextDocument(nPage, &file, 0, 0, nullptr, nullptr));
    bWritten = sDone != nullptr;
    if (!bWritten) SetLastError(*m_pPageTexts);
  } else {
    const OwnedPageText sText(m_pPageTexts->GetText(nPage));
    if (sText == nullptr) {
      SetLastError(*m_pPageTexts);
    } else {
      // The text is written without its terminating zero.
      bWritten = file.Write(sText.get(), static_cast<uint32_t>(std::strlen(sText.get())));
      if (!bWritten) SetLastError(file);
    }
  }
  if (!bWritten) {
    file.Abort();
    return nullptr;
  }
  // A failed Close also aborts, so an unclosed file is not kept.
  if (!file.Close()) {
    SetLastError(file);
    file.Abort();
    return nullptr;
  }
  return MallocCopy(szPath);
}

// This returns the name of the page's photo file, not its cut page file, and nPage is not checked
// against m_nPages.
char* CImageManager::GetPageFilepath(uint32_t nPage) const { return MallocCopy(sFilenameOrgFile(nPage)); }

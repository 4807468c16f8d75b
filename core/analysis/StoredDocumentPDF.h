// The PDF file inside a stored-document container image, for the analysis that reads a stored
// document's own description. The containers belong to the image engine above the analysis, so
// the engine's opener is registered at start-up.
#pragma once

#include <cstdint>
#include <string>

// Copies the PDF file that the container image pData holds (a native document's) into sPDF; false,
// with the reason in sReason, when the image is no container or holds no PDF file.
using StoredDocumentPDFOpener = bool (*)(const uint8_t* pData, uint32_t nSize, std::string& sPDF,
                                         std::string& sReason);
// Registered once at start-up (null: none); any thread may read it.
void SetStoredDocumentPDFOpener(StoredDocumentPDFOpener opener);
StoredDocumentPDFOpener GetStoredDocumentPDFOpener();

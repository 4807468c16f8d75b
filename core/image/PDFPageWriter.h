// What the page and document containers need of a PDF writer: register page sizes for the
// target-size plan, add pages, close or abandon the file. The PDF writer of core/pdf
// (CeAPDFWriter) implements it; the image engine opens the writer, hands it to the containers
// page by page and closes it. Used by one thread at a time.
#pragma once

#include <cstdint>

class CPDFPageWriter {
 public:
  // Encodings of a page image. The numbers are the writer's and fixed.
  enum enCompressionType : int32_t {
    eCompressionLZW = 0,
    eCompressionCCITTG4 = 1,  // a little-endian G4 TIFF in memory ("II*")
    eCompressionRunLength = 2,
    eCompressionJPEG = 3,
    eCompressionNone = 4,
  };

  virtual ~CPDFPageWriter() = default;

  // Registers page nPage (1..n) for the size plan before any page is written.
  virtual bool AddPageSize(int nPage, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
                           unsigned short nXDpi, unsigned short nYDpi, unsigned short nBitsPerComponent,
                           enCompressionType compression) = 0;
  // Plans the pages after all were registered; true when a plan is set.
  virtual bool StartOptimize() = 0;
  // Writes the next page: nSize image bytes, and the page-text record pText of nTextSize bytes
  // (null and 0 for none). The writer copies what it keeps; the caller keeps its buffers.
  virtual bool AddPage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
                       unsigned short nXDpi, unsigned short nYDpi, unsigned short nBitsPerComponent,
                       enCompressionType compression, const unsigned char* pText, unsigned int nTextSize) = 0;
  // Writes the tail and commits the file; the result of the export.
  virtual bool ClosePDF(bool bRetryRename) = 0;
  // Abandons the file; always false.
  virtual bool Abort() = 0;
};

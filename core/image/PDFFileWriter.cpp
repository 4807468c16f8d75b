/*
 * Forwards the CPDFPageWriter calls to a CeAPDFWriter member, converting the compression
 * enumeration on the way. A single m_bAborted flag, set by Abort, makes later AddPage and ClosePDF
 * calls fail without reaching the writer. Open supplies the fixed write buffer size.
 */
#include "core/image/PDFFileWriter.h"

namespace {

// The cast keeps the number unchanged, so both enumerations must list the same values for every
// encoding.
CeAPDFWriter::enCompressionType WriterEncoding(CPDFPageWriter::enCompressionType compression) {
  // Both enumerations carry the writer's fixed numbers.
  return static_cast<CeAPDFWriter::enCompressionType>(compression);
}

}  // namespace

bool CPDFFileWriter::Open(int nPages, const char* szPath, bool bPDFA, int nPageFormat, bool bBranding,
                          const char* szPassword, unsigned int nOptimizerFlags, unsigned int nMaxSizeKB) {
  // kBufferSize is inserted between bPDFA and the page format as the write buffer size.
  return m_Writer.Open(nPages, szPath, bPDFA, kBufferSize, nPageFormat, bBranding, szPassword, nOptimizerFlags,
                       nMaxSizeKB);
}

bool CPDFFileWriter::AddPageSize(int nPage, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
                                 unsigned short nXDpi, unsigned short nYDpi, unsigned short nBitsPerComponent,
                                 enCompressionType compression) {
  return m_Writer.AddPageSize(nPage, nSize, nWidth, nHeight, nXDpi, nYDpi, nBitsPerComponent,
                              WriterEncoding(compression));
}

bool CPDFFileWriter::StartOptimize() { return m_Writer.StartOptimize(); }

bool CPDFFileWriter::AddPage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth,
                             unsigned short nHeight, unsigned short nXDpi, unsigned short nYDpi,
                             unsigned short nBitsPerComponent, enCompressionType compression,
                             const unsigned char* pText, unsigned int nTextSize) {
  // After Abort no page reaches the writer; AddPageSize and StartOptimize do not check the flag.
  if (m_bAborted) return false;
  return m_Writer.AddPage(pData, nSize, nWidth, nHeight, nXDpi, nYDpi, nBitsPerComponent, WriterEncoding(compression),
                          pText, nTextSize);
}

bool CPDFFileWriter::ClosePDF(bool bRetryRename) {
  // An aborted file is never committed through ClosePDF.
  if (m_bAborted) return false;
  return m_Writer.ClosePDF(bRetryRename);
}

// Only the flag is set; the writer itself is not told.
bool CPDFFileWriter::Abort() {
  m_bAborted = true;
  return false;
}

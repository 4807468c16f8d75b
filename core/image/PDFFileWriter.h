// CPDFFileWriter: the PDF writer of core/pdf behind the page writer interface of the page
// containers. One object per exported file: Open, optionally the size plan, the pages, then
// ClosePDF; Abort abandons the file, whose unfinished ".TMP" goes away with this object, so an
// aborted export never leaves a truncated PDF at the path. Used by one thread.
#pragma once

#include "core/image/PDFPageWriter.h"
#include "core/pdf/eAPDFWriter.h"

class CInstallationIdent;

class CPDFFileWriter : public CPDFPageWriter {
 public:
  // pEnv: file system and clock (null: the real environment); must outlive the writer.
  explicit CPDFFileWriter(CEnv* pEnv) : m_Writer(pEnv) {}

  // Prepares a file of nPages pages at szPath (written as szPath + ".TMP" until ClosePDF).
  bool Open(int nPages, const char* szPath, bool bPDFA, int nPageFormat, bool bBranding, const char* szPassword,
            unsigned int nOptimizerFlags, unsigned int nMaxSizeKB);
  // The installation whose document key the file carries; null leaves the key out.
  void SetInstallationIdent(const CInstallationIdent* pIdent) { m_Writer.SetInstallationIdent(pIdent); }
  // The stored document the file belongs to: its document key goes into the file.
  void SetDocumentKey(unsigned int nAccessKey) {
    m_Writer.SetProperties(nAccessKey, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  bool AddPageSize(int nPage, unsigned int nSize, unsigned short nWidth, unsigned short nHeight, unsigned short nXDpi,
                   unsigned short nYDpi, unsigned short nBitsPerComponent, enCompressionType compression) override;
  bool StartOptimize() override;
  bool AddPage(const unsigned char* pData, unsigned int nSize, unsigned short nWidth, unsigned short nHeight,
               unsigned short nXDpi, unsigned short nYDpi, unsigned short nBitsPerComponent,
               enCompressionType compression, const unsigned char* pText, unsigned int nTextSize) override;
  // False after Abort: an abandoned file is never committed.
  bool ClosePDF(bool bRetryRename) override;
  bool Abort() override;

  // The writer's last error.
  const CErrorHandler& Errors() const { return m_Writer; }

 private:
  // The write buffer of an export (1 MiB).
  static constexpr int kBufferSize = 1048576;

  CeAPDFWriter m_Writer;
  bool m_bAborted = false;
};

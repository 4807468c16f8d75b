// The stored document open in the image engine for viewing or editing: its identity and the page
// the viewer shows. The engine reads these fields; opening, reading and unpacking stored
// documents fill them.
#pragma once

#include <cstdint>

#include "core/image/ColorMode.h"

class CDocumentContainer {
 public:
  uint32_t nAccessKey() const { return m_nAccessKey; }
  int AktDocFormat() const { return m_nDocFormat; }
  void SetAktDocFormat(int nFormat) { m_nDocFormat = nFormat; }
  uint32_t nPages() const { return m_nPages; }
  uint32_t nAktPage() const { return m_nAktPage; }
  uint16_t nAktCols() const { return m_nAktCols; }
  uint16_t nAktRows() const { return m_nAktRows; }

  // Releases the document's pages; unless bKeepIdentity also forgets access key and format.
  void Free(bool bKeepIdentity) {
    m_nPages = 0;
    m_nAktPage = 0;
    m_nAktCols = m_nAktRows = 0;
    if (!bKeepIdentity) {
      m_nAccessKey = 0;
      m_nDocFormat = eDocumentTypeScan;
    }
  }

 protected:
  uint32_t m_nAccessKey = 0;
  int m_nDocFormat = eDocumentTypeScan;
  uint32_t m_nPages = 0;
  uint32_t m_nAktPage = 0;
  uint16_t m_nAktCols = 0;
  uint16_t m_nAktRows = 0;
};

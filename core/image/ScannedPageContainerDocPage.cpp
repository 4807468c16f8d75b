// Page files unpacked from a stored document.
#include "core/image/DocumentContainer.h"
#include "core/image/ScannedPageContainer.h"

bool CScannedPageContainer::WriteDocPage(const char* szPath, const _DocumentContainerPageHeader& page,
                                         std::span<const uint8_t> image) {
  // Starts from a zeroed header, so corner points, direction and the edited-version size are 0;
  // the image bytes, stored as they come, become the page file's only version.
  m_ImageScanedPageFileHeader = {};
  auto& h = m_ImageScanedPageFileHeader;
  h.m_FileType = ePageFileFromContainer;
  h.m_ColorMode = static_cast<int16_t>(page.nColorMode);
  h.nContrast = 100;
  h.nBrightness = 100;
  h.nWidth = page.m_Cols;
  h.nHeight = page.m_Rows;
  h.nDPIx = page.m_DPIx;
  h.nDPIy = page.m_DPIy;
  h.m_nSizePageData = static_cast<uint32_t>(image.size());
  return WriteWholeFile(szPath, image, {});
}

// A region of a page cut out for the host's text recognition while the full-text index re-reads it.
#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/HostCallbacks.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/image/ImageDecoder.h"

// Loads the page image from one of three sources, depending on the edit mode and the document
// format. It widens the given rectangle, writes that cut as JPEG and passes the path to
// ReadOCRAusschnitt. rect is updated in place to the region actually cut.
bool CImageManager::OCRReadAusschnitt(uint32_t nPage, CRect& rect) {
  cv::Mat image;
  // In view mode the current document is first written out to the aktDokuPages folder. The cut
  // file read is the one of the current page after GotoPage.
  if (m_EditMode == eViewAktDoc) {
    EmptyDir("/aktDokuPages", eBaseAppPath);
    if (!m_AktDocument.StoreToDir(*this, false)) {
      Tracer().Write(3, "OCRReadAusschnitt returned false");
      return false;
    }
    m_nPages = m_AktDocument.nPages();
    GotoPage(nPage, false);
    if (!m_ScannedAktPage.ReadPage(sFilenameOrgCutFile(m_nAktPage).c_str(), true, image))
      return SetLastError(eFailed, "OCRReadAusschnitt m_ScannedAktPage.ReadPage failed");
  } else if (AktDocFormat() == eDocumentTypePDF) {
    const std::string sPhoto = sFilenameOrgFile(nPage);
    std::vector<uint8_t> data;
    SDecodeStatus status;
    if (m_pEnv->ReadFileToBytes(sPhoto, &data) == kEnvOk) image = CImageDecoder::Decode(data, cv::IMREAD_COLOR, status);
    // A decode status that is not "undecodable" carries its own detail and goes through
    // ReportDecodeFailure. Only plainly undecodable data gets the generic message with the file
    // name.
    if (image.empty() && !status.IsUndecodable()) return ReportDecodeFailure(*this, status, "OCRReadAusschnitt imread");
    if (image.empty()) return SetLastErrorDetails(eFailed, "OCRReadAusschnitt imread failed", "File;%s", sPhoto.c_str());
  } else {
    const std::string sPageFile = sFilenameOrgCutFile(nPage);
    CScannedPageContainer page(m_pEnv);
    if (!page.ReadPage(sPageFile.c_str(), true, image))
      return SetLastErrorDetails(eFailed, "OCRReadAusschnitt imread failed", "File;%s", sPageFile.c_str());
  }
  Tracer().Write(41, "OCRReadAusschnitt Page:%u cvtColor Mat cols:%d, rows:%d, channels:%d", nPage, image.cols,
                 image.rows, image.channels());

  // The rectangle grows by 30 pixels left and right and by 10 up and down, clamped to the image.
  // For example, left 20 becomes 0, left 100 becomes 70, and right 500 on a 400-column image
  // becomes 399.
  rect.left = rect.left < 31 ? 0 : rect.left - 30;
  rect.right = std::min(rect.right + 30, image.cols - 1);
  rect.top = rect.top < 11 ? 0 : rect.top - 10;
  rect.bottom = std::min(rect.bottom + 10, image.rows - 1);
  // A region beyond the page (a text of another page size) would cut outside the image.
  if (rect.right <= rect.left || rect.bottom <= rect.top)
    return SetLastError(eInvalidData, "OCRReadAusschnitt region %d,%d,%d,%d outside the page %dx%d", rect.left,
                        rect.top, rect.right, rect.bottom, image.cols, image.rows);
  // Width and height are right minus left and bottom minus top, so the column at rect.right and
  // the row at rect.bottom are not part of the cut.
  const cv::Mat region = image(cv::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));

  std::string sTarget = sAppPath + "/Temp/Ausschnitt.jpg";
  // A cut-out the host still holds open may not go away: the second name takes its place.
  if (m_pEnv->FileExists(sTarget) && m_pEnv->RemoveFile(sTarget) != kEnvOk) sTarget = sAppPath + "/Temp/Ausschnitt_2.jpg";
  std::vector<uint8_t> jpeg;
  bool bWritten = false;
  try {
    // The file is written only if encoding succeeds, and bWritten is true only when both steps
    // worked.
    bWritten = cv::imencode(".jpg", region, jpeg, {cv::IMWRITE_JPEG_QUALITY, 100}) &&
               m_pEnv->WriteBytesToFile(sTarget, jpeg) == kEnvOk;
  } catch (const cv::Exception& e) {
    Tracer().Write(3, "OCRReadAusschnitt imencode %s", e.what());
  }
  Tracer().Write(bWritten ? 41 : 3, "OCRReadAusschnitt StoreAusschnitt cols:%d, rows:%d, channels:%d rc:%d",
                 region.cols, region.rows, region.channels(), bWritten);
  if (!bWritten) return false;
  // A nonzero result of ReadOCRAusschnitt counts as success.
  return ReadOCRAusschnitt(sTarget.c_str()) != 0;
}

/*
 * Forwards the scheduler's page-insert and file-load jobs to the image engine and carries out
 * restore jobs on its own copy of the current document. TakeAktDocument empties "/aktDokuPages",
 * copies the engine's current document into m_document and reports its key, page count and format.
 * AktImageRestorePage then reads one page from that copy and writes, depending on the command, a
 * page file, a page text and a stamp image into that folder. Errors from concurrent workers go
 * through Fail, which serialises SetLastError.
 */
#include "core/image/ImageBackgroundJobs.h"

#include <exception>
#include <new>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/BackgroundQueue.h"
#include "core/foundation/Env.h"
#include "core/image/ImageManager.h"
#include "core/image/ScannedPageContainer.h"
#include "core/store/OCRTextePageBuilder.h"

CImageBackgroundJobs::CImageBackgroundJobs(CImageManager& engine, CEnv* pEnv)
    : m_engine(engine), m_pEnv(pEnv ? pEnv : CEnv::Default()), m_document(m_pEnv) {
  // Errors of these jobs are recorded under the scheduler's class name.
  SetClassName("CBackgroundScheduler");
}

uint32_t CImageBackgroundJobs::InsertPageToStore() { return m_engine.InsertPageToStore(); }

bool CImageBackgroundJobs::LoadFileAsync(const char* szPath, uint32_t nPage, CErrorHandler& errors) {
  return m_engine.LoadFileAsync(szPath, static_cast<int>(nPage), &errors);
}

bool CImageBackgroundJobs::TakeAktDocument(SHeldDocument& held) {
  // The folder is emptied before the copy, so no file of the previous document remains, even when
  // the copy then fails.
  m_engine.EmptyDir("/aktDokuPages", CImageManager::eBaseAppPath);
  if (!m_engine.CopyAktDocument(m_document, false)) return false;
  held.nAccessKey = m_document.nAccessKey();
  held.nPages = m_document.nPages();
  held.nDocType = m_document.AktDocFormat();
  return true;
}

bool CImageBackgroundJobs::AktImageRestorePage(uint32_t nPage, int32_t nCommand) {
  const std::string sFolder = m_engine.sAppPathValue() + "/aktDokuPages";
  const uint8_t* pImage = nullptr;
  const uint8_t* pText = nullptr;
  _DocumentContainerPageHeader header;
  try {
    // The pointers point into the held document's data; a page that cannot be read fails without
    // an error of its own here.
    if (!m_document.GetPageData(nPage, &pImage, &pText, &header)) return false;
    // eRestoreStamp writes only the thumbnail, eRestorePageNoStamp only the page file and text,
    // and any other command writes all three.
    if (nCommand != CQueueEntry::eRestoreStamp) {
      CScannedPageContainer page(m_pEnv);
      const std::string sPageFile = sFolder + "/OrgCutImage_" + std::to_string(nPage) + ".dat";
      if (!page.WriteDocPage(sPageFile.c_str(), header, {pImage, header.m_nImageSize}))
        return Fail(eInvalidData, "AktImageRestorePage Page:%d failed. Size: %d, von %d", nPage, header.m_nImageSize,
                    static_cast<int>(m_document.Blob().size()));
      // The result is not checked: a failed page text is recorded, but the job still goes on to
      // the thumbnail.
      WritePageText(nPage, pText, header, sFolder + "/Text_" + std::to_string(nPage) + ".dat");
      if (nCommand == CQueueEntry::eRestorePageNoStamp) return true;
    }
  } catch (const std::exception& e) {
    return Fail(eFailed, "AktImagePageStamp GetPage %d Exception %s", nPage, e.what());
  }
  return WriteThumbnail(nPage, pImage, header, sFolder + "/StampImage_" + std::to_string(nPage) + ".dat");
}

bool CImageBackgroundJobs::WritePageText(uint32_t nPage, const uint8_t* pText,
                                         const _DocumentContainerPageHeader& header, const std::string& sPath) {
  // A page without text gets a valid empty page text (header, no words, empty text block): the
  // readers refuse anything shorter.
  COCRTextePageBuilder builder(m_pEnv);
  builder.Open();
  // With no stored text the builder stays as Open left it, and that empty page text is written.
  if (header.m_nTextSize != 0 && !builder.LoadDocumentPage(pText, header.m_nTextSize))
    return Fail(eInvalidData,
                "AktImagePageStamp OCRTextePageBuilder.LoadDocumentPage nPage:%d WriteOCRFile failed pData:%X, Size:%d, PageType:%d",
                nPage, static_cast<unsigned>(reinterpret_cast<uintptr_t>(pText)), header.m_nTextSize, header.nColorMode);
  if (!builder.WriteOCRFile(sPath.c_str()))
    return Fail(eInvalidData, "AktImagePageStamp WriteOCRFile nPage:%d WriteOCRFile failed pData:%X, Size:%d, PageType:%d",
                nPage, static_cast<unsigned>(reinterpret_cast<uintptr_t>(pText)), header.m_nTextSize, header.nColorMode);
  return true;
}

bool CImageBackgroundJobs::WriteThumbnail(uint32_t nPage, const uint8_t* pImage,
                                          const _DocumentContainerPageHeader& header, const std::string& sPath) {
  cv::Mat image;
  try {
    // Wraps the stored bytes without copying them; the const_cast is needed only because cv::Mat
    // has no const constructor, and imdecode only reads them.
    const cv::Mat encoded(1, static_cast<int>(header.m_nImageSize), CV_8UC1, const_cast<uint8_t*>(pImage));
    // ANYDEPTH with ANYCOLOR keeps the stored page's bit depth and channels, so bilevel, grey and
    // colour pages all decode.
    image = cv::imdecode(encoded, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
  } catch (const std::bad_alloc& e) {
    return Fail(eFailed, "AktImagePageStamp Page:%d imdecode  bad_alloc Exception  %s", nPage, e.what());
  } catch (const cv::Exception& e) {
    return Fail(eFailed, "AktImagePageStamp Page:%d PageType:%d imdecode cv Exception %s", nPage, header.nColorMode,
                e.what());
  } catch (...) {
    return Fail(eFailed, "AktImagePageStamp Page:%d imdecode  Unknown Exception", nPage);
  }
  if (image.empty())
    return Fail(eInvalidData, "AktImagePageStamp nPage:%d failed Image.data == NULL. pData:%X, Size:%d, PageType:%d",
                nPage, static_cast<unsigned>(reinterpret_cast<uintptr_t>(pImage)), header.m_nImageSize,
                header.nColorMode);
  return m_engine.WriteStamp(false, image, sPath.c_str());
}

// The text-recognition queue, page texts and the analysis result of the SDK object.
#include <cstdlib>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/image/ScannedPageContainer.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/HostCallbackBridge.h"
#include "core/interface/VelunoraSDK.h"
#include "core/store/VolltextDB.h"

const char* CVelunoraSDK::AnalyzeDoc() {
  if (!CheckInit()) return nullptr;
  const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
  const SSchedulerService& scheduler = SchedulerService();
  // An e-invoice's own payment data come before anything read from the pages.
  if (char* pAlternate = analyzer.fnGetAlternateJson ? analyzer.fnGetAlternateJson() : nullptr) {
    std::lock_guard guard(m_jsonMutex);
    m_sHandedOutJson.reset(pAlternate);
    return m_sHandedOutJson.get();
  }
  bool bReady = true;
  bool bTimedOut = false;
  // Without a page waiting, loading or analysed, no result can come: nothing to wait for.
  if (analyzer.fnWaitForReady && !NothingToAnalyse()) {
    // The analyzer's own wait is one pass; the passes go on while the recognition or the jobs move on.
    uint64_t nSeen = nProgressStamp();
    int64_t nLastMoveMicros = m_pEnv->MonotonicMicros();
    for (;;) {
      bReady = analyzer.fnWaitForReady();
      if (bReady || m_OCRReaderQueue.nCount() == 0) {
        if (scheduler.fnWaitToFinishedJob) scheduler.fnWaitToFinishedJob(100);
        bReady = analyzer.fnWaitForReady();
        if (bReady || m_OCRReaderQueue.nCount() == 0) break;
        Tracer().Write(100, "AnalyzeDoc Wait 2 f\xC3\xBCr OCR bNeedToReadMore:%d OCRReaderQueue:%u", 1,
                       m_OCRReaderQueue.nCount());
      } else {
        Tracer().Write(100, "AnalyzeDoc Wait f\xC3\xBCr OCR bNeedToReadMore:%d OCRReaderQueue:%u", 1,
                       m_OCRReaderQueue.nCount());
      }
      if (const uint64_t nStamp = nProgressStamp(); nStamp != nSeen) {
        nSeen = nStamp;
        nLastMoveMicros = m_pEnv->MonotonicMicros();
      }
      if (m_bEndWaits || m_pEnv->MonotonicMicros() - nLastMoveMicros >= int64_t{kProgressSpanMillis} * 1000) {
        bTimedOut = true;
        break;
      }
      SleepMillis(kPollMillis);
    }
  }
  Tracer().Write(100, "AnalyzeDoc Exit bNeedToReadMore:%d OCRReaderQueue:%u", bReady ? 0 : 1, m_OCRReaderQueue.nCount());
  const char* szResult;
  {
    std::lock_guard guard(m_jsonMutex);
    // The previous hand-out ends here; a newer result takes its place.
    if (m_sAnalyzeResultJson) m_sHandedOutJson = std::move(m_sAnalyzeResultJson);
    szResult = m_sHandedOutJson.get();
  }
  Tracer().Write(100, "%s", szResult ? szResult : "m_sAnalyzeResultJson == NULL");
  if (bTimedOut) SetLastError(eNotFound, "AnalyzeDoc Timeout OCR Queue Len:%u", m_OCRReaderQueue.nCount());
  else if (szResult == nullptr && !analyzer.fnWaitForReady)
    SetLastError(eInvalidData, "AnalyzeDoc not available: this build has no document analysis");
  return szResult;
}

char* CVelunoraSDK::GetText(int nPage) {
  Tracer().Write(100, "GetText nPage %d", nPage);
  if (!CheckInit()) return nullptr;
  if (nPage == -1) {
    WaitForBackgroudReady();
  } else {
    const uint32_t nWanted = static_cast<uint32_t>(nPage);
    Tracer().Write(100, "GetText m_OCRReaderQueue.IntInQueue nPage:%d, rc:%d", nPage,
                   m_OCRReaderQueue.IntInQueue(nWanted) ? 1 : 0);
    // A page still loading enters the queue when its job ends: the jobs are waited for too.
    if (!WaitWhileProgress([this, nWanted] { return m_OCRReaderQueue.IntInQueue(nWanted) || !BackgroundIdle(); },
                           kProgressSpanMillis)) {
      SetLastError(eNotFound, "GetText Timeout nPage %d in OCR Queue Len:%u", nPage, m_OCRReaderQueue.nCount());
      return nullptr;
    }
  }
  Tracer().Write(100, "GetText  VolltextDB.GetText(%d", nPage);
  const SPageTextService& pageText = PageTextService();
  if (!pageText.fnGetText) {
    SetLastError(eInvalidData, "GetText not available: this build has no page-text reader");
    return nullptr;
  }
  uint32_t nCode = 0;
  char szError[kMaxErrorText + 1] = {};
  char* szText = pageText.fnGetText(nPage, nCode, szError, sizeof szError);
  if (szText == nullptr && nCode != 0) RouteLastError(nCode, szError);
  return szText;
}

bool CVelunoraSDK::OpenTextPage(int nPage, int nWidth, int nHeight) {
  CVolltextDB& fulltext = VolltextDB();
  fulltext.TakePageLock(&CInterfaceCall::OutsideCall);
  return fulltext.OpenPage(static_cast<uint32_t>(nPage), static_cast<uint16_t>(nWidth),
                           static_cast<uint16_t>(nHeight));
}

bool CVelunoraSDK::WriteOCRFile(int nPage) {
  CVolltextDB& fulltext = VolltextDB();
  if (!CheckInit()) {
    // A page opened before start-up would keep the text lock for ever: it is dropped unwritten.
    if (fulltext.IsPageOpenOnThisThread()) fulltext.ClosePageUnwritten();
    return false;
  }
  NoteRecognitionProgress();
  if (m_OCRReaderQueue.HandedOutBeforeClear(static_cast<uint32_t>(nPage))) {
    // Its stack was reset while the host read it: the words belong to no page of the new stack.
    if (fulltext.IsPageOpenOnThisThread()) fulltext.ClosePageUnwritten();
    Tracer().Write(41, "CVelunoraSDK::WriteOCRFile nPage:%d of a stack that was reset: its words are dropped", nPage);
    return true;
  }
  if (!fulltext.WriteOCRFile(static_cast<uint32_t>(nPage))) return SetLastError(fulltext);
  const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
  if (!m_bAnalyzePages || !analyzer.fnNeedToReadMore) return true;
  if (m_OCRReaderQueue.IsQueuedAgain(static_cast<uint32_t>(nPage))) {
    // The page changed while this text was read: it is analysed once, with the text of its newest image.
    Tracer().Write(41, "CVelunoraSDK::WriteOCRFile nPage:%d queued again: analysed after its newer image", nPage);
    return true;
  }
  const SSchedulerService& scheduler = SchedulerService();
  const uint32_t nQueueLen = scheduler.fnQueueLen ? scheduler.fnQueueLen() : 0;
  if (!analyzer.fnNeedToReadMore(nPage)) {
    Tracer().Write(41, "CVelunoraSDK::WriteOCRFile not NeedToReadMore nPage:%d QueueLen %u", nPage, nQueueLen);
    return true;
  }
  if (nPage == -1) return SetLastError(eInvalidData, "WriteOCRFile page -1 cannot be analysed");
  if (!scheduler.fnAddAnalyzePage) {
    Tracer().Write(11, "CVelunoraSDK::WriteOCRFile nPage:%d not analysed: no background scheduler", nPage);
    return true;
  }
  scheduler.fnAddAnalyzePage(static_cast<uint32_t>(nPage));
  Tracer().Write(41, "CVelunoraSDK::WriteOCRFile nPage:%d QueueLen %u", nPage,
                 scheduler.fnQueueLen ? scheduler.fnQueueLen() : 0);
  return true;
}

bool CVelunoraSDK::OCRPageReadFinish(int nPage) {
  const uint32_t nExpected = static_cast<uint32_t>(nPage);
  NoteRecognitionProgress();
  // A page of a stack that was reset has no entry left; the new stack's page of that number keeps its own.
  const bool bGone = m_OCRReaderQueue.HandedOutBeforeClear(nExpected);
  m_OCRReaderQueue.EndHandOut(nExpected);
  if (bGone) return true;
  uint32_t nFirst = 0;
  if (!m_OCRReaderQueue.PeakFirst(nFirst)) return SetLastError(eNotCompleted, "OCRPageReadFinish Queue war leer");
  if (nFirst == nExpected && m_OCRReaderQueue.RemoveFirst(nFirst) && nFirst == nExpected) return true;
  // Another page leads: it keeps its place and gets its text later; the finished page leaves.
  m_OCRReaderQueue.RemoveValue(nExpected);
  return SetLastError(eNotCompleted, "OCRPageReadFinish First Entry:%d not expected. Expected:%d",
                      static_cast<int>(nFirst), nPage);
}

bool CVelunoraSDK::NextOCRPageJPG(int* pnPage, uint8_t** ppJpeg, int* pnSize, bool bPeek) {
  if (pnPage == nullptr || ppJpeg == nullptr || pnSize == nullptr)
    return SetLastError(eNullPointer, "NextOCRPageJPG no output pointer");
  *pnPage = 0;
  uint32_t nPage = 0;
  if (!(bPeek ? m_OCRReaderQueue.HandOutFirst(nPage) : m_OCRReaderQueue.RemoveFirst(nPage))) return false;
  *pnPage = static_cast<int>(nPage);
  int nColorMode = static_cast<int>(DeviceConfigStorage().m_Configdata.OCRColorMode);
  CImageManager& engine = ImageManager();
  if (engine.ImagePageJPG(nPage, ppJpeg, pnSize, nColorMode == 3, &nColorMode)) {
    std::lock_guard guard(m_renderMutex);
    m_nRenderFailures = 0;
    return true;
  }
  SetLastError(engine);
  int nFailures;
  {
    std::lock_guard guard(m_renderMutex);
    m_nRenderFailures = m_nRenderFailPage == nPage ? m_nRenderFailures + 1 : 1;
    m_nRenderFailPage = nPage;
    nFailures = m_nRenderFailures;
    if (nFailures >= kMaxRenderFailures) m_nRenderFailures = 0;
  }
  if (bPeek && nFailures >= kMaxRenderFailures) {
    // A page that never renders would hold the queue for ever: it gets an empty text.
    Tracer().Write(3, "NextOCRPageJPG nPage:%u not rendered %d times: finished without words", nPage, nFailures);
    CVolltextDB& fulltext = VolltextDB();
    OpenTextPage(static_cast<int>(nPage), 0, 0);
    if (!fulltext.WriteOCRFile(nPage)) Tracer().Write(3, "NextOCRPageJPG empty text of %u: %s", nPage, fulltext.sLastError());
    OCRPageReadFinish(static_cast<int>(nPage));
  }
  return false;
}

void CVelunoraSDK::ReadOCRAktPage(int nPage) {
  SetCancelReadOCR(false);
  CImageManager& engine = ImageManager();
  const uint32_t nPageNumber = static_cast<uint32_t>(nPage);
  const std::string sPath = engine.sFilenameOrgCutFile(nPageNumber);
  Tracer().Write(41, "libReadOCRAktPage %s", sPath.c_str());
  CScannedPageContainer page;
  cv::Mat image;
  const bool bRead = page.ReadPage(sPath.c_str(), false, image);
  CVolltextDB& fulltext = VolltextDB();
  OpenTextPage(nPage, bRead ? image.cols : 0, bRead ? image.rows : 0);
  Tracer().Write(bRead ? 41 : 3, "libReadOCRAktPage returned %d", bRead ? 1 : 0);
  if (CancelReadOCR()) {
    // The pages went away meanwhile: release the text lock without writing, so the next page opens.
    fulltext.ClosePageUnwritten();
    Tracer().Write(41, "libReadOCRAktPage nPage:%d cancelled", nPage);
    return;
  }
  WriteOCRFile(nPage);
  OCRPageReadFinish(nPage);
}

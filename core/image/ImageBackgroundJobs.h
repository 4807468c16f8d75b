// The image engine's side of the scheduler's jobs: file loads into the page stack and the restore
// of a stored document's pages into "/aktDokuPages". Holds the copy of the current stored document
// that the restore jobs work on. The start-up registers one with
// CBackgroundScheduler::SetImageJobs. Restore jobs run concurrently on the workers; the held
// document is replaced only by TakeAktDocument, which the scheduler calls while no job runs.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/foundation/BackgroundJobs.h"
#include "core/foundation/ErrorHandler.h"
#include "core/image/DocumentContainer.h"

class CEnv;
class CImageManager;

class CImageBackgroundJobs : public CBackgroundImageJobs, public CErrorHandler {
 public:
  // engine and pEnv (null: the real one) must outlive the object.
  CImageBackgroundJobs(CImageManager& engine, CEnv* pEnv = nullptr);

  uint32_t InsertPageToStore() override;
  bool LoadFileAsync(const char* szPath, uint32_t nPage, CErrorHandler& errors) override;
  bool TakeAktDocument(SHeldDocument& held) override;
  // Page file and page text (a page without text gets an empty page text), then the thumbnail;
  // errors 7 and 1 with the job's texts.
  bool AktImageRestorePage(uint32_t nPage, int32_t nCommand) override;

 private:
  bool WritePageText(uint32_t nPage, const uint8_t* pText, const _DocumentContainerPageHeader& header,
                     const std::string& sPath);
  bool WriteThumbnail(uint32_t nPage, const uint8_t* pImage, const _DocumentContainerPageHeader& header,
                      const std::string& sPath);
  template <typename... Args>
  bool Fail(uint32_t nCode, const char* szFormat, Args... args) {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return SetLastError(nCode, szFormat, args...);
  }

  CImageManager& m_engine;
  CEnv* m_pEnv;
  CDocumentContainer m_document;  // read concurrently by the jobs, replaced only while none runs
  std::mutex m_errorMutex;        // the workers record errors concurrently
};

// Hooks through which the scheduler's jobs reach the modules above the foundation (image engine,
// document analysis, the store's auto-fill matcher). Each module registers its implementation on
// the scheduler at start-up; a job whose hook is missing is traced and dropped. Hooks are called on
// the workers, concurrently, and take the locks of the services they call.
#pragma once

#include <cstdint>
#include <string>

class CErrorHandler;

// The image engine's side of the file-load and restore jobs.
class CBackgroundImageJobs {
 public:
  // What the restore jobs hold: a copy of the image engine's current stored document.
  struct SHeldDocument {
    uint32_t nAccessKey = 0;
    uint32_t nPages = 0;
    int32_t nDocType = 0;  // 0: page images; otherwise a native document without them
  };

  virtual ~CBackgroundImageJobs() = default;

  // Number of the page a file load fills (room made in the page stack); 0xFFFFFFFF on failure.
  virtual uint32_t InsertPageToStore() = 0;
  // Reads the image file into the reserved page (photo, page file, thumbnail); false with the reason
  // in errors, the job's own (loads run concurrently).
  virtual bool LoadFileAsync(const char* szPath, uint32_t nPage, CErrorHandler& errors) = 0;
  // Empties "/aktDokuPages" and copies the current stored document (under the image lock) for the
  // restore jobs; false with the error kept by the implementation.
  virtual bool TakeAktDocument(SHeldDocument& held) = 0;
  // Restores page nPage of the held document into "/aktDokuPages": command 1 the thumbnail, 3 the
  // page file and page text, any other both. False when the document has no such page.
  virtual bool AktImageRestorePage(uint32_t nPage, int32_t nCommand) = 0;
};

// The document analysis' side of commands 6, 8 and 9.
class CBackgroundAnalysisJobs {
 public:
  virtual ~CBackgroundAnalysisJobs() = default;
  // Analyses a recognised page and hands the text and the three result records to the host.
  virtual void AnalyzeDocPage(uint32_t nAccessKey, uint32_t nPage) = 0;
  // Analyses a recognised page; the result as JSON (empty when there is none).
  virtual std::string AnalyzeDocPageJson(uint32_t nAccessKey, uint32_t nPage) = 0;
  virtual bool ReadGiroCode(const uint8_t* pData, uint32_t nSize, uint32_t nWidth, uint32_t nHeight,
                            uint32_t nStride) = 0;
};

// The store's text matcher behind the auto-fill search (command 7).
class CBackgroundAutoFill {
 public:
  virtual ~CBackgroundAutoFill() = default;
  // Appends a copy of the text to the matcher's search texts.
  virtual void AddSearchText(const char* szText) = 0;
  // Runs one search on the calling thread; false when the matcher could not be reset.
  virtual bool SearchAutoFillThread(const char* szText, uint32_t nFlags) = 0;
  // The result lines of the last search.
  virtual std::string sText() = 0;
  // Marks the matcher ready for the next search.
  virtual void SetReady() = 0;
  // Asks a running search to stop early; AbortRequested tells the job not to report its result.
  virtual void SetAbort() = 0;
  virtual bool AbortRequested() = 0;
};

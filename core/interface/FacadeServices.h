// The services the SDK object reaches that other parts of the core provide: the background
// scheduler, the document-level analyzer and the page-text reader. Their owners register a table
// of functions here at start-up (before libInitSDK); an entry left empty means the service is not
// part of this build. Each call site says what it does then: the scheduler's work runs on the
// caller's thread, the analyzer's and the page text's functions fail with code 7 "... not
// available". Registration is not thread-safe; reading is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class CIntQueue;
// The host's result records (56, 36 and 56 bytes, laid out as velunora.h has them).
struct ReturnDataRow;
struct ReturnAdressRow;
struct ReturnAnalyzeData;

struct SSchedulerService {
  // Starts the worker threads in the data folder (a running scheduler keeps its threads).
  std::function<bool(const char* szDataPath)> fnStartup;
  // Reserves the next page of the scan stack, loads the file into it on a worker and then
  // appends the page number to feed, or reports to it why the file could not be loaded.
  std::function<bool(const char* szPath, CIntQueue& feed)> fnLoadOrgFile;
  // Queues the analysis of one page of the scan stack, delivered as JSON (command 8).
  std::function<bool(uint32_t nPage)> fnAddAnalyzePage;
  // Waits until no job is queued or running; false when the time runs out (below 1: no limit).
  std::function<bool(int nMillis)> fnWaitToFinishedJob;
  std::function<uint32_t()> fnQueueLen;
  // No job queued or running (does not wait).
  std::function<bool()> fnIsIdle;
  // Jobs run to their end so far: the waits see the background work move on.
  std::function<uint64_t()> fnJobsDone;
};

struct SDocumentAnalyzerService {
  std::function<void()> fnFree;
  // Whether page nPage still has to be analysed.
  std::function<bool(int nPage)> fnNeedToReadMore;
  // Waits (bounded) until the document needs no more pages; true then.
  std::function<bool()> fnWaitForReady;
  // Pages whose analysis began since the document was last reset.
  std::function<int()> fnPagesStarted;
  std::function<bool(bool bWait)> fnStop;
  std::function<bool(uint32_t nOptions)> fnSetToRead;
  std::function<bool(const char* szIBAN)> fnSetOwnIBAN;
  // Analyses page 0 of the document nAccessKey into the three records; the result text is
  // malloc'ed for the caller, null when there is none (the analyzer's error in szError, at most
  // nErrorSize bytes, and nErrorCode, 0 when nothing failed).
  std::function<char*(uint32_t nAccessKey, ReturnDataRow& row, ReturnAdressRow& address, ReturnAnalyzeData& data,
                      uint32_t& nErrorCode, char* szError, size_t nErrorSize)>
      fnAnalyzeDoc;
  // Takes the payment data of an e-invoice XML (nSize bytes) as the document's result; false with
  // the reader's error as above.
  std::function<bool(const uint8_t* pXML, int nSize, uint32_t& nErrorCode, char* szError, size_t nErrorSize)>
      fnReadZUGFeRD;
  // The payment JSON of an e-invoice read for the document (malloc'ed, the caller frees it); null
  // without one.
  std::function<char*()> fnGetAlternateJson;
};

struct SPageTextService {
  // Reading-order text of page nPage of the scan stack (-1: all pages joined by "\r\n\r\n");
  // malloc'ed, or null with the reader's error in szError (at most nErrorSize bytes).
  std::function<char*(int nPage, uint32_t& nErrorCode, char* szError, size_t nErrorSize)> fnGetText;
};

void SetSchedulerService(SSchedulerService service);
void SetDocumentAnalyzerService(SDocumentAnalyzerService service);
void SetPageTextService(SPageTextService service);
const SSchedulerService& SchedulerService();
const SDocumentAnalyzerService& DocumentAnalyzerService();
const SPageTextService& PageTextService();

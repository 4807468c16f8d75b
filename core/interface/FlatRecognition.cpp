// Flat functions: the host's text recognition, page texts and the analysis.
#include <cstring>
#include <string>

#include "core/analysis/AnalyzeResultScore.h"
#include "core/analysis/IBAN.h"
#include "core/foundation/Tracer.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/RecognisedText.h"
#include "core/interface/velunora.h"
#include "core/store/VolltextDB.h"

using interface_guard::Call;
using interface_guard::CallVoid;

extern "C" {

bool libNextOCRPageJPG(uint8_t** ppJpeg, int* pnPage, int* pnSize) {
  // The host's argument order (buffer, page, size) is rearranged to the SDK's order (page, buffer,
  // size). The fixed true is added.
  return Call("libNextOCRPageJPG", false, [&] { return VelunoraSDK().NextOCRPageJPG(pnPage, ppJpeg, pnSize, true); });
}

bool libFulltextOpenPage(int nPage, int nWidth, int nHeight) {
  return Call("libFulltextOpenPage", false, [&] { return VelunoraSDK().OpenTextPage(nPage, nWidth, nHeight); });
}

bool libFulltextAddWord(const char* szText, int nLeft, int nTop, int nRight, int nBottom) {
  return Call("libFulltextAddWord", false, [&] {
    // Progress is noted before the word is handled, so a word that AddRecognisedText rejects still
    // counts as activity.
    VelunoraSDK().NoteRecognitionProgress();
    CVolltextDB& fulltext = VolltextDB();
    // AddRecognisedText gets a callback instead of the index. Each word it hands back is stored in
    // the fulltext index with 16-bit coordinates, and the callback's result becomes the host's
    // result.
    return AddRecognisedText(szText, nLeft, nTop, nRight, nBottom,
                             [&fulltext](const char* szWord, uint16_t l, uint16_t t, uint16_t r, uint16_t b) {
                               return fulltext.AddWord(szWord, l, t, r, b);
                             });
  });
}

void libFulltextReadingPage(int) {
  // Called word by word: nothing but the note.
  CallVoid("libFulltextReadingPage", [] { VelunoraSDK().NoteRecognitionProgress(); });
}

bool libFulltextWriteOCRFile(int nPage) {
  return Call("libFulltextWriteOCRFile", false, [&] {
    CVelunoraSDK& sdk = VelunoraSDK();
    // The page is marked finished even when writing the OCR file fails. Only the write result
    // reaches the host.
    const bool bWritten = sdk.WriteOCRFile(nPage);
    sdk.OCRPageReadFinish(nPage);
    return bWritten;
  });
}

void libReadOCRAktPage(int nPage) {
  CallVoid("libReadOCRAktPage", [&] { VelunoraSDK().ReadOCRAktPage(nPage); });
}

char* libFulltextGetText(int nPage) {
  // The SDK's text pointer is passed through as it is, with no copy made here.
  return Call("libFulltextGetText", static_cast<char*>(nullptr), [&] { return VelunoraSDK().GetText(nPage); });
}

const char* libAnalyze(void) {
  // The SDK's result is passed straight back, and the fallback is null.
  return Call("libAnalyze", static_cast<const char*>(nullptr), [] { return VelunoraSDK().AnalyzeDoc(); });
}

bool libAnalyzeConfig(int nOptions, const char* szOwnIBAN) {
  return Call("libAnalyzeConfig", false, [&] {
    const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
    // Both function pointers are checked before either is called, so a build without analysis
    // never applies half of the configuration. A null IBAN is passed on as an empty text.
    if (!analyzer.fnSetToRead || !analyzer.fnSetOwnIBAN)
      return VelunoraSDK().SetLastError(eInvalidData, "libAnalyzeConfig not available: this build has no document analysis");
    analyzer.fnSetToRead(static_cast<uint32_t>(nOptions));
    return analyzer.fnSetOwnIBAN(szOwnIBAN ? szOwnIBAN : "");
  });
}

int libCheckAnalyzeResultValid(const char* szJson) {
  // The fallback -2 tells the host that the check itself failed, as distinct from any result
  // CheckAnalyzeResultValid returns.
  return Call("libCheckAnalyzeResultValid", -2, [&] { return CheckAnalyzeResultValid(szJson); });
}

bool libStartAnalyzePages(int nPage) {
  return Call("libStartAnalyzePages", false, [&] {
    const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
    const SSchedulerService& scheduler = SchedulerService();
    if (!analyzer.fnNeedToReadMore || !scheduler.fnAddAnalyzePage)
      return VelunoraSDK().SetLastError(eInvalidData, "libStartAnalyzePages not available: this build has no document analysis");
    // The queue length is optional in the service table; when it is missing, the trace shows 0.
    const uint32_t nQueueLen = scheduler.fnQueueLen ? scheduler.fnQueueLen() : 0;
    // When the analyzer needs no more text, this succeeds before the page number is looked at, so
    // -1 also gives true here.
    if (!analyzer.fnNeedToReadMore(nPage)) {
      Tracer().Write(41, "libStartAnalyzePages not NeedToReadMore nPage:%d QueueLen %u", nPage, nQueueLen);
      return true;
    }
    // Page -1 only gets this far when more reading is needed. It then gives false and nothing is
    // queued.
    if (nPage == -1) return false;
    const bool bQueued = scheduler.fnAddAnalyzePage(static_cast<uint32_t>(nPage));
    Tracer().Write(41, "libStartAnalyzePages nPage:%d QueueLen %u", nPage, scheduler.fnQueueLen ? scheduler.fnQueueLen() : 0);
    return bQueued;
  });
}

bool libStopAnalyzePages(void) {
  return Call("libStopAnalyzePages", false, [] {
    const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
    const SSchedulerService& scheduler = SchedulerService();
    // The queue length is traced before fnStop is checked, so the line is written even in builds
    // without analysis.
    Tracer().Write(41, "libStopAnalyzePages QueueLen %u", scheduler.fnQueueLen ? scheduler.fnQueueLen() : 0);
    if (!analyzer.fnStop)
      return VelunoraSDK().SetLastError(eInvalidData, "libStopAnalyzePages not available: this build has no document analysis");
    return analyzer.fnStop(true);
  });
}

// A text the host was given is checked as written: no recognition repairs.
bool libCheckIBAN(const char* szText) {
  return Call("libCheckIBAN", false, [&] {
    if (szText == nullptr) return false;
    CIBAN iban;
    // The text gets an empty rectangle because it has no position on a page.
    iban.SetValue(szText, CRect());
    return iban.IsValidFuzzy(nullptr, false);
  });
}

char* libAnalyzeDoc(int nAccessKey, ReturnDataRow* pRow, ReturnAdressRow* pAddress, ReturnAnalyzeData* pData) {
  return Call("libAnalyzeDoc", static_cast<char*>(nullptr), [&]() -> char* {
    CVelunoraSDK& sdk = VelunoraSDK();
    const SDocumentAnalyzerService& analyzer = DocumentAnalyzerService();
    if (!analyzer.fnAnalyzeDoc) {
      sdk.SetLastError(eInvalidData, "libAnalyzeDoc not available: this build has no document analysis");
      return nullptr;
    }
    // The output records are checked before ResetLastError, so this error is the one the host
    // reads.
    if (pRow == nullptr || pAddress == nullptr || pData == nullptr) {
      sdk.SetLastError(eNullPointer, "libAnalyzeDoc no output record");
      return nullptr;
    }
    // The last error is cleared before the call. A null result with code 0 then leaves no stale
    // message from an earlier call.
    sdk.ResetLastError();
    uint32_t nCode = 0;
    // The buffer is zero-initialised and its full size, kMaxErrorText plus one, is passed, so the
    // analyzer's message always has a terminator.
    char szError[kMaxErrorText + 1] = {};
    char* szResult = analyzer.fnAnalyzeDoc(static_cast<uint32_t>(nAccessKey), *pRow, *pAddress, *pData, nCode, szError,
                                           sizeof szError);
    // An error is routed only for a null result with a nonzero code. A non-null result keeps
    // whatever code came back unreported.
    if (szResult == nullptr && nCode != 0) sdk.RouteLastError(nCode, szError);
    return szResult;
  });
}

bool libLoadXRechnung(const uint8_t* pXML, int nSize, const char*) {
  // The third parameter has no name and is ignored; only the XML bytes and their size are passed
  // on.
  return Call("libLoadXRechnung", false, [&] { return VelunoraSDK().LoadXRechnung(pXML, nSize); });
}

}  // extern "C"

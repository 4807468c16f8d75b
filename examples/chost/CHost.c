/* A host program in plain C on the flat interface: it starts the core in a library folder, loads
 * photos, finds the pages' corners, scales them to the photo and cuts the pages, filters and turns
 * them, feeds the words of a stand-in text recogniser page by page, writes a PDF and images and
 * receives the core's callbacks.
 *
 *   CHost <library folder> <photo 1> <photo 2> <edge model> <output folder>
 *
 * Prints one line per step and exits with 1 at the first step that does not behave. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "core/interface/velunora.h"
#include "examples/chost/HostSteps.h"

static HostSteps g_steps = {libGetLastError, "last error", 0};

static void Check(bool bOk, const char* szStep) { HostCheck(&g_steps, bOk, szStep); }

static void CheckError(int nCode, const char* szText, const char* szStep) {
  HostCheckError(&g_steps, nCode, szText, szStep);
}

static bool FileExists(const char* szPath) {
  struct stat info;
  return szPath != NULL && stat(szPath, &info) == 0 && info.st_size > 0;
}

/* libCalcCliping answers in the detector's frame of 312 x 416 (416 x 312 for a landscape photo);
 * libCut takes pixels of the photo. Scaled in single precision and truncated, as the public layer
 * does. */
static void ScaleCornersToPhoto(int c[8], int nWidth, int nHeight) {
  const bool bLandscape = nHeight < nWidth;
  const float fScaleX = (float)nWidth / (bLandscape ? 416.0f : 312.0f);
  const float fScaleY = (float)nHeight / (bLandscape ? 312.0f : 416.0f);
  for (int i = 0; i < 8; i += 2) {
    c[i] = (int)((float)c[i] * fScaleX);
    c[i + 1] = (int)((float)c[i + 1] * fScaleY);
  }
}

/* ---- Callbacks: the texts handed to them are ours to free ---- */

static int g_nJsonReceived = 0;
static int g_nAutoFillReceived = 0;
static int g_nRegionsRead = 0;

static void OnAnalysisJson(const char* szJson) {
  if (szJson != NULL && strstr(szJson, "Amount") != NULL) ++g_nJsonReceived;
  ExternDataFree((void*)szJson);
}

static int OnAutoFill(const char* szResult) {
  if (szResult != NULL && strcmp(szResult, "Muster GmbH") == 0) ++g_nAutoFillReceived;
  ExternDataFree((void*)szResult);
  return 1;
}

/* The stand-in recogniser "reads" every region as the same two words. */
static bool OnReadRegion(const char* szImagePath) {
  if (szImagePath == NULL) return false;
  ++g_nRegionsRead;
  return true;
}

/* Words of a page as a recogniser would send them: one text with a blank is split by the core. */
static bool FeedPage(int nPage) {
  bool bOk = libFulltextOpenPage(nPage, 1000, 1400);
  bOk = libFulltextAddWord("Rechnung", 100, 40, 260, 70) && bOk;
  bOk = libFulltextAddWord("12 34", 100, 100, 190, 130) && bOk;
  bOk = libFulltextAddWord("Betrag 119,00 EUR", 100, 900, 400, 930) && bOk;
  return libFulltextWriteOCRFile(nPage) && bOk;
}

/* A file load finishes on a core worker: the page opens once its file is written (at most 10 s). */
static bool WaitForLoadedPage(int nPage) {
  for (int nTry = 0; nTry < 200; ++nTry) {
    if (libGoToPage(nPage, true)) return true;
    HostSleepMillis(50);
  }
  return false;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: CHost <library folder> <photo 1> <photo 2> <edge model> <output folder>\n");
    return 2;
  }
  const char* szLibrary = argv[1];
  const char* szPhoto1 = argv[2];
  const char* szPhoto2 = argv[3];
  const char* szModel = argv[4];
  const char* szOut = argv[5];

  /* Before start-up every gated operation answers 13. */
  Check(!libInitScanStapel(), "page stack refused before start-up");
  CheckError(13, "VelunoraSDK not INIT", "error before start-up");
  Check(libVersion() == 10600, "version 10600");

  libSetLogLevel(6);
  Check(libInitSDK(szLibrary, 11000), "libInitSDK");
  libSetClipingModelPath(szModel);
  libSetCallbackSearchAutoFillReady(OnAutoFill);
  libSetCallbackReadOCRAusschnitt(OnReadRegion);

  /* Photos in: from memory (a new stack), from a file (a new stack), one more from memory. */
  int nSize1 = 0, nSize2 = 0;
  uint8_t* pPhoto1 = HostReadFile(szPhoto1, &nSize1);
  uint8_t* pPhoto2 = HostReadFile(szPhoto2, &nSize2);
  Check(pPhoto1 != NULL && pPhoto2 != NULL, "photos read");
  Check(libLoad(pPhoto1, nSize1, "jpg") && libNPages() == 1, "libLoad makes a stack of one page");
  Check(!libLoadFile("/no/such/photo.jpg"), "libLoadFile of a missing file fails");
  CheckError(4, NULL, "missing file is error 4");
  Check(libLoadFile(szPhoto1) && libNPages() == 1, "libLoadFile makes a new stack of one page");
  Check(WaitForLoadedPage(1), "the file's page is loaded");
  Check(libAddPage(pPhoto2, nSize2, "jpg") && libNPages() == 2, "libAddPage adds page 2");
  free(pPhoto1);
  free(pPhoto2);

  /* Each page: find its corners, cut, filter and turn it and keep the change. */
  for (int nPage = 1; nPage <= libNPages(); ++nPage) {
    int c[8] = {0};
    int nPhotoWidth = 0, nPhotoHeight = 0;
    Check(libGoToPage(nPage, true), "libGoToPage");
    libGetSizeAktImage(&nPhotoWidth, &nPhotoHeight);
    if (libCalcCliping(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) {
      ScaleCornersToPhoto(c, nPhotoWidth, nPhotoHeight);
    } else {
      printf("     page %d: no corners found, the whole photo is kept\n", nPage);
      memset(c, 0, sizeof c);
    }
    Check(libCut(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]), "libCut");
    /* Corners left in the detector's frame would cut a scrap of at most 312 x 416 pixels. */
    int nPageWidth = 0, nPageHeight = 0;
    libGetSizeAktImage(&nPageWidth, &nPageHeight);
    printf("     page %d: photo %d x %d, page cut to %d x %d\n", nPage, nPhotoWidth, nPhotoHeight, nPageWidth,
           nPageHeight);
    Check((double)nPageWidth * nPageHeight >= 0.25 * nPhotoWidth * nPhotoHeight, "the cut page spans the page on the photo");
    Check(libConvert(1), "libConvert grey");
    Check(libRotate(1) && libRotate(-1), "libRotate there and back");
    short nColorMode = -1;
    uint8_t nDirection = 9;
    Check(libGetColorModeAktPage(&nColorMode, &nDirection) && nDirection == 0, "libGetColorModeAktPage");
    Check(libStoreAktToOrgCut(), "libStoreAktToOrgCut");
  }

  /* Text recognition: take the first waiting page, recognise it, send its words, finish it. */
  int nPagesRead = 0;
  uint8_t* pJpeg = NULL;
  int nPage = 0, nJpegSize = 0;
  while (libNextOCRPageJPG(&pJpeg, &nPage, &nJpegSize)) {
    Check(nJpegSize > 0 && FeedPage(nPage), "page words sent");
    ExternDataFree(pJpeg);
    ++nPagesRead;
  }
  Check(nPagesRead == 2, "every page was recognised once, cut and filtered");

  /* Finishing a page that is not waiting: the text is written, the queue says error 2. */
  Check(FeedPage(2), "page 2 written again");
  CheckError(2, "OCRPageReadFinish Queue war leer", "finishing with an empty queue is error 2");

  /* Page texts in reading order, the pages joined by a blank line. */
  char* szText = libFulltextGetText(-1);
  Check(szText != NULL && strstr(szText, "Rechnung\n12 34") != NULL && strstr(szText, "\r\n\r\n") != NULL,
        "page texts read");
  ExternDataFree(szText);

  /* A background analysis delivers JSON; without a JSON callback libAnalyze returns it. The
   * host calls the trampolines here as the core's workers would. */
  DataAnalyzerReadyJson("{\n\"Amount\": \"119.00\"\n}");
  const char* szJson = libAnalyze();
  Check(szJson != NULL && strstr(szJson, "119.00") != NULL, "libAnalyze returns the kept result");
  __atomic_store_n(&libDataAnalyzerReadyJson, OnAnalysisJson, __ATOMIC_RELEASE);
  DataAnalyzerReadyJson("{\n\"Amount\": \"42.00\"\n}");
  Check(g_nJsonReceived == 1, "JSON callback received");
  Check(SearchAutoFillReady("Muster GmbH") == 1 && g_nAutoFillReceived == 1, "auto-fill callback received");
  Check(ReadOCRAusschnitt("/tmp/Ausschnitt.jpg") && g_nRegionsRead == 1, "region callback received");

  /* Export. */
  char* szPdf = libWritePDF(szOut, "Scan.PDF", true, 0, 0);
  Check(FileExists(szPdf) && strstr(szPdf, "Scan.pdf") != NULL, "libWritePDF");
  ExternDataFree(szPdf);
  char szImagePath[1024];
  snprintf(szImagePath, sizeof szImagePath, "%s/Page1.jpg", szOut);
  char* szImage = libWriteImage(1, szImagePath, 0);
  Check(FileExists(szImage), "libWriteImage");
  ExternDataFree(szImage);
  uint8_t* pImage = NULL;
  int nImageSize = 0;
  Check(libGetImage(1, &pImage, &nImageSize, 1) && nImageSize > 0, "libGetImage processed page");
  ExternDataFree(pImage);
  Check(!libGetImage(1, &pImage, &nImageSize, 3), "libGetImage source 3 refused");
  CheckError(8, "GetImage SourceType 3 not supportet", "source 3 is error 8");

  /* The title the scan would be stored under. */
  char* szSubject = libGetSubject(0);
  Check(szSubject != NULL && szSubject[0] != '\0', "libGetSubject of the scan");
  ExternDataFree(szSubject);

  /* The host's texts are never formats. */
  libWriteTrace(3, "host text %s %n");
  Check(!libSetLastError(5, "%s%n") && strcmp(libGetLastError(NULL), "%s%n") == 0, "libSetLastError keeps the text");

  CoreShutdown();
  return HostFinish(&g_steps, "all steps passed");
}

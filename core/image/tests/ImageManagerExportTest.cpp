/*
 * Checks that CImageManager exports its page stack to PDF, JPEG and text files, and crops a page
 * region for the host to recognise. The first fixture works on real temporary folders, so external
 * PDF tools can check the page count, image encodings, PDF/A rules and the extracted words. The
 * second uses an in-memory file system that can fail writes on demand, and wires the page texts to
 * the engine as start-up does. Both fixtures switch OCR on in the shared device config in SetUp
 * and restore the whole config in TearDown. Pages are written as container files first and then
 * announced to the engine with TEST_SetPages.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/analysis/PageTextRenderer.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/HostCallbacks.h"
#include "core/foundation/testing/FaultEnv.h"
#include "core/image/ImageManager.h"
#include "core/image/tests/PageFixtures.h"
#include "core/pdf/tests/PDFTestSupport.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"

namespace {

// The engine's string results are released here with std::free, so they must come from the malloc
// family and not from new.
struct SFreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using MallocText = std::unique_ptr<char, SFreeDeleter>;

// Takes ownership of an engine result, copies it and frees it on return. A null result becomes
// "<null>", so a failed export can be compared as an ordinary string.
std::string Text(char* szText) {
  const MallocText owned(szText);
  return owned ? std::string(owned.get()) : std::string("<null>");
}

// A page large enough for the text layer: light paper with two dark lines of "print".
cv::Mat PrintedPage(bool bColour) {
  // The page is 480 wide and 600 high, the same size that WriteWords declares for its page set.
  cv::Mat page(600, 480, bColour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(255));
  // These bars cover the word boxes that MakeColourAndBlackWhitePages gives, so each extracted
  // word lies over dark print.
  cv::rectangle(page, cv::Rect(40, 60, 300, 24), cv::Scalar::all(0), cv::FILLED);
  cv::rectangle(page, cv::Rect(40, 160, 200, 24), cv::Scalar::all(0), cv::FILLED);
  return page;
}

// Writes one page's OCR text file. Each box is given as x, y, width, height and stored as left,
// top, right, bottom through br(): {40, 60, 300, 24} becomes 40, 60, 340, 84. The PDF fixture
// passes a null env and the in-memory fixture passes its own.
void WriteWords(CEnv* pEnv, const std::string& sPath, const std::vector<std::pair<const char*, cv::Rect>>& words) {
  COCRTextePageBuilder builder(pEnv);
  builder.Open();
  builder.SetPageSet(480, 600);
  for (const auto& [szWord, box] : words)
    builder.AddText(szWord, int(strlen(szWord)), uint16_t(box.x), uint16_t(box.y), uint16_t(box.br().x),
                    uint16_t(box.br().y));
  // ASSERT_TRUE in a void helper only returns from the helper, so the calling test keeps running
  // after a failed write.
  ASSERT_TRUE(builder.WriteOCRFile(sPath.c_str()));
}

// Exports to real files, read back by the PDF tools.
class CImageManagerPDFExportTest : public ::testing::Test {
 protected:
  // The data folder serves as both engine paths, and Install creates the working folders that the
  // page files are later written into.
  void SetUp() override {
    m_savedConfig = DeviceConfigStorage().m_Configdata;
    DeviceConfigStorage().m_Configdata.bOCRAktiv = 1;
    m_sData = m_dir.Path("data");
    m_sOut = m_dir.Path("out");
    std::filesystem::create_directories(m_sData);
    std::filesystem::create_directories(m_sOut);
    ASSERT_TRUE(m_engine.SetAppPath(m_sData.c_str(), m_sData.c_str(), ""));
    ASSERT_TRUE(m_engine.Install());
  }
  // The whole config is restored, so later tests see the original OCR flag.
  void TearDown() override { DeviceConfigStorage().m_Configdata = m_savedConfig; }

  // For example, PageFile(1) gives <data>/scannedPages/OrgCutImage_1.dat and PageFile(1, "Text")
  // gives <data>/scannedPages/Text_1.dat.
  std::string PageFile(int n, const char* szKind = "OrgCutImage", const char* szExt = ".dat") {
    return m_sData + "/scannedPages/" + szKind + "_" + std::to_string(n) + szExt;
  }
  // Page 1 in colour with two words, page 2 black-and-white without text.
  void MakeColourAndBlackWhitePages() {
    CScannedPageContainer page;
    // Page 1 is written as colour at 200 dpi, page 2 through the black-and-white writer. Only page
    // 1 gets a text file.
    ASSERT_TRUE(page.WritePage(PageFile(1).c_str(), true, PrintedPage(true), -1, 200, 200));
    ASSERT_TRUE(page.WritePageSW(PageFile(2).c_str(), true, PrintedPage(false), 200));
    WriteWords(nullptr, PageFile(1, "Text"), {{"Invoice", {40, 60, 300, 24}}, {"Total", {40, 160, 200, 24}}});
    m_engine.TEST_SetPages(2, 1);
  }
  std::string Export(const char* szName, const char* szPassword = "") {
    // Only the file name and password vary; every other WritePDF argument stays fixed. The result
    // is the written path, or "<null>" on failure.
    return Text(m_engine.WritePDF(0, m_sOut.c_str(), szName, false, 0, 0, "", false, szPassword, 1, 0));
  }
  // An empty listing shows that a failed export left neither the PDF nor its temporary file
  // behind.
  std::vector<std::string> OutFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_sOut)) names.push_back(entry.path().filename());
    return names;
  }

  DeviceConfig m_savedConfig;
  CTempDir m_dir;
  std::string m_sData;
  std::string m_sOut;
  CImageManager m_engine;
};

// The colour page must be stored as JPEG and the black-and-white page as CCITT data. The words
// must come out in reading order.
TEST_F(CImageManagerPDFExportTest, StackBecomesOnePDFWithJPEGAndG4ImagesAndTheWords) {
  MakeColourAndBlackWhitePages();
  const std::string sPath = Export("Scan");
  ASSERT_EQ(sPath, m_sOut + "/Scan.pdf") << m_engine.sLastError();

  // A zero exit from the check means the tool found no structural errors in the file.
  const SToolResult check = RunTool("qpdf --check '" + sPath + "'");
  EXPECT_EQ(check.nExit, 0) << check.sOutput;
  const SToolResult images = RunTool("pdfimages -list '" + sPath + "'");
  EXPECT_NE(images.sOutput.find("jpeg"), std::string::npos) << images.sOutput;
  EXPECT_NE(images.sOutput.find("ccitt"), std::string::npos) << images.sOutput;
  EXPECT_EQ(RunTool("qpdf --show-npages '" + sPath + "'").sOutput, "2\n");

  const std::vector<SFoundWord> words = ExtractWords(sPath);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].sText, "Invoice");
  EXPECT_EQ(words[1].sText, "Total");
  EXPECT_LT(words[0].dYMin, words[1].dYMin);  // the first line stays above the second
}

// The PDF/A rule checker is a Python script found relative to the test source folder. It is given
// the file and the argument 1.
TEST_F(CImageManagerPDFExportTest, PDFAExportPassesTheRuleChecker) {
  MakeColourAndBlackWhitePages();
  m_engine.SetExportPDFA(true);
  const std::string sPath = Export("Archive");
  ASSERT_EQ(sPath, m_sOut + "/Archive.pdf") << m_engine.sLastError();
  const SToolResult rules = RunTool(std::string("/usr/bin/python3 ") + VELUNORA_TEST_SOURCE_DIR +
                                    "/../../pdf/tests/pdfa_check.py '" + sPath + "' 1");
  EXPECT_EQ(rules.nExit, 0) << rules.sOutput;
}

// Page 2 is replaced by bytes that are no page container. The export must then fail on that page
// and leave the output folder empty.
TEST_F(CImageManagerPDFExportTest, DamagedPageAbortsTheFileAndLeavesNothingAtThePath) {
  MakeColourAndBlackWhitePages();
  ASSERT_TRUE(std::filesystem::remove(PageFile(2)));
  std::FILE* pFile = std::fopen(PageFile(2).c_str(), "wb");
  ASSERT_NE(pFile, nullptr);
  std::fputs("not a page file", pFile);
  std::fclose(pFile);

  EXPECT_EQ(Export("Scan"), "<null>");
  // rfind(prefix, 0) == 0 tests that the message starts with the prefix.
  EXPECT_EQ(std::string(m_engine.sLastError()).rfind("ScannedPagesToPDF Seite 2 failed: ", 0), 0u)
      << m_engine.sLastError();
  EXPECT_TRUE(OutFiles().empty());
}

// Random pixels compress badly, so this single page already makes the writer open its output file.
// The open fails because a folder holds the temporary name.
TEST_F(CImageManagerPDFExportTest, PageTheWriterCannotStoreNamesTheCause) {
  // Page 1 is noise larger than the write buffer, so it opens the file, whose temporary name a
  // folder holds.
  cv::Mat noise(2400, 1800, CV_8UC3);
  cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
  CScannedPageContainer page;
  ASSERT_TRUE(page.WritePage(PageFile(1).c_str(), true, noise, -1, 200, 200));
  m_engine.TEST_SetPages(1, 1);
  // The temporary name is the final name with ".TMP" appended, which is what this folder blocks.
  std::filesystem::create_directories(m_sOut + "/Scan.pdf.TMP");

  EXPECT_EQ(Export("Scan"), "<null>");
  const std::string sError = m_engine.sLastError();
  EXPECT_EQ(sError.rfind("ScannedPagesToPDF Seite 1 failed: Write File ", 0), 0u) << sError;
  // The message must carry the failed open and its errno.
  EXPECT_NE(sError.find("open failed. errno:21"), std::string::npos) << sError;
}

// A native PDF page is copied byte for byte. Asking for a password on such a page fails with code
// 8 and a fixed message.
TEST_F(CImageManagerPDFExportTest, NativePDFPageIsWrittenUnchangedButNotWithAPassword) {
  const std::string sNative = "%PDF-1.4\n% a document taken over as it is\n%%EOF\n";
  CScannedPageContainer page;
  ASSERT_TRUE(page.WriteNativeDocFile(PageFile(1).c_str(), eDocumentTypePDF, Bytes(sNative)));
  m_engine.TEST_SetPages(1, 1);

  const std::string sPath = Export("Native");
  ASSERT_EQ(sPath, m_sOut + "/Native.pdf") << m_engine.sLastError();
  // The output must equal the stored bytes exactly, with no rewriting.
  EXPECT_EQ(ReadWholeFile(sPath), sNative);

  EXPECT_EQ(Export("Locked", "secret"), "<null>");
  EXPECT_EQ(m_engine.nLastError(), 8u);
  EXPECT_STREQ(m_engine.sLastError(), "Password not valid for native PDF documents");
}

// In eViewAktDoc mode the export takes the pages of the open document. A null file name is then
// only usable when the readable-name source supplies a name.
TEST_F(CImageManagerPDFExportTest, OpenStoredDocumentIsExportedUnderItsReadableName) {
  MakeColourAndBlackWhitePages();
  m_engine.SetModeScannedPages(CImageManager::eViewAktDoc);
  ASSERT_TRUE(m_engine.m_AktDocument.AddPage(PageFile(1).c_str(), PageFile(1, "Text").c_str()));
  ASSERT_TRUE(m_engine.m_AktDocument.AddPage(PageFile(2).c_str(), nullptr));

  // Without a name from the store a viewed document cannot be named.
  EXPECT_EQ(Export(nullptr), "<null>");
  EXPECT_TRUE(OutFiles().empty());

  // The source ignores the document number, sets the name and returns true, so the file is named
  // after it.
  m_engine.SetReadableNameSource([](uint32_t, std::string& sName) {
    sName = "Invoice 2026";
    return true;
  });
  const std::string sPath = Export(nullptr);
  ASSERT_EQ(sPath, m_sOut + "/Invoice 2026.pdf") << m_engine.sLastError();
  EXPECT_EQ(RunTool("qpdf --show-npages '" + sPath + "'").sOutput, "2\n");
  const std::vector<SFoundWord> words = ExtractWords(sPath);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].sText, "Invoice");
}

// With no pages announced the export fails with its fixed message before anything is written.
TEST_F(CImageManagerPDFExportTest, EmptyStackWritesNothing) {
  EXPECT_EQ(Export("Scan"), "<null>");
  EXPECT_STREQ(m_engine.sLastError(), "ScannedPagesToPDF keine Seiten verfuegbar");
  EXPECT_TRUE(OutFiles().empty());
}

// Exports on the in-memory file system, with faults where a write must fail.
class CImageManagerExportTest : public ::testing::Test {
 protected:
  // SetUp builds a loop: the engine reads page texts from m_fulltext, and m_fulltext gets page
  // counts and raw text records back from the engine through these hooks.
  void SetUp() override {
    m_savedConfig = DeviceConfigStorage().m_Configdata;
    DeviceConfigStorage().m_Configdata.bOCRAktiv = 1;
    ASSERT_EQ(m_env.CreateDir("/data"), kEnvOk);
    ASSERT_EQ(m_env.CreateDir("/out"), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/data", "/data", ""));
    ASSERT_TRUE(m_engine.Install());
    // The page texts as start-up wires them, on this engine and its file system.
    m_fulltext.SetBasePath("/data", "", "");
    SPageImageHooks hooks;
    // The stack counts as being edited only in eEditScannedPages mode. The document page count is
    // also taken from nPages().
    hooks.fnIsEditingScanStack = [this] { return m_engine.EditMode() == CImageManager::eEditScannedPages; };
    hooks.fnPages = [this] { return m_engine.nPages(); };
    hooks.fnAktPage = [this] { return m_engine.nAktPage(); };
    hooks.fnAktDocumentPages = [this] { return m_engine.nPages(); };
    // Copies the engine's text record for a page. It returns false when the engine has none for
    // that page.
    hooks.fnAktPageText = [this](uint32_t nPage, std::vector<uint8_t>& record) {
      const uint8_t* pText = nullptr;
      uint32_t nSize = 0;
      if (!m_engine.GetAktPageTextData(&pText, &nSize, static_cast<int>(nPage))) return false;
      record.assign(pText, pText + nSize);
      return true;
    };
    m_fulltext.SetPageImageHooks(std::move(hooks));
    m_fulltext.SetPageTextRenderer(RenderPageText);
    m_engine.SetPageTextSource(&m_fulltext);
  }
  void TearDown() override { DeviceConfigStorage().m_Configdata = m_savedConfig; }

  // These are absolute paths inside the in-memory file system.
  std::string PageFile(int n, const char* szKind = "OrgCutImage", const char* szExt = ".dat") {
    return std::string("/data/scannedPages/") + szKind + "_" + std::to_string(n) + szExt;
  }
  // Page n is made from ColourPage(40 * n). The JPEG test reads that value back to tell the files
  // apart.
  void MakePages(int nPages) {
    for (int n = 1; n <= nPages; ++n) {
      CScannedPageContainer page(&m_env);
      ASSERT_TRUE(page.WritePage(PageFile(n).c_str(), true, ColourPage(40 * n), -1, 200, 200));
    }
    m_engine.TEST_SetPages(uint32_t(nPages), 1);
  }
  // The 256-byte buffer receives the built name. A null result becomes "<null>".
  std::string Unique(const char* szName, const char* szExt = "pdf", bool bUnique = true) {
    char szOut[256];
    const char* szResult = m_engine.BuildUniqueFileName(szOut, "/out", szName, szExt, bUnique);
    return szResult ? szResult : "<null>";
  }
  // A one-byte file is enough to make a name count as taken.
  void Put(const std::string& sPath) { ASSERT_EQ(m_env.WriteBytesToFile(sPath, Bytes("x")), kEnvOk); }

  DeviceConfig m_savedConfig;
  // m_env is declared first, so it is built before, and destroyed after, the engine and the text
  // store that hold pointers to it.
  CFaultEnv m_env;
  CImageManager m_engine{&m_env};
  CVolltextDB m_fulltext{&m_env};
};

// "scan(1).PDF" blocks Scan(1).pdf even though the case differs. The folder Scan(2).pdf does not
// block that name, so the second request gets Scan(2).pdf. The first name handed out counts as
// taken although no file was written.
TEST_F(CImageManagerExportTest, UniqueNamesCountUpPastNamesHandedOutAndFilesFoundFirst) {
  Put("/out/scan(1).PDF");
  ASSERT_EQ(m_env.CreateDir("/out/Scan(2).pdf"), kEnvOk);  // a folder does not take the name
  EXPECT_EQ(Unique("Scan"), "/out/Scan.pdf");
  // The second request skips Scan.pdf, which was handed out, and scan(1).PDF, which is on disk.
  EXPECT_EQ(Unique("Scan"), "/out/Scan(2).pdf");
  EXPECT_EQ(Unique("Scan", "jpg"), "/out/Scan.jpg");
  EXPECT_EQ(Unique("Scan", "pdf", false), "/out/Scan.pdf");  // overwrite mode

  // A file that appears later is seen only after a reset.
  Put("/out/Later.pdf");
  // Later.pdf appeared after the names were first looked up, so it is still reported free. Only
  // after ResetBuildUniqueFileName is it seen, and the next request gets Later(1).pdf.
  EXPECT_EQ(Unique("Later"), "/out/Later.pdf");
  m_engine.ResetBuildUniqueFileName();
  EXPECT_EQ(Unique("Later"), "/out/Later(1).pdf");
}

// Parent references, either separator and absolute paths are refused by both exports with code 7.
// Nothing may appear in /out or at the root.
TEST_F(CImageManagerExportTest, NamesThatLeaveTheFolderAreRefused) {
  MakePages(1);
  for (const char* szName : {"../Scan", "..", "sub/Scan", "sub\\Scan", "/etc/Scan"}) {
    SCOPED_TRACE(szName);
    EXPECT_EQ(Text(m_engine.WritePDF(0, "/out", szName, false, 0, 0, "", false, "", 1, 0)), "<null>");
    EXPECT_EQ(Text(m_engine.WriteJPGs(0, "/out", szName, true)), "<null>");
    EXPECT_EQ(m_engine.nLastError(), 7u);
  }
  std::vector<std::string> names;
  ASSERT_EQ(m_env.ListDir("/out", &names), kEnvOk);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(m_env.FileExists("/Scan.pdf"));
}

// Unlike BuildUniqueFileName, this call edits the given buffer in place and appends the extension.
// Doc and Doc(1) exist, so the result is Doc(2).
TEST_F(CImageManagerExportTest, BuildUniqueFilenameTakesTheFirstFreeNumberOnDisk) {
  Put("/out/Doc.pdf");
  Put("/out/Doc(1).pdf");
  char szPath[64] = "/out/Doc";
  ASSERT_TRUE(m_engine.BuildUniqueFilename(szPath, sizeof szPath, ".pdf"));
  EXPECT_STREQ(szPath, "/out/Doc(2).pdf");
}

// With the fourth argument false, every page goes to its own file Scan_<n>.jpg and the base name
// is returned.
TEST_F(CImageManagerExportTest, JPEGExportWritesNumberedPagesOrOnePage) {
  MakePages(3);
  EXPECT_EQ(Text(m_engine.WriteJPGs(0, "/out", "Scan", false)), "Scan");
  for (int n = 1; n <= 3; ++n) {
    const std::string sContent = m_env.sFileContent("/out/Scan_" + std::to_string(n) + ".jpg");
    const cv::Mat page = cv::imdecode(Bytes(sContent), cv::IMREAD_COLOR);
    ASSERT_FALSE(page.empty()) << n;
    // Each file is decoded and sampled at row 40, column 60. The first channel must be near 40 *
    // n, with 4 allowed for JPEG loss.
    EXPECT_NEAR(page.at<cv::Vec3b>(40, 60)[0], 40 * n, 4);  // each file holds its own page
  }
  // A null name falls back to the default base name.
  EXPECT_EQ(Text(m_engine.WriteJPGs(0, "/out", nullptr, false)), "Velunora");

  ASSERT_TRUE(m_engine.ScannedPageToJPG(2, "/out/Second.jpg"));
  EXPECT_FALSE(m_env.sFileContent("/out/Second.jpg").empty());
}

// Pages count from 1. Page 0 has its own message, while -1 and 3 in a two-page stack both give the
// count error.
TEST_F(CImageManagerExportTest, SinglePageJPEGRefusesPagesOutsideTheStack) {
  MakePages(2);
  const struct {
    int nPage;
    const char* szError;
  } cases[] = {{0, "ScannedPageToJPG page 0 not valid"},
               {-1, "ScannedPageToJPG not enough pages"},
               {3, "ScannedPageToJPG not enough pages"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(m_engine.ScannedPageToJPG(c.nPage, "/out/Page.jpg"));
    EXPECT_STREQ(m_engine.sLastError(), c.szError);
  }
}

// Pages 1 and 3 have text, page 2 has none. With -1 the texts of all pages are joined: words on
// one line are separated by a space, each line ends in "\n", each page ends in a blank line, and
// "\r\n\r\n" separates the pages.
TEST_F(CImageManagerExportTest, TextExportJoinsThePagesThatHaveText) {
  MakePages(3);
  WriteWords(&m_env, PageFile(1, "Text"), {{"Dear", {10, 10, 40, 12}}, {"Sir", {60, 10, 30, 12}}, {"Thanks", {10, 40, 60, 12}}});
  WriteWords(&m_env, PageFile(3, "Text"), {{"Total", {10, 10, 40, 12}}});

  // The pages' reading-order texts, as the host's text call gives them.
  EXPECT_EQ(Text(m_engine.WriteTextFile(0, -1, "/out")), "/out/Velunora.txt");
  EXPECT_EQ(m_env.sFileContent("/out/Velunora.txt"), "Dear Sir\nThanks\n\n\r\n\r\nTotal\n\n");
  // The default text file is overwritten each time, never numbered.
  EXPECT_EQ(Text(m_engine.WriteTextFile(0, 3, "/out")), "/out/Velunora.txt");  // always overwritten
  EXPECT_EQ(m_env.sFileContent("/out/Velunora.txt"), "Total\n\n");
  // Page 2 has no text, so exporting it alone fails and the earlier file keeps its content.
  EXPECT_EQ(Text(m_engine.WriteTextFile(0, 2, "/out")), "<null>");
  EXPECT_EQ(m_env.sFileContent("/out/Velunora.txt"), "Total\n\n");  // a failed export leaves the file alone
}

// In view mode the pages are separated by "\n\n" rather than "\r\n\r\n": "Invoice\n\n" + "\n\n" +
// "Total\n\n". The file is named from the readable-name source, here for document 7.
TEST_F(CImageManagerExportTest, TextExportOfAViewedDocumentJoinsItsPagesWithBlankLines) {
  MakePages(2);
  WriteWords(&m_env, PageFile(1, "Text"), {{"Invoice", {10, 10, 60, 12}}});
  WriteWords(&m_env, PageFile(2, "Text"), {{"Total", {10, 10, 40, 12}}});
  m_engine.SetModeScannedPages(CImageManager::eViewAktDoc);
  ASSERT_TRUE(m_engine.m_AktDocument.AddPage(PageFile(1).c_str(), PageFile(1, "Text").c_str()));
  ASSERT_TRUE(m_engine.m_AktDocument.AddPage(PageFile(2).c_str(), PageFile(2, "Text").c_str()));
  m_engine.SetReadableNameSource([](uint32_t, std::string& sName) {
    sName = "Invoice 2026";
    return true;
  });

  EXPECT_EQ(Text(m_engine.WriteTextFile(7, -1, "/out")), "/out/Invoice 2026.txt") << m_engine.sLastError();
  EXPECT_EQ(m_env.sFileContent("/out/Invoice 2026.txt"), "Invoice\n\n\n\nTotal\n\n");
}

// With sticky faults the first write fails and so does every write after it. Each export must then
// fail without leaving its file behind. Faults are cleared before the checks.
TEST_F(CImageManagerExportTest, AWriteErrorFailsEveryExport) {
  MakePages(2);
  WriteWords(&m_env, PageFile(1, "Text"), {{"Total", {10, 10, 40, 12}}});
  m_env.SetFaultsSticky(true);
  m_env.FailNthWrite(1);
  EXPECT_EQ(Text(m_engine.WritePDF(0, "/out", "Scan", false, 0, 0, "", false, "", 1, 0)), "<null>");
  EXPECT_EQ(Text(m_engine.WriteJPGs(0, "/out", "Scan", false)), "<null>");
  EXPECT_EQ(Text(m_engine.WriteTextFile(0, -1, "/out")), "<null>");
  m_env.FailNthWrite(0);
  EXPECT_FALSE(m_env.FileExists("/out/Scan.pdf"));
  EXPECT_FALSE(m_env.FileExists("/out/Velunora.txt"));
}

// The region the host was asked to recognise, and its answer.
std::string g_sRegionPath;
// Records the path the engine passes to the host and reports the region as recognised.
int RecogniseRegion(const char* szPath) {
  g_sRegionPath = szPath;
  return 1;
}

// In these cases the rect grows by 30 on the left and right and by 10 at the top and bottom. It is
// then clamped to 0 and to the last pixel, 63 and 47. For example, {5, 5, 20, 20} becomes {-25,
// -5, 50, 30} and then {0, 0, 50, 30}.
TEST_F(CImageManagerExportTest, RegionIsWidenedInsideThePageAndHandedToTheHost) {
  MakePages(1);  // 64 x 48
  const struct {
    CRect in;
    CRect widened;
  } cases[] = {
      {{5, 5, 20, 20}, {0, 0, 50, 30}},        // left and top edge: from 0
      {{40, 20, 60, 40}, {10, 10, 63, 47}},    // right and bottom edge: to the last pixel
      {{31, 11, 32, 12}, {1, 1, 62, 22}},
  };
  for (const auto& c : cases) {
    CRect rect = c.in;
    // The region file is written even though no host callback is set, and the call returns false.
    EXPECT_FALSE(m_engine.OCRReadAusschnitt(1, rect));  // written, but no host to recognise it
    EXPECT_EQ(rect, c.widened);
    const cv::Mat region = cv::imdecode(Bytes(m_env.sFileContent("/data/Temp/Ausschnitt.jpg")), cv::IMREAD_COLOR);
    // The written JPEG is exactly the widened rect, e.g. 50 x 30 in the first case.
    EXPECT_EQ(region.size(), cv::Size(c.widened.right - c.widened.left, c.widened.bottom - c.widened.top));
  }

  SHostCallbacks callbacks;
  callbacks.pfnReadOCRAusschnitt = &RecogniseRegion;
  // The host callbacks are global and are cleared right after the call, so no other test sees this
  // one.
  SetHostCallbacks(callbacks);
  CRect rect{10, 10, 20, 20};
  const bool bRecognised = m_engine.OCRReadAusschnitt(1, rect);
  SetHostCallbacks(SHostCallbacks{});
  EXPECT_TRUE(bRecognised);
  EXPECT_EQ(g_sRegionPath, "/data/Temp/Ausschnitt.jpg");

  // A rect lying fully outside the 64 x 48 page is refused with code 7.
  CRect beyond{500, 500, 600, 600};  // a region of a larger page
  EXPECT_FALSE(m_engine.OCRReadAusschnitt(1, beyond));
  EXPECT_EQ(m_engine.nLastError(), 7u);
  CRect missing{1, 1, 5, 5};
  // Page 2 does not exist, and the error names the missing container file.
  EXPECT_FALSE(m_engine.OCRReadAusschnitt(2, missing));
  EXPECT_STREQ(m_engine.sLastError(), "File;/data/scannedPages/OrgCutImage_2.dat");
}

}  // namespace

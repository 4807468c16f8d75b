// Fixture builders and tool runners for the PDF writer's tests: page images, page-text records,
// temporary folders and the command-line PDF tools (qpdf, poppler) that read the files back.
#pragma once

#include <string>
#include <vector>

#include "core/foundation/testing/TempFolder.h"

class CAnalyzeData;

// The shared e-invoice test data: the public test suite's cases and the corpus of invoice PDFs.
inline const std::string kXRechnungSuiteDir = std::string(VELUNORA_SHARED_DATA_DIR) + "/xrechnung-testsuite";
inline const std::string kEInvoiceCorpusDir = std::string(VELUNORA_SHARED_DATA_DIR) + "/einvoice-corpus";

// The values read from an invoice as the JSON the host receives ("" when there are none).
std::string AnalyzeDataJson(CAnalyzeData& data);

struct STestWord
{
    std::string sText;
    int nLeft;
    int nTop;
    int nRight;
    int nBottom;
};

// A page-text record (no header): u32 count, 12-byte word records, u32 text size, the texts.
std::vector<unsigned char> MakePageText(const std::vector<STestWord>& words);

// A JPEG of a light page with dark bars; bColour gives three components, else one. bNoisy fills
// the page with noise so it compresses badly (for target-size tests).
std::vector<unsigned char> MakeJPEG(int nWidth, int nHeight, bool bColour, bool bNoisy = false);

// A little-endian CCITT G4 TIFF (one strip) of a white page with black bars.
std::vector<unsigned char> MakeG4Tiff(int nWidth, int nHeight, const std::string& sScratchDir);

struct SToolResult
{
    int nExit = -1;
    std::string sOutput; // stdout and stderr
};
// Runs a shell command line and collects its output.
SToolResult RunTool(const std::string& sCommand);

std::string ReadWholeFile(const std::string& sPath);

// A fresh folder under the system's temporary folder, removed by the destructor.
class CTempDir
{
public:
    std::string Path(const std::string& sName) const { return m_folder.Path() + "/" + sName; }

private:
    CTempFolder m_folder{"velunora-pdf"};
};

// The words pdftotext finds with their boxes (points, origin top left).
struct SFoundWord
{
    std::string sText;
    double dXMin;
    double dYMin;
    double dXMax;
    double dYMax;
};
std::vector<SFoundWord> ExtractWords(const std::string& sPdf, const std::string& sPassword = "");

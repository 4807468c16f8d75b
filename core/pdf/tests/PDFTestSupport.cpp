/*
 * Builds test fixtures and runs external tools for the PDF writer's tests. The page-text record
 * and the JPEG are built in memory. The G4 TIFF is written to page.tif in the scratch folder and
 * then read back with ReadWholeFile. RunTool pipes a shell command's merged stdout and stderr
 * back, and ExtractWords builds on it by running pdftotext -bbox and parsing the word boxes with a
 * regular expression.
 */
#include "core/pdf/tests/PDFTestSupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sys/wait.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include "core/pdf/AnalyzeData.h"

namespace {

// Writes the low nBytes bytes of nValue, least significant first; higher bits are dropped, so
// 0x12345 written with two bytes gives 45 23.
void AppendLE(std::vector<unsigned char>& out, unsigned nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.push_back(static_cast<unsigned char>(nValue >> (8 * i)));
}

} // namespace

std::vector<unsigned char> MakePageText(const std::vector<STestWord>& words)
{
    std::vector<unsigned char> record;
    std::string sTexts;
    // Each word record takes 12 bytes: bottom, left, right and the text offset as u16, then the
    // length, a constant 255, the height bottom - top and a zero byte. nTop itself is not stored,
    // only the height. Length and height keep only their low byte.
    AppendLE(record, static_cast<unsigned>(words.size()), 4);
    for (const STestWord& word : words)
    {
        AppendLE(record, static_cast<unsigned>(word.nBottom), 2);
        AppendLE(record, static_cast<unsigned>(word.nLeft), 2);
        AppendLE(record, static_cast<unsigned>(word.nRight), 2);
        // The offset is the text block's size before this word is added, so the first word points
        // at 0 and each later one just past the previous NUL.
        AppendLE(record, static_cast<unsigned>(sTexts.size()), 2);
        record.push_back(static_cast<unsigned char>(word.sText.size()));
        record.push_back(255);
        record.push_back(static_cast<unsigned char>((word.nBottom - word.nTop) & 0xFF));
        record.push_back(0);
        sTexts += word.sText;
        sTexts += '\0';
    }
    AppendLE(record, static_cast<unsigned>(sTexts.size()), 4);
    record.insert(record.end(), sTexts.begin(), sTexts.end());
    return record;
}

std::vector<unsigned char> MakeJPEG(int nWidth, int nHeight, bool bColour, bool bNoisy)
{
    // The page starts as a uniform grey of 235; with bNoisy the random fill replaces that grey
    // entirely before the bars are drawn on top.
    cv::Mat page(nHeight, nWidth, bColour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(235));
    if (bNoisy)
        cv::randu(page, cv::Scalar::all(0), cv::Scalar::all(255));
    // Bars run from 10 % to 90 % of the height, one every nHeight / 12 rows, each 70 % of the
    // width and nHeight / 40 tall. On a one-channel page only the first colour component, 40, is
    // used.
    for (int y = nHeight / 10; y < nHeight * 9 / 10; y += nHeight / 12)
        cv::rectangle(page, cv::Rect(nWidth / 10, y, nWidth * 7 / 10, nHeight / 40), cv::Scalar(40, 60, 160), cv::FILLED);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", page, jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
    return jpeg;
}

std::vector<unsigned char> MakeG4Tiff(int nWidth, int nHeight, const std::string& sScratchDir)
{
    const std::string sPath = sScratchDir + "/page.tif";
    // "wl" asks libtiff for a little-endian file; if the file cannot be opened, an empty vector
    // comes back.
    TIFF* tiff = TIFFOpen(sPath.c_str(), "wl");
    if (tiff == nullptr)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, nWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, nHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // A single strip holds all rows, so ROWSPERSTRIP equals the height.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, nHeight);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<unsigned char> row(static_cast<size_t>((nWidth + 7) / 8));
    for (int y = 0; y < nHeight; ++y)
    {
        // Rows 20-39, 80-99 and so on (one band of 20 in every 60) become bars from 10 % to 80 %
        // of the width. With MINISWHITE a set bit is black, and bits fill each byte from its top
        // bit down.
        const bool bBar = (y / 20) % 3 == 1;
        std::fill(row.begin(), row.end(), 0);
        if (bBar)
            for (int x = nWidth / 10; x < nWidth * 8 / 10; ++x)
                row[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    const std::string sBytes = ReadWholeFile(sPath);
    return std::vector<unsigned char>(sBytes.begin(), sBytes.end());
}

SToolResult RunTool(const std::string& sCommand)
{
    SToolResult result;
    // stderr is merged into the same pipe, and the unique_ptr closes the stream with pclose if
    // anything throws before the explicit close.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((sCommand + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        result.sOutput.append(buffer.data(), n);
    // release() hands the stream over first, so pclose runs only once and its status can be read.
    // A failed popen, or a command ended by a signal, gives nExit -1.
    const int nStatus = pclose(pipe.release());
    result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return result;
}

std::string AnalyzeDataJson(CAnalyzeData& data)
{
    // The buffer from GenJsonData is copied and then released with free; a null result gives an
    // empty string.
    std::unique_ptr<char, decltype(&free)> p(data.GenJsonData(), &free);
    return p ? std::string(p.get()) : std::string();
}

std::string ReadWholeFile(const std::string& sPath)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<SFoundWord> ExtractWords(const std::string& sPdf, const std::string& sPassword)
{
    // The password is passed as the user password; both it and the path are put inside single
    // quotes for the shell.
    const std::string sOptions = sPassword.empty() ? "" : " -upw '" + sPassword + "'";
    const SToolResult result = RunTool("pdftotext -bbox" + sOptions + " '" + sPdf + "' -");
    std::vector<SFoundWord> words;
    // The regex is built once for all calls. Its five groups are the four box coordinates and the
    // word text, which is taken as it stands in the output, without decoding.
    static const std::regex kWord(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    // Only words whose attributes appear in exactly this order and form are found; output that
    // does not match yields an empty list, not an error.
    for (std::sregex_iterator it(result.sOutput.begin(), result.sOutput.end(), kWord), end; it != end; ++it)
        words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

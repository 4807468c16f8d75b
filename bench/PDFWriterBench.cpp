// Writing a PDF of 10 full A4 pages at 300 dpi: 5 colour JPEG pages and 5 black-and-white G4
// pages, each with a text layer of 300 words, plain and as PDF/A. The page data is built once,
// outside the timed loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include "core/pdf/eAPDFWriter.h"

namespace {

// An A4 page at 300 dpi: 210 mm and 297 mm at 300 dpi come to about 2480 by 3508 pixels.
constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kDpi = 300;

cv::Mat DrawnPage()
{
    cv::Mat page(kHeight, kWidth, CV_8UC3, cv::Scalar(235, 235, 235));
    // A fixed seed, so every run draws the same page.
    cv::RNG rng(7);
    // Rows run from y 200 to 3260 in steps of 60 (52 rows) and columns from x 200 to 2020 in steps
    // of 260 (8 columns).
    for (int y = 200; y < kHeight - 200; y += 60)
        for (int x = 200; x < kWidth - 400; x += 260)
            cv::putText(page, "Rechnung", cv::Point(x + rng.uniform(0, 20), y), cv::FONT_HERSHEY_SIMPLEX, 1.2,
                        cv::Scalar(30, 30, 30), 2);
    return page;
}

// Writes the thresholded page as a single-strip G4 TIFF through libtiff into a temporary file,
// then reads the file back into memory and deletes it.
std::vector<unsigned char> G4Tiff(const cv::Mat& page)
{
    cv::Mat grey;
    cv::Mat bilevel;
    cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bilevel, 128, 255, cv::THRESH_BINARY);
    const std::string sPath = (std::filesystem::temp_directory_path() / "velunora-bench-page.tif").string();
    TIFF* tiff = TIFFOpen(sPath.c_str(), "wl");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // With min-is-white a set bit is black, so below only the black pixels (value 0 after the
    // threshold) set bits.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    // One bit per pixel, most significant first: 2480 pixels fill 310 bytes; for example x 10 sets
    // 0x80 >> 2 = 0x20 in byte 1.
    std::vector<unsigned char> row((kWidth + 7) / 8);
    for (int y = 0; y < kHeight; ++y)
    {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < kWidth; ++x)
            if (bilevel.at<unsigned char>(y, x) == 0)
                row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    // The size is read only after TIFFClose, so the file is complete on disk.
    std::vector<unsigned char> bytes(std::filesystem::file_size(sPath));
    FILE* file = std::fopen(sPath.c_str(), "rb");
    const size_t nRead = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::filesystem::remove(sPath);
    // Keeps only the bytes actually read.
    bytes.resize(nRead);
    return bytes;
}

// Text-layer record for AddPage: the word count as two little-endian bytes and two zero bytes, 12
// bytes per word, a four-byte text size, then the null-terminated words.
std::vector<unsigned char> PageText()
{
    std::vector<unsigned char> record(4);
    std::string sTexts;
    const unsigned nWords = 300;
    record[0] = static_cast<unsigned char>(nWords);
    record[1] = static_cast<unsigned char>(nWords >> 8);
    for (unsigned i = 0; i < nWords; ++i)
    {
        // Same 8-column grid as the drawn page: word 9 gets left 460 and bottom 260.
        const unsigned nLeft = 200 + (i % 8) * 260;
        const unsigned nBottom = 200 + (i / 8) * 60;
        // Each word adds 9 bytes ("Rechnung" and its NUL), so word i starts at 9i; the last, at
        // 2691, needs both offset bytes.
        const unsigned nOffset = static_cast<unsigned>(sTexts.size());
        const unsigned char word[12] = {static_cast<unsigned char>(nBottom), static_cast<unsigned char>(nBottom >> 8),
                                        static_cast<unsigned char>(nLeft),   static_cast<unsigned char>(nLeft >> 8),
                                        0, 0, static_cast<unsigned char>(nOffset), static_cast<unsigned char>(nOffset >> 8),
                                        8, 255, 30, 0};
        record.insert(record.end(), word, word + 12);
        sTexts += "Rechnung";
        sTexts += '\0';
    }
    // 300 words of 9 bytes give 2700.
    const unsigned nSize = static_cast<unsigned>(sTexts.size());
    const unsigned char size[4] = {static_cast<unsigned char>(nSize), static_cast<unsigned char>(nSize >> 8), 0, 0};
    record.insert(record.end(), size, size + 4);
    record.insert(record.end(), sTexts.begin(), sTexts.end());
    return record;
}

void BM_WriteTenPages(benchmark::State& state)
{
    const bool bPDFA = state.range(0) != 0;
    const cv::Mat page = DrawnPage();
    std::vector<unsigned char> jpeg;
    // Both encodings are made once, so the loop times only the PDF writing.
    cv::imencode(".jpg", page, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
    const std::vector<unsigned char> g4 = G4Tiff(page);
    const std::vector<unsigned char> text = PageText();
    const std::string sPath = (std::filesystem::temp_directory_path() / "velunora-bench.pdf").string();
    for (auto _ : state)
    {
        CeAPDFWriter writer;
        writer.Open(10, sPath.c_str(), bPDFA, 1048576, 1, false, "", 1, 0);
        for (int i = 0; i < 10; ++i)
        {
            // Even pages are colour JPEG at 24 bits and odd pages G4 at 1 bit, five of each, all
            // sharing the one text record.
            const bool bColour = i % 2 == 0;
            const std::vector<unsigned char>& data = bColour ? jpeg : g4;
            writer.AddPage(data.data(), static_cast<unsigned>(data.size()), kWidth, kHeight, kDpi, kDpi,
                           bColour ? 24 : 1,
                           bColour ? CeAPDFWriter::eCompressionJPEG : CeAPDFWriter::eCompressionCCITTG4, text.data(),
                           static_cast<unsigned>(text.size()));
        }
        if (!writer.ClosePDF(true))
            state.SkipWithError(writer.sLastError());
    }
    // Size of the file the last iteration wrote.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(sPath));
    std::filesystem::remove(sPath);
}
BENCHMARK(BM_WriteTenPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Tests a page-text builder that collects word boxes and texts, writes them to one file and reads
 * them back. A file has a 12-byte header and then a record. The header holds four 0xFF marks,
 * version 10001 as a little-endian 32-bit value, and width and height as 16-bit values. The record
 * holds the word count, 12 bytes per word, the text block size and the NUL-terminated texts.
 * ReadPageFile reads a whole file, ReadForPDF returns the record without the header, and
 * LoadDocumentPage parses a record held in memory.
 */
#include "core/store/OCRTextePageBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/Serializer.h"
#include "core/foundation/testing/FaultEnv.h"

namespace {

const char kPageTextPath[] = "/data/Text_1.dat";

// Each int is cut to its low 8 bits, so wider values are listed byte by byte, low byte first; 300,
// for example, is written 0x2C, 0x01.
std::vector<uint8_t> ByteList(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

class OCRTextePageBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { (void)m_env.CreateDir("/data"); }

    // EXPECT rather than ASSERT because a fatal gtest assertion cannot be used in a function that
    // returns a value; after a failed read the test goes on with an empty vector.
    std::vector<uint8_t> FileBytes(const char* szPath = kPageTextPath) {
        std::vector<uint8_t> data;
        EXPECT_EQ(m_env.ReadFileToBytes(szPath, &data), kEnvOk);
        return data;
    }
    void PutFile(const std::vector<uint8_t>& data, const char* szPath = kPageTextPath) {
        ASSERT_EQ(m_env.WriteBytesToFile(szPath, data), kEnvOk);
    }
    // A page with two words, written to kPageTextPath.
    void WriteTwoWordPage() {
        COCRTextePageBuilder builder(&m_env);
        builder.Open();
        builder.SetPageSet(2480, 3508);
        // Boxes are passed as left, top, right, bottom: "IBAN:" spans 80 to 110, so its height is
        // 30 and its bottom 110 is stored as the baseline; the page size 2480 x 3508 becomes
        // header bytes 0xB0 0x09 0xB4 0x0D.
        ASSERT_TRUE(builder.AddText("IBAN:", 5, 100, 80, 200, 110));
        ASSERT_TRUE(builder.AddText("DE02", 4, 210, 81, 300, 111));
        ASSERT_TRUE(builder.WriteOCRFile(kPageTextPath));
    }

    CFaultEnv m_env;
};

TEST_F(OCRTextePageBuilderTest, PageWithoutWordsIsATwentyByteFile) {
    COCRTextePageBuilder builder(&m_env);
    builder.Open();
    builder.SetPageSet(0x0102, 0x0304);
    ASSERT_TRUE(builder.WriteOCRFile(kPageTextPath));
    // The 12 header bytes plus a zero word count and a zero text block size make the 20 bytes, and
    // IsEmpty reports this file as empty.
    EXPECT_EQ(FileBytes(), ByteList({0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x27, 0, 0, 0x02, 0x01, 0x04, 0x03,  //
                                  0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(builder.IsEmpty(kPageTextPath));
}

TEST_F(OCRTextePageBuilderTest, WordsAreWrittenByteForByte) {
    WriteTwoWordPage();
    // Text offsets count from the start of the text block: "IBAN:" takes 5 bytes plus its NUL, so
    // "DE02" starts at 6, and the block is 5+1+4+1 = 11 bytes; the byte after each length is 255
    // for both words.
    std::vector<uint8_t> expected = ByteList({0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x27, 0, 0, 0xB0, 0x09, 0xB4, 0x0D,
                                           2, 0, 0, 0,
                                           // IBAN: bottom 110, left 100, right 200, offset 0, len 5, 255, height 30
                                           110, 0, 100, 0, 200, 0, 0, 0, 5, 255, 30, 0,
                                           // DE02: bottom 111, left 210, right 300 (0x12C), offset 6
                                           111, 0, 210, 0, 0x2C, 0x01, 6, 0, 4, 255, 30, 0,  //
                                           11, 0, 0, 0});
    // The length argument keeps the embedded NUL; built from the literal alone, the string would
    // stop after "IBAN:".
    for (char c : std::string("IBAN:\0DE02", 10))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    EXPECT_EQ(FileBytes(), expected);
}

TEST_F(OCRTextePageBuilderTest, ReadPageFileGivesBackWordsTextsAndPageSize) {
    WriteTwoWordPage();
    COCRTextePageBuilder reader(&m_env);
    ASSERT_TRUE(reader.ReadPageFile(kPageTextPath)) << reader.sLastError();
    EXPECT_EQ(reader.Header().nWidth, 2480);
    EXPECT_EQ(reader.Header().nHeight, 3508);
    ASSERT_EQ(reader.nWordCount(), 2u);
    EXPECT_STREQ(reader.sWordText(0), "IBAN:");
    EXPECT_STREQ(reader.sWordText(1), "DE02");
    EXPECT_EQ(reader.Word(1).nLeft, 210);
    EXPECT_EQ(reader.Word(1).nBaseline, 111);
    EXPECT_FALSE(reader.IsEmpty(kPageTextPath));
}

TEST_F(OCRTextePageBuilderTest, WordLengthAndHeightLimits) {
    COCRTextePageBuilder builder(&m_env);
    builder.Open();
    std::string sLongest(255, 'x');
    // A word's length is stored in one byte, so 255 is the longest accepted; 256 is refused and
    // the word count stays at 1.
    EXPECT_TRUE(builder.AddText(sLongest.c_str(), 255, 0, 0, 10, 10));
    std::string sTooLong(256, 'y');
    EXPECT_FALSE(builder.AddText(sTooLong.c_str(), 256, 0, 0, 10, 10));
    ASSERT_EQ(builder.nWordCount(), 1u);
    EXPECT_EQ(builder.sWordText(0), sLongest);

    // A word taller than the 8-bit field holds its largest value, not the wrapped low bits (a
    // heading at 300 dpi); an upside-down box is 0 high.
    const struct {
        uint16_t nTop;
        uint16_t nBottom;
        int nHeight;
    } heights[] = {{20, 20, 0}, {20, 275, 255}, {20, 276, 255}, {20, 300, 255}, {0, 65535, 255}, {300, 20, 0}};
    // Height is bottom minus top, held at 255 once it is larger: 276 - 20 = 256 gives 255 rather
    // than the wrapped 0, 300 - 20 = 280 gives 255 rather than 24, and top 300 below bottom 20
    // gives 0.
    for (const auto& h : heights) {
        SCOPED_TRACE(h.nBottom - h.nTop);
        ASSERT_TRUE(builder.AddText("tall", 4, 0, h.nTop, 10, h.nBottom));
        EXPECT_EQ(builder.Word(builder.nWordCount() - 1).nHeight, h.nHeight);
    }
}

TEST_F(OCRTextePageBuilderTest, TextBlockStopsBeforeTheOffsetsOverflow) {
    COCRTextePageBuilder builder(&m_env);
    builder.Open();
    std::string sWord(255, 'w');
    int nAdded = 0;
    // Each 255-letter word takes 256 bytes with its NUL, so 255 words fill 65280 bytes; a 256th
    // word would end at 65536, past what 16-bit offsets cover, and the loop stops at that first
    // refusal.
    while (builder.AddText(sWord.c_str(), 255, 0, 0, 10, 10))
        ++nAdded;
    EXPECT_EQ(nAdded, 255);  // 255 x 256 bytes fit below 64 KiB, one more does not
    // A short word still fits: "x" and its NUL end at 65282, and it gets offset 65280 = 255 * 256.
    EXPECT_TRUE(builder.AddText("x", 1, 0, 0, 10, 10));
    EXPECT_EQ(builder.Word(nAdded).nTextOffset, 255 * 256);
    ASSERT_TRUE(builder.WriteOCRFile(kPageTextPath));
    COCRTextePageBuilder reader(&m_env);
    ASSERT_TRUE(reader.ReadPageFile(kPageTextPath));
    EXPECT_STREQ(reader.sWordText(reader.nWordCount() - 1), "x");
}

TEST_F(OCRTextePageBuilderTest, FailedWriteKeepsTheWordsAndTheOldFile) {
    WriteTwoWordPage();
    std::vector<uint8_t> old = FileBytes();
    COCRTextePageBuilder builder(&m_env);
    builder.Open();
    ASSERT_TRUE(builder.AddText("neu", 3, 0, 0, 10, 10));
    // The first rename fails, so the new file never replaces the page file; the old bytes stay and
    // the builder keeps its word for a retry.
    m_env.FailNthRename(1);
    EXPECT_FALSE(builder.WriteOCRFile(kPageTextPath));
    EXPECT_EQ(builder.nWordCount(), 1u);
    EXPECT_EQ(FileBytes(), old);
    m_env.FailNthRename(0);
    EXPECT_TRUE(builder.WriteOCRFile(kPageTextPath));
    // Only a successful write clears the builder's words.
    EXPECT_EQ(builder.nWordCount(), 0u);
}

TEST_F(OCRTextePageBuilderTest, ReadPageFileRefusesFilesWithoutTheCurrentHeader) {
    const struct {
        const char* szName;
        std::vector<uint8_t> data;
        const char* szError;
    } aCases[] = {
        {"no mark", ByteList({0, 0, 0, 0, 0x11, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "Version:0 invalid"},
        {"old version", ByteList({0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "Version:10000 invalid"},
        {"empty file", {}, "OCRTextePageHeader failed"},
        {"four zero bytes", ByteList({0, 0, 0, 0}), "OCRTextePageHeader failed"},
        {"word count past the end", ByteList({0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x27, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F}),
         "Anz:268435455 invalid"},
        {"header twice", ByteList({0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x27, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         "Header nicht erwartet"},
    };
    // Every refused file sets error code 7, leaves no words and is not reported empty; a file
    // without the mark reads as version 0, and four 0xFF bytes where the word count belongs are
    // taken as a second header.
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szName);
        PutFile(c.data);
        COCRTextePageBuilder reader(&m_env);
        EXPECT_FALSE(reader.ReadPageFile(kPageTextPath));
        EXPECT_EQ(reader.nLastError(), 7u);
        EXPECT_NE(std::strstr(reader.sLastError(), c.szError), nullptr) << reader.sLastError();
        EXPECT_EQ(reader.nWordCount(), 0u);
        EXPECT_FALSE(reader.IsEmpty(kPageTextPath));
    }
}

TEST_F(OCRTextePageBuilderTest, MissingFileIsWaitedForOnlyByTheAnalysisReader) {
    COCRTextePageBuilder reader(&m_env);
    int64_t nStart = m_env.MonotonicMicros();
    EXPECT_FALSE(reader.ReadPageFile("/data/Text_9.dat"));
    EXPECT_GE(m_env.MonotonicMicros() - nStart, 2000 * 1000);  // 20 retries, 100 ms apart
    EXPECT_LE(m_env.MonotonicMicros() - nStart, 2100 * 1000);
    nStart = m_env.MonotonicMicros();
    std::vector<uint8_t> record{1};
    // ReadForPDF fails at once, with no clock time passing, and clears the caller's record, which
    // starts with one byte so that the clearing shows.
    EXPECT_FALSE(reader.ReadForPDF("/data/Text_9.dat", record));
    EXPECT_EQ(m_env.MonotonicMicros(), nStart);
    EXPECT_TRUE(record.empty());
}

TEST_F(OCRTextePageBuilderTest, ReadForPDFGivesTheRecordWithoutHeader) {
    WriteTwoWordPage();
    std::vector<uint8_t> file = FileBytes();
    COCRTextePageBuilder reader(&m_env);
    std::vector<uint8_t> record;
    ASSERT_TRUE(reader.ReadForPDF(kPageTextPath, record));
    EXPECT_EQ(record, std::vector<uint8_t>(file.begin() + 12, file.end()));

    PutFile({});
    // Unlike ReadPageFile, ReadForPDF treats an empty file as a page without text and succeeds
    // with an empty record.
    EXPECT_TRUE(reader.ReadForPDF(kPageTextPath, record));
    EXPECT_TRUE(record.empty());

    file[4] = 0x12;  // version 10002
    PutFile(file);
    EXPECT_FALSE(reader.ReadForPDF(kPageTextPath, record));
    EXPECT_NE(std::strstr(reader.sLastError(), "Version:10002 invalid"), nullptr);

    file[4] = 0x11;
    // Cutting 3 bytes leaves the text block shorter than its stated 11 bytes, so the read fails
    // and the record is cleared.
    file.resize(file.size() - 3);  // the texts are cut short
    PutFile(file);
    EXPECT_FALSE(reader.ReadForPDF(kPageTextPath, record));
    EXPECT_TRUE(record.empty());
    EXPECT_NE(std::strstr(reader.sLastError(), "Read Text failed"), nullptr);
}

TEST_F(OCRTextePageBuilderTest, RecordsInMemoryReadLikeFiles) {
    WriteTwoWordPage();
    std::vector<uint8_t> file = FileBytes();
    std::vector<uint8_t> record(file.begin() + 12, file.end());
    COCRTextePageBuilder reader(&m_env);
    ASSERT_TRUE(reader.LoadDocumentPage(record.data(), static_cast<uint32_t>(record.size())));
    EXPECT_EQ(reader.nWordCount(), 2u);
    EXPECT_STREQ(reader.sWordText(1), "DE02");
    EXPECT_EQ(reader.Header().nWidth, 0);

    // The same record written with its size in front, as a stored document keeps it.
    CSerializer memory(nullptr, false, &m_env);
    ASSERT_TRUE(memory.OpenWrite(1024));
    ASSERT_TRUE(reader.Write(memory, true));
    std::vector<uint8_t> sized(memory.pData(), memory.pData() + memory.FileSize());
    ASSERT_EQ(sized.size(), record.size() + 4);
    // The record here is 4 + 2*12 + 4 + 11 = 43 bytes, so the little-endian size fits wholly in
    // its first byte and only sized[0] needs checking.
    EXPECT_EQ(sized[0], record.size());
    EXPECT_EQ(std::vector<uint8_t>(sized.begin() + 4, sized.end()), record);

    record.resize(record.size() - 1);
    EXPECT_FALSE(reader.LoadDocumentPage(record.data(), static_cast<uint32_t>(record.size())));
    EXPECT_EQ(reader.nWordCount(), 0u);
    EXPECT_FALSE(reader.LoadDocumentPage(nullptr, 0));
}

TEST_F(OCRTextePageBuilderTest, TextOffsetsOutsideTheTextBlockReadAsEmpty) {
    // One word with baseline 10, left 0, right 5, text offset 240, length 3 and height 5, then a
    // 4-byte text block; offset 240 lies past byte 4, so the word's text reads as "" rather than
    // as bytes outside the block.
    std::vector<uint8_t> record = ByteList({1, 0, 0, 0, 10, 0, 0, 0, 5, 0, 0xF0, 0x00, 3, 255, 5, 0, 4, 0, 0, 0});
    record.insert(record.end(), {'a', 'b', 'c', 'd'});  // no terminating NUL either
    COCRTextePageBuilder reader(&m_env);
    ASSERT_TRUE(reader.LoadDocumentPage(record.data(), static_cast<uint32_t>(record.size())));
    EXPECT_STREQ(reader.sWordText(0), "");
}

}  // namespace

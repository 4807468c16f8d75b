// Layout of the page text file Text_<n>.dat and of the page-text record it carries.
// Shared by the writer (COCRTextePageBuilder), its readers and the PDF text layer, so that all of
// them agree byte for byte. All integers are little-endian.
//
// File:   OCRTextePageHeader (12 bytes), then the page-text record.
// Record: u32 word count N, N x OCRWord (12 bytes each, in arrival order), u32 text size S,
//         S bytes of word texts, each followed by a NUL.
// A record stored inside a document container never carries the header.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "page text records are read and written as little-endian structs");

constexpr uint32_t kOCRTextePageMark = 0xFFFFFFFF;
constexpr uint32_t kOCRTextePageVersion = 10001;
constexpr uint8_t kOCRWordFlag = 255;
// The text offset is 16 bits and the length 8 bits: a page's text block stays below 64 KiB and a
// word below 256 bytes.
constexpr uint32_t kOCRMaxWordLen = 255;
constexpr uint32_t kOCRMaxTextSize = 0xFFFF;

#pragma pack(push, 1)
struct OCRTextePageHeader {
    uint32_t nMark = kOCRTextePageMark;
    uint32_t nVersion = kOCRTextePageVersion;
    uint16_t nWidth = 0;   // page width in pixels, 0 when unknown
    uint16_t nHeight = 0;  // page height in pixels, 0 when unknown
};

// One recognised word. Coordinates are pixels of the page image, origin top left; the top edge
// is nBaseline - nHeight.
struct OCRWord {
    uint16_t nBaseline;    // bottom edge of the word box
    uint16_t nLeft;
    uint16_t nRight;
    uint16_t nTextOffset;  // offset of the NUL-terminated text in the text block
    uint8_t nTextLen;      // bytes without the NUL (written, not needed by readers)
    uint8_t nWordFlag;     // always kOCRWordFlag
    uint8_t nHeight;       // bottom minus top, at most 255
    uint8_t nReserved;     // 0
};
#pragma pack(pop)

static_assert(sizeof(OCRTextePageHeader) == 12);
static_assert(sizeof(OCRWord) == 12);

// Byte offsets inside a record (without header): the PDF text layer finds a word's text at
// kOCRRecordWordsOffset + 12 * N + 4 + nTextOffset.
constexpr uint32_t kOCRRecordWordsOffset = 4;

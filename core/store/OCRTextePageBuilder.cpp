/*
 * Builds one page of recognised words in two vectors, a word table and a NUL-separated text block,
 * and moves that page to and from the page-text record and file. AddText appends words. Write
 * serialises the record, and WriteOCRFile does the same behind a header. Read parses a record from
 * any serializer, and ReadPageFile, IsEmpty and LoadDocumentPage reuse it over a file or a memory
 * buffer. ReadForPDF keeps the record as raw bytes and checks only its sizes through RecordFits.
 * Read empties the builder first and again on each later failure, so a refused record leaves no
 * words behind.
 */
#include "core/store/OCRTextePageBuilder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

namespace {

// A missing page file is waited for: the host may still be writing it.
constexpr int kReadRetries = 20;

// Whether the word count and text size of a record fit in its nSize bytes.
bool RecordFits(const uint8_t* pRecord, uint32_t nSize) {
    // Too short even for the word count itself.
    if (nSize < 4)
        return false;
    // Widened to 64 bits so that a huge count taken from the record cannot wrap the offset sums
    // below.
    uint64_t nWords = LoadLE32(pRecord);
    // With no words, the rest of the record is not checked.
    if (nWords == 0)
        return true;
    // The text size follows the words. For 2 words it sits at 4 + 2 * 12 = 28, so nSize must be at
    // least 32 plus that text size.
    uint64_t nTextSizeAt = 4 + nWords * sizeof(OCRWord);
    if (nTextSizeAt + 4 > nSize)
        return false;
    return nTextSizeAt + 4 + LoadLE32(pRecord + nTextSizeAt) <= nSize;
}

}  // namespace

COCRTextePageBuilder::COCRTextePageBuilder(CEnv* pEnv) : m_pEnv(pEnv) { SetClassName("COCRTextePageBuilder"); }

void COCRTextePageBuilder::Open() {
    Free();
    m_aWords.reserve(100);
    m_sWoerter.reserve(4096);
}

void COCRTextePageBuilder::Free() {
    std::vector<OCRWord>().swap(m_aWords);
    std::vector<char>().swap(m_sWoerter);
}

void COCRTextePageBuilder::SetPageSet(uint16_t nWidth, uint16_t nHeight) {
    m_Header.nWidth = nWidth;
    m_Header.nHeight = nHeight;
}

bool COCRTextePageBuilder::AddText(const char* szText, int nLen, uint16_t nLeft, uint16_t nTop, uint16_t nRight,
                                   uint16_t nBottom) {
    // A null text is accepted only with length 0, and the insert below then appends nothing.
    if (nLen < 0 || static_cast<uint32_t>(nLen) > kOCRMaxWordLen || (!szText && nLen > 0))
        return SetLastError(eInvalidData, "COCRTextePageBuilder::AddText Text zu lang:%d", nLen);
    // The 16-bit text offsets cannot address a larger text block.
    if (m_sWoerter.size() + static_cast<uint32_t>(nLen) + 1 > kOCRMaxTextSize)
        return SetLastError(eTooLong, "COCRTextePageBuilder::AddText Textblock voll:%u",
                            static_cast<uint32_t>(m_sWoerter.size()));
    OCRWord word{};
    word.nBaseline = nBottom;
    word.nLeft = nLeft;
    word.nRight = nRight;
    // The offset fits 16 bits because the check above keeps the block at most 0xFFFF bytes. With
    // 65530 bytes used, a 5-byte word would need 65536 and is refused.
    word.nTextOffset = static_cast<uint16_t>(m_sWoerter.size());
    word.nTextLen = static_cast<uint8_t>(nLen);
    word.nWordFlag = kOCRWordFlag;
    // A word taller than the field (a heading on a 300 dpi page) keeps its largest value: its low
    // 8 bits would make it a tiny word for the text layer and the analysis.
    word.nHeight = static_cast<uint8_t>(std::clamp(int{nBottom} - int{nTop}, 0, 255));
    try {
        // Grow both first, so that a failure leaves the page as it was.
        if (m_aWords.size() == m_aWords.capacity())
            m_aWords.reserve(m_aWords.size() + 100);
        if (m_sWoerter.size() + nLen + 1 > m_sWoerter.capacity())
            m_sWoerter.reserve(m_sWoerter.size() + nLen + 1 + 4096);
    } catch (const std::bad_alloc&) {
        return SetLastError(eOutOfMemory, "COCRTextePageBuilder::AddText realloc failed nAllocTextSize:%u",
                            static_cast<uint32_t>(m_sWoerter.capacity()));
    }
    // Both reserves above left room, so these appends do not reallocate.
    m_aWords.push_back(word);
    m_sWoerter.insert(m_sWoerter.end(), szText, szText + nLen);
    m_sWoerter.push_back('\0');
    return true;
}

const char* COCRTextePageBuilder::sWordText(uint32_t nIndex) const {
    uint32_t nOffset = m_aWords[nIndex].nTextOffset;
    // A record read from a file or container can carry any offset. The text is returned only when
    // a NUL lies between the offset and the end of the block, so the pointer never runs past it.
    if (nOffset >= m_sWoerter.size() || !std::memchr(&m_sWoerter[nOffset], '\0', m_sWoerter.size() - nOffset))
        return "";
    return &m_sWoerter[nOffset];
}

bool COCRTextePageBuilder::Write(CSerializer& serializer, bool bWithSize) {
    uint32_t nCount = nWordCount();
    uint32_t nText = nTextSize();
    // The size prefix counts the two u32 counts plus both arrays, so 3 words and 20 text bytes
    // give 8 + 36 + 20 = 64.
    bool bOk = (!bWithSize || serializer.Write(8 + nCount * static_cast<uint32_t>(sizeof(OCRWord)) + nText)) &&
               serializer.Write(nCount) &&
               (nCount == 0 || serializer.Write(m_aWords.data(), nCount * static_cast<uint32_t>(sizeof(OCRWord)))) &&
               serializer.Write(nText) && (nText == 0 || serializer.Write(m_sWoerter.data(), nText));
    return bOk || SetLastError(serializer);
}

bool COCRTextePageBuilder::WriteOCRFile(const char* szPath) {
    CSerializer serializer(szPath, true, m_pEnv);
    if (!serializer.OpenWrite(0))
        return SetLastError(serializer);
    // The mark and version are always those of the current format, whatever a read header held;
    // only the page size comes from m_Header.
    OCRTextePageHeader header = m_Header;
    header.nMark = kOCRTextePageMark;
    header.nVersion = kOCRTextePageVersion;
    if (!serializer.Write(&header, sizeof header)) {
        serializer.Abort();
        return SetLastError(eInvalidData, "COCRTextePageBuilder::Write failed");
    }
    if (!Write(serializer, false)) {
        serializer.Abort();
        return false;
    }
    if (!serializer.Close())
        return SetLastError(serializer);
    Free();
    return true;
}

bool COCRTextePageBuilder::ReadHeader(CSerializer& serializer) {
    if (!serializer.Read(&m_Header, sizeof m_Header)) {
        // A failed read leaves no partial header behind.
        m_Header = OCRTextePageHeader{0, 0, 0, 0};
        return SetLastError(eInvalidData, "COCRTextePageBuilder::ReadPageFile OCRTextePageHeader failed");
    }
    // A header without the mark is zeroed, so its version reads 0 and the check below refuses it
    // as well.
    if (m_Header.nMark != kOCRTextePageMark)
        m_Header = OCRTextePageHeader{0, 0, 0, 0};
    if (m_Header.nVersion != kOCRTextePageVersion)
        return SetLastError(eInvalidData, "COCRTextePageBuilder::Read OCRTextePageHeader Version:%u invalid",
                            m_Header.nVersion);
    return true;
}

bool COCRTextePageBuilder::ReadPageFile(const char* szPath) {
    Free();
    CSerializer serializer(szPath, false, m_pEnv);
    // The open is retried up to kReadRetries times while the file is missing.
    if (!serializer.OpenReadRetry(kReadRetries))
        return SetLastError(serializer);
    if (!ReadHeader(serializer) || !Read(serializer))
        return false;
    return serializer.Close() || SetLastError(serializer);
}

bool COCRTextePageBuilder::IsEmpty(const char* szPath) { return ReadPageFile(szPath) && m_aWords.empty(); }

bool COCRTextePageBuilder::Read(CSerializer& serializer) {
    Free();
    uint32_t nCount = 0;
    if (!serializer.Read(&nCount))
        return SetLastError(serializer);
    if (nCount == 0) {
        Tracer().Write(41, "COCRTextePageBuilder::Read Anz == 0");
        return true;
    }
    // A count equal to the mark is the first field of a header, which this reader does not expect
    // here.
    if (nCount == kOCRTextePageMark) {
        Tracer().Write(41, "COCRTextePageBuilder::Read Header nicht erwartet");
        return SetLastError(eInvalidData, "COCRTextePageBuilder::Read Header nicht erwartet");
    }
    // Sizes come from the file: check them against what is there before allocating.
    uint64_t nWordBytes = uint64_t{nCount} * sizeof(OCRWord);
    // The extra 4 bytes are the text-size field that must follow the words. For 1000 words at
    // least 12004 bytes must remain, and the 64-bit product keeps a count near 2^32 from wrapping.
    if (nWordBytes + 4 > serializer.nBytesLeft())
        return SetLastError(eInvalidData, "COCRTextePageBuilder::Read Anz:%u invalid, %llu bytes left", nCount,
                            static_cast<unsigned long long>(serializer.nBytesLeft()));
    uint32_t nText = 0;
    try {
        m_aWords.resize(nCount);
        if (!serializer.Read(m_aWords.data(), nWordBytes) || !serializer.Read(&nText)) {
            Free();
            return SetLastError(serializer);
        }
        // Checked before the resize, so that a text size from the file larger than the remaining
        // bytes causes no allocation.
        if (nText > serializer.nBytesLeft()) {
            Free();
            return SetLastError(eInvalidData, "COCRTextePageBuilder::Read TextSize:%u invalid", nText);
        }
        m_sWoerter.resize(nText);
    } catch (const std::bad_alloc&) {
        Free();
        return SetLastError(eOutOfMemory, "COCRTextePageBuilder::Read malloc m_sWoerter failed. Size:%u", nText);
    }
    if (nText > 0 && !serializer.Read(m_sWoerter.data(), nText)) {
        Free();
        return SetLastError(serializer);
    }
    return true;
}

bool COCRTextePageBuilder::LoadDocumentPage(const uint8_t* pRecord, uint32_t nSize) {
    if (!pRecord || nSize == 0)
        return SetLastError(eInvalidData, "COCRTextePageBuilder::LoadDocumentPage Size:%u invalid", nSize);
    // Without a path, the serializer reads from the memory buffer opened below.
    CSerializer serializer(nullptr, false, m_pEnv);
    if (!serializer.OpenRead(pRecord, nSize))
        return SetLastError(serializer);
    if (!Read(serializer))
        return false;
    return serializer.Close() || SetLastError(serializer);
}

bool COCRTextePageBuilder::ReadForPDF(const char* szPath, std::vector<uint8_t>& record) {
    // Cleared first, so every failure below returns an empty record.
    record.clear();
    CSerializer serializer(szPath, false, m_pEnv);
    // A plain open, without the retries that ReadPageFile uses.
    if (!serializer.OpenRead())
        return SetLastError(serializer);
    uint32_t nSize = serializer.FileSize();
    // A 0-byte file counts as a page without text.
    if (nSize == 0)
        return true;
    OCRTextePageHeader header;
    if (!serializer.Read(&header, sizeof header))
        return SetLastError(eInvalidData, "COCRTextePageBuilder::Read OCRTextePageHeader failed");
    // The error reports version 0 when the mark itself is wrong.
    if (header.nMark != kOCRTextePageMark || header.nVersion != kOCRTextePageVersion)
        return SetLastError(eInvalidData, "ReadForPDF OCRTextePageHeader Version:%u invalid",
                            header.nMark == kOCRTextePageMark ? header.nVersion : 0);
    // Everything after the 12-byte header is the record.
    nSize -= sizeof header;
    try {
        record.resize(nSize);
    } catch (const std::bad_alloc&) {
        return SetLastError(eOutOfMemory, "ReadForPDF malloc failed, nTextSize:%u", nSize);
    }
    // A record whose word count or text size exceeds the bytes read is refused like a failed read.
    if (!serializer.Read(record.data(), nSize) || !RecordFits(record.data(), nSize)) {
        record.clear();
        return SetLastError(eInvalidData, "ReadForPDF Read Text failed, nTextSize:%u", nSize);
    }
    return true;
}

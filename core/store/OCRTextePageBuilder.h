// COCRTextePageBuilder: one page of recognised words in memory, and the reader and writer of the
// page text file Text_<n>.dat (layout in OCRTextePageFormat.h).
// The host's words arrive one by one (AddText), are written once per page (WriteOCRFile) and read
// back by the analysis (ReadPageFile, LoadDocumentPage), the PDF text layer (ReadForPDF) and the
// page clean-up (IsEmpty). Not thread-safe: one thread per builder; the feed object serialises the
// shared one. Failures set the builder's last error (codes 1 file, 7 invalid data) and return false.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/store/OCRTextePageFormat.h"

class CEnv;
class CSerializer;

class COCRTextePageBuilder;

// Renders a page's words as reading-order text: malloc'ed, the caller frees it; null on failure,
// with the reason copied into errors. The document analysis registers it at start-up.
using PageTextRenderer = std::function<char*(const COCRTextePageBuilder& page, CErrorHandler& errors)>;

class COCRTextePageBuilder : public CErrorHandler {
public:
    // pEnv (null: the real one) carries the file access; it must outlive the builder.
    explicit COCRTextePageBuilder(CEnv* pEnv = nullptr);

    // Empties the builder and reserves room for 100 words and 4096 text bytes.
    void Open();
    // Empties the builder; the page size in the header stays.
    void Free();

    // Appends one word with its box. False (word dropped, level-3 trace) when nLen is above 255,
    // when the page's text block would pass 64 KiB, or when memory runs out. The text is stored
    // exactly as given.
    bool AddText(const char* sText, int nLen, uint16_t nLeft, uint16_t nTop, uint16_t nRight,
                 uint16_t nBottom);
    void SetPageSet(uint16_t nWidth, uint16_t nHeight);

    // Writes header and record to sPath through a temporary file that replaces it on success;
    // on success the builder is empty afterwards, on failure the words stay.
    bool WriteOCRFile(const char* sPath);
    // Writes the record (no header), preceded by its u32 size 8 + 12N + S when bWithSize is set.
    bool Write(CSerializer& serializer, bool bWithSize);

    // Reads a page text file with header (waits up to about two seconds for a missing file).
    // A file without the header mark, another version or a damaged record is refused (code 7).
    bool ReadPageFile(const char* sPath);
    // True only when the file reads as a current page text without words.
    bool IsEmpty(const char* sPath);
    // The record of a page text file without its header, for the PDF text layer. A 0-byte file
    // gives true and an empty record; a missing file fails at once. The word count and text size
    // are checked against the record's size; the words' text offsets are not.
    bool ReadForPDF(const char* sPath, std::vector<uint8_t>& record);
    // The words and the text block of a page text file, each in a buffer of the external allocator
    // (ExternDataAlloc; the caller frees both), with the word count and the text size. A page
    // without words gives true and nothing allocated.
    bool ReadToExtern(const char* sPath, char** ppTexts, uint32_t* pnTextSize, OCRWord** ppWords, uint32_t* pnCount);
    // The current words, or the page text file at sPath, rendered as text by fnRender (malloc'ed;
    // null on failure with the error here).
    char* BuildPage(const PageTextRenderer& fnRender);
    char* GetText(const char* sPath, const PageTextRenderer& fnRender);
    // Reads a record (no header) from an open serializer; the builder's page size stays.
    bool Read(CSerializer& serializer);
    // Reads a record (no header) held in memory, e.g. a stored document's page text.
    bool LoadDocumentPage(const uint8_t* pRecord, uint32_t nSize);

    uint32_t nWordCount() const { return static_cast<uint32_t>(m_aWords.size()); }
    // The word record at nIndex (< nWordCount()).
    const OCRWord& Word(uint32_t nIndex) const { return m_aWords[nIndex]; }
    // The word's NUL-terminated text; "" when its offset lies outside the text block.
    const char* sWordText(uint32_t nIndex) const;
    uint32_t nTextSize() const { return static_cast<uint32_t>(m_sWoerter.size()); }
    const OCRTextePageHeader& Header() const { return m_Header; }

private:
    bool ReadHeader(CSerializer& serializer);

    CEnv* m_pEnv;
    std::vector<OCRWord> m_aWords;
    std::vector<char> m_sWoerter;  // texts, each followed by a NUL
    OCRTextePageHeader m_Header;
};

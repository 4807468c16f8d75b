// CWordSegment: the word table of the full-text index: every indexed word (upper case) with the
// keys of the documents that contain it.
//
// Stored form (little-endian), as FulltextDB.dat carries it behind its header:
//   16-byte segment header: u32 reserved (0), u32 text size, u32 key-table size, u32 word count;
//   the words, each NUL-terminated, ascending in strcmp order, no word twice;
//   one 6-byte record per word in the same order: u16 document count, u32 the document's key when
//   the count is 1, else the byte offset of the word's key run in the key table;
//   the key table: u16 keys, one run per word with two or more documents, in word order, each run
//   descending.
// In memory the words sit in an ordered map with their keys, so adding and finding a word is
// logarithmic; the stored form is produced from it in one pass and equals the compacted table.
// Keys are 16 bits wide; 0xFFFF marks freed slots in the stored table and is never a key.
// Not thread-safe: its owner's lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/ErrorHandler.h"

class CIntArray;
class CSerializer;
class CTextMatcher;

class CWordSegment : public CErrorHandler {
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kRecordSize = 6;
    static constexpr uint32_t kGapKey = 0xFFFF;

    CWordSegment();

    // Adds nKey to the word (upper case, without separators). False (error 7, traced) for a key of
    // 0xFFFF or above, which the 16-bit table cannot hold, or an empty word; the table is unchanged.
    bool AddText(uint32_t nKey, std::string_view sWord);
    // Removes the key from every word; a word left without documents is removed.
    void Remove(uint32_t nKey);
    // The keys of the word: OR mode appends them to keys (descending), AND mode keeps in keys only
    // those the word has. True when keys is not empty afterwards; a missing word empties keys in
    // AND mode and gives false.
    bool Search(std::string_view sWord, CIntArray& keys, bool bAndMode) const;

    // Auto-fill of a word being typed: every word starting with sWord (upper case), in order, as a
    // full-text hit. False when the matcher declined or was aborted.
    bool SearchAutoFillTextMatcher(CTextMatcher& matcher, std::string_view sWord) const;
    // Auto-fill of a finished word: one hit of sWord with the documents of the words that equal
    // it apart from trailing filler characters. False when no word starts with it, on abort, or
    // when the matcher declined.
    bool SearchAutoFillTextMatcherExcact(CTextMatcher& matcher, std::string_view sWord) const;

    // Writes the segment header and the three blocks.
    bool Save(CSerializer& serializer) const;
    // Replaces the table with the stored one. Damaged content (sizes beyond the data, a word without
    // its NUL or out of order, a run outside the key table, not descending or holding 0xFFFF) is
    // error 7 and leaves the table empty.
    bool Load(CSerializer& serializer);
    void Free();

    uint32_t nWords() const { return static_cast<uint32_t>(m_words.size()); }
    // Where the word stands in the stored form: the byte offset of its text in the text block and
    // its index among the words; false when it is not in the table.
    bool FindText(std::string_view sWord, uint32_t& nOffset, uint32_t& nIndex) const;
    // Number of documents holding the word; 0 when absent.
    uint32_t nDocuments(std::string_view sWord) const;

private:
    // Keys ascending in memory (new documents get the highest key, so they append); stored
    // descending.
    using Keys = std::vector<uint16_t>;
    bool LoadBlocks(const std::vector<uint8_t>& texts, const std::vector<uint8_t>& records,
                    const std::vector<uint8_t>& keyTable, uint32_t nWords);

    std::map<std::string, Keys, std::less<>> m_words;
};

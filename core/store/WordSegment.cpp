/*
 * Keeps the word table of the full-text index in memory and reads and writes it in its file form.
 * Each word maps to its document keys, held in memory as ascending 16-bit values without repeats;
 * AddText and Remove keep that order, and Search relies on it for binary search. On disk a header
 * of sizes comes first, then the NUL-terminated words, one fixed-size record per word, and a key
 * table that holds descending 16-bit keys for words with two or more documents. Save writes the
 * words in the map's order, and Load accepts them only in strictly ascending order, appending each
 * at the map's end.
 */
#include "core/store/WordSegment.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/foundation/IntArray.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

CWordSegment::CWordSegment() { SetClassName("CWordSegment"); }

// Keys from 0 to kGapKey-1 are accepted. A key higher than the last one is appended, any other key
// is placed by lower_bound, and a key already present is left as it is, so adding a page twice
// changes nothing.
bool CWordSegment::AddText(uint32_t nKey, std::string_view sWord) {
    // Cutting the key to 16 bits would file the document under another one's key, and 0xFFFF
    // marks freed slots: refuse both instead.
    if (nKey >= kGapKey)
        return SetLastError(eInvalidData, "CWordSegment::AddText AccessKey:%u zu gross", nKey);
    if (sWord.empty() || sWord.find('\0') != std::string_view::npos)
        return SetLastError(eInvalidData, "CWordSegment::AddText Wort ungueltig");
    const uint16_t nKey16 = static_cast<uint16_t>(nKey);
    auto it = m_words.find(sWord);
    if (it == m_words.end()) {
        m_words.emplace(std::string(sWord), Keys{nKey16});
        return true;
    }
    Keys& keys = it->second;
    // A document adds its words under one key, usually the highest so far: no search then.
    if (keys.back() <= nKey16) {
        if (keys.back() != nKey16) keys.push_back(nKey16);
        return true;
    }
    // keys.back() is greater than nKey16 here, so lower_bound never returns end and the
    // dereference below is valid.
    auto pos = std::lower_bound(keys.begin(), keys.end(), nKey16);
    if (*pos != nKey16) keys.insert(pos, nKey16);
    return true;
}

// Removes the key from every word and drops words left with no key. Keys at or above kGapKey
// cannot be stored and are ignored.
void CWordSegment::Remove(uint32_t nKey) {
    if (nKey >= kGapKey) return;
    const uint16_t nKey16 = static_cast<uint16_t>(nKey);
    for (auto it = m_words.begin(); it != m_words.end();) {
        Keys& keys = it->second;
        auto pos = std::lower_bound(keys.begin(), keys.end(), nKey16);
        if (pos != keys.end() && *pos == nKey16) keys.erase(pos);
        it = keys.empty() ? m_words.erase(it) : std::next(it);
    }
}

// A missing word returns false, and in AND mode it also empties keys. In AND mode only the
// caller's keys filed under the word remain: keys 9, 4, 4, 2 against a word with 2, 4, 7 become 4,
// 2. In OR mode the word's keys are appended highest first, without checking the keys already
// there. Returns true when keys ends up non-empty.
bool CWordSegment::Search(std::string_view sWord, CIntArray& keys, bool bAndMode) const {
    auto it = m_words.find(sWord);
    if (it == m_words.end()) {
        if (bAndMode) keys.Free();
        return false;
    }
    const Keys& found = it->second;
    if (bAndMode) {
        // The values both hold, descending without repeats (as CIntArray::RemoveNotEqual gives).
        std::vector<uint32_t> kept;
        for (uint32_t i = 0; i < keys.GetCount(); ++i) {
            const uint32_t nKey = keys.GetAt(i);
            if (nKey < kGapKey && std::binary_search(found.begin(), found.end(), static_cast<uint16_t>(nKey)))
                kept.push_back(nKey);
        }
        std::sort(kept.begin(), kept.end(), std::greater<>());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        keys.Free();
        for (uint32_t nKey : kept) keys.Add(nKey);
    } else {
        for (auto k = found.rbegin(); k != found.rend(); ++k) keys.Add(*k);
    }
    return keys.GetCount() != 0;
}

uint32_t CWordSegment::nDocuments(std::string_view sWord) const {
    auto it = m_words.find(sWord);
    return it == m_words.end() ? 0 : static_cast<uint32_t>(it->second.size());
}

void CWordSegment::Free() { m_words.clear(); }

// Sizes are summed first, and a table too large for the 32-bit size fields is refused before
// anything is written. A word with one key keeps that key in its record. With more keys, the
// record holds a byte offset into the key table, and the keys go there highest first: keys 3 and 9
// at offset 0 write count 2 and value 0, then 9 and 3.
bool CWordSegment::Save(CSerializer& serializer) const {
    uint64_t nTextSize = 0;
    uint64_t nKeyTableSize = 0;
    for (const auto& [sWord, keys] : m_words) {
        nTextSize += sWord.size() + 1;
        if (keys.size() >= 2) nKeyTableSize += 2 * keys.size();
    }
    if (nTextSize > UINT32_MAX || nKeyTableSize > UINT32_MAX ||
        uint64_t{kRecordSize} * m_words.size() > UINT32_MAX)
        return serializer.SetLastError(eTooLong, "CWordSegment::Save Index zu gross");
    std::vector<uint8_t> texts, records, keyTable;
    texts.reserve(nTextSize);
    records.resize(size_t{kRecordSize} * m_words.size());
    keyTable.resize(nKeyTableSize);
    uint8_t* pRecord = records.data();
    uint32_t nOffset = 0;
    for (const auto& [sWord, keys] : m_words) {
        texts.insert(texts.end(), sWord.begin(), sWord.end());
        texts.push_back(0);
        StoreLE16(static_cast<uint16_t>(keys.size()), pRecord);
        if (keys.size() == 1) {
            StoreLE32(keys[0], pRecord + 2);
        } else {
            StoreLE32(nOffset, pRecord + 2);
            for (auto k = keys.rbegin(); k != keys.rend(); ++k, nOffset += 2) StoreLE16(*k, keyTable.data() + nOffset);
        }
        pRecord += kRecordSize;
    }
    // Bytes 0 to 3 stay zero; the three sizes follow at offsets 4, 8 and 12.
    uint8_t header[kHeaderSize] = {};
    StoreLE32(static_cast<uint32_t>(texts.size()), header + 4);
    StoreLE32(static_cast<uint32_t>(keyTable.size()), header + 8);
    StoreLE32(static_cast<uint32_t>(m_words.size()), header + 12);
    return serializer.Write(header, kHeaderSize) &&
           (texts.empty() || serializer.Write(texts.data(), static_cast<uint32_t>(texts.size()))) &&
           (records.empty() || serializer.Write(records.data(), static_cast<uint32_t>(records.size()))) &&
           (keyTable.empty() || serializer.Write(keyTable.data(), static_cast<uint32_t>(keyTable.size())));
}

bool CWordSegment::Load(CSerializer& serializer) {
    Free();
    uint8_t header[kHeaderSize];
    if (!serializer.Read(header, kHeaderSize)) return SetLastError(serializer);
    const uint32_t nTextSize = LoadLE32(header + 4);
    const uint32_t nKeyTableSize = LoadLE32(header + 8);
    const uint32_t nWords = LoadLE32(header + 12);
    // Check the sizes against the data before allocating anything.
    const uint64_t nNeeded = uint64_t{nTextSize} + uint64_t{kRecordSize} * nWords + nKeyTableSize;
    if (nNeeded > serializer.nBytesLeft())
        return SetLastError(eInvalidData, "CWordSegment::Load Groessen %u/%u/%u passen nicht in die Datei", nTextSize,
                            nWords, nKeyTableSize);
    std::vector<uint8_t> texts(nTextSize), records(size_t{kRecordSize} * nWords), keyTable(nKeyTableSize);
    if ((nTextSize && !serializer.Read(texts.data(), nTextSize)) ||
        (nWords && !serializer.Read(records.data(), records.size())) ||
        (nKeyTableSize && !serializer.Read(keyTable.data(), nKeyTableSize)))
        return SetLastError(serializer);
    // A damaged block can leave some words already added to the map, hence the Free.
    if (!LoadBlocks(texts, records, keyTable, nWords)) {
        Free();
        return false;
    }
    return true;
}

// Walks the three blocks in step. Each word must end with a NUL inside the text block, be
// non-empty and sort strictly after the word before it. Each record needs a count above 0, and
// then either a single key below kGapKey or an even offset whose keys fit inside the key table.
// The nWords words must use up every byte of the text block.
bool CWordSegment::LoadBlocks(const std::vector<uint8_t>& texts, const std::vector<uint8_t>& records,
                              const std::vector<uint8_t>& keyTable, uint32_t nWords) {
    size_t nTextPos = 0;
    std::string_view sPrevious;
    for (uint32_t i = 0; i < nWords; ++i) {
        const void* pEnd = std::memchr(texts.data() + nTextPos, 0, texts.size() - nTextPos);
        if (pEnd == nullptr) return SetLastError(eInvalidData, "CWordSegment::Load Wort %u ohne Ende", i);
        const size_t nLen = static_cast<const uint8_t*>(pEnd) - (texts.data() + nTextPos);
        const std::string_view sWord(reinterpret_cast<const char*>(texts.data() + nTextPos), nLen);
        if (nLen == 0) return SetLastError(eInvalidData, "CWordSegment::Load Word %u len = 0", i);
        if (i > 0 && !(sPrevious < sWord))
            return SetLastError(eInvalidData, "CWordSegment::Load Wort %u nicht aufsteigend", i);
        nTextPos += nLen + 1;
        sPrevious = sWord;

        const uint8_t* pRecord = records.data() + size_t{i} * kRecordSize;
        const uint32_t nCount = LoadLE16(pRecord);
        const uint32_t nValue = LoadLE32(pRecord + 2);
        Keys keys;
        if (nCount == 0) return SetLastError(eInvalidData, "CWordSegment::Load Wort %u ohne Dokument", i);
        if (nCount == 1) {
            if (nValue >= kGapKey) return SetLastError(eInvalidData, "CWordSegment::Load Wort %u Key %u", i, nValue);
            keys.push_back(static_cast<uint16_t>(nValue));
        } else {
            if (nValue % 2 != 0 || uint64_t{nValue} + 2 * nCount > keyTable.size())
                return SetLastError(eInvalidData, "CWordSegment::Load Wort %u Offset %u ausserhalb", i, nValue);
            keys.resize(nCount);
            for (uint32_t k = 0; k < nCount; ++k) {
                const uint16_t nKey = LoadLE16(keyTable.data() + nValue + 2 * k);
                // Descending without repeats, never a freed slot: what this table can represent.
                if (nKey == kGapKey || (k > 0 && nKey >= keys[nCount - k]))
                    return SetLastError(eInvalidData, "CWordSegment::Load Wort %u Keys ungueltig", i);
                // The descending keys from disk are filled in from the back, so the vector ends up
                // ascending.
                keys[nCount - 1 - k] = nKey;
            }
        }
        m_words.emplace_hint(m_words.end(), std::string(sWord), std::move(keys));
    }
    if (nTextPos != texts.size())
        return SetLastError(eInvalidData, "CWordSegment::Load nTextLen:%zu != m_SizeTexte:%zu", nTextPos, texts.size());
    return true;
}

// Finds a word's place in the layout Save writes: its byte offset in the text block and its record
// index, by a linear walk. For words "AB" and "CD", CD gets offset 3 and index 1.
bool CWordSegment::FindText(std::string_view sWord, uint32_t& nOffset, uint32_t& nIndex) const {
    nOffset = 0;
    nIndex = 0;
    for (const auto& [sText, keys] : m_words) {
        if (sText == sWord) return true;
        nOffset += static_cast<uint32_t>(sText.size() + 1);
        ++nIndex;
    }
    return false;
}

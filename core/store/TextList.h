// CTextList: a list of unique texts, each with the keys of the records that use it. Records
// store the 1-based index of their text (0 = none); a removed text leaves a free slot so that
// no index ever shifts, and new texts are always appended.
//
// Stored form: u32 count; per entry u32 length L (0 = free slot), then L text bytes and the key
// array (u32 n, n u32 keys). A used entry therefore never holds an empty text.
//
// Index errors are reported on the error state given at construction (the main database's for
// its lists); Load reports on the serializer. Not thread-safe: the owner's lock guards it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/IntArray.h"

class CSerializer;
class CHistoryEntry;
class CTextMatcher;

struct CWordListEntry {
    bool bUsed = false;   // false: a free slot (no text, no keys)
    std::string sText;    // as stored
    std::string sUpper;   // sText upper-cased by ToUpper
    CIntArray keys;

    const char* szText() const { return bUsed ? sText.c_str() : nullptr; }
    const char* szUpper() const { return bUsed ? sUpper.c_str() : nullptr; }
};

class CTextList {
public:
    static constexpr int kNotFound = -1;

    // pErrors receives index errors; null keeps them on the list's own error state (Errors()).
    explicit CTextList(CErrorHandler* pErrors = nullptr);
    CTextList(const CTextList&) = delete;
    CTextList& operator=(const CTextList&) = delete;

    uint32_t GetSize() const { return static_cast<uint32_t>(m_entries.size()); }
    CErrorHandler& Errors() { return *m_pErrors; }
    void SetErrorState(CErrorHandler* pErrors) { m_pErrors = pErrors ? pErrors : &m_ownErrors; }

    // Index of the trimmed text (exact match), key added; or a new entry. Null or blank: 0.
    int AddText(const char* szText, uint32_t nKey);
    // For unique names: -index when the upper-case form exists, else the new entry's index.
    // An empty name is refused with error 7 and 0 (a stored empty text would read as a free slot).
    int AddUniqueText(const char* szText);
    // Adds the key to the entry whose upper text equals the text upper-cased; -1 when none.
    int AddTag(const char* szText, uint32_t nKey);
    // Moves the record nKey from the text at nIndex to szText; records a column change on
    // pHistory (when nColumn != 0 and pHistory is set) and sets bChanged. Returns the new index.
    int UpdateTextEntry(int nIndex, const char* szText, uint32_t nKey, bool& bChanged, uint32_t nColumn,
                        CHistoryEntry* pHistory);
    // The same without history and changed flag.
    bool UpdateOrAdd(int& nIndex, const char* szText, uint32_t nKey, bool bRemove);
    // Renames an entry (keys stay). Errors 8 (index), 5 (name exists), 7 (empty name).
    bool UpdateTextOnly(uint32_t nIndex, const char* szText);
    // Frees an entry without keys (or with one key and bForce). Errors 8 and 23.
    bool Remove(uint32_t nIndex, bool bForce);
    void RemoveKey(uint32_t nIndex, uint32_t nKey);
    void RemoveAllKeyEntrys(uint32_t nKey);

    // The text, or null for index 0, a free slot or an index above the count.
    const char* GetText(uint32_t nIndex) const;
    CWordListEntry* GetAt(uint32_t nIndex);
    const CWordListEntry* GetAt(uint32_t nIndex) const;
    int GetIndex(const char* szUpper) const;
    int GetIndexCaseSensitive(const char* szText) const;

    // Merges (first search) or intersects the keys of the first entry whose upper text equals szUpper.
    void sSearchExact(const char* szUpper, CIntArray& result, bool& bFirst) const;
    // Keys of the entries with a word starting with the text; the count, or -nMax past the limit.
    int sSearchWord(const char* szText, CIntArray& result, uint32_t nMax, bool bIntersect) const;

    // Merges the keys of the entries (last to first) whose upper text, or a part of it after a
    // blank, begins with the prefix; stops once more than 10 keys are found. The key count.
    int SearchAutoFill(const char* szUpperPrefix, CIntArray& result) const;
    // The texts of up to 12 entries whose upper text begins with the prefix, each followed by
    // "\r\n", in index order.
    std::string sSearchAutoFill(const char* szUpperPrefix) const;

    // --- Fuzzy and auto-fill lookups (address matching and the search's auto-fill) ---
    // Merges (first search) or intersects the keys of the first entry whose upper text scores
    // above 90 against the trimmed, upper-cased text (nFuzzyMatchBlanks).
    void SearchFuzzy(const char* szText, CIntArray& result, bool& bFirst) const;
    // Offers every entry whose upper text begins with the prefix, in index order, as a hit of
    // nKind, until the matcher declines or is aborted.
    void SearchAutoFillTextMatcher(CTextMatcher& matcher, const char* szUpperPrefix, int nKind) const;
    // Offers every entry with keys whose upper text the matcher accepts (IsEqual); stops when the
    // matcher declines (except in research mode, which collects everything) or is aborted.
    void SearchAutoFillTextMatcherWord(CTextMatcher& matcher, int nKind) const;

    void Free();
    bool Save(CSerializer& serializer) const;
    // Expects an empty list. Counts and lengths are bounded by the bytes left (error 7).
    bool Load(CSerializer& serializer);

private:
    CWordListEntry* Used(uint32_t nIndex);
    int Append(const std::string& sText, const uint32_t* pnKey);

    CErrorHandler m_ownErrors;
    CErrorHandler* m_pErrors;
    std::vector<std::unique_ptr<CWordListEntry>> m_entries;
};

// Position of the first n bytes of szWord at a word start in szText (after a run of " ,;.-"),
// or null.
const char* IsWord(const char* szText, const char* szWord, size_t n);

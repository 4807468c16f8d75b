/*
 * Keeps the entries as owned pointers in a vector, where position plus one is the index that
 * records store. Removal only marks a slot free, and Append is the only way entries are added.
 * Lookups go either by the trimmed text in exact case (AddText) or by its ToUpper form (GetIndex,
 * AddUniqueText, AddTag). The update methods move a record's key from its old entry to the new
 * one. The searches turn key arrays into descending vectors to merge them. Save and Load write and
 * read a free slot as length 0.
 */
#include "core/store/TextList.h"

#include <cstring>

#include "core/foundation/Serializer.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/HistoryEntry.h"
#include "core/store/SortedKeys.h"

namespace {

// Trims blanks only, not tabs or line breaks.
std::string sTrimmed(const char* szText) {
    std::string s(szText ? szText : "");
    const size_t nFirst = s.find_first_not_of(' ');
    if (nFirst == std::string::npos) return {};
    return s.substr(nFirst, s.find_last_not_of(' ') - nFirst + 1);
}

// ToUpper works in place. The resize cuts the string at the first NUL, so the upper form never
// carries bytes past one.
std::string sUpperOf(const std::string& sText) {
    std::string s(sText);
    ToUpper(s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

// strchr also finds the set's own terminating NUL, so the explicit test keeps NUL from counting as
// a separator.
bool IsListSeparator(char c) { return std::strchr(" ,;.-", c) != nullptr && c != '\0'; }

}  // namespace

// Tries the pattern at each word start: the first byte, then the byte after each run of
// separators. For example "DR. MÜLLER" with "MÜ" fails at D, skips "DR" and ". ", and matches at
// M. With n == 0, strncmp matches at once on any non-empty text.
const char* IsWord(const char* szText, const char* szWord, size_t n) {
    if (szText == nullptr || szWord == nullptr) return nullptr;
    const char* p = szText;
    while (*p) {
        if (std::strncmp(p, szWord, n) == 0) return p;
        while (*p && !IsListSeparator(*p)) ++p;
        while (*p && IsListSeparator(*p)) ++p;
    }
    // Reached for an empty text or when no word start matched. An empty pattern still yields
    // szText here.
    return n == 0 ? szText : nullptr;
}

CTextList::CTextList(CErrorHandler* pErrors) : m_pErrors(pErrors ? pErrors : &m_ownErrors) {}

// Like GetAt, but also null for a free slot.
CWordListEntry* CTextList::Used(uint32_t nIndex) {
    CWordListEntry* pEntry = GetAt(nIndex);
    return pEntry != nullptr && pEntry->bUsed ? pEntry : nullptr;
}

// Index i lives in slot i-1. Index 0 and any index above the count give null.
CWordListEntry* CTextList::GetAt(uint32_t nIndex) {
    return nIndex >= 1 && nIndex <= m_entries.size() ? m_entries[nIndex - 1].get() : nullptr;
}

const CWordListEntry* CTextList::GetAt(uint32_t nIndex) const {
    return nIndex >= 1 && nIndex <= m_entries.size() ? m_entries[nIndex - 1].get() : nullptr;
}

const char* CTextList::GetText(uint32_t nIndex) const {
    const CWordListEntry* pEntry = GetAt(nIndex);
    return pEntry ? pEntry->szText() : nullptr;
}

// Linear scan where the first used match wins. Free slots are skipped by bUsed.
int CTextList::GetIndex(const char* szUpper) const {
    if (szUpper == nullptr) return kNotFound;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->bUsed && m_entries[i]->sUpper == szUpper) return static_cast<int>(i + 1);
    return kNotFound;
}

int CTextList::GetIndexCaseSensitive(const char* szText) const {
    if (szText == nullptr) return kNotFound;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->bUsed && m_entries[i]->sText == szText) return static_cast<int>(i + 1);
    return kNotFound;
}

// The new index is the vector's new size, because entries are only appended. A null pnKey leaves
// the key array empty.
int CTextList::Append(const std::string& sText, const uint32_t* pnKey) {
    auto pEntry = std::make_unique<CWordListEntry>();
    pEntry->bUsed = true;
    pEntry->sText = sText;
    pEntry->sUpper = sUpperOf(sText);
    if (pnKey) pEntry->keys.Add(*pnKey);
    m_entries.push_back(std::move(pEntry));
    return static_cast<int>(m_entries.size());
}

// Matching is case-sensitive here, so "Bank" and "BANK" become two entries even though GetIndex
// would treat them as one.
int CTextList::AddText(const char* szText, uint32_t nKey) {
    const std::string sText = sTrimmed(szText);
    if (sText.empty()) return 0;
    const int nIndex = GetIndexCaseSensitive(sText.c_str());
    if (nIndex > 0) {
        m_entries[nIndex - 1]->keys.Add(nKey);
        return nIndex;
    }
    return Append(sText, &nKey);
}

int CTextList::AddUniqueText(const char* szText) {
    // Only this emptiness test trims. The lookup and the stored entry use szText as given, so
    // leading blanks stay part of the name.
    if (sTrimmed(szText).empty()) return m_pErrors->SetLastError(eInvalidData, "CTextList::AddUniqueText leerer Text"), 0;
    const int nIndex = GetIndex(sUpperOf(szText).c_str());
    // The negative index reports the existing entry and leaves the list unchanged; for example
    // slot 3 gives -3.
    if (nIndex > 0) return -nIndex;
    return Append(szText, nullptr);
}

// Never creates an entry. A null text is looked up as an empty text.
int CTextList::AddTag(const char* szText, uint32_t nKey) {
    const int nIndex = GetIndex(sUpperOf(szText ? szText : "").c_str());
    if (nIndex > 0) m_entries[nIndex - 1]->keys.Add(nKey);
    return nIndex > 0 ? nIndex : kNotFound;
}

void CTextList::RemoveKey(uint32_t nIndex, uint32_t nKey) {
    // An index out of range is reported on the error state. A free slot in range just has its
    // empty key array searched.
    if (nIndex < 1 || nIndex > m_entries.size()) {
        m_pErrors->SetLastError(eInvalidState, "CTextList::RemoveKey. Index %d ist ungueltig. Anz:%d",
                                static_cast<int>(nIndex), static_cast<int>(m_entries.size()));
        return;
    }
    m_entries[nIndex - 1]->keys.RemoveEntry(nKey);
}

// Visits every slot, free ones included.
void CTextList::RemoveAllKeyEntrys(uint32_t nKey) {
    for (auto& pEntry : m_entries) pEntry->keys.RemoveEntry(nKey);
}

// Example: the record is on entry 2 "Bank" and the new text is " Post ". The history gets " Post "
// and "Bank", the key leaves entry 2, and AddText("Post") returns the exact-case match or a new
// entry.
int CTextList::UpdateTextEntry(int nIndex, const char* szText, uint32_t nKey, bool& bChanged, uint32_t nColumn,
                               CHistoryEntry* pHistory) {
    const std::string sText = sTrimmed(szText);
    if (!sText.empty()) {
        const char* szOld = GetText(static_cast<uint32_t>(nIndex));
        // Nothing changes when the trimmed text equals the current one. A record at kNotFound with
        // a non-empty text also stays, and keeps -1.
        if ((szOld != nullptr && sText == szOld) || (szOld == nullptr && nIndex == kNotFound)) return nIndex;
    } else if (nIndex == 0) {
        // An empty text for a record that has no text is no change.
        return 0;
    }
    if (nColumn != 0 && pHistory != nullptr)
        pHistory->AddTabColumn(nColumn, szText, GetText(static_cast<uint32_t>(nIndex)));
    if (nIndex != 0) RemoveKey(static_cast<uint32_t>(nIndex), nKey);
    bChanged = true;
    // An empty text leaves the record at 0. Otherwise AddText returns an existing exact-case entry
    // or appends one.
    return sText.empty() ? 0 : AddText(sText.c_str(), nKey);
}

// Always returns true. With bRemove false the key also stays on its old entry.
bool CTextList::UpdateOrAdd(int& nIndex, const char* szText, uint32_t nKey, bool bRemove) {
    const std::string sText = sTrimmed(szText);
    if (!sText.empty()) {
        const char* szOld = GetText(static_cast<uint32_t>(nIndex));
        if (szOld != nullptr && sText == szOld) return true;
        if (bRemove && nIndex != 0) RemoveKey(static_cast<uint32_t>(nIndex), nKey);
        nIndex = AddText(sText.c_str(), nKey);
        return true;
    }
    if (bRemove && nIndex != 0) RemoveKey(static_cast<uint32_t>(nIndex), nKey);
    nIndex = 0;
    return true;
}

bool CTextList::UpdateTextOnly(uint32_t nIndex, const char* szText) {
    CWordListEntry* pEntry = GetAt(nIndex);
    // GetAt also returns free slots, so a free index in range is filled with the new text and no
    // keys.
    if (pEntry == nullptr)
        return m_pErrors->SetLastError(eInvalidState, "Der Index %d ist ungueltig", static_cast<int>(nIndex));
    if (sTrimmed(szText).empty()) return m_pErrors->SetLastError(eInvalidData, "CTextList::UpdateText leerer Text");
    const std::string sUpper = sUpperOf(szText);
    // The duplicate check is case-insensitive and skips the entry itself, so renaming "bank" to
    // "Bank" at the same index succeeds. The stored text is szText untrimmed.
    const int nOther = GetIndex(sUpper.c_str());
    if (nOther > 0 && static_cast<uint32_t>(nOther) != nIndex) {
        Tracer().Write(4, "CTextList::UpdateText Text %s bereits vorhanden Index:%d", szText, nOther);
        return m_pErrors->SetLastError(eAlreadyExists, "Der Eintrag %s ist bereits vorhanden", szText);
    }
    pEntry->bUsed = true;
    pEntry->sText = szText;
    pEntry->sUpper = sUpper;
    return true;
}

bool CTextList::Remove(uint32_t nIndex, bool bForce) {
    CWordListEntry* pEntry = GetAt(nIndex);
    if (pEntry == nullptr)
        return m_pErrors->SetLastError(eInvalidState, "CTextList::Remove der Index %d ist ungueltig",
                                       static_cast<int>(nIndex));
    const uint32_t nKeys = pEntry->keys.GetCount();
    // With bForce, an entry holding exactly one key is freed together with that key. Two or more
    // keys are always refused.
    if (nKeys > 1 || (nKeys == 1 && !bForce))
        return m_pErrors->SetLastError(eStillReferenced, "CTextList::Remove der Index %d hat %d verbunden Datensaetze",
                                       static_cast<int>(nIndex), static_cast<int>(nKeys));
    // The slot stays in the vector so later indices keep their values.
    pEntry->bUsed = false;
    pEntry->sText.clear();
    pEntry->sUpper.clear();
    pEntry->keys.Free();
    return true;
}

// bFirst false means no earlier stage filled result, so this entry's keys are united with it and
// bFirst is set. Later calls intersect. For example result {9,5} and entry {7,5} give {9,7,5}
// first and {5} later. A text that is not found leaves result and bFirst untouched.
void CTextList::sSearchExact(const char* szUpper, CIntArray& result, bool& bFirst) const {
    const int nIndex = GetIndex(szUpper);
    if (nIndex <= 0) return;
    const std::vector<uint32_t> keys = DescendingKeys(m_entries[nIndex - 1]->keys);
    if (!bFirst) {
        AssignKeys(result, UnionKeys(DescendingKeys(result), keys));
        bFirst = true;
    } else {
        AssignKeys(result, IntersectKeys(DescendingKeys(result), keys));
    }
}

int CTextList::sSearchWord(const char* szText, CIntArray& result, uint32_t nMax, bool bIntersect) const {
    if (szText == nullptr) return 0;
    // The pattern is trimmed and upper-cased to compare with sUpper.
    const std::string sPattern = sUpperOf(sTrimmed(szText));
    // The keys found so far, merged into the result at the end (or at the limit).
    std::vector<uint32_t> found = bIntersect ? std::vector<uint32_t>{} : DescendingKeys(result);
    for (const auto& pEntry : m_entries) {
        if (!pEntry->bUsed) continue;
        // An empty pattern makes IsWord match every entry with a non-empty upper text.
        if (IsWord(pEntry->sUpper.c_str(), sPattern.c_str(), sPattern.size()) == nullptr) continue;
        found = UnionKeys(found, DescendingKeys(pEntry->keys));
        // In union mode the limit counts the collected keys, which are then written to result
        // before returning -nMax. In intersect mode it counts result as passed in, which is left
        // untouched. For example with nMax 100 and union mode, 120 collected keys are stored and
        // -100 is returned.
        if ((bIntersect ? result.GetCount() : found.size()) > nMax) {
            if (!bIntersect) AssignKeys(result, found);
            return -static_cast<int>(nMax);
        }
    }
    // Intersect mode keeps only result's keys that some matching entry holds.
    AssignKeys(result, bIntersect ? IntersectKeys(DescendingKeys(result), found) : found);
    return static_cast<int>(result.GetCount());
}

int CTextList::SearchAutoFill(const char* szUpperPrefix, CIntArray& result) const {
    const std::string sPrefix(szUpperPrefix ? szUpperPrefix : "");
    // Runs from the last entry to the first, so newer entries are offered first.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!(*it)->bUsed) continue;
        const std::string& sUpper = (*it)->sUpper;
        // The text's start and every place after a blank (a stored text may begin with one).
        for (size_t nAt = 0; nAt <= sUpper.size(); ++nAt) {
            if (sUpper.compare(nAt, sPrefix.size(), sPrefix) == 0) {
                result.AddUnique((*it)->keys);
                // Keys already in result on entry count too, so the search can stop after the
                // first match.
                if (result.GetCount() > 10) return static_cast<int>(result.GetCount());
            }
            nAt = sUpper.find(' ', nAt);
            if (nAt == std::string::npos) break;
        }
    }
    return static_cast<int>(result.GetCount());
}

std::string CTextList::sSearchAutoFill(const char* szUpperPrefix) const {
    const std::string sPrefix(szUpperPrefix ? szUpperPrefix : "");
    std::string sText;
    int nFound = 0;
    for (const auto& pEntry : m_entries) {
        // Only the start of the text is compared here, unlike SearchAutoFill.
        if (!pEntry->bUsed || pEntry->sUpper.compare(0, sPrefix.size(), sPrefix) != 0) continue;
        sText += pEntry->sText + "\r\n";
        if (++nFound == 12) break;
    }
    return sText;
}

// Indices restart at 1 for the next Append. Indices above the new count read as null.
void CTextList::Free() { m_entries.clear(); }

// Entries are written in slot order, so every index survives a save and load. The length counts
// bytes.
bool CTextList::Save(CSerializer& serializer) const {
    if (!serializer.Write(static_cast<uint32_t>(m_entries.size()))) return false;
    for (const auto& pEntry : m_entries) {
        if (!pEntry->bUsed) {
            // A free slot is a zero length with no key array behind it.
            if (!serializer.Write(uint32_t{0})) return false;
            continue;
        }
        if (!serializer.Write(static_cast<uint32_t>(pEntry->sText.size())) ||
            !serializer.Write(pEntry->sText.data(), static_cast<uint32_t>(pEntry->sText.size())) ||
            !pEntry->keys.Save(serializer))
            return false;
    }
    return true;
}

// Entries are appended in stored order, so each gets its saved index back.
bool CTextList::Load(CSerializer& serializer) {
    uint32_t nCount = 0;
    if (!serializer.Read(&nCount)) return serializer.SetLastError(eFailed, "CTextList::Load Read Anz failed");
    // Every entry takes at least its u32 length.
    if (uint64_t{nCount} * 4 > serializer.nBytesLeft())
        return serializer.SetLastError(eInvalidData, "CTextList::Load Anz:%u > %llu bytes left", nCount,
                                       static_cast<unsigned long long>(serializer.nBytesLeft()));
    m_entries.reserve(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        uint32_t nLen = 0;
        if (!serializer.Read(&nLen)) return serializer.SetLastError(eFailed, "CTextList::Load Read Len failed");
        auto pEntry = std::make_unique<CWordListEntry>();
        if (nLen > 0) {
            // A length beyond the bytes left is refused before the resize allocates it.
            if (nLen > serializer.nBytesLeft())
                return serializer.SetLastError(eInvalidData, "CTextList::Load Len:%u > %llu bytes left", nLen,
                                               static_cast<unsigned long long>(serializer.nBytesLeft()));
            pEntry->sText.resize(nLen);
            if (!serializer.Read(pEntry->sText.data(), nLen))
                return serializer.SetLastError(eFailed, "CTextList::Load malloc Text failed, Len:%d",
                                               static_cast<int>(nLen));
            // A used entry's text is a C string of exactly its stored length.
            if (std::strlen(pEntry->sText.c_str()) != nLen)
                return serializer.SetLastError(eInvalidData, "CTextList::Load Text %u enthaelt NUL", i + 1);
            // When a key array fails to load, the load ends with false and the entries read so far
            // stay in the list.
            if (!pEntry->keys.Load(serializer)) return false;
            pEntry->bUsed = true;
            // The upper form is rebuilt, not stored.
            pEntry->sUpper = sUpperOf(pEntry->sText);
        }
        m_entries.push_back(std::move(pEntry));
    }
    return true;
}

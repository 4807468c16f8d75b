// The tag text of rows, and the document-type and tag lists. Lengths of names are counted in
// bytes. Renames apply the same checks as additions: the stored list form cannot hold an empty
// name, and a ";" would split the name in every tag text.
#include <algorithm>
#include <cstring>

#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"
#include "core/store/TextCopies.h"

namespace {

// Byte limit for a name after trimming. ParseTags, SearchTagData, CheckName and GetTag enforce it;
// GetDokuTyp does not.
constexpr size_t kMaxName = 40;

// Calls part(trimmed part, text from the part on) for every non-empty part of a ";" list; stops
// at the first false.
template <class Fn>
bool ForEachTagPart(const char* szTags, Fn part) {
    // A null list counts as an empty list, so the walk succeeds without calling part.
    if (szTags == nullptr) return true;
    for (const char* p = szTags;;) {
        const char* pEnd = std::strchr(p, ';');
        // The part runs up to the next ';' or to the end and is trimmed. For example, "a; b ;;c"
        // yields "a", "b", an empty part and "c".
        const std::string sPart = sTrimmedBlanks(std::string(p, pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p)));
        while (*p == ' ') ++p;
        // Empty parts, as in ";;" or a trailing ";", are skipped without a call.
        if (!sPart.empty() && !part(sPart, p)) return false;
        if (pEnd == nullptr) return true;
        // Continues just past the ';' that ended this part.
        p = pEnd + 1;
    }
}

// Messages and format strings for one list, plus the history object type that its add, update and
// remove entries are filed under. The callers supply the %d and %s arguments.
struct SNameTexts {
    const char* szAdd;
    const char* szNull;
    const char* szSemicolon;
    const char* szEmpty;
    const char* szTooLong;
    const char* szAddFailed;
    const char* szExists;
    const char* szUpdate;
    const char* szUpdateNull;
    const char* szUpdateFailed;
    const char* szRemove;
    const char* szRemoveUsed;
    const char* szRemoveNull;
    const char* szRemoveRefused;
    const char* szRemoveFailed;
    uint32_t nObjectType;
};

constexpr SNameTexts kDokuTyp = {
    "AddDokuTyp", "AddDokuTyp wurde ein NULL Pointer uebergeben", "DokuTypen duerfen kein Semikolon enthalten",
    "DokuTyp ist leer", "DokuTyp zu lang. Max. %d Zeichen erlaubt.", "AddDokuTyp failed AccessKey:%d ",
    "DokuTyp <%s> bereits vorhanden.", "UpdateDokuTyp Id:%d neuer Text:%s", "UpdateDokuTyp GetText returned NULL AccessKey:%d",
    "UpdateDokuTyp failed AccessKey:%d ", "RemoveDokuTyp Id:%d", "RemoveDokuTyp AccessKey:%d, nCount:%d",
    "RemoveDokuTyp GetText returned NULL AccessKey:%d, nCount:%d", "RemoveDokuTyp Remove failed AccessKey:%d, nCount:%d",
    "RemoveDokuTyp HistroyLogger.New failed AccessKey:%d ", CHistoryEntryData::DokuTyp};

constexpr SNameTexts kTag = {
    "AddTag", "AddTag wurde ein NULL Pointer uebergeben", "Tags duerfen kein Semikolon enthalten", "Tag ist leer",
    "Schlagwort zu lang. Max. %d Zeichen erlaubt.", "AddTag failed AccessKey:%d ", "Schlagwort <%s> bereits vorhanden.",
    "UpdateTag Id:%d neuer Text:%s", "UpdateTag GetText returned NULL AccessKey:%d", "UpdateTag failed AccessKey:%d ",
    "RemoveTag Id:%d", "RemoveTag AccessKey:%d, nCount:%d", "RemoveTag GetText returned NULL AccessKey:%d, nCount:%d",
    "RemoveTag AccessKey:%d, nCount:%d", "RemoveTag failed AccessKey:%d ", CHistoryEntryData::Schlagwoerter};

// Picks the document-type texts or the tag texts, so that AddName, UpdateName and RemoveName serve
// both lists.
const SNameTexts& Texts(bool bDokuTyp) { return bDokuTyp ? kDokuTyp : kTag; }

}  // namespace

// Checks every named tag before anything is changed; the indexes come out ascending (a tag named
// twice is listed twice).
bool CMainDatabase::ParseTags(const char* szTags, std::vector<uint32_t>& tagIndexes) {
    // Cleared first, so the vector holds only this call's indexes; after a failure it holds those
    // found before the failing part.
    tagIndexes.clear();
    const bool bOk = ForEachTagPart(szTags, [&](const std::string& sPart, const char* szRest) {
        // The lambda returns SetLastError's result, which ends the walk. The message quotes
        // szRest, so it shows the rest of the list from this part on.
        if (sPart.size() > kMaxName)
            return SetLastError(eTooLong, "Tag <%s> zu lang. Max %d Zeichen erlaubt", szRest, static_cast<int>(kMaxName));
        // Looked up in upper case, so "Foo" and "FOO" find the same tag; an index above zero means
        // found.
        const int nIndex = m_db->tags.GetIndex(sUpper(sPart).c_str());
        if (nIndex <= 0) return SetLastError(eNotFound, "Tag <%s> nicht vorhanden", sPart.c_str());
        tagIndexes.push_back(static_cast<uint32_t>(nIndex));
        return true;
    });
    // Sorted whether or not the walk succeeded. For example, parts resolving to 5 and 2 give {2,
    // 5}.
    std::sort(tagIndexes.begin(), tagIndexes.end());
    return bOk;
}

// pbChanged selects the mode. Null means a first add for nKey. Non-null with nOldTagValues != 0
// replaces the row's old combination. Non-null with zero adds and reports a change. Returns the
// combination id, or 0 for no tags.
uint32_t CMainDatabase::ApplyTags(const std::vector<uint32_t>& tagIndexes, uint32_t nKey, uint32_t nOldTagValues,
                                  bool* pbChanged) {
    // Holds the tag combinations; nOldTagValues and the return value are ids into it.
    CIntArrayList& combinations = m_db->tagValues;
    // On a replacement, nKey leaves every tag's key list first, so tags dropped from the row no
    // longer list it.
    if (pbChanged != nullptr && nOldTagValues != 0) m_db->tags.RemoveAllKeyEntrys(nKey);
    if (tagIndexes.empty()) {
        // With no tags left, the old combination entry of nKey is removed. A first add (pbChanged
        // null) touches nothing and returns 0.
        if (pbChanged != nullptr && nOldTagValues != 0) {
            combinations.Remove(nOldTagValues, nKey);
            *pbChanged = true;
        }
        return 0;
    }
    // Each chosen tag records the row key, which the removal at the top undoes on the next change.
    for (uint32_t nTag : tagIndexes) m_db->tags.GetAt(nTag)->keys.Add(nKey);
    const auto n = static_cast<uint32_t>(tagIndexes.size());
    if (pbChanged == nullptr) return combinations.Add(tagIndexes.data(), n, nKey);
    // Update itself decides whether the combination really changed and writes *pbChanged.
    if (nOldTagValues != 0) return combinations.Update(tagIndexes.data(), n, nOldTagValues, nKey, *pbChanged);
    *pbChanged = true;
    return combinations.Add(tagIndexes.data(), n, nKey);
}

// Runs an exact search into m_ResultSet for each part under the store lock. A tag that is not
// found does not fail the call; only an over-long part ends it with false.
bool CMainDatabase::SearchTagData(const char* szTags) {
    CStoreLockGuard guard(m_lock, "SearchTagData");
    return ForEachTagPart(szTags, [&](const std::string& sPart, const char* szRest) {
        if (sPart.size() > kMaxName)
            return SetLastError(eTooLong, "Tag <%s> zu lang. Max %d Zeichen erlaubt", szRest, static_cast<int>(kMaxName));
        m_db->tags.sSearchExact(sUpper(sPart).c_str(), m_ResultSet, m_bSearchFirst);
        return true;
    });
}

// The order of checks matters. The ';' check runs on the raw text, before trimming. The length is
// counted after trimming, so "  abc  " counts 3 bytes. sTrimmed is written only once the ';' check
// has passed.
bool CMainDatabase::CheckName(const char* szName, bool bDokuTyp, std::string& sTrimmed) {
    const SNameTexts& t = Texts(bDokuTyp);
    if (szName == nullptr) return SetLastError(eNullPointer, "%s", t.szNull);
    if (std::strchr(szName, ';') != nullptr) return SetLastError(eInvalidData, "%s", t.szSemicolon);
    sTrimmed = sTrimmedBlanks(szName);
    if (sTrimmed.empty()) return SetLastError(eInvalidData, "%s", t.szEmpty);
    if (sTrimmed.size() > kMaxName) return SetLastError(eTooLong, t.szTooLong, static_cast<int>(kMaxName));
    return true;
}

// Returns the new number, 0 on failure, or the negated index when the name already exists
// (compared in upper case). For example, an existing name at index 7 gives -7.
int CMainDatabase::AddName(CTextList& list, const char* szName, bool bFromHost, bool bDokuTyp) {
    CStoreLockGuard guard(m_lock, Texts(bDokuTyp).szAdd);
    const SNameTexts& t = Texts(bDokuTyp);
    std::string sName;
    if (!CheckName(szName, bDokuTyp, sName)) return 0;
    const int nExisting = list.GetIndex(sUpper(sName).c_str());
    if (nExisting > 0) {
        // Only host calls set an error for a duplicate; other callers just get the negative index.
        if (bFromHost) SetLastError(eAlreadyExists, t.szExists, sName.c_str());
        return -nExisting;
    }
    // The number reported, and written to history, is one past the current list size.
    const uint32_t nNumber = list.GetSize() + 1;
    if (bFromHost) {
        // The history entry is opened before the list changes, so a failure here leaves the list
        // untouched.
        if (!m_history.New(t.nObjectType, CHistoryEntryData::Add, nNumber, 0))
            return SetLastError(eFailed, t.szAddFailed, nNumber), 0;
        m_history.m_AktHistroyEntry.AddTabColumn(1, szName, nullptr);
    }
    list.AddUniqueText(sName.c_str());
    m_db->header.m_bChanged = true;
    // Only host calls save at once; for other callers the change stays in memory, flagged by
    // m_bChanged. A failed host save returns 0, although the name is already in the list.
    if (bFromHost && !Save()) return 0;
    // Rebuilds the per-type counts so that m_DokuTypAnz covers the new number, as RemoveName and
    // DokuTypValid expect.
    if (bDokuTyp) BuildDocTypeCount();
    return static_cast<int>(nNumber);
}

bool CMainDatabase::UpdateName(CTextList& list, uint32_t nNumber, const char* szName, bool bDokuTyp) {
    const SNameTexts& t = Texts(bDokuTyp);
    CStoreLockGuard guard(m_lock, t.szUpdate);
    Tracer().Write(21, t.szUpdate, nNumber, szName ? szName : "");
    // A number with no text, whether out of range or removed, is refused before the new name is
    // checked.
    const char* szOld = list.GetText(nNumber);
    if (szOld == nullptr) return SetLastError(eInvalidData, t.szUpdateNull, nNumber);
    std::string sName;
    if (!CheckName(szName, bDokuTyp, sName)) return false;
    // Copied because the list's pointer may show the new text after UpdateTextOnly; the copy
    // serves both the rollback and the history column.
    const std::string sOld = szOld;
    if (!list.UpdateTextOnly(nNumber, sName.c_str())) return false;
    if (!m_history.New(t.nObjectType, CHistoryEntryData::Update, nNumber, 0)) {
        // Restores the old text, so a failed history entry leaves the list as it was.
        list.UpdateTextOnly(nNumber, sOld.c_str());
        return SetLastError(eFailed, t.szUpdateFailed, nNumber);
    }
    m_history.m_AktHistroyEntry.AddTabColumn(1, sName.c_str(), sOld.c_str());
    m_db->header.m_bChanged = true;
    return Save();
}

// Refuses to remove a name that is still in use. Tags are counted through tagValues. Document
// types are counted through m_DokuTypAnz, where a number out of its range counts as 0.
bool CMainDatabase::RemoveName(CTextList& list, uint32_t nNumber, bool bDokuTyp) {
    const SNameTexts& t = Texts(bDokuTyp);
    CStoreLockGuard guard(m_lock, t.szRemove);
    Tracer().Write(21, t.szRemove, nNumber);
    uint32_t nCount = 0;
    if (!bDokuTyp) nCount = m_db->tagValues.nCount(nNumber);
    else if (nNumber >= 1 && nNumber <= m_DokuTypAnz.size()) nCount = m_DokuTypAnz[nNumber - 1];
    // For example, a tag used by 3 rows fails with eStillReferenced and the count 3.
    if (nCount > 0) return SetLastError(eStillReferenced, t.szRemoveUsed, nNumber, nCount);
    const char* szOld = list.GetText(nNumber);
    if (szOld == nullptr) return SetLastError(eInvalidData, t.szRemoveNull, nNumber, nCount);
    const std::string sOld = szOld;
    if (!m_history.New(t.nObjectType, CHistoryEntryData::Remove, nNumber, 0))
        return SetLastError(eFailed, t.szRemoveFailed, nNumber);
    // A default document type holds its own number as its one key.
    if (!list.Remove(nNumber, bDokuTyp)) {
        // Drops the history entry opened above, so a refused removal leaves no trace in history.
        m_history.RemoveLast();
        return SetLastError(eInvalidData, t.szRemoveRefused, nNumber, nCount);
    }
    m_history.m_AktHistroyEntry.AddTabColumn(1, sOld.c_str(), nullptr);
    m_db->header.m_bChanged = true;
    return Save();
}

int CMainDatabase::AddDokuTyp(const char* szName, bool bFromHost) {
    return AddName(m_db->dokuTypes, szName, bFromHost, true);
}

int CMainDatabase::AddTag(const char* szName, bool bFromHost) { return AddName(m_db->tags, szName, bFromHost, false); }

bool CMainDatabase::UpdateDokuTyp(uint32_t nNumber, const char* szName) {
    return UpdateName(m_db->dokuTypes, nNumber, szName, true);
}

bool CMainDatabase::UpdateTag(uint32_t nNumber, const char* szName) {
    return UpdateName(m_db->tags, nNumber, szName, false);
}

bool CMainDatabase::RemoveDokuTyp(uint32_t nNumber) { return RemoveName(m_db->dokuTypes, nNumber, true); }

bool CMainDatabase::RemoveTag(uint32_t nNumber) { return RemoveName(m_db->tags, nNumber, false); }

// Returns 0 for a null or blank name, -1 when the name is unknown, or the index; names are matched
// in upper case.
int CMainDatabase::GetDokuTyp(const char* szName) {
    CStoreLockGuard guard(m_lock, "GetDokuTyp");
    const std::string sName = sTrimmedBlanks(szName ? szName : "");
    if (sName.empty()) return 0;
    const int nIndex = m_db->dokuTypes.GetIndex(sUpper(sName).c_str());
    return nIndex > 0 ? nIndex : -1;
}

int CMainDatabase::GetTag(const char* szName) {
    CStoreLockGuard guard(m_lock, "GetTag");
    const std::string sName = sTrimmedBlanks(szName ? szName : "");
    if (sName.empty()) return 0;
    // An over-long name returns 0, the same value as a blank one, but with the error set.
    if (sName.size() > kMaxName)
        return SetLastError(eTooLong, "Tag zu lang. Max %d Zeichen erlaubt", static_cast<int>(kMaxName)), 0;
    const int nIndex = m_db->tags.GetIndex(sUpper(sName).c_str());
    return nIndex > 0 ? nIndex : -1;
}

const char* CMainDatabase::sGetDokuTyp(uint32_t nNumber, int& nCount) {
    CStoreLockGuard guard(m_lock, "sGetDokuTyp");
    // nCount is -1 for a number outside the count table; the returned text may still be null.
    nCount = nNumber >= 1 && nNumber <= m_DokuTypAnz.size() ? static_cast<int>(m_DokuTypAnz[nNumber - 1]) : -1;
    return m_db->dokuTypes.GetText(nNumber);
}

const char* CMainDatabase::sGetTag(uint32_t nNumber, int& nCount) {
    CStoreLockGuard guard(m_lock, "sGetTag");
    // -1 only for numbers beyond the list size; other numbers report their usage count from
    // tagValues.
    nCount = nNumber > m_db->tags.GetSize() ? -1 : static_cast<int>(m_db->tagValues.nCount(nNumber));
    return m_db->tags.GetText(nNumber);
}

bool CMainDatabase::DokuTypValid(uint32_t nNumber) {
    CStoreLockGuard guard(m_lock, "DokuTypValid");
    // Valid only within both the count table and the list, and only while the name is non-empty.
    if (nNumber < 1 || nNumber > m_DokuTypAnz.size() || nNumber > m_db->dokuTypes.GetSize()) return false;
    const char* szName = m_db->dokuTypes.GetText(nNumber);
    return szName != nullptr && *szName != '\0';
}

// Removed tags have no name and are left out.
char* CMainDatabase::sGetTagsList() {
    CStoreLockGuard guard(m_lock, "sGetTagsList");
    std::string sList;
    // Builds "A;B;" with a ';' after every name; an empty list gives "".
    for (uint32_t i = 1; i <= m_db->tags.GetSize(); ++i) {
        const char* szTag = m_db->tags.GetText(i);
        if (szTag == nullptr) continue;
        sList += szTag;
        sList += ';';
    }
    CReturnTextGenerator generator(false);
    return generator.sTextOnly(sList.c_str());
}

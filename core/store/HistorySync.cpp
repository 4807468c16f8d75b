// The history side of merging a cloud copy: finding where the local log and the cloud history part,
// the key maps, and writing the replayed entries into the cloud history.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"
#include "core/store/History.h"

namespace {

using H = CHistoryEntryData;

// The fields FindSyncPoint compares: all of the header but sequence, change count and size.
bool SameChange(const H& a, const H& b) {
    return a.m_nTime == b.m_nTime && a.m_ObjectType == b.m_ObjectType && a.m_nAccessKey == b.m_nAccessKey &&
           a.m_ChangeType == b.m_ChangeType && a.m_Creator == b.m_Creator;
}

bool IsTextListType(uint32_t nObjectType) {
    return nObjectType == H::Schlagwoerter || nObjectType == H::DokuTyp;
}

}  // namespace

// Empties both entry lists, the key maps and the clashing id lists, so the next merge starts
// empty.
void CHistory::ResetMergeData() {
    m_aHistoryEntries.clear();
    m_aNewEntries.clear();
    for (CKeyMapper& mapper : m_KeyMapper) mapper.Free();
    m_clashingUsers.clear();
    m_clashingDevices.clear();
}

void CHistory::SetClashingCreatorIds(std::vector<uint16_t> users, std::vector<uint16_t> devices) {
    m_clashingUsers = std::move(users);
    m_clashingDevices = std::move(devices);
}

// A creator value holds the user id in its high 16 bits and the device id in its low 16. Creator
// 0x00050003 clashes when user 5 or device 3 is listed.
bool CHistory::IsClashingCreator(uint32_t nCreator) const {
    auto holds = [](const std::vector<uint16_t>& ids, uint32_t nId) {
        return std::find(ids.begin(), ids.end(), nId) != ids.end();
    };
    return holds(m_clashingUsers, nCreator >> 16) || holds(m_clashingDevices, nCreator & 0xFFFF);
}

// CompareUrladen compares creators for DocuFile, IndexData and Adressstamm entries. For those
// types, a creator in the clashing lists makes the entries differ even when all compared fields
// agree.
bool CHistory::IsSameAsLocal(const CHistoryEntry& cloud, const CHistoryEntry& local) const {
    if (!cloud.CompareUrladen(local)) return false;
    // Up to addresses the creator decides; beyond, the entry's data does.
    return cloud.m_HistroyEntry.m_ObjectType > H::Adressstamm || !IsClashingCreator(cloud.m_HistroyEntry.m_Creator);
}

// Object types from kMappedTypes up have no key map and keep their key.
uint32_t CHistory::GetNewObjectKey(uint32_t nObjectType, uint32_t nOldKey) const {
    const uint32_t nNewKey = nObjectType < kMappedTypes ? m_KeyMapper[nObjectType].GetNewKey(nOldKey) : nOldKey;
    Tracer().Write(41, "CHistory::GetNewObjectKey objectType:%d, nOldKey:%d, nNewKey:%d", nObjectType, nOldKey, nNewKey);
    return nNewKey;
}

void CHistory::AddNewObjectKey(uint32_t nObjectType, uint32_t nOldKey, uint32_t nNewKey) {
    Tracer().Write(41, "CHistory::AddNewObjectKey objectType:%d, nOldKey:%d, nNewKey:%d", nObjectType, nOldKey, nNewKey);
    if (nObjectType < kMappedTypes) m_KeyMapper[nObjectType].AddEntry(nOldKey, nNewKey);
}

void CHistory::DumpNewKeyMapper() const {
    for (uint32_t i = 0; i < kMappedTypes; ++i) m_KeyMapper[i].Dump(i);
}

// On success, bReplace says whether the local log has nothing since the sync sequence.
// local.m_aHistoryEntries then holds this device's local entries from the sync sequence up. Every
// failure leaves that list empty and bReplace false. An empty local log is simply replaced.
bool CHistory::FindSyncPoint(uint32_t nSyncSequenz, CHistory& local, uint32_t nThisDevice, bool& bReplace) {
    Flatten();
    local.Flatten();
    m_aHistoryEntries.clear();
    local.m_aHistoryEntries.clear();
    Tracer().Write(41, "CHistory::FindSyncPoint Sequenz:%d, AktUserDevice:%X", nSyncSequenz, nThisDevice);
    bReplace = false;
    if (local.m_nAnz == 0) {
        bReplace = true;
        return true;
    }
    // The local cursor ends on the sync entry: the newest local entry older than the sync sequence.
    CHistoryEntry localCursor = local.EntryAt(0);
    uint32_t nLocal = 0;
    const int64_t nNewest = localCursor.m_HistroyEntry.m_nAktSequenz;
    const int64_t q = nSyncSequenz;
    // With sync 10, a newest local sequence of 8 is an error. A sequence of 9 means nothing local
    // is newer, so the newest entry is itself the sync entry.
    if (nNewest < q - 1)
        return SetLastErrorDetails(eInvalidData, "FindSyncPoint LocalHistory Sequenz passt nicht zu CloudSeq in DB",
                                   "nSequenz: % d AktSeqLastEnty : % d, nAnz : % d", nSyncSequenz,
                                   static_cast<uint32_t>(nNewest), local.m_nAnz);
    if (nNewest == q - 1) {
        bReplace = true;
    } else {
        // With sync 10 and local sequences 12, 11, 10, 9, this collects this device's entries of
        // 12 to 10 and stops on 9. Reaching the oldest entry first is an error.
        while (localCursor.m_HistroyEntry.m_nAktSequenz >= nSyncSequenz) {
            const bool bMine = localCursor.m_HistroyEntry.m_Creator == nThisDevice;
            Tracer().Write(41, bMine ? "FindSyncPoint zu uebertragen Local %s " : "FindSyncPoint anderer Creator Local %s ",
                           localCursor.sDumpHeader().c_str());
            if (bMine) local.m_aHistoryEntries.push_back(localCursor);
            if (++nLocal == local.m_nAnz) {
                local.m_aHistoryEntries.clear();
                return SetLastErrorDetails(eInvalidState, "FindSyncPoint Sequenz in LocalHistory nicht gefunden",
                                           "Sequenz:%d in LocalHistory nicht gefunden. Entrys:%d", nSyncSequenz,
                                           local.m_nAnz);
            }
            localCursor.FetchNext();
        }
    }
    auto fail = [&](const char* szText, const char* szDetails, auto... args) {
        bReplace = false;
        local.m_aHistoryEntries.clear();
        return SetLastErrorDetails(eInvalidData, szText, szDetails, args...);
    };
    if (m_nAnz == 0) return fail("FindSyncPoint Exit not Found", "nAnz:%d, nRestCloudNewEntries:%d, nCloudNewEntries:%d, nSequenz:%d", 0, 0, 0, nSyncSequenz);

    CHistoryEntry cloud = EntryAt(0);
    uint32_t nCloud = 0;
    // The number of cloud sequences above the local sync entry; 0 when the cloud is no newer.
    const int64_t nCloudNew = int64_t{cloud.m_HistroyEntry.m_nAktSequenz} - localCursor.m_HistroyEntry.m_nAktSequenz;
    int64_t n = std::max<int64_t>(nCloudNew, 0);
    Tracer().Write(41, "CHistory::FindSyncPoint NewCloudEntries %d, AktUserDevice:%X", static_cast<int>(n), nThisDevice);
    Tracer().Write(41, "  First Local %s ", localCursor.sDumpHeader().c_str());
    const bool bNoneNew = n == 0;
    bool bFirst = true;
    uint32_t nPreviousSequenz = 0;
    // A cloud entry that matches the local cursor (same change, not clashing, and either equal
    // counts or this device's) advances the local cursor without counting. Another device's new
    // entry counts n down once per new sequence. A non-matching entry of this device fails.
    while (n > 0) {
        const H& c = cloud.m_HistroyEntry;
        const H& l = localCursor.m_HistroyEntry;
        const bool bClash = IsClashingCreator(c.m_Creator);
        const bool bCloudMine = c.m_Creator == nThisDevice && !bClash;
        const bool bSameCounts = c.m_nChangeCount == l.m_nChangeCount && c.m_nSize == l.m_nSize;
        if (!bClash && SameChange(c, l) && (bCloudMine || bSameCounts)) {
            // This device's entry with equal header fields but a different change count or size is
            // the same change recorded differently.
            if (!bSameCounts)
                return fail("FindSyncPoint HistoryEntryNot Equal", "Cloud:%s Local:%s", cloud.sDumpHeader().c_str(),
                            localCursor.sDumpHeader().c_str());
            Tracer().Write(41, "   found Cloud %s", cloud.sDumpHeader().c_str());
            if (nLocal + 1 < local.m_nAnz) {
                localCursor.FetchNext();
                ++nLocal;
                Tracer().Write(41, "  Next Local %s", localCursor.sDumpHeader().c_str());
            }
        } else if (bCloudMine) {
            return fail("FindSyncPoint HistoryEntryNot Equal", "Cloud:%s Local:%s", cloud.sDumpHeader().c_str(),
                        localCursor.sDumpHeader().c_str());
        } else {
            Tracer().Write(41, "     new Cloud %s", cloud.sDumpHeader().c_str());
            // Cloud sequences 11, 11, 10 above a local sync entry at 9 take n from 2 to 1, keep it
            // at 1, then bring it to 0.
            if (bFirst || c.m_nAktSequenz != nPreviousSequenz) --n;
            if (n == 0) {
                // Past this sequence group, to the entry that must be the sync entry.
                const uint32_t nGroup = c.m_nAktSequenz;
                // Passes the rest of the group, stopping early at an entry of this device. In the
                // example above it lands on the first entry of sequence 9, which must be the sync
                // entry.
                while (nCloud + 1 < m_nAnz) {
                    cloud.FetchNext();
                    ++nCloud;
                    const H& next = cloud.m_HistroyEntry;
                    const bool bNextMine = next.m_Creator == nThisDevice && !IsClashingCreator(next.m_Creator);
                    if (next.m_nAktSequenz != nGroup || bNextMine) break;
                }
                break;
            }
        }
        bFirst = false;
        nPreviousSequenz = c.m_nAktSequenz;
        // Running out of cloud entries before n reaches 0 means the cloud lacks the sync entry.
        if (++nCloud == m_nAnz)
            return fail("FindSyncPoint Exit not Found", "nAnz:%d, nRestCloudNewEntries:%d, nCloudNewEntries:%d, nSequenz:%d",
                        m_nAnz, static_cast<int>(n), static_cast<int>(nCloudNew), nSyncSequenz);
        cloud.FetchNext();
    }
    // With no new cloud sequences, the sequence must match too; otherwise only the other fields
    // must. A clashing creator never matches.
    const bool bEqual = (bNoneNew ? cloud.IsEqual(localCursor) : cloud.IsEqualWithoutSeq(localCursor)) &&
                        !IsClashingCreator(cloud.m_HistroyEntry.m_Creator);
    if (!bEqual)
        return fail(bNoneNew ? "HistoryEntry NotEqual" : "HistoryEntry NotEqualWithoutSeq", "Cloud:%s Local:%s",
                    cloud.sDumpHeader().c_str(), localCursor.sDumpHeader().c_str());
    Tracer().Write(41, "EXIST CHistory::FindSyncPoint nCloudNewEntries:%d, bLokaleDBUeberschreiben:%d, Cloud:%s Local:%s",
                   static_cast<int>(nCloudNew), bReplace, cloud.sDumpHeader().c_str(), localCursor.sDumpHeader().c_str());
    return true;
}

// Decision: a run of local tag or document-type entries is not taken into the transfer list as a
// whole; like every other entry, a local entry is transferred when it is this device's and the
// cloud history lacks it. The transfer list so holds exactly this device's local entries the
// cloud lacks, newest first.
bool CHistory::FindSyncPointWithoutSequenz(CHistory& local, uint32_t nThisDevice, bool& bReplace, uint32_t,
                                           uint32_t, uint32_t& nSyncSequenz, bool bCheck) {
    // Keeps the local list as it was on entry, before GoBackToSequenz runs, for comparison under
    // bCheck.
    const std::vector<CHistoryEntry> check = local.m_aHistoryEntries;
    m_aHistoryEntries.clear();
    Tracer().Write(41, "CHistory::FindSyncPointWithoutSequenz AktUserDevice:%X", nThisDevice);
    bReplace = false;
    GoBackToSequenz(0);
    local.GoBackToSequenz(0);
    const std::vector<CHistoryEntry>& C = m_aHistoryEntries;
    const std::vector<CHistoryEntry>& L = local.m_aHistoryEntries;
    std::vector<CHistoryEntry> transfer;  // oldest first while collected
    auto mine = [&](const CHistoryEntry& e) { return e.m_HistroyEntry.m_Creator == nThisDevice; };
    // Unlike mine, cloudMine also rejects creators in the clashing lists.
    auto cloudMine = [&](const CHistoryEntry& e) { return mine(e) && !IsClashingCreator(e.m_HistroyEntry.m_Creator); };
    auto take = [&](const CHistoryEntry& e) {
        Tracer().Write(41, "     zu uebertragen %s", e.sDumpHeader().c_str());
        transfer.push_back(e);
    };
    // Indexes count from the oldest end: entry i of a list is list[size - 1 - i].
    const size_t nC = C.size(), nL = L.size();
    auto cloudAt = [&](size_t i) -> const CHistoryEntry& { return C[nC - 1 - i]; };
    auto localAt = [&](size_t i) -> const CHistoryEntry& { return L[nL - 1 - i]; };
    size_t c = 0, l = 0, nStep = 0;
    bool bLastEqual = false;
    // Example: cloud A, B (another device), C (this device) against local A, C. A matches, B fails
    // against C, and the search finds C at cloud index 2. C then matches, and with nothing to
    // transfer the local log is replaced.
    while (c < nC && l < nL) {
        const CHistoryEntry& ce = cloudAt(c);
        const CHistoryEntry& le = localAt(l);
        const bool bEqual = IsSameAsLocal(ce, le);
        // Only the first 29 comparisons are traced in detail.
        if (nStep < 29)
            Tracer().Write(41, "bEqual:%d, nIndexInLocal:%d %s, nIndexInNew:%d %s", bEqual, static_cast<int>(l),
                           le.sDumpHeader().c_str(), static_cast<int>(c), ce.sDumpHeader().c_str());
        else if (nStep == 29)
            Tracer().Write(41, "Trace truncated");
        ++nStep;
        bLastEqual = bEqual;
        if (bEqual) {
            ++c;
            ++l;
            continue;
        }
        // For this device's local entry, only the next cloudMine entry is tried. For another
        // device's local entry, each following cloud entry is tried up to the first cloudMine one.
        // A match moves c there, leaving the skipped cloud entries unmatched.
        if (!cloudMine(ce)) {
            // The cloud may hold entries of other devices before this one's: look further.
            size_t k = c + 1;
            bool bFound = false;
            for (; k < nC; ++k) {
                const CHistoryEntry& next = cloudAt(k);
                if (mine(le)) {
                    Tracer().Write(41, "     Check Insert %s", next.sDumpHeader().c_str());
                    if (!cloudMine(next)) continue;
                    bFound = IsSameAsLocal(next, le);
                    break;
                }
                Tracer().Write(41, "     Check Insert 3. Device %s", next.sDumpHeader().c_str());
                if (IsSameAsLocal(next, le)) {
                    bFound = true;
                    break;
                }
                if (cloudMine(next)) break;
            }
            if (bFound) {
                c = k;
                continue;
            }
        }
        if (mine(le)) {
            take(le);
            ++l;
            continue;
        }
        const uint32_t nLocalType = le.m_HistroyEntry.m_ObjectType, nCloudType = ce.m_HistroyEntry.m_ObjectType;
        // The cloud run of this type after c is searched for a match. If none is found, the walk
        // ends.
        if (IsTextListType(nLocalType) && nCloudType == nLocalType) {
            size_t k = c + 1;
            for (; k < nC && cloudAt(k).m_HistroyEntry.m_ObjectType == nLocalType; ++k) {
                Tracer().Write(41, nLocalType == H::Schlagwoerter ? "local Tags Skip in New, nIndexInNew:%d %s"
                                                                  : "local DokuTyp Skip in New, nIndexInNew:%d %s",
                               static_cast<int>(k), cloudAt(k).sDumpHeader().c_str());
                if (IsSameAsLocal(cloudAt(k), le)) break;
            }
            if (k < nC && cloudAt(k).m_HistroyEntry.m_ObjectType == nLocalType) {
                c = k;
                continue;
            }
            break;
        }
        // A differing cloud run of tags or document types is passed over whole. Any other mismatch
        // ends the walk.
        if (IsTextListType(nCloudType)) {
            while (c < nC && cloudAt(c).m_HistroyEntry.m_ObjectType == nCloudType) {
                Tracer().Write(41, nCloudType == H::Schlagwoerter ? "Cloud Tags Skip in New, nIndexInNew:%d %s"
                                                                  : "Cloud DokuTyp Skip in New, nIndexInNew:%d %s",
                               static_cast<int>(c), cloudAt(c).sDumpHeader().c_str());
                ++c;
            }
            continue;
        }
        break;
    }
    // All local entries matched and none of this device's is missing, so the local log is
    // replaced.
    if (l == nL && transfer.empty()) {
        bReplace = true;
        local.m_aHistoryEntries.clear();
        return true;
    }
    // The rest of the local log: what the cloud still holds in the same order is known there;
    // every other entry of this device is transferred.
    for (; l < nL; ++l) {
        const CHistoryEntry& le = localAt(l);
        if (c < nC && IsSameAsLocal(cloudAt(c), le)) {
            ++c;
            bLastEqual = true;
            continue;
        }
        bLastEqual = false;
        if (mine(le)) take(le);
    }
    (void)bLastEqual;
    std::reverse(transfer.begin(), transfer.end());
    // The result must match the list kept on entry in count and, under CompareUrladen, index by
    // index. Otherwise the local list is cleared and the call fails.
    if (bCheck) {
        auto failCheck = [&](const char* szText, const char* szDetails, auto... args) {
            local.m_aHistoryEntries.clear();
            return SetLastErrorDetails(eInvalidData, szText, szDetails, args...);
        };
        if (transfer.size() != check.size()) {
            for (const CHistoryEntry& e : transfer) Tracer().Write(55, "Error ToCopy %s", e.sDumpHeader().c_str());
            for (const CHistoryEntry& e : check) Tracer().Write(55, "Error ToCheck %s", e.sDumpHeader().c_str());
            return failCheck("FindSyncPointWithoutSequenz Check Count Error",
                             "aHistoryEntriesToCopy.size:%d != aHistoryEntriesToCheckCode.size:%d",
                             static_cast<int>(transfer.size()), static_cast<int>(check.size()));
        }
        for (size_t i = 0; i < transfer.size(); ++i)
            if (!transfer[i].CompareUrladen(check[i]))
                return failCheck("FindSyncPointWithoutSequenz Check CompareUrladen failed", "Index %d TOCOPY:%s, TOCHECK:%s",
                                 static_cast<int>(i), transfer[i].sDumpHeader().c_str(), check[i].sDumpHeader().c_str());
    }
    local.m_aHistoryEntries = std::move(transfer);
    // The oldest transferred entry's sequence becomes the sync sequence. An empty list leaves it
    // as passed in.
    if (!local.m_aHistoryEntries.empty()) nSyncSequenz = local.m_aHistoryEntries.back().m_HistroyEntry.m_nAktSequenz;
    return true;
}

// Where element i is IndexData and element i + 1 a DocuFile Update of the same sequence, they
// swap: IndexData, DocuFile-Update, X becomes DocuFile-Update, IndexData, X. The pair is then
// passed over, so the moved IndexData is not tested again.
void CHistory::ReorgMergeSequenz() {
    std::vector<CHistoryEntry>& t = m_aHistoryEntries;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        const H& newer = t[i].m_HistroyEntry;
        const H& older = t[i + 1].m_HistroyEntry;
        if (newer.m_ObjectType == H::IndexData && older.m_ObjectType == H::DocuFile && older.m_ChangeType == H::Update &&
            older.m_nAktSequenz == newer.m_nAktSequenz) {
            std::swap(t[i], t[i + 1]);
            ++i;
        }
    }
}

// Groups of equal sequence are taken from the end of m_aNewEntries. Each is written after the
// existing entries newer than its last entry's time, and those existing entries are renumbered
// with it.
bool CHistory::WriteNewEntries(uint32_t& nDBSequenz, uint32_t nCreator, uint32_t& nSyncSequenz) {
    std::vector<CHistoryEntry>& added = m_aNewEntries;
    if (added.empty()) {
        // An empty list records an error text, yet reports success and changes nothing.
        SetLastError(eInvalidData, "Daten gemerged aber keine neuen History Eintr\xE4ge");
        return true;
    }
    Flatten();
    uint64_t nBytes = 0;
    uint32_t nGroups = 0;
    for (size_t i = 0; i < added.size(); ++i) {
        const H& h = added[i].m_HistroyEntry;
        Tracer().Write(55, "Seq:%3d %s Creator:%X Obj:%d Chg:%d Key:%3d", h.m_nAktSequenz, added[i].sDumpHeader().c_str(),
                       h.m_Creator, h.m_ObjectType, h.m_ChangeType, h.m_nAccessKey);
        // Sequences 7, 7, 8 form two groups, so nDBSequenz grows by 2.
        if (i == 0 || h.m_nAktSequenz != added[i - 1].m_HistroyEntry.m_nAktSequenz) ++nGroups;
        nBytes += H::kSize + h.m_nSize;
    }
    nDBSequenz += nGroups;
    Tracer().Write(41, "WriteNewEntries NewSequenz:%d, nLastSequenz:%d, nSyncSequenz:%d", nDBSequenz,
                   added.back().m_HistroyEntry.m_nAktSequenz, nSyncSequenz);
    // The new buffer holds the old log plus all added entries, and its size must fit in 32 bits.
    if (uint64_t{m_nSize} + nBytes > UINT32_MAX)
        return SetLastError(eTooLong, "WriteNewEntries Size:%u + %llu", m_nSize, static_cast<unsigned long long>(nBytes));
    const uint32_t nNewSize = m_nSize + static_cast<uint32_t>(nBytes);
    auto* pNew = static_cast<uint8_t*>(std::malloc(nNewSize));
    if (pNew == nullptr) return SetLastError(eOutOfMemory, "WriteNewEntries malloc Size:%u failed", nNewSize);

    // An existing entry copied ahead of a group gets r - 1. r drops when the next existing entry
    // starts another sequence, and once more before each group, which takes the result.
    const uint32_t t = nDBSequenz;
    nDBSequenz = t - 1;
    const uint32_t nSyncIn = nSyncSequenz;
    uint32_t r = t;
    uint8_t* pOut = pNew;
    uint32_t nOffset = 0;  // the next existing entry in the old buffer
    auto existingAt = [&](uint32_t nAt, H* pHeader) { pHeader->Load(m_pHistory + nAt); };
    size_t nEnd = added.size();
    while (nEnd > 0) {
        size_t nBegin = nEnd - 1;
        const uint32_t nGroupSequenz = added[nBegin].m_HistroyEntry.m_nAktSequenz;
        while (nBegin > 0 && added[nBegin - 1].m_HistroyEntry.m_nAktSequenz == nGroupSequenz) --nBegin;
        const uint32_t nGroupTime = added[nEnd - 1].m_HistroyEntry.m_nTime;
        // The cloud's entries newer than the group, with the rest of the last one's sequence.
        H e;
        bool bPassed = false;
        uint32_t nPassedSequenz = 0;
        // With t = 12 and existing sequences 10, 10, 9 where only the 10s are newer than the
        // group, both 10s are stored as 11. r then drops to 11 at the 9, and the group is written
        // as 10.
        while (nOffset < m_nSize) {
            existingAt(nOffset, &e);
            // Once one entry of an existing sequence is copied, the rest of that sequence follows
            // it.
            if (!(e.m_nTime > nGroupTime || (bPassed && e.m_nAktSequenz == nPassedSequenz))) break;
            const uint32_t nEntry = H::kSize + e.m_nSize;
            std::memcpy(pOut, m_pHistory + nOffset, nEntry);
            // Offset 20 is the header's sequence field, the sixth u32.
            StoreLE32(r - 1, pOut + 20);
            pOut += nEntry;
            nOffset += nEntry;
            bPassed = true;
            nPassedSequenz = e.m_nAktSequenz;
            if (nOffset < m_nSize) {
                H next;
                existingAt(nOffset, &next);
                if (next.m_nAktSequenz != e.m_nAktSequenz) --r;
            }
        }
        --r;
        for (size_t i = nEnd; i-- > nBegin;) {
            CHistoryEntry& entry = added[i];
            // The entry that carried the incoming sync sequence reports its new number.
            if (entry.m_HistroyEntry.m_nAktSequenz == nSyncIn && nSyncSequenz != r) {
                Tracer().Write(41, "WriteNewEntries SyncSequenz:%d->%d", nSyncSequenz, r);
                nSyncSequenz = r;
            }
            entry.CopyTo(&pOut, r, nCreator, true);
        }
        nEnd = nBegin;
    }
    // Existing entries older than every group keep their place and sequence.
    std::memcpy(pOut, m_pHistory + nOffset, m_nSize - nOffset);
    // The lock is held only while the new buffer replaces the old one and the size and count are
    // updated.
    CStoreLockGuard lock(*m_pLock, "WriteNewEntries");
    std::free(m_pHistory);
    m_pHistory = pNew;
    m_nSize = nNewSize;
    m_nAnz += static_cast<uint32_t>(added.size());
    return true;
}

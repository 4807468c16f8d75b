/*
 * Keeps the change log as one malloc'ed buffer of entries stored back to back, newest first. Each
 * entry is a header followed by its payload, and the header's size field at offset 28 gives the
 * payload length. A pending entry in m_AktHistroyEntry collects records until FoldPending puts it
 * in front of the buffer. During an initial load, WriteUrladen splits the buffer into per-entry
 * vectors in m_urladen, and Flatten joins them back. Every reader of m_pHistory calls Flatten
 * first. Load checks a whole stored block before it replaces anything.
 */
#include "core/store/History.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/foundation/DateText.h"
#include "core/foundation/Env.h"
#include "core/foundation/Format.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

namespace {

// Offsets inside an entry header, matching the field order of CHistoryEntryData::Store: time at 0,
// sequence at 20.
constexpr uint32_t kHeader = CHistoryEntryData::kSize;
constexpr uint32_t kSequenzOffset = 20;
constexpr uint32_t kTimeOffset = 0;
// Block head written before the buffer, and room a memory save needs beyond it.
constexpr uint32_t kTempSaveReserve = 112;

}  // namespace

CHistory& HistroyLogger() {
    // The object is created on the heap and never deleted, so it stays usable while other statics
    // are being destroyed.
    static CHistory* pLogger = new CHistory();
    return *pLogger;
}

CHistory::CHistory(CEnv* pEnv) : m_pEnv(pEnv) { SetClassName("CHistory"); }

CHistory::~CHistory() { FreeBuffer(); }

// Only the buffer and the staged entries are dropped here. The pending entry, m_nAnzNew and the
// archive-file count stay as they are.
void CHistory::FreeBuffer() {
    std::free(m_pHistory);
    m_pHistory = nullptr;
    m_nSize = 0;
    m_nAnz = 0;
    m_urladen.clear();
}

bool CHistory::FoldPending() {
    if (m_nAnzNew == 0) return true;
    // Append treats a zero size with a non-null buffer, or the reverse, as an error. While entries
    // are staged, m_pHistory is null but m_nSize is not zero, so the staged entries must be
    // flattened first.
    Flatten();
    // On failure m_nAnzNew stays 1 and the pending entry is kept, so a later call can try the fold
    // again.
    if (!m_AktHistroyEntry.Append(&m_pHistory, &m_nSize)) return false;
    m_nAnz++;
    m_nAnzNew = 0;
    m_AktHistroyEntry.Close();
    return true;
}

bool CHistory::New(uint32_t nObjectType, uint32_t nChangeType, uint32_t nKey, uint32_t nSequenz) {
    Tracer().Write(100, "CHistory::New AccessKey:%d, ObjectType:%d, AktSequenz:%d, ChangeType:%d", nKey, nObjectType,
                   nSequenz, nChangeType);
    CStoreLockGuard lock(*m_pLock, "New");
    // A failed fold only records the last error. New still opens its entry below and returns true.
    if (m_nAnzNew && !FoldPending()) SetLastError(eFailed, "Save m_AktHistroyEntry.Append");
    // Without an owner, a sequence of 0 stays 0, and the creator below is 0 as well.
    if (nSequenz == 0 && m_pOwner) nSequenz = m_pOwner->nHistorySequenz();
    m_AktHistroyEntry.New(nObjectType, nChangeType, nKey, nSequenz, m_pOwner ? m_pOwner->nHistoryCreator() : 0,
                          NowGWT(m_pEnv));
    m_nAnzNew = 1;
    return true;
}

bool CHistory::AddDocuFileInfo(uint8_t nKind, uint16_t nPage, uint32_t nParameter) {
    CStoreLockGuard lock(*m_pLock, "AddDocuFileInfo");
    // Page records belong only to an open DocuFile entry. Any other state is rejected before the
    // entry is touched.
    if (m_nAnzNew == 0 || m_AktHistroyEntry.m_HistroyEntry.m_ObjectType != CHistoryEntryData::DocuFile)
        return SetLastErrorDetails(eInvalidState, "AddDocuFileInfo State not Valid",
                                   "changeType:%d nPage:%d nPage2_Para:%d nAnzNew:%d ObjectType:%d", nKind, nPage,
                                   nParameter, m_nAnzNew, m_AktHistroyEntry.m_HistroyEntry.m_ObjectType);
    m_AktHistroyEntry.AddDocuFileInfo(nKind, nPage, nParameter);
    return true;
}

void CHistory::RemoveLast() {
    m_AktHistroyEntry.Close();
    // Within this file m_nAnzNew is only ever 0 or 1. New sets it to 1, and folding, creating and
    // WriteUrladen set it to 0.
    if (m_nAnzNew) m_nAnzNew--;
}

void CHistory::TakeBackLast() {
    if (m_nAnzNew) {
        RemoveLast();
        return;
    }
    Flatten();
    if (m_nAnz == 0) return;
    // The newest entry sits at offset 0, so removing it means shifting the rest forward by its
    // header plus payload. For example, with a payload of 12 bytes, kHeader + 12 bytes are
    // removed.
    const uint32_t nEntry = kHeader + LoadLE32(m_pHistory + 28);
    std::memmove(m_pHistory, m_pHistory + nEntry, m_nSize - nEntry);
    m_nSize -= nEntry;
    m_nAnz--;
    // A buffer that becomes empty is freed and set to null. This keeps the pairing of zero size
    // with a null buffer that Append checks.
    if (m_nSize == 0) {
        std::free(m_pHistory);
        m_pHistory = nullptr;
    }
}

bool CHistory::Create() {
    RemoveLast();
    FreeBuffer();
    m_nArchiveFiles = 0;
    m_nAnzNew = 0;
    return true;
}

bool CHistory::Load(CSerializer& serializer) {
    uint32_t nArchiveFiles = 0, nAnz = 0, nSize = 0;
    if (!serializer.Read(&nArchiveFiles) || !serializer.Read(&nAnz)) return SetLastError(eFailed, "Load Anz failed");
    if (!serializer.Read(&nSize)) return SetLastError(eFailed, "Load Size failed");
    // The size is compared with the stream's remaining bytes before the allocation, so a damaged
    // size field cannot cause a large malloc.
    if (nSize > serializer.nBytesLeft())
        return SetLastError(eInvalidData, "Load Size:%u > %llu bytes left", nSize,
                            static_cast<unsigned long long>(serializer.nBytesLeft()));
    uint8_t* pBuffer = nSize ? static_cast<uint8_t*>(std::malloc(nSize)) : nullptr;
    if (nSize && pBuffer == nullptr) return SetLastError(eOutOfMemory, "Load malloc Size:%u failed", nSize);
    if (nSize && !serializer.Read(pBuffer, nSize)) {
        std::free(pBuffer);
        return SetLastError(eFailed, "Load Data failed");
    }
    // Every later reader walks the buffer by its sizes, so the whole of it is checked here.
    uint32_t nOffset = 0, nFound = 0;
    std::string sReason;
    while (nOffset < nSize) {
        uint32_t nEntry = 0;
        // IsValidEntry sets a reason whenever it fails, so an empty reason means there were more
        // entries than the stored count. For example, with a count of 2 and three entries, the
        // third pass stops with nFound == 2.
        if (nFound == nAnz || !CHistoryEntry::IsValidEntry(pBuffer + nOffset, nSize - nOffset, &nEntry, &sReason)) {
            std::free(pBuffer);
            if (sReason.empty()) sReason = "mehr Eintraege als Anz";
            return SetLastError(eInvalidData, "Load History Eintrag %u bei %u ungueltig: %s", nFound + 1, nOffset,
                                sReason.c_str());
        }
        nOffset += nEntry;
        nFound++;
    }
    if (nFound != nAnz) {
        std::free(pBuffer);
        return SetLastError(eInvalidData, "Load History Anz:%u, Eintraege:%u", nAnz, nFound);
    }
    // The old contents are dropped only after the whole block has passed the checks, so a failed
    // Load leaves the log unchanged.
    RemoveLast();
    FreeBuffer();
    m_nArchiveFiles = nArchiveFiles;
    m_nAnz = nAnz;
    m_nSize = nSize;
    m_pHistory = pBuffer;
    Tracer().Write(41, "CHistory::Load Rows:%d, Size:%d", m_nAnz, m_nSize);
    return true;
}

bool CHistory::Save(CSerializer& serializer) {
    Tracer().Write(100, "Save m_nAnzNew:%d, m_nSize:%d", m_nAnzNew, m_nSize);
    if (!FoldPending()) return SetLastError(eFailed, "Save m_AktHistroyEntry.Append");
    // FoldPending returns early without flattening when nothing is pending, so this second Flatten
    // covers that case. The write order below matches the read order in Load.
    Flatten();
    if (!serializer.Write(m_nArchiveFiles)) return SetLastError(eFailed, "Save Write ArchiveFiles");
    if (!serializer.Write(m_nAnz)) return SetLastError(eFailed, "Save Write Anz");
    if (!serializer.Write(m_nSize)) return SetLastError(eFailed, "Save Write Size");
    if (m_nSize && !serializer.Write(m_pHistory, m_nSize))
        return SetLastError(eFailed, "Save Write Data nSize:%d", m_nSize);
    Tracer().Write(21, "Save CHistory OK.  Rows:%d, Size:%d", m_nAnz, m_nSize);
    return true;
}

uint32_t CHistory::GetTempBufferSize() {
    CStoreLockGuard lock(*m_pLock, "GetTempBufferSize");
    Tracer().Write(100, "CHistory GetTempBufferSize :%d, m_nSize:%d", m_nAnzNew, m_nSize);
    // The comma operator records the error and then returns 0 as the size.
    if (!FoldPending()) return SetLastError(eFailed, "GetTempBufferSize m_AktHistroyEntry.Append"), 0;
    Flatten();
    return m_nSize + kTempSaveReserve;
}

void CHistory::MoveTo(CHistory& target) {
    // The buffer pointer itself is handed over, not a copy. The target's pending entry is dropped,
    // but this log's pending entry and m_nAnzNew stay here.
    Flatten();
    target.RemoveLast();
    target.FreeBuffer();
    target.m_nArchiveFiles = m_nArchiveFiles;
    target.m_nAnz = m_nAnz;
    target.m_nSize = m_nSize;
    target.m_pHistory = m_pHistory;
    m_pHistory = nullptr;
    m_nSize = 0;
    m_nAnz = 0;
    m_nArchiveFiles = 0;
}

// The entries are staged oldest first while an initial load runs, so that inserting one costs
// only the walk over the entries newer than it, not a copy of the whole buffer; Flatten gives
// the same bytes as inserting into the buffer one entry at a time.
bool CHistory::WriteUrladen(uint32_t nCreator, uint32_t nTime, bool bAsUpdate) {
    // On the first call the existing buffer is split into per-entry vectors and reversed into
    // oldest-first order. m_nSize and m_nAnz keep counting those bytes and entries while they are
    // staged.
    if (m_urladen.empty() && m_nSize) {
        std::vector<std::vector<uint8_t>> entries;
        entries.reserve(m_nAnz);
        for (uint32_t nOffset = 0; nOffset < m_nSize;) {
            const uint32_t nEntry = kHeader + LoadLE32(m_pHistory + nOffset + 28);
            entries.emplace_back(m_pHistory + nOffset, m_pHistory + nOffset + nEntry);
            nOffset += nEntry;
        }
        m_urladen.assign(entries.rbegin(), entries.rend());
        std::free(m_pHistory);
        m_pHistory = nullptr;
    }
    CHistoryEntryData& h = m_AktHistroyEntry.m_HistroyEntry;
    if (bAsUpdate) h.m_ChangeType = CHistoryEntryData::Update;
    size_t nPos = m_urladen.size();
    // The newest staged entry is at the back, so a new entry that is not older than it gets that
    // entry's sequence plus 1. In an empty log it gets 1.
    uint32_t nSequenz = m_urladen.empty() ? 1 : LoadLE32(m_urladen.back().data() + kSequenzOffset) + 1;
    // Each staged entry newer than nTime moves its sequence up by one, and the new entry takes the
    // sequence of the oldest of them. Trace with times 10, 20, 30 and sequences 1, 2, 3, inserting
    // time 15: 30 becomes 4, 20 becomes 3, and the loop stops at 10. The new entry goes in at
    // index 1 with sequence 2. An equal time does not count as newer, so the new entry goes after
    // entries with the same time.
    while (nPos > 0 && LoadLE32(m_urladen[nPos - 1].data() + kTimeOffset) > nTime) {
        uint8_t* p = m_urladen[nPos - 1].data();
        nSequenz = LoadLE32(p + kSequenzOffset);
        StoreLE32(nSequenz + 1, p + kSequenzOffset);
        --nPos;
    }
    h.m_nTime = nTime;
    h.m_Creator = nCreator;
    h.m_nAktSequenz = nSequenz;
    std::vector<uint8_t> entry(kHeader + h.m_nSize);
    h.Store(entry.data());
    if (h.m_nSize) std::memcpy(entry.data() + kHeader, m_AktHistroyEntry.pPayload(), h.m_nSize);
    uint32_t nAdded = static_cast<uint32_t>(entry.size());
    // insert returns an iterator to the new element, and the DocuFile header below is placed right
    // after it.
    auto it = m_urladen.insert(m_urladen.begin() + static_cast<std::ptrdiff_t>(nPos), std::move(entry));
    m_nAnz++;
    // The extra header carries the same time, key, change type, creator and sequence, with no
    // records. It sits on the newer side while staged, so after Flatten reverses the order it
    // comes in front of the IndexData entry.
    if (h.m_ObjectType == CHistoryEntryData::IndexData) {
        const CHistoryEntryData docu{nTime, CHistoryEntryData::DocuFile, h.m_nAccessKey, h.m_ChangeType, nCreator,
                                     nSequenz, 0, 0};
        std::vector<uint8_t> header(kHeader);
        docu.Store(header.data());
        m_urladen.insert(it + 1, std::move(header));
        m_nAnz++;
        nAdded += kHeader;
    }
    // m_nSize has to equal the sum of all staged vector sizes, because Flatten allocates exactly
    // that many bytes.
    m_nSize += nAdded;
    // The pending entry has been placed directly, so there is nothing left to fold.
    m_nAnzNew = 0;
    m_AktHistroyEntry.Close();
    return true;
}

void CHistory::Flatten() {
    if (m_urladen.empty()) return;
    // m_pHistory was freed when staging began, so assigning the new block below loses nothing.
    auto* pBuffer = static_cast<uint8_t*>(std::malloc(m_nSize));
    if (pBuffer == nullptr) return;  // stays staged; every reader flattens again
    uint8_t* p = pBuffer;
    // Walking the vectors in reverse turns the oldest-first staging order back into the buffer's
    // newest-first order.
    for (auto it = m_urladen.rbegin(); it != m_urladen.rend(); ++it) {
        std::memcpy(p, it->data(), it->size());
        p += it->size();
    }
    m_pHistory = pBuffer;
    m_urladen.clear();
}

bool CHistory::SetUserDevice(uint32_t nCreator) {
    Flatten();
    if (m_nAnzNew && m_AktHistroyEntry.m_HistroyEntry.m_Creator == 0)
        m_AktHistroyEntry.m_HistroyEntry.m_Creator = nCreator;
    // The walk starts at the newest entry and writes the creator at header offset 16. It stops at
    // the first entry whose creator is already set, so only the newest run of entries without a
    // creator is filled.
    for (uint32_t nOffset = 0; nOffset < m_nSize;) {
        uint8_t* p = m_pHistory + nOffset;
        if (LoadLE32(p + 16) != 0) break;
        StoreLE32(nCreator, p + 16);
        nOffset += kHeader + LoadLE32(p + 28);
    }
    return true;
}

uint32_t CHistory::GetLastSequenz() {
    Flatten();
    // The newest entry is at offset 0, so its sequence is the latest one.
    return m_nSize ? LoadLE32(m_pHistory + kSequenzOffset) : 1;
}

CHistoryEntry CHistory::EntryAt(uint32_t i) {
    Flatten();
    CHistoryEntry cursor;
    cursor.SetData(m_pHistory);
    // Reaching entry i means walking past all the entries before it, so the cost grows with i.
    for (uint32_t n = 0; n < i; ++n) cursor.FetchNext();
    return cursor;
}

uint32_t CHistory::Signature(char* szBuffer, uint32_t nSize) {
    Flatten();
    uint32_t nTime = 0;
    std::string sCode;
    if (m_nAnz > 0) {
        // The index is counted from the newest, so m_nAnz - 2 is the second-oldest entry. With a
        // single entry, index 0 is the only one.
        const CHistoryEntry entry = EntryAt(m_nAnz >= 2 ? m_nAnz - 2 : 0);
        nTime = entry.m_HistroyEntry.m_nTime;
        const uint32_t k = std::min<uint32_t>(entry.m_HistroyEntry.m_nSize, 20);
        for (uint32_t i = 0; i < k; ++i) {
            const uint8_t b = entry.pPayload()[i];
            // Each of the first 20 or fewer payload bytes becomes two letters. For i = 8 and byte
            // 0x3C, i % 7 is 1 and the low nibble is 12, giving 'a' + 13 = 'n' followed by 'B'.
            sCode += static_cast<char>('a' + i % 7 + (b & 15));
            sCode += static_cast<char>('A' + i % 7);
        }
    }
    if (szBuffer && nSize) FormatC(szBuffer, nSize, "%d%s", static_cast<int32_t>(nTime), sCode.c_str());
    // For an empty log the time is 0, so the text is "0" and the return value is 0xFFFFFFFF.
    return ~nTime;
}

void CHistory::Dump(const char* szTitle, uint32_t n) {
    Flatten();
    if (m_nAnz == 0) {
        Tracer().Write(41, "*** DUMP_HISTORY %s isEmpty", szTitle);
        return;
    }
    Tracer().Write(41, "*** DUMP_HISTORY %s", szTitle);
    std::string sText;
    CHistoryEntry cursor;
    cursor.SetData(m_pHistory);
    for (uint32_t i = 0; i < m_nAnz && i < n; ++i) {
        // The cursor already stands on the newest entry, so it is advanced only from the second
        // row onward.
        if (i) {
            cursor.FetchNext();
            sText += "\n";
        }
        const auto& h = cursor.m_HistroyEntry;
        sText += sFormatC("Seq:%3d %s Cre:%X Obj:%d Chg:%d Key:%3d Txt:", h.m_nAktSequenz,
                          TimeToString(h.m_nTime).c_str(), h.m_Creator, h.m_ObjectType, h.m_ChangeType, h.m_nAccessKey);
        sText += cursor.sTextRows();
    }
    Tracer().WriteString(55, sText.c_str());
}

bool CHistory::Dump(const char* szPath) {
    Flatten();
    if (m_nAnz == 0) return SetLastError(eInvalidData, "*** DUMP_HISTORY %s isEmpty", szPath);
    CEnv* pEnv = m_pEnv ? m_pEnv : CEnv::Default();
    CSerializer out(szPath, false, pEnv);
    if (!out.OpenWrite(0)) return SetLastError(out);
    CHistoryEntry cursor;
    cursor.SetData(m_pHistory);
    std::string sText;
    for (uint32_t i = 0; i < m_nAnz; ++i) {
        if (i) {
            cursor.FetchNext();
            sText += "\n";
        }
        const auto& h = cursor.m_HistroyEntry;
        const std::string sDevice = m_pOwner ? m_pOwner->sHistoryDeviceName(h.m_Creator) : "";
        std::tm tm{};
        // A time of 0, or a time LocalTime cannot convert, is written as NOT VALID in place of the
        // date column. The other tab-separated columns stay the same.
        if (h.m_nTime != 0 && pEnv->LocalTime(h.m_nTime, &tm))
            sText += sFormatC("%d\t%02d.%02d.%04d %02d:%02d:%02d\t%s\t%s\t%s\t%d\t", h.m_nAktSequenz, tm.tm_mday,
                              tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sDevice.c_str(),
                              sObjectTypeName(h.m_ObjectType), sChangeTypeName(h.m_ChangeType), h.m_nAccessKey);
        else
            sText += sFormatC("%d\tNOT VALID\t%s\t%s\t%s\t%d\t", h.m_nAktSequenz, sDevice.c_str(),
                              sObjectTypeName(h.m_ObjectType), sChangeTypeName(h.m_ChangeType), h.m_nAccessKey);
        sText += cursor.sTextRows();
    }
    // The comma operator records the serializer's error first and then returns what Abort returns.
    if (!out.Write(sText.data(), static_cast<uint32_t>(sText.size()))) return SetLastError(out), out.Abort();
    return out.Close() || SetLastError(out);
}

bool CHistory::GoBackToSequenz(uint32_t nSequenz) {
    Flatten();
    m_aHistoryEntries.clear();
    if (m_nAnz == 0)
        return nSequenz == 0 || SetLastErrorDetails(eInvalidState, "GoBackToSequenz History ist leer", "nSequenz %d ", nSequenz);
    CHistoryEntry cursor;
    cursor.SetData(m_pHistory);
    for (uint32_t i = 0; i < m_nAnz; ++i) {
        if (i) cursor.FetchNext();
        const auto& h = cursor.m_HistroyEntry;
        // Entries are collected from the newest backward, and the walk stops at the first sequence
        // below nSequenz. With sequences 9, 8, 7, 6 and nSequenz 8, the entries 9 and 8 are
        // collected and the call returns at 7. With nSequenz 3, all four are collected and the
        // call ends in the error below.
        if (nSequenz != 0 && h.m_nAktSequenz < nSequenz) return true;
        Tracer().Write(41, "AktHistroyEntry %d %s Createor:%X, ObjTyp:%d Key:%d Change:%d", h.m_nAktSequenz,
                       TimeToString(h.m_nTime).c_str(), h.m_Creator, h.m_ObjectType, h.m_nAccessKey, h.m_ChangeType);
        m_aHistoryEntries.push_back(cursor);
    }
    return nSequenz == 0 || SetLastErrorDetails(eInvalidState, "GoBackToSequenz Sequenz nicht gefunden",
                                                "Sequenz:%d . Entrys:%d", nSequenz, m_nAnz);
}

// The listing of the change history for a host, newest entry first.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/foundation/TextUtils.h"
#include "core/store/History.h"

namespace {

// A filter of -1 lists every entry except User and Device ones. A filter of 0 lists all. Any other
// value lists only DocuFile and IndexData entries whose key equals it, so filter 12 skips an
// Adressstamm entry of key 12.
bool IsListed(const CHistoryEntryData& h, int32_t nKeyFilter) {
    if (nKeyFilter == -1) return h.m_ObjectType != CHistoryEntryData::User && h.m_ObjectType != CHistoryEntryData::Device;
    if (nKeyFilter == 0) return true;
    return (h.m_ObjectType == CHistoryEntryData::DocuFile || h.m_ObjectType == CHistoryEntryData::IndexData) &&
           h.m_nAccessKey == static_cast<uint32_t>(nKeyFilter);
}

}  // namespace

// Returns the count of all entries, listed or not. A FoldPending failure is recorded as the last
// error, but the listing is still set up. The buffer pointer and size are kept so FetchNext can
// tell whether the log was replaced.
uint32_t CHistory::OpenFetch(int32_t nKeyFilter, uint32_t nSecond) {
    // The entry of the last change is listed too: it is complete once its change has returned.
    CStoreLockGuard lock(*m_pLock, "OpenFetch");
    if (!FoldPending()) SetLastError(eFailed, "OpenFetch m_AktHistroyEntry.Append");
    Flatten();
    m_nFetchCount = 0;
    m_nFetchKeyFilter = nKeyFilter;
    m_nFetchSecond = nSecond;
    m_pFetchBuffer = m_pHistory;
    m_nFetchBufferSize = m_nSize;
    m_nFetchOffset = 0;
    return m_nAnz;
}

char* CHistory::FetchNext(ReturnHistoryRow* pRow) {
    if (pRow == nullptr) return SetLastError(eNullPointer, "CHistory::FetchNext ohne Zeile"), nullptr;
    *pRow = ReturnHistoryRow{};
    Flatten();
    while (m_nFetchCount < m_nAnz) {
        CHistoryEntry entry;
        // Fast path: the saved offset is used only while the log buffer and its size are the ones
        // the listing started on.
        if (m_pFetchBuffer == m_pHistory && m_nFetchBufferSize == m_nSize && m_nFetchOffset < m_nSize) {
            entry.SetData(m_pHistory + m_nFetchOffset);
        } else {
            // The log changed since the listing began: find the place again by its number.
            entry = EntryAt(m_nFetchCount);
            m_pFetchBuffer = m_pHistory;
            m_nFetchBufferSize = m_nSize;
        }
        // The offset is set just past the entry read, and m_nFetchCount is its index, so either
        // path resumes at the next entry. Entries the filter rejects advance both too.
        m_nFetchOffset = static_cast<uint32_t>(entry.pAdressInHistory() - m_pHistory) + entry.nDataSize();
        ++m_nFetchCount;
        const CHistoryEntryData& h = entry.m_HistroyEntry;
        if (!IsListed(h, m_nFetchKeyFilter)) continue;
        pRow->Time = h.m_nTime;
        pRow->ObjectType = static_cast<uint16_t>(h.m_ObjectType);
        pRow->ChangeType = static_cast<uint16_t>(h.m_ChangeType);
        pRow->Sequenz = h.m_nAktSequenz;
        pRow->AccessKey = h.m_nAccessKey;
        const std::string sUser = m_pOwner ? m_pOwner->sHistoryUserName(h.m_Creator) : "";
        const std::string sCreator = sUser + (m_pOwner ? m_pOwner->sHistoryDeviceName(h.m_Creator) : "");
        pRow->nUserLen = static_cast<uint16_t>(strlenUTF8(sUser.c_str()));
        // The device part's length is the creator text's character count minus the user's: user
        // Ann and device PC1 give AnnPC1, so 6 - 3 = 3.
        pRow->nDeviceLen = static_cast<uint16_t>(strlenUTF8(sCreator.c_str()) - pRow->nUserLen);
        const std::string sText = sCreator + entry.sTextRows();
        // The row text is the creator text followed by the entry's readable rows, copied with its
        // NUL into the block that is returned.
        auto* pText = static_cast<char*>(ExternDataAlloc(sText.size() + 1));
        if (pText == nullptr) return SetLastError(eOutOfMemory, "CHistory::FetchNext Alloc failed"), nullptr;
        std::memcpy(pText, sText.c_str(), sText.size() + 1);
        return pText;
    }
    return nullptr;
}

// Builds MainDB.dat images by hand from the documented layout, for the main database tests and
// the fuzz seeds: blocks are appended in file order, then wrapped in a plain container.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/store/tests/StoreTestSupport.h"

namespace store_test {

class CMainDBImage {
public:
    explicit CMainDBImage(uint32_t nVersion) : m_nVersion(nVersion) {}

    // Header with the given strings (sizes count the NUL; an empty optional is size 0).
    CMainDBImage& Header(uint32_t nSaveTime, uint32_t nSequenz, const std::string& sDevice, const std::string& sUser,
                         uint32_t nSequenzUpdateCloud = 0) {
        for (uint32_t w : {m_nVersion, 0u, nSaveTime, nSequenz, static_cast<uint32_t>(sDevice.size() + 1),
                           static_cast<uint32_t>(sUser.size() + 1), 2u, 4u, 2u, 500u, nSequenzUpdateCloud})
            PutU32(m_b, w);
        PutText(m_b, sDevice, true);
        PutText(m_b, sUser, true);
        PutText(m_b, "fid", true);
        PutText(m_b, "r", true);
        return *this;
    }
    CMainDBImage& U32(uint32_t n) { PutU32(m_b, n); return *this; }
    CMainDBImage& Raw(const Bytes& bytes) { m_b.insert(m_b.end(), bytes.begin(), bytes.end()); return *this; }
    CMainDBImage& Text(const std::string& s) { PutText(m_b, s); return *this; }
    // A history entry: header and a one-text-column payload (Add).
    static Bytes HistoryEntry(uint32_t nTime, uint32_t nObjectType, uint32_t nKey, uint32_t nCreator, uint32_t nSequenz,
                              const std::string& sText) {
        Bytes b;
        for (uint32_t w : {nTime, nObjectType, nKey, 0u, nCreator, nSequenz, 1u,
                           static_cast<uint32_t>(6 + sText.size() + 1)})
            PutU32(b, w);
        b.push_back(2);
        b.push_back(1);
        PutU16(b, static_cast<uint16_t>(sText.size() + 1));
        PutU16(b, 0);
        PutText(b, sText, true);
        return b;
    }
    // A 56-byte row.
    CMainDBImage& Row(uint32_t nCreator, uint32_t nKey, uint32_t nCreated, uint32_t nDate, uint32_t nType,
                      uint32_t nSubject, uint16_t nPages, int64_t nAmount, uint32_t nTagValues = 0) {
        for (uint32_t w : {nCreator, nKey, nCreated, 0u, 0u}) PutU32(m_b, w);
        PutU16(m_b, 0);
        PutU16(m_b, nPages);
        for (uint32_t w : {nDate, nType, nSubject, 0u, nTagValues, 1u}) PutU32(m_b, w);
        PutU32(m_b, static_cast<uint32_t>(nAmount));
        PutU32(m_b, static_cast<uint32_t>(static_cast<uint64_t>(nAmount) >> 32));
        return *this;
    }
    // A text list of used entries, each with one key.
    CMainDBImage& List(const std::vector<std::pair<std::string, uint32_t>>& entries) {
        PutU32(m_b, static_cast<uint32_t>(entries.size()));
        for (const auto& [sText, nKey] : entries) {
            PutU32(m_b, static_cast<uint32_t>(sText.size()));
            PutText(m_b, sText);
            PutU32(m_b, nKey ? 1 : 0);
            if (nKey) PutU32(m_b, nKey);
        }
        return *this;
    }
    // A user or device list with ids 1..n, created 100 + id, last seen nLastSeen.
    CMainDBImage& UserList(const std::vector<std::string>& names, uint32_t nLastSeen) {
        PutU32(m_b, static_cast<uint32_t>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            PutU16(m_b, static_cast<uint16_t>(i + 1));
            PutU16(m_b, 0);
            for (uint32_t w : {static_cast<uint32_t>(100 + i + 1), 0u, 0u, nLastSeen,
                               static_cast<uint32_t>(names[i].size()), 0u, 0u, 0u})
                PutU32(m_b, w);
        }
        for (const auto& s : names) PutText(m_b, s);
        return *this;
    }
    // An address block with one row (Name1 = index 1 of the Name list).
    CMainDBImage& Addresses() {
        const bool bOld = m_nVersion <= 10003;
        PutU32(m_b, 1);
        Bytes row(bOld ? 52 : 72, 0);
        row[0] = 1;
        row[4] = 3;
        row[8] = 1;
        row[20] = 'D', row[21] = 'E', row[22] = 'U';
        row[36] = 50;  // created
        row[40] = 1, row[42] = 1;  // creator 0x00010001
        Raw(row);
        List({{"Anna", 1}});
        for (int i = 0; i < (bOld ? 3 : 8); ++i) List({});
        return *this;
    }
    CMainDBImage& Signature(int n) { return Text(n == 1 ? "Signature1" : "Signature2"); }

    const Bytes& Content() const { return m_b; }
    // The content as a plain container of type 0 (magic, type, one plain chunk).
    Bytes File() const {
        Bytes f = {0x00, 'V', 'e', 'L', 'u', 0xFF};
        PutU32(f, 0);
        PutU16(f, static_cast<uint16_t>(-100));
        PutU32(f, static_cast<uint32_t>(m_b.size()));
        f.insert(f.end(), m_b.begin(), m_b.end());
        return f;
    }

private:
    uint32_t m_nVersion;
    Bytes m_b;
};

}  // namespace store_test

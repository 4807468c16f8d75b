/*
 * Writes and reads the database header record. Save stamps the save time and sequence and packs
 * eleven 32-bit fields little-endian into the 44-byte record. It then writes each present string
 * with its NUL. Load reads the record back and then the device, user, file-id and revision strings
 * in that order, each sized by its field and checked for length and terminator.
 */
#include "core/store/DBHeader.h"

#include <cstring>

#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/store/ByteOrder.h"

namespace {

// An absent string is stored as 0, "" as 1 and "ab" as 3, so an empty string stays distinct from a
// missing one.
uint32_t nStoredSize(const std::optional<std::string>& s) {
    return s ? static_cast<uint32_t>(s->size() + 1) : 0;
}

// The text must end in its only NUL: "ab\0" is accepted, while "a\0b\0" and "ab" are rejected.
bool ReadString(CSerializer& serializer, int32_t nSize, std::optional<std::string>& s, const char* szFailure) {
    s.reset();
    if (nSize == 0) return true;
    if (nSize < 0 || static_cast<uint64_t>(nSize) > serializer.nBytesLeft())
        return serializer.SetLastError(eInvalidData, "CDBHeader::Load Len %d ungueltig", nSize);
    std::string sValue(static_cast<size_t>(nSize), '\0');
    if (!serializer.Read(sValue.data(), sValue.size())) {
        Tracer().Write(1, "%s", szFailure);
        return false;
    }
    if (sValue.back() != '\0' || std::strlen(sValue.c_str()) + 1 != sValue.size())
        return serializer.SetLastError(eInvalidData, "CDBHeader::Load Text ohne Ende, Len %d", nSize);
    sValue.pop_back();
    s = std::move(sValue);
    return true;
}

}  // namespace

void CDBHeader::Create() {
    m_nVersion = kCreatedVersion;
    m_nReserved = 0;
    m_nLastUpdate = kNeverSaved;
    m_nAktSequenz = 0;
    m_nCloudProvider = 0;
    m_nLastUpdateCloud = 0;
    m_nSequenzUpdateCloud = 0;
    m_sCloudFileId = std::string();
    m_sCloudRevision = std::string();
}

bool CDBHeader::Save(CSerializer& serializer, const char* szDevice, const char* szUser, uint32_t nVersion,
                     uint32_t nNow) {
    m_nLastUpdate = nNow;
    // The first save after Create, or after the default value, is numbered 1; every later save
    // adds 1.
    m_nAktSequenz = m_nAktSequenz == kNeverSaved ? 1 : m_nAktSequenz + 1;
    // When nothing changed here, the loaded device and user are kept and written back.
    if (m_bChanged) {
        m_sGeraet = szDevice ? std::optional<std::string>(szDevice) : std::nullopt;
        m_sUser = szUser ? std::optional<std::string>(szUser) : std::nullopt;
    }
    m_nVersion = nVersion;
    uint8_t record[kRecordSize];
    const uint32_t fields[11] = {m_nVersion,           m_nReserved,           m_nLastUpdate,     m_nAktSequenz,
                                 nStoredSize(m_sGeraet), nStoredSize(m_sUser), m_nCloudProvider,
                                 nStoredSize(m_sCloudFileId), nStoredSize(m_sCloudRevision), m_nLastUpdateCloud,
                                 m_nSequenzUpdateCloud};
    // Eleven fields of four bytes each fill exactly kRecordSize (44).
    for (int i = 0; i < 11; ++i) StoreLE32(fields[i], record + 4 * i);
    if (!serializer.Write(record, kRecordSize)) return false;
    for (const auto* s : {&m_sGeraet, &m_sUser, &m_sCloudFileId, &m_sCloudRevision})
        if (*s && !serializer.Write((*s)->c_str(), static_cast<uint32_t>((*s)->size() + 1))) return false;
    return true;
}

bool CDBHeader::Load(CSerializer& serializer) {
    uint8_t record[kRecordSize];
    if (!serializer.Read(record, kRecordSize)) {
        Tracer().Write(1, "CDBHeader::Load Read _DBHeader failed");
        return false;
    }
    auto field = [&record](int i) { return LoadLE32(record + 4 * i); };
    m_nVersion = field(0);
    m_nReserved = field(1);
    m_nLastUpdate = field(2);
    m_nAktSequenz = field(3);
    m_nCloudProvider = field(6);
    m_nLastUpdateCloud = field(9);
    m_nSequenzUpdateCloud = field(10);
    m_bChanged = false;
    // Strings are read in stored order, and a failure stops the chain, so later strings keep their
    // previous values.
    return ReadString(serializer, static_cast<int32_t>(field(4)), m_sGeraet, "CDBHeader::Load Read Geraet failed") &&
           ReadString(serializer, static_cast<int32_t>(field(5)), m_sUser, "CDBHeader::Load Read User failed") &&
           ReadString(serializer, static_cast<int32_t>(field(7)), m_sCloudFileId,
                      "CDBHeader::Load Read Cloud FileId failed") &&
           ReadString(serializer, static_cast<int32_t>(field(8)), m_sCloudRevision,
                      "CDBHeader::Load Read Cloud Revision failed");
}

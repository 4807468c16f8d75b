// CDBHeader: the 44-byte record and four strings that open the main database, the full-text
// index and the notification store: format version, save time and count, the last changer's
// device and user, and the state of the last cloud upload. Not thread-safe: its owner's lock.
//
// Record (little-endian): u32 version, u32 reserved, u32 save time, u32 sequence, i32 device
// size, i32 user size, u32 cloud provider, i32 file-id size, i32 revision size, u32 last cloud
// update, u32 sequence at cloud update; then the device, user, file-id and revision strings,
// each with its NUL and only when its size is not 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CSerializer;

class CDBHeader {
public:
    static constexpr uint32_t kRecordSize = 44;
    static constexpr uint32_t kNeverSaved = 0xFFFFFFFF;
    static constexpr uint32_t kCreatedVersion = 10000;

    // Sets version 10000, sequence 0, save time "never" and empty cloud file id and revision;
    // device, user and the changed flag stay.
    void Create();
    // Stamps save time and sequence (and, while changed, device and user) and writes record and
    // strings. nNow is the save time. False when the serializer fails.
    bool Save(CSerializer& serializer, const char* szDevice, const char* szUser, uint32_t nVersion, uint32_t nNow);
    // Reads record and strings. A negative size, one beyond the bytes left or a string without
    // its NUL is error 7; a short read is traced at level 1. Clears the changed flag.
    bool Load(CSerializer& serializer);

    uint32_t m_nVersion = kCreatedVersion;
    uint32_t m_nReserved = 0;
    uint32_t m_nLastUpdate = kNeverSaved;
    uint32_t m_nAktSequenz = kNeverSaved;
    uint32_t m_nCloudProvider = 0;
    uint32_t m_nLastUpdateCloud = 0;
    uint32_t m_nSequenzUpdateCloud = 0;
    // Absent strings are stored with size 0; a present one with its length + 1.
    std::optional<std::string> m_sGeraet;
    std::optional<std::string> m_sUser;
    std::optional<std::string> m_sCloudFileId;
    std::optional<std::string> m_sCloudRevision;
    bool m_bChanged = false;  // not stored: this installation changed the content
};

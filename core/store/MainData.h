// CMainData: the 56-byte row of one stored document in the main database, stored as is
// (little-endian) in key order; row k has key k, a deleted row keeps its place with key 0.
#pragma once

#include <cstdint>

#include "core/store/ByteOrder.h"

struct CMainData {
    static constexpr uint32_t kSize = 56;
    static constexpr int64_t kDeletedAmount = INT64_MIN;

    uint32_t Creator = 0;      // user id << 16 | device id
    uint32_t AccessKey = 0;    // 0: deleted
    uint32_t Created = 0;
    uint32_t ChangedBy = 0;
    uint32_t ChangeTime = 0;
    uint16_t Revision = 0;
    uint16_t Pages = 0;
    uint32_t Date = 0;         // YYYYMMDD
    uint32_t DokuTyp = 0;      // 1-based document type
    uint32_t Bezeichnung = 0;  // 1-based subject, 0 none
    uint32_t Partner = 0;      // address key, 0 none
    uint32_t TagValues = 0;    // 1-based tag combination, 0 none
    uint32_t Flags = 0;
    int64_t Betrag = 0;        // cents

    // Owner of the stored file name: the last changer once a revision exists.
    uint32_t nOwner() const { return Revision != 0 ? ChangedBy : Creator; }

    void Store(uint8_t* p) const {
        const uint32_t head[5] = {Creator, AccessKey, Created, ChangedBy, ChangeTime};
        for (int i = 0; i < 5; ++i) StoreLE32(head[i], p + 4 * i);
        StoreLE16(Revision, p + 20);
        StoreLE16(Pages, p + 22);
        const uint32_t tail[6] = {Date, DokuTyp, Bezeichnung, Partner, TagValues, Flags};
        for (int i = 0; i < 6; ++i) StoreLE32(tail[i], p + 24 + 4 * i);
        StoreLE64(static_cast<uint64_t>(Betrag), p + 48);
    }
    void Load(const uint8_t* p) {
        Creator = LoadLE32(p);
        AccessKey = LoadLE32(p + 4);
        Created = LoadLE32(p + 8);
        ChangedBy = LoadLE32(p + 12);
        ChangeTime = LoadLE32(p + 16);
        Revision = LoadLE16(p + 20);
        Pages = LoadLE16(p + 22);
        Date = LoadLE32(p + 24);
        DokuTyp = LoadLE32(p + 28);
        Bezeichnung = LoadLE32(p + 32);
        Partner = LoadLE32(p + 36);
        TagValues = LoadLE32(p + 40);
        Flags = LoadLE32(p + 44);
        Betrag = static_cast<int64_t>(LoadLE64(p + 48));
    }
};

// ReturnDataRow: one document row as the host receives it from a fetch (56 bytes, the host's
// memory layout). The texts travel in a separate block; the lengths here count characters as
// CReturnTextGenerator::AddTextSize counts them. Also filled by the document analysis.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReturnDataRow {
    static constexpr uint32_t kNoRow = 0xFFFFFFFF;  // AccessKey when there is no further row

    uint32_t AccessKey;
    uint32_t Created;
    uint32_t AccessKeyPartner;
    uint32_t Date;             // YYYYMMDD
    uint16_t DokuTyp;
    uint8_t reserved1[6];      // never written by the store: zeroed
    int64_t Betrag;            // cents
    uint32_t Flags;
    uint16_t nLenBezeichnung;
    uint16_t nLenPartnerName;
    uint16_t nLenPartnerOrt;
    uint16_t nLenTags;
    uint32_t ChangeTime;
    uint16_t Revision;
    uint8_t reserved2[6];      // never written by the store: zeroed
};

static_assert(sizeof(ReturnDataRow) == 56);
static_assert(offsetof(ReturnDataRow, DokuTyp) == 16 && offsetof(ReturnDataRow, Betrag) == 24);
static_assert(offsetof(ReturnDataRow, Flags) == 32 && offsetof(ReturnDataRow, nLenTags) == 42);
static_assert(offsetof(ReturnDataRow, ChangeTime) == 44 && offsetof(ReturnDataRow, Revision) == 48);

// The main database file of a well-used store, for the benchmarks that load or start on one:
// 10,000 documents (10,000 subjects), 50 tags, 2,000 addresses and, from version 10005 on, a
// history of nHistory entries.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/store/tests/MainDBImage.h"

namespace bench {

constexpr uint32_t kWellUsedRows = 10000;
constexpr uint32_t kWellUsedTags = 50;
constexpr uint32_t kWellUsedAddresses = 2000;

// sDevice is the device that saved the file, the last of devices.
inline store_test::Bytes WellUsedMainDB(uint32_t nVersion, uint32_t nHistory, const std::string& sUser,
                                        const std::vector<std::string>& devices) {
    using store_test::Bytes;
    using store_test::CMainDBImage;
    // The calls write the file in its layout order: header, row count, history block (from version
    // 10005 only), rows, subject and tag lists, signature 1, tag table, user and device lists,
    // address rows, address lists, signature 2 and the type list; reordering them changes the
    // file.
    CMainDBImage image(nVersion);
    // devices must not be empty, since its last entry is read unchecked.
    image.Header(1000, nHistory + 1, devices.back(), sUser).U32(kWellUsedRows);
    if (nVersion >= 10005) {
        Bytes entries;
        // History is written newest first, from entry nHistory down to 1; with nHistory 0 the loop
        // never runs and an empty block is written. Entry i refers to row i % 10000 + 1, so entry
        // 10000 refers to row 1.
        for (uint32_t i = nHistory; i >= 1; --i) {
            const Bytes e = CMainDBImage::HistoryEntry(1000 + i, 1, i % kWellUsedRows + 1, 0x10001, i, "Rechnung " + std::to_string(i));
            entries.insert(entries.end(), e.begin(), e.end());
        }
        image.U32(0).U32(nHistory).U32(static_cast<uint32_t>(entries.size())).Raw(entries);
    }
    // Row k gets tag k % 50 + 1, so each of the 50 tags is used by 200 rows, and the value k % 8 +
    // 1 cycles through 1 to 8.
    for (uint32_t k = 1; k <= kWellUsedRows; ++k) image.Row(0x10001, k, 100 + k, 20260101, k % 8 + 1, k, 2, k * 100, k % kWellUsedTags + 1);
    std::vector<std::pair<std::string, uint32_t>> subjects, tags;
    for (uint32_t k = 1; k <= kWellUsedRows; ++k) subjects.emplace_back("Rechnung Nummer " + std::to_string(k), k);
    for (uint32_t t = 1; t <= kWellUsedTags; ++t) tags.emplace_back("Schlagwort " + std::to_string(t), t);
    image.List(subjects).List(tags).Signature(1);
    image.U32(kWellUsedTags);
    for (uint32_t t = 1; t <= kWellUsedTags; ++t) image.U32(1).U32(t).U32(1).U32(t);
    image.UserList({sUser}, 0).UserList(devices, 0).U32(0);
    image.U32(kWellUsedAddresses);
    for (uint32_t a = 1; a <= kWellUsedAddresses; ++a) {
        // Each address row is 72 zero bytes with the number a written little-endian at offsets 0,
        // 8, 24, 28 and 32; the four lists below carry the same number a as their id.
        Bytes row(72, 0);
        for (int i = 0; i < 4; ++i) row[i] = static_cast<uint8_t>(a >> (8 * i));
        for (uint32_t f : {8u, 24u, 28u, 32u})
            for (int i = 0; i < 4; ++i) row[f + i] = static_cast<uint8_t>(a >> (8 * i));
        image.Raw(row);
    }
    std::vector<std::pair<std::string, uint32_t>> names, plz, orte, strassen;
    for (uint32_t a = 1; a <= kWellUsedAddresses; ++a) {
        names.emplace_back("Firma " + std::to_string(a), a);
        plz.emplace_back(std::to_string(10000 + a), a);
        orte.emplace_back("Ort " + std::to_string(a), a);
        strassen.emplace_back("Strasse " + std::to_string(a), a);
    }
    image.List(names).List(plz).List(orte).List(strassen);
    // Five empty lists follow the street list before signature 2.
    for (int i = 0; i < 5; ++i) image.List({});
    image.Signature(2);
    image.List({{"Brief", 1}, {"Lohn", 2}, {"Bank", 3}, {"Lieferschein", 4}, {"Rechnung", 5}, {"Vertrag", 6},
                {"Urkunde", 7}, {"Sonstiges", 8}});
    return image.File();
}

}  // namespace bench

// CAdressStamm: the address master data of the main database: one 72-byte row per partner
// (kept byte for byte as stored) and nine text lists the rows point into. This part holds the
// block I/O and the history initial load; the row operations build on it.
//
// Block: u32 row count; the rows (72 bytes; 52 bytes up to database version 10003, the missing
// fields read as 0); the Name, PLZ, Ort and Strasse lists; from version 10004 on also the Email,
// Telefon, KundenNr, Bankverbindung and Website lists. Always written in the current form.
// No lock of its own: the main database's lock guards it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/store/ByteOrder.h"
#include "core/store/TextList.h"

class CHistory;
class CSerializer;

struct CAdressStammData {
    static constexpr uint32_t kSize = 72;
    static constexpr uint32_t kOldSize = 52;  // rows of database versions up to 10003
    enum Field : uint32_t {
        eKey = 0, eType = 4, eName1 = 8, eName2 = 12, eName3 = 16, eLand = 20, ePLZ = 24, eOrt = 28,
        eStrasse = 32, eCreated = 36, eCreator = 40, eChanged = 44, eChangedBy = 48, eEmail = 52,
        eTelefon = 56, eKundenNr = 60, eBankverbindung = 64, eWebsite = 68,
    };
    std::array<uint8_t, kSize> bytes{};

    uint32_t Get(Field f) const { return LoadLE32(bytes.data() + f); }
    uint16_t nType() const { return LoadLE16(bytes.data() + eType); }
};

class CAdressStamm : public CErrorHandler {
public:
    enum List : uint32_t { eName, ePLZ, eOrt, eStrasse, eEmail, eTelefon, eKundenNr, eBankverbindung, eWebsite, eLists };

    CAdressStamm();

    uint32_t nRows() const { return static_cast<uint32_t>(m_rows.size()); }
    const CAdressStammData& Row(uint32_t i) const { return m_rows[i]; }
    CTextList& TextList(List list) { return m_lists[list]; }
    // Error states of the lists (index errors go to the database's error state).
    void SetErrorState(CErrorHandler* pErrors);

    // One Add entry per row (and an Update entry for a changed row), inserted by time.
    bool HistoryUrladen(CHistory& history);

    void Free();
    bool Save(CSerializer& serializer);
    // Expects an empty block; nVersion is the database version the block was written with.
    bool Load(CSerializer& serializer, uint32_t nVersion);

private:
    uint32_t m_nLastKey = 0;
    std::vector<CAdressStammData> m_rows;
    CTextList m_lists[eLists];
};

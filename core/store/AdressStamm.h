// CAdressStamm: the address master data of the main database: one 72-byte row per partner
// (kept byte for byte as stored) and nine text lists the rows point into. The key of a row is its
// position + 1; a deleted row stays as 72 zero bytes, so keys are never reused. Key 0 is the
// user's own address (My.dat, see XMLAdresse.h). Every change opens a history entry.
//
// Block: u32 row count; the rows (72 bytes; 52 bytes up to database version 10003, the missing
// fields read as 0); the Name, PLZ, Ort and Strasse lists; from version 10004 on also the Email,
// Telefon, KundenNr, Bankverbindung and Website lists. Always written in the current form.
// No lock of its own: every caller holds the main database's lock (the host through the
// database's address operations, the analysis and the auto-fill job through theirs).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/IntArray.h"
#include "core/store/AdressRecords.h"
#include "core/store/ByteOrder.h"
#include "core/store/TextList.h"

class CEnv;
class CHistory;
class CHistoryEntry;
class CReturnTextGenerator;
class CSerializer;
class CTextMatcher;
class CXMLAdresse;

// What the address master needs of its database.
class CAdressStammOwner {
public:
    virtual ~CAdressStammOwner() = default;
    virtual CHistory& AdressHistory() = 0;
    // Creator value of changes (user id << 16 | device id) and the time of now.
    virtual uint32_t nAdressCreator() = 0;
    virtual uint32_t nAdressNow() = 0;
    // Most rows a criteria search returns.
    virtual uint32_t nAdressSearchLimit() = 0;
    // Live documents whose partner is the address.
    virtual uint32_t CountRowsAdresse(uint32_t nKey) = 0;
    // Saves the whole database.
    virtual bool SaveAdressStamm() = 0;
    // Where the own address file lives.
    virtual std::string sAdressDataFolder() = 0;
    virtual CEnv* pAdressEnv() = 0;
};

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
    void Set(Field f, uint32_t n) { StoreLE32(n, bytes.data() + f); }
    uint16_t nType() const { return LoadLE16(bytes.data() + eType); }
    void SetType(uint16_t n) { StoreLE16(n, bytes.data() + eType); }
    // The country code: at most 3 bytes, the fourth always NUL.
    std::string sLand() const;
};

class CAdressStamm : public CErrorHandler {
public:
    enum List : uint32_t { eName, ePLZ, eOrt, eStrasse, eEmail, eTelefon, eKundenNr, eBankverbindung, eWebsite, eLists };

    // The twelve texts in the order of ReturnAdressRow and CXMLAdresse::Text.
    static constexpr uint32_t kTexts = 12;
    using Texte = const char* const[kTexts];

    CAdressStamm();
    void SetOwner(CAdressStammOwner* pOwner) { m_pOwner = pOwner; }

    // --- Host operations ---
    // The new key, or 0: error 7 for a Land of more than 3 bytes or no Name1 and Name2; a row
    // whose history entry or save fails is taken back whole (row, list keys, history entry, key).
    uint32_t AddRow(uint16_t nType, Texte aszTexte);
    // Key 0 writes the own address. Checks everything first (error 7 for a key past the rows, a
    // deleted row, a Land of more than 3 bytes or no name left) and changes nothing on refusal;
    // error 9 and no history entry when nothing differs. Saves after a change.
    bool Update(uint32_t nKey, uint16_t nType, Texte aszTexte);
    // Error 7 for a bad key, 23 while documents name the address.
    bool Delete(uint32_t nKey, bool bSave);
    // Key 0: the own address. The texts as one block (malloc; the caller frees), or null with the
    // row's key -1 and error 7 past the rows. A deleted row comes back as key 0 and empty texts.
    char* Get(uint32_t nKey, ReturnAdressRow* pRow);
    // Rows by creation range, type and texts (empty criteria are not used); the hit count,
    // negative when cut at the search limit. Then FetchNext until key -1.
    int Search(uint32_t nFrom, uint32_t nTo, uint16_t nType, const char* szName, const char* szPLZ, const char* szOrt,
               const char* szStrasse, const char* szKundenNr);
    char* FetchNext(ReturnAdressRow* pRow);
    // Type-ahead on partner names (then towns); the hit count. Then FetchNextAutoFill until key
    // -1: "<Name1> <Name2><PLZ> <Ort>" with the length of the name part.
    int Autofill(const char* szText);
    char* FetchNextAutoFill(ReturnAdressAutoFillRow* pRow);

    // --- For the other parts of the store and the analysis ---
    // A row copied into an address record; false for key 0 or past the rows.
    bool Get(uint32_t nKey, CXMLAdresse& adresse);
    // The row as the object "Adresse" (size pass: bSizePass, the lengths go to the row); key -1
    // in the row writes nothing; error 7 for another key outside the rows.
    bool GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass);
    // The partner texts of a document row: "Name1 Name2" and "PLZ Ort". Key 0: both empty. Error 7
    // and false past the rows; error 7 and true for a deleted row.
    bool GetPartnerTexte(uint32_t nPartnerKey, std::string& sName, std::string& sPlace);
    // One line "Name1 Name2 Name3, Strasse, PLZ Ort"; key 0 leaves the text alone.
    bool GetTexte(uint32_t nKey, std::string& sText);
    // The one row with the record's e-mail, else 0.
    uint32_t Find(const CXMLAdresse& adresse);
    // The row of a record: by an IBAN of its bank connection, else by phone; -1 when none.
    int32_t SearchAdresse(const CXMLAdresse& adresse);
    // The row of a recognised address (name with postcode or town, else street with postcode or
    // town and a name score of at least 90); -1 when none. Sets nAdressKey and nLevel on a hit.
    int32_t SearchAdresse(SAdressMatch& found);
    // Offers names (filter 8) and towns (filter 16) to the auto-fill matcher.
    bool SearchAutoFillTextMatcher(CTextMatcher& matcher, const char* szUpper);

    uint32_t nRows() const { return static_cast<uint32_t>(m_rows.size()); }
    const CAdressStammData& Row(uint32_t i) const { return m_rows[i]; }
    CTextList& TextList(List list) { return m_lists[list]; }
    // Error states of the lists (index errors go to the database's error state).
    void SetErrorState(CErrorHandler* pErrors);

    // Replays an address entry of another device's history: Add appends a row under the next key
    // (written into the entry), Update and Remove act on the key fnNewKey maps the entry's key to
    // (written back too). Error 7 for a key that names no row or an unknown column.
    bool WriteHistoryToDB(CHistoryEntry& entry, const std::function<uint32_t(uint32_t)>& fnNewKey);
    // One Add entry per row (and an Update entry for a changed row), inserted by time.
    bool HistoryUrladen(CHistory& history);

    void Free();
    bool Save(CSerializer& serializer);
    // Expects an empty block; nVersion is the database version the block was written with.
    bool Load(CSerializer& serializer, uint32_t nVersion);

private:
    // The row of a live key, or null.
    const CAdressStammData* LiveRow(uint32_t nKey) const;
    std::string sText(const CAdressStammData& row, uint32_t nText) const;
    // Puts a row's texts (all empty for null) into the generator and their lengths into pRow.
    char* RowTexte(const CAdressStammData* pRow, ReturnAdressRow* pOut);
    void ResetSearch();

    CAdressStammOwner* m_pOwner = nullptr;
    CIntArray m_result;
    uint32_t m_nFetchPos = 0;
    bool m_bSearchActive = false;
    uint32_t m_nLastKey = 0;
    std::vector<CAdressStammData> m_rows;
    CTextList m_lists[eLists];
};

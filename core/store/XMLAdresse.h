// CXMLAdresse: one address held as texts, written as and read from flat XML elements. The user's
// own address lives in "<data folder>/My.dat" (the address master's key 0); the master copies a
// row into one for the analysis and the PDF writer; the analysis asks the own address whether a
// recognised address or IBAN is the user's own.
//
// My.dat: plain text, no root element, one line "<Name>value</Name>\r\n" per element in the order
// Type, Name1, Name2, Name3, Land, PLZ, Ort, Strasse, Email, Telefon, KundenNr, Bankverbindung,
// Website. Values are written with the five XML entities (&amp; &lt; &gt; &quot; &apos;) and
// decoded on read, so a '<' or '&' in a name never breaks the file or plants another element;
// files written without escapes read as before.
#pragma once

#include <cstdint>
#include <string>

#include "core/pdf/XMLSerializer.h"
#include "core/store/AdressRecords.h"

class CReturnTextGenerator;

class CXMLAdresse : public CXMLSerializer {
public:
    enum Text : uint32_t { eName1, eName2, eName3, eLand, ePLZ, eOrt, eStrasse, eEmail, eTelefon, eKundenNr,
                           eBankverbindung, eWebsite, eTexts };

    // szDataFolder null: the device configuration's data folder. An empty folder leaves the path
    // empty (no file). pEnv null: the real environment.
    explicit CXMLAdresse(const char* szDataFolder = nullptr, CEnv* pEnv = nullptr);

    uint16_t nType = 0;
    uint32_t nCreated = 0;  // set when a master row is copied in
    std::string sText[eTexts];

    void Set(uint16_t nNewType, const char* const aszTexts[eTexts]);

    // Writes My.dat through the safe save (".TMP", renamed over the file; the previous file kept as
    // ".bak"). Error 1 "AddOrUpdate failed" when the file cannot be opened; a failing element drops
    // the write.
    bool AddOrUpdate(uint16_t nNewType, const char* const aszTexts[eTexts]);
    // Reads My.dat. A missing file is false without an error (traced at 41).
    bool Load();
    // Like Load, with the messages of the own-address reader; a missing file is traced at 21.
    bool GetEigene();
    // Reads the thirteen elements from the text opened for reading; false (read dropped) at the
    // first missing one.
    bool LoadFromStream();
    // The own address as row key 0 and a text block (malloc; the caller frees); null for a missing
    // file (key 0) or a failure (error 1; key -1 when the file did not open).
    char* Get(uint32_t nKey, ReturnAdressRow* pRow);
    // Writes the thirteen elements into another serializer; a failing element aborts that one.
    bool CopyTo(CXMLSerializer* pTarget) const;
    // Size pass (the twelve lengths go to the row) and write pass of the twelve texts.
    void AddTexteSize(CReturnTextGenerator& gen, ReturnAdressRow* pRow) const;
    void AddTexte(CReturnTextGenerator& gen) const;

    // Whether one IBAN of the ';'-separated list occurs in the own bank connection text. Blanks and
    // letter case do not count; empty parts are skipped; each part is compared on at most 39
    // characters.
    bool IsOwnIBAN(const char* szList) const;
    // Whether a recognised address is this address: name score at least 86, street score at least
    // 76, and the same postcode or a town score of at least 91.
    bool IsEqual(const SAdressMatch& found) const;

private:
    enum class ReadStep { eDone, eMissing, eOpen, eData, eStream };
    // Opens, reads and parses the file; the step that failed.
    ReadStep ReadFile();
    bool WriteElements(CXMLSerializer& target) const;
};

// True when one ';'-separated IBAN of the list (blanks and case ignored, empty parts skipped, each
// compared on at most 39 characters) occurs in the text.
bool HelperMatchIBAN(const char* szList, const char* szText);
// The text with & < > " ' written as their XML entities, and back.
std::string XMLEscape(const std::string& sText);
std::string XMLUnescape(const std::string& sText);

// CAnalyzerAddress: one postal address read from a recognised page: name lines, street, house
// number, postcode, town, country letters, the address type and its valid levels. The record part
// judges and cleans an address once its words are read (type keywords, name cleaning, company-form
// repair, blacklists, valid level, master-data match); the reading part reads one address from the
// page's words, bottom-up from a postcode or top-down along one line. Texts are UTF-8; keyword
// tests run on upper-case Windows-1252 copies, and every position found in such a copy is mapped
// back by characters before the UTF-8 text is cut or changed. Plain value type; one thread at a
// time. The page, its words, the logger and the collector are referred to, never owned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/Rect.h"
#include "core/foundation/String.h"

class CAddressCollector;
class CLogger;
class COCRPage;
class COCRWord;
class CPLZStamm;

class CAnalyzerAddress {
public:
    enum Type {
        eUnknown = 0,
        eInFenster,
        eRechtsOpen,
        eFusszeile,
        eAbsenderLinksOben,
        eAbsender,
        eEmpfaenger,
        eRechnungsadresse,
        eLieferadresse,
        eAnschrift,
        eBankverbindung,
    };
    // Components of a read.
    enum Komponente { eName1 = 0, eName2, eName3, eStrasse, eHausnummer = 5, ePLZ, eOrt, eFertig };

    int32_t nReadMode = 0;  // 0 bottom-up, 2 street on the postcode line, 4 top-down, 5 names left
    CRect rect;
    CString sName1, sName2, sName3;
    CString sStrassenname;
    CString sHausnummer;
    CString sPLZ;
    CString sOrt;
    CString sLand;  // country prefix letters written before the postcode
    CString sName1Upper, sName2Upper, sName3Upper;
    int32_t nType = eUnknown;
    bool bLine = true;  // still on the start line of a top-down read
    CString sStrasse;   // street, blank, house number
    int32_t nWordIndex = 0;
    int32_t nAdressKey = -1;
    int32_t nLevel = 0;
    int32_t nLevelKeyword = 0;
    int32_t nLevelCompany = 0;
    COCRPage* pPage = nullptr;
    std::vector<COCRWord*> aWords;  // the words taken into the address, in reading order
    int32_t nAktKomp = eName1;
    CLogger* pLogger = nullptr;
    int32_t nTrenner = 0;
    // Own address and address master; null: neither is asked.
    CAddressCollector* pCollector = nullptr;
    // Postcode table; null: the process-wide one.
    CPLZStamm* pPLZStamm = nullptr;

    explicit CAnalyzerAddress(CLogger* pLog = nullptr, CAddressCollector* pColl = nullptr);
    CAnalyzerAddress(const CAnalyzerAddress& other) = default;
    // Copies the address texts, type, levels, key, bLine, nAktKomp and rect; nReadMode becomes 0.
    // The word list, page, logger and country letters stay this object's own.
    CAnalyzerAddress& operator=(const CAnalyzerAddress& other);

    void Clear();

    // Record and judging.
    bool SetValidLevelRepair(bool bCompanyLevel);
    void CheckAddressTypeByKeyword();
    bool RemoveName1Blacklist(const char* szText, bool bShift);
    void RepairOCRKnown();
    std::string BuildSEPAKreditor();
    bool IsUnternehmenRepair(CString& sText, bool bCompanyLevel, bool bRepair);
    void TrimName(CString& sText);
    bool IsValid() const { return nLevel > 34; }
    bool IsEmpfaenger() const { return nType == eEmpfaenger || nType == eRechnungsadresse || nType == eLieferadresse; }
    int ValidLevel() const { return nLevel + nLevelKeyword; }
    // The better of this address and the other: when their master keys differ and one is -1, the
    // other one; else the larger ValidLevel, the other address on a tie.
    const CAnalyzerAddress& IsBetter(const CAnalyzerAddress& other) const;
    // b when this address's postcode equals a's and b's, this address when it has a street, b when
    // only b's postcode equals, else a.
    const CAnalyzerAddress& FindBest(const CAnalyzerAddress& a, const CAnalyzerAddress& b) const;
    // The earlier company test: a company form of asUnternehmenKeyWords at the text's end
    // (nFindFuzzyMatchRight, 90 or more), with the company level rule of IsUnternehmenRepair.
    bool IsUnternehmenOld(const char* szText, bool bCompanyLevel);
    bool IsValidAbsender() const { return !IsEmpfaenger() && (nLevel > 34 || nLevel + nLevelKeyword + nLevelCompany > 34); }
    bool IsEmpty() const { return sName1.IsEmpty() && sOrt.IsEmpty() && sPLZ.IsEmpty() && sStrassenname.IsEmpty(); }
    void SetType(Type eType) {
        if (nType == eUnknown)
            nType = eType;
    }
    const char* sType();
    // The names move up one line; rect top becomes nTop, or grows by 10 for -1.
    void RemoveName1(int nTop);
    void Dump(const char* szLabel) const;

    // Reading.
    bool Read(int nStart, COCRPage* pReadPage, bool bFromPLZ);
    void BuildNew();
    // Small steps of the reading (the reading itself uses those that it needs).
    // sName1 = the first n listed words, blank-separated.
    void SetName1(int n);
    // The second name (while reading it) or else the third becomes the street and is emptied.
    void MoveNameToStrasse();
    // Widens rect by the word.
    void SetPosition(const COCRWord* pWord);
    // Digits and at most one letter.
    static bool IsHausnummer(const COCRWord* pWord);
    // A lone "|" or "I" read for the house number 1: pHausnummer (when given) becomes "1".
    static bool IsHausnummerRepair(const COCRWord* pWord, CString* pHausnummer);
    // Separator class of the word with sAdressTrenner: 1 a lone separator, 2 starts with one,
    // 3 ends with one, 0 none.
    static int AnalyzeWordTrenner(const COCRWord* pWord);
    // The class with sAdressTrenner2, the separator character in cSep.
    static int IsTrennerMax(const COCRWord* pWord, char& cSep);
    // A text part of one or two capitals A-Z, given by its last character and its length, is a
    // country prefix: it goes to sLand and the part's length becomes 0.
    bool CheckLKZ(const char** ppLast, int& nLength);

private:
    void RefreshUpper();
    void MoveEmptyNames();
    void Name1EqualName2();
    void CheckAddressSequenzInName();
    bool StrasseOrtBlacklist() const;
    bool Name1Blacklist() const;
    bool CheckOrtAndRepair();
    void RepairStrabe();
    bool LabelLeftOfAddress(std::string& sLabel);
    bool ApplyKeywordRest(const std::string& sUpperName, const char* pEnd);

    // Reading steps.
    COCRWord* ReadNextWordLine();
    COCRWord* CheckHausNummerOrPLZ(COCRWord* pWord);
    bool IsEndeOrt(COCRWord* pWord);
    bool CheckStrasseOrtInTab(COCRWord* pPLZWord);
    bool ReorgLinePLZFound(COCRWord* pWord);
    bool NameLinksSuchen();
    bool AddNamesBelow(CString& sText, int nFrom, int nTo);
    bool ReadBottomUp(COCRWord* pStart);
    bool LineHoldsPLZ(int nLineStart);
    void FinishNames();
    bool ReadTopDown(COCRWord* pStart);
    bool FinishRead();
    void TakeWord(COCRWord* pWord);
    void AppendToComponent(COCRWord* pWord);
    int IndexOfWord(const COCRWord* pWord) const;
};

extern const char* const sTypeName[];
extern const char* const sStrasseOhnePostfachKeyWords[];
extern const char* const asBlackListStrasseOrtWords[];
extern const char* const asBlackListName1Words[];
extern const char* const asBlackListName1ExactWords[];
extern const char* const KnownNames[];
extern const char* const asUnternehmenKeyWords[];
extern const char* const sBlackKeyWordSEPAKreditor;
extern const char* const asBlackListRemoveName1Words[];
extern const int32_t aKeywordLevel[];
extern const char* const asBlackListRemoveOrtApends[];
extern const char* const sEndeOrt[];
extern const char* const aOrtNoTrenner[];
extern const char* const sStartStrasseKeyWords[];
extern const char* const asLeftName1KeyWords[];

struct AddressKeyWord {
    const char* szKeyWord;
    int32_t nType;
    int32_t nLevel;
};
extern const AddressKeyWord aAddressKeyWordMatcher[];
constexpr int kAddressKeyWords = 15;

struct AddressKeySequenz {
    const char* szFirst;
    const char* szSecond;
    int32_t nMode;
    int32_t nLevel;
};
extern const AddressKeySequenz aAddressKeySequenzMatcher[];
constexpr int kAddressKeySequenzen = 6;

struct AddressUnternehmen {
    const char* szKey;
    const char* szWritten;
};
extern const AddressUnternehmen aAddressUnternehmenMatcher[];
constexpr int kAddressUnternehmen = 19;

// CIBAN: one bank account found on a page: the IBAN with its rectangle, the BIC with its
// rectangle, the payee name and the bank's name. Validates IBANs by ISO 13616 (country table,
// length per country, ISO 7064 mod 97-10), repairs the usual OCR confusions, re-reads an IBAN
// from a fresh recognition of its region and tells a bank's own name from a payee's.
// All texts are 8-bit Windows-1252. Plain copyable class; one thread at a time. Every operation
// reports by its result; nothing is thrown and no last error is set.
#pragma once

#include <cstdint>

#include "core/foundation/Rect.h"
#include "core/foundation/String.h"

class CBankenStamm;
class CBankenStamm2;
class CNumBlock;
class COCRPage;
class COCRWord;
class CTextBlock;

// 36 two-letter country codes, each followed by a blank: a code's index is its offset / 3.
extern const char sIBANLaender[];
// The IBAN length of each country of sIBANLaender, in the same order.
extern const int32_t aIBANLaengeLand[36];
// Letters that OCR reads for the digits 0, 0, 1, 5 ("oOIS").
extern const char sIBANCharToChange[];
// Upper-case Windows-1252 keyword lists of the payee search, each ended by a null entry.
extern const char* const ReadEmpfaengerKeyword[];
extern const char* const ReadEmpfaengerSkip[];
extern const char* const ReadEmpfaengerAbort[];
// Words that make a text a bank's name.
extern const char* const aBankEqaulKeyword[];

class CIBAN {
public:
    static constexpr int kMaxIBAN = 43;
    static constexpr int kMaxBIC = 13;

    CRect rect;                  // the IBAN on the page
    char sIBAN[kMaxIBAN + 1] = {};  // without blanks
    char sBIC[kMaxBIC + 1] = {};    // empty when none
    CString sLeftText;           // label text left of the number block the IBAN came from
    CString sAboveText;          // text above that number block
    CString sPayeeName;
    CString sBankName;           // upper case, from the bank master data
    bool bReReadNeeded = false;  // found but incomplete or failing the check: read it again
    int32_t nCountryIndex = -1;  // index in sIBANLaender; -1 when none was found
    int32_t nMissingChars = 0;   // country length minus current length (negative when too long)
    CRect rectBIC;               // bottom 0: no BIC position known

    CIBAN() = default;
    CIBAN(const CIBAN& other) = default;
    CIBAN& operator=(const CIBAN& other) = default;
    // Copies rect, sIBAN, sBIC and bReReadNeeded of the source and takes the two label texts;
    // country index -1, nothing missing.
    CIBAN(const CIBAN& source, const char* szLeftText, const char* szAboveText);

    // Strict check of sIBAN (15..34 characters, listed country, country length, mod 97 = 1; a
    // German IBAN has only digits after "DE"; only 0-9 and A-Z are valid characters). Characters
    // after an IBAN of the country's length are ignored when an end mark ("." "/" blank and the
    // like) follows it directly. Sets nCountryIndex and nMissingChars; sets bReReadNeeded when the
    // length is right but the check fails, or when fewer than 7 characters are missing or too
    // many. sIBAN itself is never changed.
    bool _IsValid();
    // Clears nMissingChars and bReReadNeeded; false below 15 characters; else _IsValid, and when
    // that fails and bRepair is set, the OCR repairs (o, O, D to 0; I to 1; then S to 5 or else
    // B to 8), each kept in sIBAN (from its third character on) whether or not it helps. The page
    // is not used.
    bool IsValidFuzzy(COCRPage* pPage, bool bRepair);
    // Takes the block's rectangle and the text from its first "DE" (at least 16 characters) and
    // checks it with repairs; a valid block becomes of kind IBAN. False when there is no such text.
    bool IsValid(CNumBlock* pBlock, COCRPage* pPage);
    // Sets rect, clears bReReadNeeded and copies the text without blanks (at most 43 characters).
    void SetValue(const char* szText, CRect rectValue);
    // Finds a valid IBAN in a freshly recognised text of the IBAN's region: the first position
    // holding a listed country code and two check digits (or "oOIS") whose text, without
    // separators and cut to the country's length, passes the check with repairs. The rectangle is
    // not used. False for texts shorter than 16 characters.
    bool ReReadValue(const char* szText, CRect rectValue);
    // When a re-read is needed and characters are missing, widens rect to the right by
    // (missing + 2) mean character widths so that a re-read covers them.
    void AppendMissingToRect();
    // Reads an IBAN from the page's working text block (a number-like run of words) and the words
    // left of it: groups of four, an "IBAN:" or "1BAN" label word, a country code standing apart.
    // An IBAN a few characters short is taken with a widened rectangle and bReReadNeeded.
    bool Read(CTextBlock* pBlock, COCRPage* pPage);
    // Puts a country-code-and-check-digits word left of the block in front of sIBAN.
    bool ReadLeftLand(COCRPage* pPage);
    // Accepts the word (or, for a short label such as "BIC:", the word right of it) as the BIC
    // the bank master data give for the account. The page's words stay as read.
    bool CheckBICAndSet(COCRWord* pWord, const char* szMasterBIC, COCRPage* pPage);
    // The BIC of a German account written below or above the IBAN (checked against the bank master
    // data), then the payee named on the lines above the IBAN (at most four, a label such as
    // "Kontoinhaber" stepped over); a line naming the IBAN's own bank is passed for the next one.
    // False when the IBAN's word is not on the page or no payee was read.
    bool ReadEmpaenger(COCRPage* pPage);
    bool ReadEmpaenger(COCRPage* pPage, CBankenStamm& bics, CBankenStamm2& banks);
    // Sets rectBIC and sBIC (at most 13 characters); true.
    bool SetBIC(const char* szBIC, CRect& rectBICValue);
    // True when the upper-case candidate is the bank's own name rather than a payee: a word of
    // the candidate found in the bank name is "BANK" or "KASSE", the words found in the bank name
    // cover at least 76 % (weighted by length and score), or the candidate contains "KASSE" or
    // "BANK". False for a null, empty or blank candidate. Traces at level 100.
    static bool IsBankNameEqual(const char* szBankName, const char* szName);

    // The first two characters could be check digits: digits or letters read for them ("oOIS").
    static bool ValidNachLand(const char* szText);
    // A word without digits of exactly two letters forming a listed country code (nCountryIndex
    // set to it).
    bool IsIBANLand(const COCRWord* pWord);
    // A word of four characters starting with a listed country code whose characters, put before
    // sIBAN, keep it within 41 characters: they are put there.
    bool IsIBANLandBlock4(const COCRWord* pWord);

    // Index of the country code at the start of the text in sIBANLaender, or -1.
    static int nFindCountry(const char* szText);
};

// CNumBlock: one number-like token of a recognised page (one or more adjacent words of a line read
// as one text: an amount, a date, an IBAN) with the labels beside it: the upper-case text of the
// words to its left and of the nearest line above. The page analysis creates and classifies the
// blocks and keeps them in its number-block list; the amount, IBAN, payment and table readers read
// them. CBetragBlock and CBetraegeBlock are the amount reading's records that point to blocks.
// Plain records; one thread at a time. Numbers are read independently of the process locale.
#pragma once

#include <cstdint>
#include <string>

#include "core/foundation/Rect.h"
#include "core/foundation/String.h"

class CLogger;
class COCRWord;
class CTextBlock;

class CNumBlock {
public:
    // Kind of block; the names are sNumBlockTyp, indexed by the value.
    enum enTyp : int32_t {
        eUnknown = 0,
        eUStIdNr = 1,
        eIBAN = 2,
        eBLZ = 3,
        eDatum = 4,
        eBetrag = 5,  // decimal comma or apostrophe
        eKonto = 6,
        eSteuerNr = 7,
        eBLZ_Konto = 8,
        eDotBetrag = 9,  // decimal point
        eProzent = 10,
        eESR = 11,
        eFIK = 12,
        eTelefon = 13,
    };
    // Amount type decided by the amount reading; the names are sBetragTyp.
    enum enBetragTyp : int32_t {
        eNichtErmittelt = 0,  // not determined yet
        eKeinBetrag = 1,      // no amount label found
        eBrutto = 2,
        eNetto = 3,
        eSteuer = 4,
        eSumme = 5,
        eRundungsdiff = 6,
        eVersand = 7,
        eRabatt = 8,
        eUebertrag = 9,
        eWarenwert = 10,
        eSteuersatz = 11,
        eZahlbetrag = 12,
        eAnzahlung = 13,
    };

    CString sText;       // the words' texts joined without blanks (UTF-8)
    CString sValue;      // normalised value text (checked IBAN, percentage digits, GetDouble's text)
    CString sLeftText;   // upper-case label text left of the block, words separated by one blank
    CString sAboveText;  // upper-case text of the nearest line above, over the block's width
    CRect rect;
    int32_t nLeftExt = 0;   // left edge including the label words of sLeftText
    int32_t nRightExt = 0;  // right edge including a close word right of the block
    int32_t nBaseLine = 0;
    int32_t nTyp = eUnknown;
    int64_t nValue = 0;  // cents for kinds 5 and 9, YYYYMMDD for kind 4
    int32_t nFirstWord = -1;
    int32_t nLastWord = -1;
    int32_t nLeftWord = 0;
    int32_t nTopWord = 0;
    int32_t nWeight = 0;
    int32_t nHeight = 0;
    int32_t nWordAttr = 0;  // the anchor word's nReserved3, carried only
    int32_t nBetragTypRow = 0;  // cached enBetragTyp of the table-row reading (0 = not read)
    int32_t nBetragTypCol = 0;  // cached enBetragTyp of the column reading

    // A block of text at the rectangle; the anchor word (may be null) gives base line, height
    // and attribute. An extended edge of 0 means the rectangle's edge.
    CNumBlock(const char* szText, CRect& rectBlock, COCRWord* pWord, int nFirst, int nLast, int nLeftExtended,
              int nRightExtended);
    // A block of the given kind covering a text block.
    CNumBlock(const char* szText, enTyp eTyp, CTextBlock* pBlock);

    // Resets the block to the single word: text, rectangle, base line, kind Unknown, indexes -1.
    void SetData(COCRWord* pWord);

    // Classifies the block (IBAN, date, amount) and returns its kind (2, 4, 5, 9 or 0). Upper-cases
    // both label texts.
    int CheckType();
    // Reads sText as a date; sets nValue = YYYYMMDD and kind Datum. Only dates that exist pass.
    bool IsDate(bool bLenient);
    // Reads sText as an amount in cents; sets nValue and kind Betrag or DotBetrag. Whole amounts
    // written "12,-" become "12,00" in sText. bLenient accepts "_" as group separator.
    bool IsBetrag(bool bLenient);
    // A percentage: the number text before "%" goes to sValue; the kind stays.
    bool IsProzent();
    // A Dutch VAT number with a valid check digit.
    bool IsUstIdNr() const;
    // The value of sText with German or English grouping resolved; commas are thousands separators
    // when bCommaIsThousands. Sets sValue to the text read.
    double GetDouble(bool bCommaIsThousands);

    // The keyword at the end of sLeftText, else in sAboveText (score at least 81). bExact: only
    // filler characters before the match in sLeftText, or after it in sAboveText.
    bool IsTextEqual(const char* szKeyword, bool bExact) const;
    // The sLeftText half of IsTextEqual.
    bool IsTextEqualOnlyLeft(const char* szKeyword, bool bExact) const;
    // Some keyword of the null-terminated list at the end of sLeftText or in sAboveText.
    bool IsTextOneOf(const char* const* aKeywords) const;
    bool IsTextOneOfOnlyLeft(const char* const* aKeywords) const;
    // The keyword in sLeftText, else in sAboveText, followed only by fillers, blanks and slashes.
    bool IsTextEqualWordSlashAllowed(const char* szKeyword) const;
    // The position behind the keyword's best occurrence in sLeftText, else in sAboveText, or null;
    // bInLeftText tells which text it points into. The pointer is valid while the text is unchanged.
    const char* SearchText(const char* szKeyword) const;
    const char* SearchText(const char* szKeyword, bool& bInLeftText) const;

    // The kind's name; "" for a kind out of range.
    const char* sTyp() const;
    // Copies sText into an empty sValue; true.
    bool BuildDate();
    // A number taken from running text ("Kundennummer 48213, Datum ...") without the punctuation
    // that follows it: see sWithoutSentencePunctuation. Dates and amounts keep their text, whose
    // full stops and commas are their own. True when the text changed.
    bool DropSentencePunctuation();
    void Dump(CLogger& logger) const;
    // Kind, base line, extents, texts separated by tabs and semicolons (at most 1023 characters).
    std::string sDumpTab() const;
};

// One labelled amount of a chain read by the amount reading.
class CBetragBlock {
public:
    CNumBlock* pBlock;  // not owned
    int32_t nBetragTyp;
    CString sKeyWord;
    double dSteuersatz = -1.0;  // tax rate in percent found on a tax or discount line; -1 none
    double dBasis = -1.0;       // the other amount on that line, in cents; -1 none

    CBetragBlock(CNumBlock* pNumBlock, CNumBlock::enBetragTyp eBetragTyp, const char* szKeyWord)
        : pBlock(pNumBlock), nBetragTyp(eBetragTyp), sKeyWord(szKeyWord) {}
};

// One consistent result of the amount reading; amounts in currency units.
class CBetraegeBlock {
public:
    int32_t nLevel = 0;  // plausibility, higher is better
    int32_t nPage = 0;
    double dBrutto = 0;
    CRect rectBrutto;
    int32_t nBruttoIndex = -1;
    double dNetto = 0;
    CRect rectNetto;
    int32_t nNettoIndex = -1;
    double dSteuer = 0;
    CRect rectSteuer;
    int32_t nSteuerIndex = -1;
    double dSteuersatz = 999.0;  // 999: not known
    int32_t nReserved1 = -1;
    double dReserved1 = 0;
    int32_t nReserved2 = -1;
    double dVersand = 0;  // sum of the chain's shipping amounts
    CRect rectReserved1;
    int32_t nReserved3 = -1;
    double dReserved2 = 0;
    CRect rectReserved2;
    int32_t nReserved4 = -1;
};

// The text without the punctuation a sentence puts behind it: trailing commas, full stops,
// semicolons, colons, exclamation and question marks and closing brackets (with the opening bracket
// at the start that a dropped one closes). Inner characters stay ("RE-2026/001"); one character
// always stays.
std::string sWithoutSentencePunctuation(const std::string& sText);

// Names of CNumBlock::enTyp and CNumBlock::enBetragTyp (Windows-1252), indexed by the value.
extern const char* const sNumBlockTyp[14];
extern const char* const sBetragTyp[14];

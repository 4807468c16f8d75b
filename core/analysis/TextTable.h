// CTextTable: columns of an invoice page that share a header line, read as an item-line table
// (position, article, description, quantity, unit price, total price per line) or as a tax table
// (net, rate, tax and gross per line, an optional sum line, one merged line per rate). Plain
// classes; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/analysis/TableColumn.h"
#include "core/foundation/Rect.h"
#include "core/foundation/String.h"

class CTableAnalyzer;

// One item line.
struct CRechnPosZeile {
    double dGPreis = 0;
    bool bGPreis = false;
    double dPreiseinheit = 1.0;
    double dEPreis = 0;
    bool bEPreis = false;
    double dMenge = 0;
    bool bMenge = false;
    CString sPosition;
    CString sArtikel;
    CString sBezeichnung;

    // The total price and the unit price or the quantity were read.
    bool IsValid() const { return bGPreis && (bEPreis || bMenge); }
    void Dump() const;
};

// One tax line; amounts in currency units, the rate in percent.
struct CSteuerZeile {
    double dNetto = 0;
    bool bNetto = false;
    double dSatz = 0;
    bool bSatz = false;
    double dSteuer = 0;
    bool bSteuer = false;
    double dBrutto = 0;
    bool bBrutto = false;
    CString sBezeichnung;

    CSteuerZeile() = default;
    // The values of other with an empty text.
    CSteuerZeile(const CSteuerZeile& other);
    CSteuerZeile& operator=(const CSteuerZeile&) = delete;

    // (Net or gross read) and (rate or tax read).
    bool IsValid() const { return (bNetto || bBrutto) && (bSatz || bSteuer); }
    // Derives the missing values in the order net, tax, gross, rate, in whole cents; a value whose
    // derivation would divide by zero stays unread.
    void Complete();
    void Dump(bool bMerged) const;
};

class CTextTable {
public:
    int32_t nBaseLineHeader = 0;
    int32_t nPage = 0;
    CRect rect;
    std::vector<CTabCol*> aCols;  // by left edge; owned by the analyser
    std::vector<std::unique_ptr<CRechnPosZeile>> aPositionen;
    std::vector<std::unique_ptr<CSteuerZeile>> aSteuerZeilen;
    std::vector<std::unique_ptr<CSteuerZeile>> aSteuersaetze;
    double dSummeNetto = 0;
    double dSummeSteuer = 0;
    double dSummeBrutto = 0;
    bool bMitSumme = false;

    CTextTable(CTabCol* pFirst, int nPageNumber);
    virtual ~CTextTable() = default;

    // Inserts the column by its left edge.
    void Add(CTabCol* pCol);
    // Settles the header line and looks up the titles of columns standing off it; true with at
    // least two columns.
    bool Check(const CTableAnalyzer& analyzer);
    bool bIsRechnPosTable();
    bool bIsSteuerTable();

    // Rate, tax or net of merged line i; -1 out of range.
    double Steuersatz(int i) const;
    double dSteuer(int i) const;
    double dNetto(int i) const;
    // The rate of the only merged line; 0 without lines, -1 with more than one.
    double dSteuerSatzBeleg() const;

    void Dump(const char* szTitle) const;

private:
    CTabCol* pColOfType(int nHeaderTyp) const;
    int nIndexOf(const CTabCol* pCol) const;
    // More point than comma amounts among the column's: commas then separate thousands.
    static bool bCommaIsThousands(const CTabCol& col);
    // The row's base line: the anchor's, or the mean of the read columns' base lines when they
    // agree with it within 6.
    int nLineBaseLine(const CTabCol& anchor, const std::vector<const CTabCol*>& aRead,
                      const std::vector<bool>& aAmounts) const;
    void ReadSteuerZeilen(CTabCol& anchor, bool bThousands);
    void TakeOutSumLine();
    void MergeRates();
};

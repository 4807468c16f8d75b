// CTabCol: one column of an invoice page table, grown from a head word downwards: its words and
// text blocks, the clusters of their edges, its alignment, header type, data type and the amounts
// read from its blocks, with a row cursor for reading the table line by line. CMittelWertBuilder
// clusters nearby edge values. Plain classes; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/analysis/NumBlock.h"
#include "core/analysis/OCRWord.h"
#include "core/analysis/TextBlock.h"
#include "core/foundation/Rect.h"
#include "core/foundation/String.h"

class CTableAnalyzer;

// A running mean of the values that fell into one cluster.
struct CValueCount {
    int32_t nMittelWert;
    int32_t nSumme;
    int32_t nAnzahl;

    explicit CValueCount(int32_t v) : nMittelWert(v), nSumme(v), nAnzahl(1) {}
    void Add(int32_t v) {
        nSumme += v;
        ++nAnzahl;
        nMittelWert = nSumme / nAnzahl;
    }
};

// Clusters of values whose means lie within a tolerance.
class CMittelWertBuilder {
public:
    explicit CMittelWertBuilder(int32_t nTolerance) : nToleranz(nTolerance) {}
    // The first cluster within the tolerance takes v; otherwise v starts a cluster.
    void AddValue(int32_t v);
    // The cluster with the most values (the first of equal ones); null without clusters.
    const CValueCount* pGetMax() const;

private:
    std::vector<CValueCount> m_aValues;
    int32_t nToleranz;
};

class CTabCol {
public:
    // Header types; 0 is none.
    enum enHeaderTyp : int32_t {
        eHeaderNone = 0,
        ePosition = 1,
        eArtikel = 2,
        eBezeichnung = 3,
        eMenge = 4,
        eEPreis = 5,
        eGPreis = 7,
        eNetto = 8,
        eSteuer = 9,
        eSteuerSatz = 10,
        eSteuerCode = 11,
        eBrutto = 12,
    };
    enum enAlign : int32_t { eUndecided = 0, eLeft = 1, eRight = 2, eBoth = 4 };

    CString sWordText;   // text of the head word
    CString sBlockText;  // text of the head word's block; empty without block
    int32_t nLeft = 0, nRight = 0, nBaseLine = 0, nHeight = 0;  // of the head word
    int32_t nAlign = eUndecided;
    int32_t nHeaderTyp = eHeaderNone;
    int32_t nDatenTyp = 0;  // 1: amount column
    std::vector<COCRWord*> aWords;    // below the head, top to bottom; not owned
    std::vector<CTextBlock*> aBlocks;  // below the head, top to bottom; not owned
    std::vector<std::unique_ptr<CNumBlock>> aNumBlocks;  // amounts of the blocks
    CRect rectWords;
    CRect rectBlocks;
    COCRWord* pHeadWord = nullptr;
    CTextBlock* pHeadBlock = nullptr;
    CMittelWertBuilder lefts{6}, rights{6}, blockLefts{6}, blockRights{6};
    int32_t nNr = 0;
    int32_t nRowIndex = 0;

    CTabCol(int nNumber, bool bLeft, bool bRight, COCRWord* pWord, CTextBlock* pBlock);

    void Add(COCRWord* pWord);
    void AddTextBlock(CTextBlock* pBlock);
    // Lets the head block or one of the column's blocks on the word's base line take the word.
    bool AddIfNotIn(COCRWord* pWord);
    // Mean of the largest edge cluster of the words (bWords) or blocks; the box edge without one.
    int nLeftEdge(bool bWords) const;
    int nRightEdge(bool bWords) const;

    // Reads the amounts of the blocks (at most 13 characters each); an amount makes the column an
    // amount column. bClean drops blanks inside texts made only of number characters.
    void BuildDataTyp(bool bClean);
    // Moves the head into the lists and takes the nearest word above as the new head while it lies
    // no lower than half a height below nTableBaseLine.
    void SearchTitle(int nTableBaseLine, const CTableAnalyzer& analyzer);
    // Item-table header of the head word; false and type 0 when none matches.
    bool CheckHeaderName();
    // Tax-table header of the head block.
    bool CheckHeaderNameSteuer();

    // Row readers: from the cursor, entries more than 6 above the row's base line are skipped; an
    // entry within 6 of it is read and the cursor moves past it. False when there is none.
    bool GetText(CString& sText, int nRowBaseLine);
    // As above, then the following blocks lying more than 6 above the next row, joined by "\n".
    bool GetText(CString& sText, int nRowBaseLine, int nNextRowBaseLine);
    // The block read as a number (a percentage sign and blanks around it are allowed).
    bool GetProzent(double& dValue, int nRowBaseLine);
    // The next amount of aNumBlocks.
    bool GetDouble(double& dValue, int nRowBaseLine, bool bCommaIsThousands);
    // Base line of the entry at the cursor (of aNumBlocks when bAmounts, else of aBlocks); -1 past
    // the end.
    int nRowBaseLine(bool bAmounts) const;

    std::string sDump() const;
    void Dump(const char* szTitle, int n) const;

private:
    // The index of the first block at or after the cursor not more than 6 above the base line,
    // when it lies within 6 of it; -1 otherwise.
    int nBlockInRow(int nRowBaseLine) const;
};

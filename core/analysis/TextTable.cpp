/*
 * Reads the columns of one invoice table into item lines or tax lines. The constructor and Add
 * collect columns ordered by left edge, and Check settles the shared header base line.
 * bIsRechnPosTable and bIsSteuerTable then classify the column headers and pick an anchor amount
 * column. They reset every column's nRowIndex cursor and read one row at a time at a base line
 * agreed across the columns, stopping when the anchor has no row left. For tax tables,
 * ReadSteuerZeilen also keeps running sums, TakeOutSumLine drops a trailing total line, and
 * MergeRates groups lines by rate into aSteuersaetze, which the index accessors read.
 */
#include "core/analysis/TextTable.h"

#include <cmath>
#include <cstdlib>

#include "core/analysis/TableAnalyzer.h"
#include "core/foundation/Tracer.h"

namespace {

// Grouping width for row base lines in nLineBaseLine, in the same units as the columns' base
// lines.
constexpr int kRowTolerance = 6;
// One cent plus a margin, so that a difference of exactly 0.01 still passes after binary rounding.
constexpr double kSumTolerance = 0.01 + 1e-9;
// Rates derived from whole-cent amounts differ from the printed rate in the third decimal.
constexpr double kSameRate = 0.05;

// Rounds half away from zero to two decimals; 19.999 gives 1999.9, then 2000, then 20.0.
double RoundedToCents(double d) { return std::round(d * 100) / 100; }

}  // namespace

void CRechnPosZeile::Dump() const {
    Tracer().Write(41, "%s;%s;%s;%f;%d;%.2f;%d;%f;%.2f;%d;%.2f", sPosition.c_str(), sArtikel.c_str(),
                   sBezeichnung.c_str(), dMenge, bMenge, dEPreis, bEPreis, dPreiseinheit, dGPreis, bGPreis,
                   dMenge * dEPreis * dPreiseinheit);
}

// MergeRates uses this to seed a merged rate line from the first tax line of that rate.
CSteuerZeile::CSteuerZeile(const CSteuerZeile& other)
    : dNetto(other.dNetto),
      bNetto(other.bNetto),
      dSatz(other.dSatz),
      bSatz(other.bSatz),
      dSteuer(other.dSteuer),
      bSteuer(other.bSteuer),
      dBrutto(other.dBrutto),
      bBrutto(other.bBrutto) {}

// Each step can use values derived by the earlier ones. With only gross 119 and rate 19 read, net
// becomes round(11900 / 119) = 100 and tax becomes 119 − 100 = 19. Gross is already read, and the
// rate stays as read. A derived rate is not rounded: net 100 with tax 7 gives 7.0.
void CSteuerZeile::Complete() {
    if (!bNetto && bBrutto && bSteuer) {
        dNetto = RoundedToCents(dBrutto - dSteuer);
        bNetto = true;
    }
    if (!bSteuer && bSatz) {
        if (bNetto) {
            dSteuer = RoundedToCents(dNetto * dSatz / 100);
            bSteuer = true;
        } else if (bBrutto && dSatz != -100) {
            dNetto = RoundedToCents(dBrutto * 100 / (100 + dSatz));
            bNetto = true;
            dSteuer = RoundedToCents(dBrutto - dNetto);
            bSteuer = true;
        }
    }
    if (!bBrutto && bNetto && bSteuer) {
        dBrutto = RoundedToCents(dNetto + dSteuer);
        bBrutto = true;
    }
    // Without this check a zero net would divide by zero.
    if (!bSatz && bNetto && bSteuer && dNetto != 0) {
        dSatz = dSteuer / dNetto * 100;
        bSatz = true;
    }
}

void CSteuerZeile::Dump(bool bMerged) const {
    if (bMerged)
        Tracer().Write(41, "%f;%.2f;%.2f;%.2f", dSatz, dNetto, dSteuer, dBrutto);
    else
        Tracer().Write(41, "%s;%.2f;%d;%f;%d;%.2f;%d;%.2f;%d;", sBezeichnung.c_str(), dNetto, bNetto, dSatz, bSatz,
                       dSteuer, bSteuer, dBrutto, bBrutto);
}

// The first column's base line and word rectangle seed the header line and the table rectangle.
CTextTable::CTextTable(CTabCol* pFirst, int nPageNumber)
    : nBaseLineHeader(pFirst->nBaseLine), nPage(nPageNumber), rect(pFirst->rectWords), aCols{pFirst} {}

void CTextTable::Add(CTabCol* pCol) {
    auto it = aCols.begin();
    // Because of <=, a column whose left edge equals an existing one is inserted after it.
    while (it != aCols.end() && (*it)->rectWords.left <= pCol->rectWords.left)
        ++it;
    aCols.insert(it, pCol);
}

bool CTextTable::Check(const CTableAnalyzer& analyzer) {
    // Groups the columns' base lines with half the first column's height as tolerance and takes
    // the mean of the group pGetMax returns. A column more than half its own height off that line
    // may lack its title, so its title is searched at the header line. The result depends only on
    // the column count.
    CMittelWertBuilder headLines(aCols.front()->nHeight / 2);
    for (const CTabCol* pCol : aCols)
        headLines.AddValue(pCol->nBaseLine);
    nBaseLineHeader = headLines.pGetMax()->nMittelWert;
    for (CTabCol* pCol : aCols) {
        if (std::abs(pCol->nBaseLine - nBaseLineHeader) > pCol->nHeight / 2) {
            Tracer().Write(99, "Titel fehlt? BaseLineTable: %d, TabCol: %s", nBaseLineHeader, pCol->sDump().c_str());
            pCol->SearchTitle(nBaseLineHeader, analyzer);
        }
    }
    return aCols.size() >= 2;
}

CTabCol* CTextTable::pColOfType(int nHeaderTyp) const {
    for (CTabCol* pCol : aCols) {
        if (pCol->nHeaderTyp == nHeaderTyp)
            return pCol;
    }
    return nullptr;
}

int CTextTable::nIndexOf(const CTabCol* pCol) const {
    for (size_t i = 0; i < aCols.size(); ++i) {
        if (aCols[i] == pCol)
            return static_cast<int>(i);
    }
    return -1;
}

// Ties, including a column with no amounts, give false, so a comma is then read as the decimal
// separator.
bool CTextTable::bCommaIsThousands(const CTabCol& col) {
    int nComma = 0;
    int nPoint = 0;
    for (const auto& pAmount : col.aNumBlocks) {
        if (pAmount->nTyp == CNumBlock::eDotBetrag)
            ++nPoint;
        else if (pAmount->nTyp == CNumBlock::eBetrag)
            ++nComma;
    }
    return nPoint > nComma;
}

int CTextTable::nLineBaseLine(const CTabCol& anchor, const std::vector<const CTabCol*>& aRead,
                              const std::vector<bool>& aAmounts) const {
    // Example: the anchor's row is at 1200. If the read columns group around 1203, the difference
    // of 3 is under 7, so 1203 is used. If they group around 1210, the difference of 10 is too
    // large, so the anchor's 1200 is kept. Columns whose row base line is negative are left out.
    const int nCandidate = anchor.nRowBaseLine(true);
    CMittelWertBuilder rowLines(kRowTolerance);
    for (size_t i = 0; i < aRead.size(); ++i) {
        const int nLine = aRead[i]->nRowBaseLine(aAmounts[i]);
        if (nLine >= 0)
            rowLines.AddValue(nLine);
    }
    const int nMean = rowLines.pGetMax()->nMittelWert;
    if (std::abs(nMean - nCandidate) < 7)
        return nMean;
    Tracer().Write(41, "CTextTable::bIsRechnPosTable Baseline nicht passend zu Betrag %d", nMean - nCandidate);
    return nCandidate;
}

bool CTextTable::bIsRechnPosTable() {
    if (aCols.size() < 3)
        return false;
    bool bAnyHeader = false;
    // The call stands before the || so that every column's header is checked, even after one has
    // matched.
    for (CTabCol* pCol : aCols)
        bAnyHeader = pCol->CheckHeaderName() || bAnyHeader;
    if (!bAnyHeader)
        return false;
    for (CTabCol* pCol : aCols)
        pCol->BuildDataTyp(false);

    const int n = static_cast<int>(aCols.size());
    int iPrice = -1;
    // A column headed as total price must be one of the last two columns. Otherwise the last
    // column, then the one before it, is taken if its data type is 1.
    if (const CTabCol* pHeaded = pColOfType(CTabCol::eGPreis)) {
        iPrice = nIndexOf(pHeaded);
        if (iPrice < n - 2) {
            Tracer().Write(41, "CTextTable::bIsRechnPosTable Betragspalte ist nicht eine der letzten beiden Spalten");
            return false;
        }
    } else if (aCols[n - 1]->nDatenTyp == 1) {
        iPrice = n - 1;
    } else if (aCols[n - 2]->nDatenTyp == 1) {
        iPrice = n - 2;
    } else {
        Tracer().Write(41, "CTextTable::bIsRechnPosTable kein Betrag in den letzten beiden Spalten");
        return false;
    }
    // Two columns must stand left of the price. With three columns this fails only when the price
    // is the middle one (iPrice 1).
    if (iPrice < 2) {
        Tracer().Write(41, "CTextTable::bIsRechnPosTable nicht gen\xfcgend Spalten");
        return false;
    }
    CTabCol& price = *aCols[iPrice];

    CTabCol* pEPreis = nullptr;
    if (CTabCol* pHeaded = pColOfType(CTabCol::eEPreis)) {
        const int nBefore = iPrice - nIndexOf(pHeaded);
        // The unit price must stand one or two columns left of the price.
        if (nBefore == 1 || nBefore == 2)
            pEPreis = pHeaded;
        else
            Tracer().Write(41, "CTextTable::bIsRechnPosTable EPreisspalte nicht zwei vor Preis");
    } else {
        // A column headed otherwise (a quantity) is read under its own header, not as unit price.
        for (int i = iPrice - 1; i >= iPrice - 2 && !pEPreis; --i) {
            if (aCols[i]->nDatenTyp == 1 && aCols[i]->nHeaderTyp == CTabCol::eHeaderNone)
                pEPreis = aCols[i];
        }
        if (!pEPreis)
            Tracer().Write(41, "CTextTable::bIsRechnPosTable kein EPreis zwei Spalten vor Preis");
    }
    CTabCol* pPosition = pColOfType(CTabCol::ePosition);
    CTabCol* pArtikel = pColOfType(CTabCol::eArtikel);
    CTabCol* pBezeichnung = pColOfType(CTabCol::eBezeichnung);
    CTabCol* pMenge = pColOfType(CTabCol::eMenge);
    // Otherwise the same column would be read twice in one row, as an amount and as a quantity.
    if (pMenge == &price || pMenge == pEPreis)
        pMenge = nullptr;

    const bool bThousands = bCommaIsThousands(price);
    // These are parallel lists with the price first. The flag handed to nRowBaseLine is true only
    // for the price and unit price columns.
    std::vector<const CTabCol*> aRead{&price};
    std::vector<bool> aAmounts{true};
    for (CTabCol* pCol : {pEPreis, pPosition, pArtikel, pBezeichnung, pMenge}) {
        if (pCol) {
            aRead.push_back(pCol);
            aAmounts.push_back(pCol == pEPreis);
        }
    }
    // Every column's cursor restarts at its first row, also after an earlier attempt to read this
    // table.
    for (CTabCol* pCol : aCols)
        pCol->nRowIndex = 0;

    // Every line reads one price and so moves the price column's cursor; the loop ends.
    while (price.nRowBaseLine(true) >= 0) {
        const int nLine = nLineBaseLine(price, aRead, aAmounts);
        auto pZeile = std::make_unique<CRechnPosZeile>();
        if (pPosition)
            pPosition->GetText(pZeile->sPosition, nLine);
        pZeile->bGPreis = price.GetDouble(pZeile->dGPreis, nLine, bThousands);
        // An unreadable price ends the table; its line is discarded.
        if (!pZeile->bGPreis)
            break;
        if (pEPreis)
            pZeile->bEPreis = pEPreis->GetDouble(pZeile->dEPreis, nLine, bThousands);
        if (pMenge)
            pZeile->bMenge = pMenge->GetProzent(pZeile->dMenge, nLine);
        // The next price row bounds the text reading, so that text running over several rows stops
        // before the next item. It is negative after the last row.
        const int nNextLine = price.nRowBaseLine(true);
        if (pArtikel)
            pArtikel->GetText(pZeile->sArtikel, nLine, nNextLine);
        if (pBezeichnung)
            pBezeichnung->GetText(pZeile->sBezeichnung, nLine, nNextLine);
        aPositionen.push_back(std::move(pZeile));
    }
    // A single item line does not count as an item table.
    return aPositionen.size() >= 2;
}

bool CTextTable::bIsSteuerTable() {
    if (aCols.size() < 3)
        return false;
    for (CTabCol* pCol : aCols) {
        pCol->CheckHeaderNameSteuer();
        // Only amount columns get their data types built, with true for tax reading.
        if (pCol->nHeaderTyp == CTabCol::eNetto || pCol->nHeaderTyp == CTabCol::eSteuer ||
            pCol->nHeaderTyp == CTabCol::eBrutto)
            pCol->BuildDataTyp(true);
    }
    CTabCol* pNetto = pColOfType(CTabCol::eNetto);
    CTabCol* pBrutto = pColOfType(CTabCol::eBrutto);
    if (!(pNetto || pBrutto) || !(pColOfType(CTabCol::eSteuerSatz) || pColOfType(CTabCol::eSteuer)))
        return false;
    // Gross is preferred as the anchor. The condition above ensures that one of gross or net
    // exists.
    CTabCol& anchor = pBrutto ? *pBrutto : *pNetto;
    for (CTabCol* pCol : aCols)
        pCol->nRowIndex = 0;
    ReadSteuerZeilen(anchor, bCommaIsThousands(anchor));
    TakeOutSumLine();
    MergeRates();
    return !aSteuerZeilen.empty();
}

void CTextTable::ReadSteuerZeilen(CTabCol& anchor, bool bThousands) {
    CTabCol* pNetto = pColOfType(CTabCol::eNetto);
    CTabCol* pSatz = pColOfType(CTabCol::eSteuerSatz);
    CTabCol* pSteuer = pColOfType(CTabCol::eSteuer);
    CTabCol* pBrutto = pColOfType(CTabCol::eBrutto);
    CTabCol* pBezeichnung = pColOfType(CTabCol::eBezeichnung);
    std::vector<const CTabCol*> aRead;
    std::vector<bool> aAmounts;
    for (CTabCol* pCol : {pNetto, pSatz, pSteuer, pBrutto}) {
        if (pCol) {
            aRead.push_back(pCol);
            // The rate is read as a percentage, so it gets false; net, tax and gross get true.
            aAmounts.push_back(pCol != pSatz);
        }
    }
    // Every line reads the anchor's amount and so moves its cursor; the loop ends.
    while (anchor.nRowBaseLine(true) >= 0) {
        const int nLine = nLineBaseLine(anchor, aRead, aAmounts);
        auto pZeile = std::make_unique<CSteuerZeile>();
        if (pNetto)
            pZeile->bNetto = pNetto->GetDouble(pZeile->dNetto, nLine, bThousands);
        if (pSatz)
            pZeile->bSatz = pSatz->GetProzent(pZeile->dSatz, nLine);
        if (pSteuer)
            pZeile->bSteuer = pSteuer->GetDouble(pZeile->dSteuer, nLine, bThousands);
        if (pBrutto)
            pZeile->bBrutto = pBrutto->GetDouble(pZeile->dBrutto, nLine, bThousands);
        // A row lacking net and gross, or lacking rate and tax, ends the table.
        if (!pZeile->IsValid())
            break;
        if (pBezeichnung)
            pBezeichnung->GetText(pZeile->sBezeichnung, nLine, anchor.nRowBaseLine(true));
        pZeile->Complete();
        // The sums include values that Complete derived, not only those read.
        dSummeNetto += pZeile->dNetto;
        dSummeSteuer += pZeile->dSteuer;
        dSummeBrutto += pZeile->dBrutto;
        aSteuerZeilen.push_back(std::move(pZeile));
    }
}

// The last line counts as a total when each of its net, tax and gross matches the sum of the lines
// before it within a cent. For example, 100/19/119 and 50/3.5/53.5 followed by 150/22.5/172.5 lose
// the last line, and the sums drop back to 150/22.5/172.5.
void CTextTable::TakeOutSumLine() {
    if (aSteuerZeilen.size() < 2)
        return;
    const CSteuerZeile& last = *aSteuerZeilen.back();
    const double dNettoRest = dSummeNetto - last.dNetto;
    const double dSteuerRest = dSummeSteuer - last.dSteuer;
    const double dBruttoRest = dSummeBrutto - last.dBrutto;
    if (std::fabs(last.dNetto - dNettoRest) <= kSumTolerance && std::fabs(last.dSteuer - dSteuerRest) <= kSumTolerance &&
        std::fabs(last.dBrutto - dBruttoRest) <= kSumTolerance) {
        bMitSumme = true;
        dSummeNetto = dNettoRest;
        dSummeSteuer = dSteuerRest;
        dSummeBrutto = dBruttoRest;
        aSteuerZeilen.pop_back();
    }
}

// Lines whose rates differ by less than 0.05 are added into one merged line, which keeps the first
// line's rate and read flags. Merged sums are not rounded again. Rates 19.0 and 19.02 merge.
void CTextTable::MergeRates() {
    for (const auto& pZeile : aSteuerZeilen) {
        CSteuerZeile* pMerged = nullptr;
        for (const auto& pRate : aSteuersaetze) {
            // The loop does not stop at a match, so the last matching merged line wins.
            if (std::fabs(pRate->dSatz - pZeile->dSatz) < kSameRate)
                pMerged = pRate.get();
        }
        if (!pMerged) {
            aSteuersaetze.push_back(std::make_unique<CSteuerZeile>(*pZeile));
            continue;
        }
        pMerged->dNetto += pZeile->dNetto;
        pMerged->dSteuer += pZeile->dSteuer;
        pMerged->dBrutto += pZeile->dBrutto;
    }
}

double CTextTable::Steuersatz(int i) const {
    return i >= 0 && i < static_cast<int>(aSteuersaetze.size()) ? aSteuersaetze[i]->dSatz : -1;
}

double CTextTable::dSteuer(int i) const {
    return i >= 0 && i < static_cast<int>(aSteuersaetze.size()) ? aSteuersaetze[i]->dSteuer : -1;
}

double CTextTable::dNetto(int i) const {
    return i >= 0 && i < static_cast<int>(aSteuersaetze.size()) ? aSteuersaetze[i]->dNetto : -1;
}

double CTextTable::dSteuerSatzBeleg() const {
    if (aSteuersaetze.empty())
        return 0;
    return aSteuersaetze.size() == 1 ? aSteuersaetze.front()->dSatz : -1;
}

void CTextTable::Dump(const char* szTitle) const {
    CTraceFile& trace = Tracer();
    trace.Write(41, "%s CTextTable %d Spalten, BaseLineHeader: %d %d,%d,%d,%d", szTitle, static_cast<int>(aCols.size()),
                nBaseLineHeader, rect.left, rect.top, rect.right, rect.bottom);
    // Each section is written only when lines of that kind were read.
    if (!aPositionen.empty()) {
        trace.Write(41, "CTextTable Positionsermittlung");
        trace.Write(41, "Position;Artikel;Bezeichnung;Menge;EPreis;Preiseinheit;GPreis");
        for (const auto& pZeile : aPositionen)
            pZeile->Dump();
    }
    if (!aSteuerZeilen.empty()) {
        trace.Write(41, "Bezeichnung;Netto;;Satz;;Steuer;;Brutto");
        for (const auto& pZeile : aSteuerZeilen)
            pZeile->Dump(false);
        trace.Write(41, "Steuers\xe4tze MitSumme:%d, Netto:%.2f, Steuer:%.2f, Brutto:%.2f", bMitSumme, dSummeNetto,
                    dSummeSteuer, dSummeBrutto);
        for (const auto& pRate : aSteuersaetze)
            pRate->Dump(true);
    }
}

// Pages built word by word for the page analysis tests, and a collector that records its calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"
#include "core/analysis/PageReaders.h"
#include "core/analysis/TextLine.h"
#include "core/analysis/tests/WordFixtures.h"
#include "core/foundation/Format.h"

// Words are added line by line in reading order, as the loader delivers them.
inline int AddWord(COCRPage& page, const char* szText, int nLeft, int nTop, int nRight, int nBottom) {
    page.m_pWords.push_back(MakeWord(szText, nLeft, nTop, nRight, nBottom));
    return page.m_nLastWord++;
}

// Words of one line, 30 px high with the base line at y, each about 20 px per character and
// one 24 px gap apart, starting at x.
inline void AddLine(COCRPage& page, int x, int y, const std::vector<const char*>& aWords) {
    for (const char* szWord : aWords) {
        const int nWidth = 20 * static_cast<int>(std::string(szWord).size());
        AddWord(page, szWord, x, y - 30, x + nWidth, y);
        x += nWidth + 24;
    }
}

// A word that ends at nRight.
inline void AddRightAligned(COCRPage& page, const char* szText, int nRight, int y) {
    AddWord(page, szText, nRight - 20 * static_cast<int>(std::string(szText).size()), y - 30, nRight, y);
}

// An A4 page at 300 dpi.
inline void SetA4(COCRPage& page) {
    page.m_nCols = 2480;
    page.m_nRows = 3508;
}

class CTestPage : public COCRPage {
public:
    CTestPage() { SetA4(*this); }
    int Add(const char* szText, int nLeft, int nTop, int nRight, int nBottom) {
        return AddWord(*this, szText, nLeft, nTop, nRight, nBottom);
    }
    void Line(int x, int y, const std::vector<const char*>& aWords) { AddLine(*this, x, y, aWords); }
    // Text lines as the loader groups them: the words of one base line, left to right.
    void BuildLines() {
        m_aTextLines.clear();
        for (int i = 0; i < m_nLastWord; ++i) {
            COCRWord* pWord = &m_pWords[static_cast<size_t>(i)];
            if (m_aTextLines.empty() || m_aTextLines.back()->m_aWordList.back()->nBaseline != pWord->nBaseline)
                m_aTextLines.push_back(std::make_unique<CTextLine>());
            m_aTextLines.back()->AddWord(pWord);
        }
        for (auto& pLine : m_aTextLines)
            pLine->SortWordsByX();
    }
    void RightAligned(const char* szText, int nRight, int y) { AddRightAligned(*this, szText, nRight, y); }
};

// Words of an address and a totals line, so that the page has an amount area from y = 2360 on.
inline void AddSenderAndGross(CTestPage& page) {
    page.Line(200, 600, {"Firma", "Muster", "GmbH"});
    page.Line(1200, 2400, {"Brutto"});
    page.RightAligned("119,00", 2000, 2400);
}

// Records which readers the page runs, in order.
class CRecordingReaders : public CPageReaders {
public:
    std::vector<std::string> aCalls;
    bool bSEPAForm = false;

    void FindAbsender(COCRPage&) override { aCalls.push_back("FindAbsender"); }
    void FindUnternehmen(COCRPage&) override { aCalls.push_back("FindUnternehmen"); }
    void ReadBICZahlungsInfos(COCRPage&, bool bAll) override {
        aCalls.push_back(bAll ? "ReadBICZahlungsInfos all" : "ReadBICZahlungsInfos");
    }
    bool ReadSEAPForm(COCRPage&) override {
        aCalls.push_back("ReadSEAPForm");
        return bSEPAForm;
    }
    void CheckBankBloecke(COCRPage&) override { aCalls.push_back("CheckBankBloecke"); }
};

class CRecordingCollector : public CPageCollector {
public:
    std::vector<std::string> aCalls;
    std::vector<CBetraegeBlock> aResults;
    std::string sCurrency;
    bool bGutschrift = false;
    bool bComplete = false;
    bool bFinal = false;
    double dCheckedRate = 19.0;  // the rate the tax check settles on; 0 rejects
    unsigned nOptions = 0;
    std::string sOrt;       // the chosen sender's town
    std::string sKnownOrt;  // the one town IsKnownOrt knows
    bool bAbsenderName = false;

    void SetBetraegeV2(CLogger&, CBetraegeBlock* pResult, const char* szCurrency) override {
        aResults.push_back(*pResult);
        sCurrency = szCurrency;
        aCalls.push_back(sFormatC("Betraege %.2f %.2f %.2f level %d", pResult->dBrutto, pResult->dNetto,
                                  pResult->dSteuer, pResult->nLevel));
    }
    void SetBetraege(CLogger&, double dBrutto, double dNetto, double dSteuer, bool bNetto, int nPage) override {
        aCalls.push_back(sFormatC("BetraegeAlt %.2f %.2f %.2f %d %d", dBrutto, dNetto, dSteuer, bNetto, nPage));
        bComplete = bComplete || bNetto || dBrutto != 0;  // as the document keeps the first method's amounts
    }
    bool bCheckSteuer(CLogger&, double& dRate, double&, double&, double, double, double) override {
        if (dCheckedRate == 0)
            return false;
        dRate = dCheckedRate;
        return true;
    }
    bool IsBetraegeComplete() const override { return bComplete; }
    bool IsBetraegeFinal() const override { return bFinal; }
    bool IsGutschrift() const override { return bGutschrift; }
    void SetGutschrift() override {
        bGutschrift = true;
        aCalls.push_back("Gutschrift");
    }
    void SetRechnDatum(int nPage, CLogger&, CNumBlock* p) override { Record("RechnDatum", nPage, p); }
    void SetRechnNr(int nPage, CLogger&, CNumBlock* p) override { Record("RechnNr", nPage, p); }
    void SetKundenNr(int nPage, CLogger&, CNumBlock* p) override { Record("KundenNr", nPage, p); }
    void SetTelefonNr(int nPage, CLogger&, CNumBlock* p) override { Record("TelefonNr", nPage, p); }
    void SetVerwendungszweck(int nPage, CLogger&, CNumBlock* p, const char* szText) override {
        aCalls.push_back(sFormatC("Verwendungszweck %d %s", nPage, szText));
        (void)p;
    }
    unsigned nOptionen() const override { return nOptions; }
    std::string sAbsenderOrt() const override { return sOrt; }
    bool HasAbsenderName() const override { return bAbsenderName; }
    bool IsKnownOrt(const char* szText) const override { return sKnownOrt == szText; }

    // The calls whose text starts with the prefix.
    std::vector<std::string> Calls(const std::string& sPrefix) const {
        std::vector<std::string> a;
        for (const std::string& s : aCalls)
            if (s.rfind(sPrefix, 0) == 0)
                a.push_back(s);
        return a;
    }

private:
    void Record(const char* szWhat, int nPage, CNumBlock* p) {
        aCalls.push_back(sFormatC("%s %d %s %d", szWhat, nPage, p->sText.c_str(), p->nWeight));
    }
};

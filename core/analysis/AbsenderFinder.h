// CAbsenderFinder: decides for one analysed page which postal address is the recipient (the
// address in a letter's window) and which the sender (a sender line in the window, an address at
// the top left or top right, or the company address in the footer), keeps every address it
// classified in the page's address list and hands recipient and sender to the document. Also finds
// a company name on the page for the creditor name. Works on a page whose words and number blocks
// are built; moves the page's reading position. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "core/analysis/AnalyzerAddress.h"

class CAddressCollector;
class COCRPage;
class CPLZStamm;
class CTextBlock;

class CAbsenderFinder {
public:
    // pDoc may be null (nothing is handed on); pPLZ null means the process-wide postcode table.
    CAbsenderFinder(COCRPage& page, CAddressCollector* pDoc, int nPage, CPLZStamm* pPLZ = nullptr);

    // The whole choice; true when the sender came from the main rules, false when it came from
    // the fallback or none was set.
    bool FindAbsender();
    // A company name on the page (left or right half of a line, top first) into m_sUnternehmen.
    bool FindUnternehmen();
    // Whether the block ends in a company form and is not the document's recipient.
    bool IsUnternehmen(const CTextBlock& block);

    // Sender from the window sender S, the top-left sender L, the footer address F and the
    // right-top address R (empty addresses stand for missing ones). *ppChosen is null when none
    // is chosen; the result is true when a main rule chose it.
    static bool ChooseAbsender(const CAnalyzerAddress& S, const CAnalyzerAddress& L, const CAnalyzerAddress& F,
                               const CAnalyzerAddress& R, const CAnalyzerAddress** ppChosen, CLogger* pLogger);

    std::vector<CAnalyzerAddress> m_aAdressen;  // the page's address list
    std::string m_sUnternehmen;                 // the page's company text

private:
    CAnalyzerAddress NewAddress();
    void ReadFooter(CAnalyzerAddress& F);
    void ReadRightTop(CAnalyzerAddress& R, bool bRightWords);
    void ReadLeftTopLines(int nFirstLeft, std::vector<CAnalyzerAddress>& aCand);
    void ReadLeftTopBlocks(std::vector<CAnalyzerAddress>& aCand);
    void Classify(const std::vector<CAnalyzerAddress>& aCand, CAnalyzerAddress& E, CAnalyzerAddress& S,
                  CAnalyzerAddress& L);
    void Record(CAnalyzerAddress& a, CAnalyzerAddress::Type eType, const char* szLabel, bool bOnlyFilled);
    bool IsPLZWord(int nIndex) const;
    bool InWindow(const CAnalyzerAddress& a) const { return a.rect.top >= m_nH * 9 / 100 && a.rect.bottom <= m_nH * 30 / 100; }

    COCRPage& m_page;
    CAddressCollector* m_pDoc;
    int m_nPage;
    CPLZStamm* m_pPLZ;
    CLogger* m_pLogger;
    int m_nW = 0;
    int m_nH = 0;
    int m_nMinBase = 0;
    int m_nMaxBase = 0;
};

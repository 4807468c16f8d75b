/*
 * Adapts the page reader steps to invoice pages: the sender and company searches each build a
 * fresh CAbsenderFinder on the page, and the payment readers forward to the page's own methods.
 */
#include "core/analysis/InvoicePageReaders.h"

#include "core/analysis/AbsenderFinder.h"
#include "core/analysis/OCRPage.h"

void CInvoicePageReaders::FindAbsender(COCRPage& page) {
    CAbsenderFinder finder(page, m_pAddressCollector, m_nPage);
    finder.FindAbsender();
    for (auto& address : finder.m_aAdressen)
        page.m_aAdressen.push_back(std::move(address));
}

void CInvoicePageReaders::FindUnternehmen(COCRPage& page) {
    CAbsenderFinder finder(page, m_pAddressCollector, m_nPage);
    // The finder starts from the page's company text, and the page takes the finder's text back
    // only when FindUnternehmen succeeds.
    finder.m_sUnternehmen = page.m_sUnternehmen;
    if (finder.FindUnternehmen())
        page.m_sUnternehmen = finder.m_sUnternehmen;
}

void CInvoicePageReaders::ReadBICZahlungsInfos(COCRPage& page, bool bAll) { page.ReadBICZahlungsInfos(bAll); }

bool CInvoicePageReaders::ReadSEAPForm(COCRPage& page) { return page.ReadSEAPForm(); }

void CInvoicePageReaders::CheckBankBloecke(COCRPage& page) { page.CheckBankBloecke(); }

// CInvoicePageReaders: the readers an invoice page runs after its own steps: the sender choice
// (CAbsenderFinder), the company name for the creditor, and the payment details. The document
// collector makes one for each page it analyses; the sender's addresses and the company text end
// up in the page (m_aAdressen, m_sUnternehmen). One thread at a time.
#pragma once

#include "core/analysis/PageReaders.h"

class CAddressCollector;

class CInvoicePageReaders : public CPageReaders {
public:
    // pAddressCollector may be null: the addresses are then only kept in the page.
    CInvoicePageReaders(CAddressCollector* pAddressCollector, int nPage)
        : m_pAddressCollector(pAddressCollector), m_nPage(nPage) {}

    void FindAbsender(COCRPage& page) override;
    void FindUnternehmen(COCRPage& page) override;
    void ReadBICZahlungsInfos(COCRPage& page, bool bAll) override;
    bool ReadSEAPForm(COCRPage& page) override;
    void CheckBankBloecke(COCRPage& page) override;

private:
    CAddressCollector* m_pAddressCollector;
    int m_nPage;
};

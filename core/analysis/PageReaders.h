// CPageReaders: the readers the page analysis runs after its own steps: the sender choice, the
// company, the payment details and the bank blocks of a page. They live beside the address and
// payment code; the page only calls them, and skips them when none are set.
#pragma once

class COCRPage;

class CPageReaders {
public:
    virtual ~CPageReaders() = default;

    virtual void FindAbsender(COCRPage& page) = 0;
    virtual void FindUnternehmen(COCRPage& page) = 0;
    // bAll: the payment details of every kind are read, not only the BIC.
    virtual void ReadBICZahlungsInfos(COCRPage& page, bool bAll) = 0;
    // True when the page holds a transfer form.
    virtual bool ReadSEAPForm(COCRPage& page) = 0;
    virtual void CheckBankBloecke(COCRPage& page) = 0;
};

// Fuzz target of the page analysis: any bytes as a page text file, loaded and analysed to the end
// with the sender and payment readers and a collector that takes every value. The analysis must
// end without touching memory it does not own, and every value it hands over must point to one of
// the page's number blocks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "core/analysis/InvoicePageReaders.h"
#include "core/analysis/NullPageCollector.h"
#include "core/analysis/OCRPage.h"
#include "core/foundation/testing/MemEnv.h"

namespace {

class CCheckingCollector : public CNullPageCollector {
public:
    explicit CCheckingCollector(const COCRPage& page) : CNullPageCollector(19.0, 1u | 8u), m_page(page) {}

    void SetBetraegeV2(CLogger&, CBetraegeBlock* pResult, const char* szCurrency) override {
        if (!pResult || !szCurrency)
            std::abort();
    }
    void SetBetraege(CLogger&, double dBrutto, double, double, bool, int) override { m_bComplete = dBrutto != 0; }
    bool IsBetraegeComplete() const override { return m_bComplete; }
    bool IsGutschrift() const override { return m_bGutschrift; }
    void SetGutschrift() override { m_bGutschrift = true; }
    void SetRechnDatum(int, CLogger&, CNumBlock* p) override { Check(p); }
    void SetRechnNr(int, CLogger&, CNumBlock* p) override { Check(p); }
    void SetKundenNr(int, CLogger&, CNumBlock* p) override { Check(p); }
    void SetTelefonNr(int, CLogger&, CNumBlock* p) override { Check(p); }
    void SetVerwendungszweck(int, CLogger&, CNumBlock* p, const char* szText) override {
        Check(p);
        if (!szText)
            std::abort();
    }
    std::string sAbsenderOrt() const override { return "BERLIN"; }

private:
    void Check(const CNumBlock* p) const {
        for (const auto& pOwned : m_page.m_aNumBlocks)
            if (pOwned.get() == p)
                return;
        std::abort();
    }
    const COCRPage& m_page;
    bool m_bComplete = false;
    bool m_bGutschrift = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    {
        std::unique_ptr<CEnvFile> pFile;
        if (env.OpenFile("/PageText.dat", CEnv::enOpenMode::eCreate, &pFile) != kEnvOk ||
            pFile->Append(std::span(pData, nSize)) != kEnvOk)
            return 0;
    }
    COCRPage page(&env);
    page.m_sPageTextPath = "/PageText.dat";
    // The re-read returns the page's own bytes as a text, so that it too sees any input.
    const std::string sReRead(reinterpret_cast<const char*>(pData), std::min<size_t>(nSize, 200));
    page.m_fnReReadOCR = [&](CString& sText, uint32_t, CRect) {
        sText = sReRead.c_str();
        return true;
    };
    CCheckingCollector doc(page);
    CInvoicePageReaders readers(nullptr, 1);
    page.m_pReaders = &readers;
    if (page.AnalyzePage(0, 1, &doc))
        page.ReadZahlstatus();
    return 0;
}

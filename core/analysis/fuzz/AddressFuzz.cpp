// Fuzz target of the address reading: any bytes as a page's word record (no file header), loaded
// and analysed, then sender and recipient chosen. Every address handed on must be valid UTF-8
// whenever the page's words are.
#include <cstdint>
#include <cstdlib>

#include "core/analysis/AbsenderFinder.h"
#include "core/analysis/AddressCollector.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/NullPageCollector.h"
#include "core/analysis/PLZStamm.h"
#include "core/analysis/fuzz/FuzzPage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/testing/Utf8Check.h"

namespace {

class CCheckingAddressCollector : public CAddressCollector {
public:
    bool bCheck = true;
    bool IsOwnAddress(const CAnalyzerAddress&) override { return false; }
    int SearchAdresse(CAnalyzerAddress& a) override {
        Check(a);
        return -1;
    }
    void SetEmpfaenger(const CAnalyzerAddress& a) override { Check(a); }
    void SetAbsender(const CAnalyzerAddress& a, int) override { Check(a); }
    bool IsEmpfaenger(const char*) override { return false; }

private:
    void Check(const CAnalyzerAddress& a) const {
        if (!bCheck)
            return;
        for (const CString* p : {&a.sName1, &a.sName2, &a.sName3, &a.sStrassenname, &a.sHausnummer, &a.sPLZ, &a.sOrt,
                                 &a.sStrasse})
            if (!IsValidUTF8(p->c_str()))
                std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    COCRPage page(&env);
    if (!LoadFuzzPage(pData, nSize, &env, page))
        return 0;
    CCheckingAddressCollector doc;
    for (int i = 0; i < page.m_nLastWord; ++i)
        doc.bCheck = doc.bCheck && IsValidUTF8(page.m_pWords[static_cast<size_t>(i)].sText.c_str());
    CNullPageCollector pageDoc;
    page.AnalyzeWords(1, &pageDoc);
    CPLZStamm plz(&env, "/none/");
    CAbsenderFinder finder(page, &doc, 1, &plz);
    finder.FindAbsender();
    finder.FindUnternehmen();
    return 0;
}

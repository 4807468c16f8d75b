#include "core/analysis/AnalyzeDataHooks.h"

#include <string>

#include "core/analysis/IBAN.h"
#include "core/pdf/AnalyzeData.h"

namespace {

// The strict check of a page's IBAN, without the OCR repairs: e-invoice values are typed, not read.
bool IsStrictIBAN(const char* pText, std::string& sChecked)
{
    CIBAN iban;
    iban.SetValue(pText, CRect());
    if (!iban._IsValid())
        return false;
    sChecked = iban.sIBAN;
    return true;
}

} // namespace

void RegisterAnalyzeDataHooks()
{
    SetAnalyzeIBANCheck(&IsStrictIBAN);
}

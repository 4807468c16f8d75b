/*
 * Checks that, after RegisterAnalyzeDataHooks, SetIBAN stores an IBAN without its spaces only if
 * it passes the strict check. It returns false and stores nothing for wrong check digits, a short
 * number or an unknown country.
 */
#include "core/analysis/AnalyzeDataHooks.h"

#include <gtest/gtest.h>

#include "core/pdf/AnalyzeData.h"

namespace {

struct SHookCase {
    const char* szText;
    const char* szStored;  // null: refused
};

TEST(AnalyzeDataHooksTest, ResultRecordTakesOnlyIBANsPassingTheStrictCheck)
{
    RegisterAnalyzeDataHooks();
    const SHookCase cases[] = {
        {"DE89 3704 0044 0532 0130 00", "DE89370400440532013000"},
        {"DE89370400440532013001", nullptr},  // form of an IBAN, check digits wrong
        {"DE8937040044053201300", nullptr},   // one digit short
        {"XX89370400440532013000", nullptr},  // no such country
    };
    for (const SHookCase& c : cases) {
        SCOPED_TRACE(c.szText);
        CAnalyzeData data;
        EXPECT_EQ(data.SetIBAN(c.szText), c.szStored != nullptr);
        EXPECT_EQ(data.sIBAN(), c.szStored ? c.szStored : "");
    }
    // Resets the IBAN check to null so it does not carry over to later tests in the process.
    SetAnalyzeIBANCheck(nullptr);
}

} // namespace

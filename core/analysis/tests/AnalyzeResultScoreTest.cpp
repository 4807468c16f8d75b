/*
 * Pins the scores CheckAnalyzeResultValid gives to result JSON texts. Null, empty or item-free
 * input scores -1, and text that does not parse scores -2. Otherwise a sum grows with account
 * lists, amounts, customer numbers, dates and references, and keys match in any case.
 */
#include <gtest/gtest.h>

#include "core/analysis/AnalyzeResultScore.h"

TEST(CAnalyzeResultScoreTest, ScoresPaymentJson)
{
    struct Case
    {
        const char* pWhat;
        const char* pJson;
        int nScore;
    };
    // Worked values: customer number 47 alone gives 48, and 4711 with an IBAN in an Adresse object
    // gives 49. An amount of 10.00 with a date gives 10. A one-character customer number, a
    // three-character amount or 0.00 each give 0.
    const Case cases[] = {
        {"null", nullptr, -1},
        {"empty", "", -1},
        {"not JSON", "{\"Amount\": ", -2},
        {"no items", "{}", -1},
        {"empty account list", "{\"Address\":\n{\n\"Name1\": \"A\",\n\"IBAN\": []\n}}", 0},
        {"empty bank list", "{\"Address\":\n{\n\"Bank\": []\n}}", 0},
        {"one IBAN", "{\"Address\":\n{\n\"IBAN\": [\"DE89370400440532013000\"]\n}}", 1},
        {"IBAN as plain text", "{\"Address\":\n{\n\"IBAN\": \"DE89370400440532013000\"\n}}", 0},
        {"bank objects, keys in any case",
         "{\"address\":\n{\n\"BANK\": [{\"BIC\":\"COBADEFFXXX\",\"IBAN\":\"DE89\"}]\n}}", 1},
        {"amount 0.00", "{\"Amount\": \"0.00\"}", 0},
        {"amount 1.00", "{\"Amount\": \"1.00\"}", 2},
        {"amount of three characters", "{\"Amount\": \"9.9\"}", 0},
        {"customer number only", "{\"Address\":\n{\n\"CustomerId\": \"47\"\n}}", 48},
        {"customer number of one character", "{\"Address\":\n{\n\"CustomerId\": \"4\"\n}}", 0},
        {"no address, amount and date", "{\"Date\": \"2024-01-31\",\n\"Amount\": \"10.00\"}", 10},
        {"short texts", "{\"Date\": \"2024-1\",\n\"InvoiceId\": \"R1\",\n\"Reference\": \"ab\",\n\"SEPACreditor\": \"AB\"}", 0},
        {"master-data address", "{\"Adresse\":\n{\n\"CustomerId\": \"4711\",\n\"IBAN\": \"DE89370400440532013000\"\n}}", 49},
        {"master-data address without bank connection", "{\"Adresse\":\n{\n\"CustomerId\": \"\",\n\"IBAN\": \"\"\n}}", 0},
        {"everything",
         "{\"Address\":\n{\n\"CustomerId\": \"4711\",\n\"IBAN\": [\"DE89\"]\n},\n\"Date\": \"2024-01-31\",\n"
         "\"Amount\": \"12.50\",\n\"InvoiceId\": \"R-1\",\n\"Reference\": \"RNr:R-1\",\n\"SEPACreditor\": \"Lieferant\"}",
         111},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAnalyzeResultValid(c.pJson), c.nScore) << c.pWhat;
}

// The usability score of a payment JSON, by which the host and the public layer judge an analysis
// result: 1 an account list with an entry, 2 an amount other than 0.00, 4 a SEPA creditor, 8 a
// date, 16 an invoice number, 32 a reference, 48 a customer number. The address is read from
// "Address" or, for a payee from the master data, from "Adresse" (whose "IBAN" is a non-empty text
// instead of a list). Pure, any thread.
#pragma once

// The sum of the parts found (0 to 111); -1 for a null or empty text or a root without items,
// -2 for a text that is not JSON. Keys are found without regard to case; texts are measured in
// bytes. A result counts as usable when the score is at least 0 and one of bits 1, 2, 4 is set.
int CheckAnalyzeResultValid(const char* pJson);

// Keyword tables of the payment reading: payee labels, BIC separators, currency words, payment
// methods and the phrases that say an invoice is paid. Upper-case Windows-1252 unless said
// otherwise; lists end with a null entry.
#pragma once

// Labels naming the payee of an account.
extern const char* const asDebitorKeyWords[];
// Characters dropped from a BIC candidate (NUL-terminated).
extern const char BICTrenner[];
// Currency words and, at the same index, the ISO code stored for them.
extern const char* const asWaehrung2[];
extern const char* const asWaehrung2UTF8[];
// Payment method labels, the words joining them to the method, and methods that settle an invoice.
extern const char* const asZahlungKeyWords[];
extern const char* const asZahlungKey2Words[];
extern const char* const asZahlungsProvider[];
// Amount labels a payment remark may follow.
extern const char* const asZahlungKeyBetrag[];

// A phrase of one or two words that says an invoice is paid (the second word may be missing).
struct ZahlungKeyTupel {
    const char* szFirst;
    const char* szSecond;  // null: the first word alone
    int nState;
};
constexpr int kZahlungKeyTupel = 5;
extern const ZahlungKeyTupel aZahlungKeyTupel[kZahlungKeyTupel];

// The text begins with szStart (both upper case).
bool StartsWithAllUpper(const char* szStart, const char* szText);

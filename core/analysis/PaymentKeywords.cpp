/*
 * Defines the payment keyword tables declared in the header. The lists end in a null entry for
 * walks that stop on it, except the count-sized phrase array and the separator string.
 */
#include "core/analysis/PaymentKeywords.h"

// Several labels appear both with and without a trailing colon, since the entries are compared as
// separate words.
const char* const asDebitorKeyWords[] = {"BEG\xDCNSTIGTER",  "BEG\xDCNSTIGTER:",   "BEGUENSTIGTER",
                                         "BEGUENSTIGTER:",   "ZAHLUNGSEMPF\xC4NGER", "KONTOINHABER",
                                         "KONTOINHABER:",    "EMPF\xC4NGER",       "EMPFAENGER",
                                         "BENIFICIARY NAME", "INHABER",            nullptr};

// A plain character string ended by its terminator, not a null-ended list.
const char BICTrenner[] = " ,;.-\x95\xB7\x97:";

// Keep both lists the same length and order, because entry i here maps to entry i of
// asWaehrung2UTF8; the entries mix single-byte and multibyte forms.
const char* const asWaehrung2[] = {"\x80", "EUR", "\xE2\x82\xAC", "CHF", "SFR", "USD", "E", "EURO", "\xC2\xA3", nullptr};
// "SFR" is the German short form of the Swiss franc; its code is CHF.
const char* const asWaehrung2UTF8[] = {"EUR", "EUR", "EUR", "CHF", "CHF", "USD", "EUR", "EUR", "GBP", nullptr};

const char* const asZahlungKeyWords[] = {"ZAHLUNGSMETHODE", "ZAHLUNGSART", "ZAHLART", "ZAHLUNG", nullptr};
const char* const asZahlungKey2Words[] = {"PER", "DURCH", "\xDC" "BER", nullptr};
const char* const asZahlungsProvider[] = {"PAYPAL",    "KREDITKARTE", "EBAY",    "KLARNA", "KOSTENLOS",
                                          "KOSTENLOS", "BARZAHLUNG",  "EC-CASH", nullptr};
const char* const asZahlungKeyBetrag[] = {"BETRAG", "RECHNUNGSBETRAG", "FORDERUNG", "BETR\xC4GE", nullptr};

// The array has no null entry; its size is kZahlungKeyTupel, so adding a phrase needs the constant
// raised.
const ZahlungKeyTupel aZahlungKeyTupel[kZahlungKeyTupel] = {
    {"BUCHEN", "AB", 3}, {"ZIEHEN", "EIN", 3}, {"ABBUCHEN", nullptr, 3}, {"ABGEBUCHT", nullptr, 3}, {"BEREITS", "BEZAHLT", 3},
};

// Keyword tables of the address analysis: upper-case Windows-1252 texts (KnownNames and the written
// company forms are UTF-8), lists ended by a null entry unless a count is given.
#include "core/analysis/AnalyzerAddress.h"

// Indexed by the Type values, so the eleven names follow the enum's order; the null entry ends the
// list.
const char* const sTypeName[] = {"Unknown",  "InFenster",        "RechtsOpen",     "Fusszeile",
                                 "AbsenderLinksOben", "Absender", "Empfaenger", "Rechnungsadresse",
                                 "Lieferadresse", "Anschrift", "Bankverbindung", nullptr};

// BuildNew compares the upper-case street name with these words exactly: a street that is only
// such a word gets the word before it prepended.
const char* const sStrasseOhnePostfachKeyWords[] = {"STRASSE", "WEG", "PLATZ", "ALLEE", "STRA\xDF" "E", "STRABE", nullptr};

// Each entry pairs a keyword with the Type it marks and a level; there is no null end, so
// kAddressKeyWords must equal the entry count.
const AddressKeyWord aAddressKeyWordMatcher[kAddressKeyWords] = {
    {"RECHNUNG AN", CAnalyzerAddress::eRechnungsadresse, -20},
    {"RECHNUNGSADRESSE", CAnalyzerAddress::eRechnungsadresse, -20},
    {"VERSAND AN", CAnalyzerAddress::eLieferadresse, -10},
    {"LIEFERADRESSE", CAnalyzerAddress::eLieferadresse, -10},
    {"WARENEMPF\xC4NGER", CAnalyzerAddress::eLieferadresse, -10},
    {"VERSANDADRESSE", CAnalyzerAddress::eLieferadresse, -10},
    {"ANSCHRIFT", CAnalyzerAddress::eAnschrift, 10},
    {"BETRIEBSST\xC4TTE", CAnalyzerAddress::eAnschrift, 5},
    {"VERKAUFT VON", CAnalyzerAddress::eAnschrift, 10},
    {"ANGABEN ZUM LEISTUNGSEMP\xC4NGER:", CAnalyzerAddress::eAnschrift, 7},
    {"KONTAKT", CAnalyzerAddress::eAnschrift, 0},
    {"ZENTRALER KUNDENSERVICE", CAnalyzerAddress::eAnschrift, -10},
    {"LIEFERANSCHRIFT", CAnalyzerAddress::eLieferadresse, -10},
    {"VERSANDANSCHRIFT", CAnalyzerAddress::eLieferadresse, -10},
    {"KOMLEMENT\xC4RIN", CAnalyzerAddress::eUnknown, -20},
};

// As above there is no null end, so kAddressKeySequenzen must equal the entry count; an empty
// second text goes with mode 3.
const AddressKeySequenz aAddressKeySequenzMatcher[kAddressKeySequenzen] = {
    {"BETRIEBEN", "VON DER", 2, 10},
    {"MARKE", "DER", 2, 20},
    {"SITZ", "DER GESELLSCHAFT", 1, 20},
    {"GESCH\xC4" "FTSF\xDCHRERIN", "", 3, 10},
    {"GESCH\xC4" "FTSF\xDCHRER", "", 3, 10},
    {"RECHNUNGSERSTELLUNG", "AUFTRAG", 1, -40},
};

const char* const asBlackListStrasseOrtWords[] = {"IBAN", "GMBH", nullptr};
const char* const asBlackListName1Words[] = {"BANKVERBINDUNG", "VERWALTUNG", "AUFSICHTSRATVORSITZENDER", nullptr};
const char* const asBlackListName1ExactWords[] = {"BANK:", nullptr};

const char* const KnownNames[] = {"Amazon EU S.\xC3\xA0 r.l., Niederlassung Deutschland", "METRO Deutschland GmbH",
                                  nullptr};

// Keys are written without blanks and the written forms are UTF-8; longer keys stand before the
// shorter ones they begin with, as "GMBH&COKG" before "GMBH".
const AddressUnternehmen aAddressUnternehmenMatcher[kAddressUnternehmen] = {
    {"GMBH&COKG", "GmbH & Co. KG"}, {"GGMBH", "gGmbH"}, {"GMBH", "GmbH"}, {"COKG", "Co. KG"},
    {"LTD.", "Ltd."},               {"LTD", "Ltd"},     {"SE", "SE"},     {"AG", "AG"},
    {"UG", "UG"},                   {"KG", "KG"},       {"GBR", "GbR"},   {"OHG", "OHG"},
    {"EG", "eG"},                   {"EV", "e.V."},     {"BV&CO", "B.V. & Co."}, {"BV", "B.V."},
    {"INC.", "Inc."},               {"INC", "Inc"},     {"A/S.", "A/S"},
};

const char* const asUnternehmenKeyWords[] = {"GMBH", "GMBH&COKG", "LTD.", "LTD", "SE",    "AG",   "INC.",
                                             "INC",  "A/S",       "UG",   "COKG", "KG", "BV&CO", "B.V.", nullptr};

const char* const sBlackKeyWordSEPAKreditor = "UNTERNEHMEN";

const char* const asBlackListRemoveName1Words[] = {"GESCH\xC4" "FTSF\xDCHRER", "GESCHAEFTSFUEHRER", "SITZ DER GESELLSCHAFT",
                                                   "POSTANSCHRIFT", "FIRMENSITZ", "ANSCHRIFT", "ADRESSE", "RECHNUNG",
                                                   nullptr};
// Eight values, as many as the list above has entries before its null end.
const int32_t aKeywordLevel[] = {10, 10, 0, 10, 10, 10, 10, 0};

const char* const asBlackListRemoveOrtApends[] = {"TELEFON", "TEL", "FON", "EMAIL", "FAX", "TELEFAX", "EINGETRAGEN",
                                                  nullptr};

// IsEndeOrt ends the town at a word whose upper-case text is one of these.
const char* const sEndeOrt[] = {"AMTSGERICHT", "EMAIL", "SITZ", "VORSITZENDER", nullptr};
// In IsEndeOrt a word whose separator is one of these characters never ends the town, so a word
// ending in a dot stays in it.
const char* const aOrtNoTrenner[] = {".", nullptr};
// In the one-line read a word equal to one of these starts the street, and the names end before
// it.
const char* const sStartStrasseKeyWords[] = {"IM", "AM", "IN", nullptr};
const char* const asLeftName1KeyWords[] = {"ANSCHRIFT", "ADRESSE", nullptr};

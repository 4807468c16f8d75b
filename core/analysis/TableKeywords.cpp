// Header keywords of invoice tables, upper-case Windows-1252.
#include "core/analysis/TableAnalyzer.h"

// Each list ends with nullptr, where a loop over it such as CTextBlock::bIsOneOfMultiple stops;
// entries are tried in list order, so an earlier entry is tried first.
const char* const sKeyWordPosition[] = {"POSITION", "POS", "POSNO", nullptr};
const char* const sKeyWordArtikel[] = {"ARTIKEL-NR", "ARTIKEL", "MATERIAL", "PRODUKT", "ART-NR", "ART.NR", nullptr};
const char* const sKeyWordBezeichnung[] = {"BEZEICHNUNG", "ARTIKELBEZEICHNUNG", "DESCRIPTION", "BESCHREIBUNG",
                                           "BEZEICHNUNG/BESCHREIBUNG", nullptr};
// "ST\xdc" and "CK" are separate literals because C is a hex digit and would otherwise be read
// into the \x escape; the compiler joins the two into one string.
const char* const sKeyWordMenge[] = {"MENGE", "MENGE/EINHEIT", "QTY", "ANZAHL", "ST\xdc" "CK", "STUECK", "ANZ.", "ME.",
                                     nullptr};
const char* const sKeyWordEPreis[] = {"EINZELPREIS", "E-PREIS", "STUECKPREIS", "STUECKPR", nullptr};
const char* const sKeyWordPreis[] = {"GESAMTPREIS", "GESAMTBETRAG", "G-PREIS", "GESAMT", "SUMME", "TOTAL", nullptr};
const char* const sKeyWordNetto[] = {"NETTO", "MWSTBASIS", "NETTOBETRAG", nullptr};
const char* const sKeyWordSteuer[] = {"STEUER", "MWSTBETRAG", "MWST", "MEHRWERTSTEUER", nullptr};
const char* const sKeyWordSteuerSatz[] = {"SATZ", "MWSTSATZ", "MWSTSATZ%", nullptr};
const char* const sKeyWordBrutto[] = {"BRUTTO", "BRUTTOBETRAG", nullptr};
const char* const sKeyWordSteuerCode[] = {"MWSTCODE", nullptr};
const char* const sKeyWordRechnNr[] = {"RECHNUNGNR", "BELEG", "FAKTURA", "INVOICE", "NR/NO", "R-NUMMER", nullptr};
// These three lists hold one word each, with the same nullptr end as the longer lists.
const char* const sKeyWordPreisZeile1[] = {"GESAMT", nullptr};
const char* const sKeyWordPreisZeile2[] = {"PREIS", nullptr};
const char* const sKeyWordEPreisZeile1[] = {"EINZEL", nullptr};

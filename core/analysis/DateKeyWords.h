// The labels of an invoice date with their weights, shared by the page's date weighting (a label
// left of or above a date) and the scoring of labels that stand apart from their date.
#pragma once

struct WeightedWord {
    const char* szWord;
    int nWeight;
};

inline constexpr WeightedWord asDateKeyWords[] = {
    {"RECHNUNGSDATUM", 1000}, {"INVOICE DATE", 1000}, {"BELEGDATUM", 1000},  {"FAKTURADATUM", 1000},
    {"BELEG-/LEISTUNGSDATUM", 1000}, {"LIEF/RECHDATUM", 500}, {"RECHNUNGVOM", 500}, {"DATUM", 200},
    {"BETREFT", 800},         {"FACTUURDATUM", 1000}, {"FAKTURADATO", 1000}, {"DATO", 800},
};

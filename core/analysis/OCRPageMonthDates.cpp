// COCRPage::CheckDate: dates written with a month name over one to three words ("12. März 2024",
// "March 12, 2024", "12-MAR-24") become date blocks of the form DD.MM.YYYY.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/analysis/CharClass.h"
#include "core/analysis/OCRPage.h"
#include "core/foundation/Format.h"

namespace {

// Windows-1252 upper case; the last five are other spellings of months 3, 5, 3, 10 and 12.
const char* const sMonat3[] = {"JAN", "FEB", "M\xC4R", "APR", "MAI", "JUN", "JUL", "AUG", "SEP",
                               "OKT", "NOV", "DEZ",    "MAR", "MAY", "MRZ", "OCT", "DEC"};
const int anMonat3[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3, 5, 3, 10, 12};
constexpr int kMonat3 = 17;

const char* const sMonthTexte[] = {"JANUAR",  "FEBRUAR", "M\xC4RZ",   "APRIL",    "MAI",      "JUNI",
                                   "JULI",    "AUGUST",  "SEPTEMBER", "OKTOBER",  "NOVEMBER", "DEZEMBER",
                                   "JANUARY", "FEBRUARY", "MARZ",    "JULY",     "OCTOBER",  "DECEMBER"};
const int anMonthTexte[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 7, 10, 12};
constexpr int kMonthTexte = 18;

// A day or a year has at most four digits; a longer run is no part of a date.
constexpr int kMaxDateDigits = 4;

// The number at p (digits only); -1 when there is none or it is too long for a date part.
int ReadDatePart(const char* p) {
    int nValue = 0;
    int nDigits = 0;
    for (; IsDigit(*p); ++p) {
        if (++nDigits > kMaxDateDigits)
            return -1;
        nValue = nValue * 10 + (*p - '0');
    }
    return nDigits ? nValue : -1;
}

int FullYear(int nYear) {
    if (nYear >= 0 && nYear <= 50)
        return 2000 + nYear;
    if (nYear >= 51 && nYear <= 99)
        return 1900 + nYear;
    return nYear;
}

// The full month name at p: moves p behind it and gives the month; 0 when none stands there.
int ReadMonthName(const char*& p, int nFound) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kMonthTexte; ++i) {
            if ((pass == 0) != (anMonthTexte[i] == nFound))
                continue;
            const size_t n = strlen(sMonthTexte[i]);
            if (strncmp(p, sMonthTexte[i], n) == 0) {
                p += n;
                return anMonthTexte[i];
            }
        }
    }
    return 0;
}

}  // namespace

bool COCRPage::CheckDate(int nIndex) {
    if (nIndex < 0 || nIndex >= WordCount())
        return false;
    COCRWord& word = Word(nIndex);
    const char* szText = word.sTextUpper.c_str();
    if (*szText == '-')
        ++szText;
    if (strlen(szText) <= 2)
        return false;

    int nMonth = 0;
    int nDay = -1;
    const char* p = nullptr;
    for (int i = 0; i < kMonat3 && !p; ++i)
        if (strncmp(szText, sMonat3[i], 3) == 0) {
            nMonth = anMonat3[i];
            p = szText + 3;
        }
    if (!p) {
        for (int i = 0; i < kMonat3 && !p; ++i)
            if (const char* pFound = strstr(szText, sMonat3[i])) {
                nMonth = anMonat3[i];
                p = pFound + 3;
            }
        if (!p)
            return false;
        nDay = ReadDatePart(szText);
        if (nDay < 0)
            return false;
    }
    if (*p && *p != ' ' && *p != '-' && *p != '.' && !IsDigit(*p)) {
        p -= 3;  // the name is read from its start
        nMonth = ReadMonthName(p, nMonth);
        if (!nMonth)
            return false;
    }

    int nFirst = nIndex;
    int nLast = nIndex;
    while (*p && !IsDigit(*p))
        ++p;
    int nYear = -1;
    if (*p) {
        nYear = ReadDatePart(p);
    } else {
        SetAktWordBufRect(nIndex);
        int nRight = -1;
        if (RightWord(true, &nRight)) {
            const char* q = m_pAktWord->sTextUpper.c_str();
            nYear = ReadDatePart(*q == '-' ? q + 1 : q);
            nLast = nRight;
        }
    }
    nYear = FullYear(nYear);

    if (nDay < 0) {
        SetAktWordBufRect(nIndex);
        int nLeft = -1;
        if (!LeftWord(-1, true, &nLeft))
            return false;
        const char* q = m_pAktWord->sTextUpper.c_str();
        if (*q == ':' || *q == ',' || *q == ';' || *q == '.' || *q == '\x97')
            ++q;
        nDay = ReadDatePart(q);
        nFirst = nLeft;
    }
    if (nDay < 1 || nDay > 31 || nMonth < 1 || nYear <= 0)
        return false;

    const std::string sDate = sFormatC("%02d.%02d.%04d", nDay, nMonth, nYear);
    CRect rect = word.rect;
    for (int i : {nFirst, nLast}) {
        const CRect& r = Word(i).rect;
        rect = CRect{std::min(rect.left, r.left), std::min(rect.top, r.top), std::max(rect.right, r.right),
                     std::max(rect.bottom, r.bottom)};
    }
    auto pBlock = std::make_unique<CNumBlock>(sDate.c_str(), rect, &word, std::min(nFirst, nIndex),
                                              std::max(nLast, nIndex), 0, 0);
    if (!pBlock->IsDate(false))
        return false;
    for (int i : {nFirst, nIndex, nLast})
        Word(i).bRemoved = 1;
    CNumBlock* pDate = pBlock.release();
    AddNumListSort(pDate);
    SetRowIndex(pDate->nFirstWord);
    SetLeftTop(pDate);
    return true;
}

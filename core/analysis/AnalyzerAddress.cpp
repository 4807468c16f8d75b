// CAnalyzerAddress: the record, its type keywords, name cleaning, company forms and valid level.
#include "core/analysis/AnalyzerAddress.h"

#include <cstdlib>
#include <cstring>

#include "core/analysis/AddressCollector.h"
#include "core/analysis/AddressText.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PLZStamm.h"
#include "core/foundation/Logger.h"
#include "core/foundation/TextUtils.h"

namespace {

// Characters that may stand behind a keyword found inside a name (Windows-1252).
const char kSequenzEnd[] = ":',;\x95\xB7.-\x96\x97\xBB\xAB`|";

// The UTF-8 text from character nChars on.
std::string sFromChar(const char* szUTF8, size_t nChars) { return szUTF8 + CharOffsetUTF8(szUTF8, nChars); }

// The UTF-8 text up to character nChars.
std::string sToChar(const char* szUTF8, size_t nChars) {
    return std::string(szUTF8, CharOffsetUTF8(szUTF8, nChars));
}

// Besides A to Z, any byte from 0xC0 up counts as a letter, so accented capitals of the upper-case
// copy count. A name of digits and punctuation alone gives false.
bool HasLetters(const char* szUpper) {
    for (const char* s = szUpper; *s; ++s)
        if ((*s >= 'A' && *s <= 'Z') || static_cast<unsigned char>(*s) >= 0xC0)
            return true;
    return false;
}

}  // namespace

CAnalyzerAddress::CAnalyzerAddress(CLogger* pLog, CAddressCollector* pColl) : pLogger(pLog), pCollector(pColl) {}

// Copies the type, levels, rect, names and street parts. sLand, the upper-case names, aWords and
// the page, logger and collector pointers keep the target's values, and nReadMode restarts at 0.
// Call RefreshUpper before relying on a copy's upper-case names.
CAnalyzerAddress& CAnalyzerAddress::operator=(const CAnalyzerAddress& other) {
    if (this == &other)
        return *this;
    nType = other.nType;
    bLine = other.bLine;
    nAdressKey = other.nAdressKey;
    nLevel = other.nLevel;
    nLevelKeyword = other.nLevelKeyword;
    nLevelCompany = other.nLevelCompany;
    nAktKomp = other.nAktKomp;
    rect = other.rect;
    sName1 = other.sName1;
    sName2 = other.sName2;
    sName3 = other.sName3;
    sStrassenname = other.sStrassenname;
    sHausnummer = other.sHausnummer;
    sPLZ = other.sPLZ;
    sOrt = other.sOrt;
    sStrasse = other.sStrasse;
    nReadMode = 0;
    return *this;
}

// Unlike assignment, also empties sLand, the upper-case names and the words. nAdressKey -1 means
// no master-data hit.
void CAnalyzerAddress::Clear() {
    for (CString* p : {&sName1, &sName2, &sName3, &sStrassenname, &sHausnummer, &sPLZ, &sOrt, &sLand, &sName1Upper,
                       &sName2Upper, &sName3Upper, &sStrasse})
        *p = "";
    aWords.clear();
    rect.SetRectEmpty();
    nType = eUnknown;
    nAdressKey = -1;
    nLevel = nLevelKeyword = nLevelCompany = 0;
    bLine = true;
    nReadMode = 0;
}

const char* CAnalyzerAddress::sType() {
    // An out-of-range type is written back as eUnknown, so this getter changes the record. Dump
    // only substitutes the first name.
    if (nType > eBankverbindung || nType < 0)
        nType = eUnknown;
    return sTypeName[nType];
}

void CAnalyzerAddress::RefreshUpper() {
    sName1Upper = sUpper1252(sName1).c_str();
    sName2Upper = sUpper1252(sName2).c_str();
    sName3Upper = sUpper1252(sName3).c_str();
}

void CAnalyzerAddress::RemoveName1(int nTop) {
    sName1 = sName2;
    sName2 = sName3;
    sName3 = "";
    // With -1 the top edge moves 10 units down; any other value becomes the new top.
    rect.top = nTop == -1 ? rect.top + 10 : nTop;
    RefreshUpper();
}

void CAnalyzerAddress::Dump(const char* szLabel) const {
    if (!pLogger)
        return;
    const char* szType = nType >= 0 && nType <= eBankverbindung ? sTypeName[nType] : sTypeName[0];
    pLogger->WriteLog("%s %s %d:%d %d:%d bLine:%d, AktKomp:%d Level:%d/%d/%d Name1:%s Name2:%s Name3:%s PLZ:%s "
                      "Ort:%s Strasse:%s",
                      szLabel, szType, rect.left, rect.top, rect.right, rect.bottom, bLine, nAktKomp, nLevel,
                      nLevelKeyword, nLevelCompany, sName1.c_str(), sName2.c_str(), sName3.c_str(), sPLZ.c_str(),
                      sOrt.c_str(), sStrasse.c_str());
}

// ---- Type keywords ----

bool CAnalyzerAddress::LabelLeftOfAddress(std::string& sLabel) {
    // Needs the page. Fails when no word lies left of the top-left corner or when the gap to that
    // word exceeds 199 units.
    if (!pPage)
        return false;
    int nIndex = -1;
    COCRWord* pWord = pPage->LeftWordFromPoint(rect.left, rect.top, nIndex, -1);
    if (!pWord || rect.left - pWord->rect.right > 199)
        return false;
    sLabel = pWord->sTextUpper.c_str();
    // Prepends further words to the left while each gap stays at most 70 units, moving the page's
    // read rectangle left with each one. The page's current word and read rectangle stay changed
    // afterwards.
    while (pPage->LeftWord(-1, true, &nIndex) && pPage->m_rectRead.left - pPage->m_pAktWord->rect.right <= 70) {
        sLabel = std::string(pPage->m_pAktWord->sTextUpper.c_str()) + " " + sLabel;
        pPage->m_rectRead.left = pPage->m_pAktWord->rect.left;
    }
    return true;
}

bool CAnalyzerAddress::ApplyKeywordRest(const std::string& sUpperName, const char* pEnd) {
    // The rest is taken from the upper-case copy, so the name stays in capitals; converted back so
    // that it is UTF-8 again.
    const char* pRest = pEnd ? pEnd : sUpperName.c_str() + sUpperName.size();
    // One blank after the keyword is skipped; the trim then removes leading separators of the
    // keyword-rest set, such as ':'.
    if (*pRest == ' ')
        ++pRest;
    CString sRest(sUTF8From1252(pRest).c_str());
    TrimLeftSet(sRest, kKeywordRestTrimSet);
    sRest.Trim();
    // Nothing behind the keyword means name1 held only the keyword, so the names shift up with the
    // top edge kept, and false is returned.
    if (sRest.IsEmpty()) {
        RemoveName1(rect.top);
        return false;
    }
    sName1 = sRest;
    return true;
}

void CAnalyzerAddress::CheckAddressTypeByKeyword() {
    RefreshUpper();
    int nEntry = -1;
    const char* pEnd = nullptr;
    // The first entry scoring at least 91 wins, so table order decides between keywords. pEnd
    // marks the end of the match in the upper-case name.
    for (int i = 0; i < kAddressKeyWords && nEntry < 0; ++i)
        if (nFindFuzzyMatch(sName1Upper.c_str(), aAddressKeyWordMatcher[i].szKeyWord, pEnd) >= 91)
            nEntry = i;
    const bool bInName = nEntry >= 0;
    if (!bInName) {
        std::string sLabel;
        // The label left of the address is tried only when name1 holds no keyword. This moves the
        // page's reading position.
        if (LabelLeftOfAddress(sLabel)) {
            for (int i = 0; i < kAddressKeyWords && nEntry < 0; ++i)
                if (nFindFuzzyMatch(sLabel.c_str(), aAddressKeyWordMatcher[i].szKeyWord, pEnd) >= 91)
                    nEntry = i;
        }
    }
    // Without a keyword the sequence rules run instead, and entry index 9 runs them after its own
    // keyword too. Packing and the doubled-name check follow in every case.
    if (nEntry < 0) {
        CheckAddressSequenzInName();
    } else {
        nType = aAddressKeyWordMatcher[nEntry].nType;
        nLevelKeyword += aAddressKeyWordMatcher[nEntry].nLevel;
        // A keyword in a label left of the address leaves the names as read.
        if (bInName)
            ApplyKeywordRest(sName1Upper.c_str(), pEnd);
        if (nEntry == 9)
            CheckAddressSequenzInName();
    }
    MoveEmptyNames();
    Name1EqualName2();
}

void CAnalyzerAddress::CheckAddressSequenzInName() {
    // Works on the names in order and stops at the first empty one. Positions are counted in the
    // Windows-1252 copy, where each character is one byte, and sToChar and sFromChar turn them
    // into UTF-8 offsets of the name.
    CString* aNames[3] = {&sName1, &sName2, &sName3};
    for (int n = 0; n < 3; ++n) {
        CString& sName = *aNames[n];
        if (sName.IsEmpty())
            return;
        const std::string sUpper = sUpper1252(sName);
        // Find the first entry whose first keyword is a word of the name.
        int nEntry = -1;
        size_t nWordStart = 0;
        size_t nKeyEnd = 0;
        // The entry loop is outside the word loop, so the earliest table entry matching any word
        // wins, even when a later entry matches an earlier word.
        for (int e = 0; e < kAddressKeySequenzen && nEntry < 0; ++e) {
            size_t p = 0;
            while (p < sUpper.size() && nEntry < 0) {
                while (p < sUpper.size() && sUpper[p] == ' ')
                    ++p;
                size_t q = p;
                while (q < sUpper.size() && sUpper[q] != ' ')
                    ++q;
                if (q > p) {
                    const std::string sWord = sUpper.substr(p, q - p);
                    const char* pEnd = nullptr;
                    if (nFindFuzzyMatch(sWord.c_str(), aAddressKeySequenzMatcher[e].szFirst, pEnd) > 90) {
                        nEntry = e;
                        nWordStart = p;
                        nKeyEnd = p + static_cast<size_t>(pEnd - sWord.c_str());
                    }
                }
                p = q;
            }
        }
        if (nEntry < 0)
            continue;
        // When the match is followed by a character that is neither a blank nor in kSequenzEnd,
        // the whole method ends. Later names are then not examined and the upper-case copies are
        // not refreshed.
        const char cBehind = sUpper.c_str()[nKeyEnd];
        if (cBehind && cBehind != ' ' && !std::strchr(kSequenzEnd, cBehind))
            return;
        const AddressKeySequenz& entry = aAddressKeySequenzMatcher[nEntry];
        if (*entry.szSecond) {
            size_t nRest = nKeyEnd;
            // Skips blanks and separators so that the second keyword is sought from the next real
            // word.
            while (nRest < sUpper.size() && (sUpper[nRest] == ' ' || std::strchr(kSequenzEnd, sUpper[nRest])))
                ++nRest;
            const char* pEnd2 = nullptr;
            // Without the second keyword nothing is cut; the entry's level moves from the keyword
            // level to nLevel.
            if (nFindFuzzyMatch(sUpper.c_str() + nRest, entry.szSecond, pEnd2) < 91) {
                nLevelKeyword -= entry.nLevel;
                nLevel += entry.nLevel;
            } else {
                // The cut runs past the second keyword to the end of its word and the blanks after
                // it. Example: in "A B C D" with the first keyword at B and the second at C, the
                // name becomes "A D".
                size_t nBehind = static_cast<size_t>(pEnd2 - sUpper.c_str());
                while (nBehind < sUpper.size() && sUpper[nBehind] != ' ')
                    ++nBehind;
                while (nBehind < sUpper.size() && sUpper[nBehind] == ' ')
                    ++nBehind;
                CString sCut;
                // Mode 2 also drops the text before the first keyword, which leaves "D" in that
                // example.
                if (entry.nMode != 2) {
                    CString sBefore(sToChar(sName.c_str(), nWordStart).c_str());
                    sBefore.Trim();
                    sCut = sBefore;
                }
                AppendWord(sCut, sFromChar(sName.c_str(), nBehind).c_str());
                sName = sCut;
                nLevelKeyword += entry.nLevel;
            }
        }
        // nAfter counts the characters after the first keyword. In name1 with at most two
        // following characters, names 1 and 2 go and name3 moves up; with more, only name1 goes.
        // In name2 with more than two, name2 goes. Name3 ends empty, and the method returns.
        if (entry.nMode == 3) {
            const size_t nAfter = sUpper.size() - nKeyEnd;
            if (n == 0) {
                if (nAfter <= 2) {
                    sName1 = sName3;
                    sName2 = "";
                } else {
                    sName1 = sName2;
                    sName2 = sName3;
                }
            } else if (n == 1 && nAfter > 2) {
                sName2 = sName3;
            }
            sName3 = "";
            RefreshUpper();
            return;
        }
    }
    RefreshUpper();
}

void CAnalyzerAddress::MoveEmptyNames() {
    // Two passes are enough to pack three names: "", "", "C" becomes "", "C", "" and then "C", "",
    // "".
    for (int i = 0; i < 2; ++i) {
        if (sName1.IsEmpty()) {
            sName1 = sName2;
            sName2 = sName3;
            sName3 = "";
        } else if (sName2.IsEmpty()) {
            sName2 = sName3;
            sName3 = "";
        }
    }
    RefreshUpper();
}

void CAnalyzerAddress::Name1EqualName2() {
    RefreshUpper();
    const char* pEnd = nullptr;
    if (!sName2.IsEmpty()) {
        // A name2 scoring at least 91 against name1 replaces it, which drops the repeat. When
        // name2 is present, the single-line check is skipped.
        if (nFindFuzzyMatch(sName1Upper.c_str(), sName2Upper.c_str(), pEnd) >= 91) {
            sName1 = sName2;
            sName2 = sName3;
            sName3 = "";
            RefreshUpper();
        }
        return;
    }
    // One name written twice on one line keeps one copy: the first half. The whole-text score
    // keeps a name whose second word only begins like its first ("Hansen Hans").
    const std::string sUpper = sName1Upper.c_str();
    const size_t nBlank = sUpper.find(' ');
    if (nBlank == std::string::npos || nBlank == 0)
        return;
    const std::string sFirst = sUpper.substr(0, nBlank);
    const std::string sSecond = sUpper.substr(nBlank + 1);
    if (sSecond.empty() || nFuzzyMatchBlanks(sFirst.c_str(), sSecond.c_str()) <= 90 ||
        nFuzzyMatchBlanks(sSecond.c_str(), sFirst.c_str()) <= 90)
        return;
    // The cut is at the first blank's character position, which in the UTF-8 text may lie beyond
    // byte nBlank.
    sName1 = sToChar(sName1.c_str(), nBlank).c_str();
    RefreshUpper();
}

// ---- Blacklists and repairs ----

bool CAnalyzerAddress::StrasseOrtBlacklist() const {
    const std::string sOrtUpper = sUpper1252(sOrt);
    const std::string sStreetUpper = sUpper1252(sStrassenname);
    const char* pEnd = nullptr;
    // The list ends at a null entry. A place or a street scoring at least 95 against any entry
    // blacklists the address.
    for (int i = 0; asBlackListStrasseOrtWords[i]; ++i)
        if ((!sOrtUpper.empty() && nFindFuzzyMatch(sOrtUpper.c_str(), asBlackListStrasseOrtWords[i], pEnd) >= 95) ||
            (!sStreetUpper.empty() &&
             nFindFuzzyMatch(sStreetUpper.c_str(), asBlackListStrasseOrtWords[i], pEnd) >= 95))
            return true;
    return false;
}

bool CAnalyzerAddress::Name1Blacklist() const {
    const std::string sUpper = sUpper1252(sName1);
    const char* pEnd = nullptr;
    // The first list accepts near matches from 90; the second accepts only a score of 100.
    for (int i = 0; asBlackListName1Words[i]; ++i)
        if (nFindFuzzyMatch(sUpper.c_str(), asBlackListName1Words[i], pEnd) >= 90)
            return true;
    for (int i = 0; asBlackListName1ExactWords[i]; ++i)
        if (nFindFuzzyMatch(sUpper.c_str(), asBlackListName1ExactWords[i], pEnd) == 100)
            return true;
    return false;
}

bool CAnalyzerAddress::CheckOrtAndRepair() {
    // Returns true only when it shortened the place. A place of fewer than two characters fails at
    // once.
    if (CharCountUTF8(sOrt.c_str()) < 2)
        return false;
    const std::string sUpper = sUpper1252(sOrt);
    // From the second character on, each blank is tested. When the text after the blank run
    // matches an appendix entry at 90 or more, the place is cut before that blank and trimmed; the
    // first such blank decides.
    for (size_t i = 1; i < sUpper.size(); ++i) {
        if (sUpper[i] != ' ')
            continue;
        size_t nBehind = i;
        while (nBehind < sUpper.size() && sUpper[nBehind] == ' ')
            ++nBehind;
        const char* pEnd = nullptr;
        for (int k = 0; asBlackListRemoveOrtApends[k]; ++k) {
            if (nFindFuzzyMatch(sUpper.c_str() + nBehind, asBlackListRemoveOrtApends[k], pEnd) >= 90) {
                sOrt = sToChar(sOrt.c_str(), i).c_str();
                sOrt.Trim();
                return true;
            }
        }
    }
    return false;
}

void CAnalyzerAddress::RepairStrabe() {
    // Texts longer than 249 bytes are left alone. Only the first occurrence changes, found without
    // regard to case through the upper-case copy: "Hauptstrabe 5" matches at 5, so character 9
    // becomes "ß", giving "Hauptstraße 5".
    if (sStrassenname.GetLength() > 249)
        return;
    const std::string sUpper = sUpper1252(sStrassenname);
    const size_t nPos = sUpper.find("STRABE");
    if (nPos == std::string::npos)
        return;
    // "B" is the fifth character of the match; its UTF-8 bytes are replaced by "ß".
    const char* szStreet = sStrassenname.c_str();
    const size_t nFrom = CharOffsetUTF8(szStreet, nPos + 4);
    const size_t nTo = CharOffsetUTF8(szStreet, nPos + 5);
    std::string s(szStreet);
    s.replace(nFrom, nTo - nFrom, "\xC3\x9F");
    sStrassenname = s.c_str();
}

bool CAnalyzerAddress::IsUnternehmenRepair(CString& sText, bool bCompanyLevel, bool bRepair) {
    // Takes the first company-form entry found as a word from the right with a score of at least
    // 80, and returns true. pPos is the blank before the form or the form's start.
    const std::string sUpper = sUpper1252(sText);
    for (int e = 0; e < kAddressUnternehmen; ++e) {
        const char* pPos = nullptr;
        if (!nFuzzyFindWordInStringRight(sUpper.c_str(), aAddressUnternehmenMatcher[e].szKey, pPos, 80))
            continue;
        const size_t nBlank = static_cast<size_t>(pPos - sUpper.c_str());
        const size_t nFormStart = *pPos == ' ' ? nBlank + 1 : nBlank;
        // The company and keyword levels rise only when more than two characters stand before the
        // form.
        if (bCompanyLevel && nFormStart > 2) {
            nLevelCompany = 5;
            nLevelKeyword += 5;
        }
        const char* szWritten = aAddressUnternehmenMatcher[e].szWritten;
        const int nRest = static_cast<int>(sUpper.size() - nBlank);
        // The form is respelled only when the read rest, blank included, is within 4 of the
        // written form's length plus one. A written form of 4 gives 5, so rests of 1 to 9 are
        // respelled. The kept part ends after the blank, so no separator is added. A kept part of
        // two or more characters, all in capitals, gets the form in capitals.
        if (bRepair && std::abs(nRest - (static_cast<int>(std::strlen(szWritten)) + 1)) <= 4) {
            std::string sKept = nFormStart <= 1 ? std::string() : sToChar(sText.c_str(), nFormStart);
            CString sKept1252;
            sKept1252.SetUTF8Value(sKept.c_str());
            std::string sForm = szWritten;
            if (sKept1252.GetLength() >= 2 && IsUpperCaseStringAnsi(sKept1252.c_str()))
                sForm = sUpper1252(szWritten);
            sText = (sKept + sForm).c_str();
        }
        return true;
    }
    return false;
}

// A master-data hit beats an address without one. Otherwise, or when both keys agree, the higher
// ValidLevel wins, and a tie returns other.
const CAnalyzerAddress& CAnalyzerAddress::IsBetter(const CAnalyzerAddress& other) const {
    if (nAdressKey != other.nAdressKey) {
        if (nAdressKey == -1)
            return other;
        if (other.nAdressKey == -1)
            return *this;
    }
    return ValidLevel() > other.ValidLevel() ? *this : other;
}

const CAnalyzerAddress& CAnalyzerAddress::FindBest(const CAnalyzerAddress& a, const CAnalyzerAddress& b) const {
    // When all three share this postcode, b wins. Otherwise this wins when it has a street name,
    // else b when its postcode matches this, else a.
    if (VelunoraStringIsEqual(sPLZ, a.sPLZ) && VelunoraStringIsEqual(sPLZ, b.sPLZ))
        return b;
    if (!sStrassenname.IsEmpty())
        return *this;
    return VelunoraStringIsEqual(sPLZ, b.sPLZ) ? b : a;
}

// Uses the older company-form list, matched from the right at 90 or more. The levels rise only
// when the form starts at position 2 or later.
bool CAnalyzerAddress::IsUnternehmenOld(const char* szText, bool bCompanyLevel) {
    const std::string sUpper = sUpper1252(CString(szText));
    for (int k = 0; asUnternehmenKeyWords[k]; ++k) {
        int nPos = 0;
        if (nFindFuzzyMatchRight(sUpper.c_str(), asUnternehmenKeyWords[k], nPos) < 90)
            continue;
        if (bCompanyLevel && nPos + 1 > 2) {
            nLevelCompany = 5;
            nLevelKeyword += 5;
        }
        return true;
    }
    return false;
}

void CAnalyzerAddress::TrimName(CString& sText) {
    const size_t n = sText.GetLength();
    const char* s = sText.c_str();
    // An ending like "e.V." or "Hans M." counts as an abbreviation and keeps its period. Any other
    // text loses trailing characters of the name set.
    const bool bAbbreviation = n >= 3 && s[n - 1] == '.' && (s[n - 3] == ' ' || s[n - 3] == '.');
    if (!bAbbreviation)
        TrimRightSet(sText, kNameTrimSet);
    // A last character from "Il1i:" is dropped only when the shortened text ends in a company
    // form. This check neither respells nor raises levels.
    if (sText.IsEmpty() || !std::strchr("Il1i:", sText.c_str()[sText.GetLength() - 1]))
        return;
    CString sShort(sText.c_str(), sText.GetLength() - 1);
    if (IsUnternehmenRepair(sShort, false, false))
        sText = sShort;
}

bool CAnalyzerAddress::RemoveName1Blacklist(const char* szText, bool bShift) {
    RefreshUpper();
    const char* pEnd = nullptr;
    // The first entry matching name1 at 90 or more adds its parallel aKeywordLevel value. With
    // bShift name1 is removed; otherwise szText replaces it.
    for (int i = 0; asBlackListRemoveName1Words[i]; ++i) {
        if (nFindFuzzyMatch(sName1Upper.c_str(), asBlackListRemoveName1Words[i], pEnd) >= 90) {
            nLevelKeyword += aKeywordLevel[i];
            if (bShift)
                RemoveName1(-1);
            else
                sName1 = szText;
            RefreshUpper();
            return true;
        }
    }
    // Without a hit and without shifting, szText fills an empty name2; an occupied name2 is kept.
    if (!bShift && sName2.IsEmpty())
        sName2 = szText;
    return false;
}

void CAnalyzerAddress::RepairOCRKnown() {
    RefreshUpper();
    const char* pEnd = nullptr;
    for (int i = 0; KnownNames[i]; ++i) {
        // The first known name matching at 91 or more replaces name1 with the table's spelling.
        if (nFindFuzzyMatch(sName1Upper.c_str(), sUpper1252(KnownNames[i]).c_str(), pEnd) >= 91) {
            sName1 = KnownNames[i];
            RefreshUpper();
            return;
        }
    }
}

std::string CAnalyzerAddress::BuildSEPAKreditor() {
    // Respells the company form of name1 in place before the upper-case copy is read.
    const bool bCompany = IsUnternehmenRepair(sName1, false, true);
    RefreshUpper();
    std::string sName = sName1.c_str();
    const char* pEnd = nullptr;
    // When the SEPA keyword matches, everything up to its end and the blanks after it is cut. The
    // cut is counted in characters of the upper-case copy.
    if (nFindFuzzyMatch(sName1Upper.c_str(), sBlackKeyWordSEPAKreditor, pEnd) >= 90) {
        size_t nChars = static_cast<size_t>(pEnd - sName1Upper.c_str());
        while (sName1Upper.c_str()[nChars] == ' ')
            ++nChars;
        sName = sFromChar(sName1.c_str(), nChars);
    }
    // name2 is appended only when name1 has no company form and name2 has one; the test also
    // respells name2 in place.
    if (!bCompany && !sName2.IsEmpty() && IsUnternehmenRepair(sName2, false, true))
        sName += std::string(" ") + sName2.c_str();
    return sName;
}

// ---- Valid level ----

bool CAnalyzerAddress::SetValidLevelRepair(bool bCompanyLevel) {
    // A positive level restarts at 0, while a negative one carries over. Starting from 0: street
    // "Hauptstraße" +10, a valid postcode +10, found with its place at a score above 90 +6, a
    // place over three characters passing the text test +10, a name over three characters +10 and
    // a house number +5 give 51.
    if (nLevel > 0)
        nLevel = 0;
    const size_t nStreet = CharCountUTF8(sStrassenname.c_str());
    if (nStreet >= 4)
        nLevel += 10;
    if (nStreet >= 7) {
        RepairStrabe();
        // Streets of seven or more characters get the STRABE repair. An exact keyword from
        // sStrasseOhnePostfachKeyWords costs 5.
        if (bIsOneOfExactCaseSensitiv(sUpper1252(sStrassenname).c_str(), sStrasseOhnePostfachKeyWords))
            nLevel -= 5;
    }
    sStrasse = sStrassenname;
    AppendWord(sStrasse, sHausnummer.c_str());

    TrimName(sName1);
    // A blacklisted name rejects the address with -100 before any other test.
    if (Name1Blacklist()) {
        nLevel = -100;
        return false;
    }
    if (!bLine) {
        TrimRightSet(sName2, kNameTrimSet);
        TrimRightSet(sName3, kNameTrimSet);
    }

    // A place failing the text test survives only when an appendix can be cut off, which earns
    // +10. Otherwise the result is -100 and false.
    if (!HelperIsText(sUpper1252(sOrt).c_str(), 3, 3)) {
        if (!CheckOrtAndRepair()) {
            Dump("HelperIsText false");
            nLevel = -100;
            return false;
        }
        nLevel += 10;
    }
    TrimRightSet(sOrt, kNameTrimSet);

    if (!HelperIsPLZ(sPLZ.c_str())) {
        nLevel = -100;
        return false;
    }
    nLevel += 10;
    const char* szDigits = sPLZ.c_str();
    // Leading non-digits are skipped for the table lookup, so "D-12345" is looked up as "12345".
    while (*szDigits && (*szDigits < '0' || *szDigits > '9'))
        ++szDigits;
    int nScore = 0;
    CPLZStamm& plz = pPLZStamm ? *pPLZStamm : PLZStamm();
    if (plz.FindPLZOrt(szDigits, sOrt.c_str(), nScore))
        nLevel += nScore > 90 ? 6 : 4;

    const std::string sOrtUpper = sUpper1252(sOrt);
    if (CharCountUTF8(sOrt.c_str()) > 3 && HelperIsText(sOrtUpper.c_str(), 3, 3))
        nLevel += 10;
    const std::string sNameUpper = sUpper1252(sName1);
    if (CharCountUTF8(sName1.c_str()) > 3 && HelperIsText(sNameUpper.c_str(), 3, 3)) {
        CString sName(sName1);
        // Tested on a copy: the name stays unchanged and only the company levels may rise.
        IsUnternehmenRepair(sName, bCompanyLevel, false);
        nLevel += 10;
    } else if (HasLetters(sNameUpper.c_str())) {
        nLevel += 5;
    }
    if (!sHausnummer.IsEmpty())
        nLevel += 5;

    // A blacklisted street or place sets -20, but the address still returns true and is searched
    // in the master data.
    if (StrasseOrtBlacklist())
        nLevel = -20;

    bool bResult = true;
    // An overlong name (over 80), place (over 50) or street (over 50), or the user's own address,
    // gives -1 and false. Only otherwise does SearchAdresse run, which may set nAdressKey and
    // raise nLevel.
    if (CharCountUTF8(sName1.c_str()) > 80 || CharCountUTF8(sOrt.c_str()) > 50 || nStreet > 50 ||
        (pCollector && pCollector->IsOwnAddress(*this))) {
        nLevel = -1;
        bResult = false;
    } else if (pCollector) {
        pCollector->SearchAdresse(*this);
    }
    if (pLogger)
        pLogger->WriteLog("CAnalyzerAddress::ReadAdresse Rect:%d:%d %d:%d rc:%d, Level:%d AktKomp:%d bLine:%d, "
                          "Name1:%s Name2:%s Name3:%s PLZ:%s Ort:%s Strasse:%s",
                          rect.left, rect.top, rect.right, rect.bottom, bResult, nLevel, nAktKomp, bLine,
                          sName1.c_str(), sName2.c_str(), sName3.c_str(), sPLZ.c_str(), sOrt.c_str(),
                          sStrasse.c_str());
    return bResult;
}

// Finding the master row of an address that came from elsewhere: a record of the analysis or
// a product XML (by IBAN or phone), a recognised address (by name, place and street), and the
// address part of the search's auto-fill.
#include <cstring>

#include "core/foundation/FuzzyMatch.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/AdressStamm.h"
#include "core/store/TextCopies.h"
#include "core/store/TextMatcher.h"
#include "core/store/XMLAdresse.h"

namespace {

// Lowest HelperNameMatch score accepted by the name, place and street search; a best score below
// it makes that search return -1 and leaves found unchanged.
constexpr int kMinNameScore = 90;
// Level reported when a single name hit is confirmed by postcode or place; it is given instead of
// a name score.
constexpr int32_t kNameAndPlaceLevel = 1000;

bool IsEmpty(const char* sz) { return sz == nullptr || *sz == '\0'; }

}  // namespace

// Tries IBAN first, scanning every row; the first live row whose bank text passes HelperMatchIBAN
// wins. Then it tries the phone: the first used phone entry equal to the given number decides the
// result, even when another entry would also match. Returns -1 when neither the IBAN nor the phone
// leads to a key.
int32_t CAdressStamm::SearchAdresse(const CXMLAdresse& adresse) {
    const std::string& sIBANs = adresse.sText[CXMLAdresse::eBankverbindung];
    if (!sIBANs.empty())
        for (const auto& row : m_rows) {
            const char* szBank = m_lists[eBankverbindung].GetText(row.Get(CAdressStammData::eBankverbindung));
            if (row.Get(CAdressStammData::eKey) != 0 && szBank != nullptr && HelperMatchIBAN(sIBANs.c_str(), szBank))
                return static_cast<int32_t>(row.Get(CAdressStammData::eKey));
        }
    const std::string& sPhone = adresse.sText[CXMLAdresse::eTelefon];
    if (sPhone.empty()) return -1;
    const CTextList& phones = m_lists[eTelefon];
    // Phone list entries are numbered from 1, so GetSize itself is a valid index.
    for (uint32_t i = 1; i <= phones.GetSize(); ++i) {
        const CWordListEntry* pEntry = phones.GetAt(i);
        if (pEntry == nullptr || !pEntry->bUsed || !HelperIsTelefonEqual(pEntry->sText.c_str(), sPhone.c_str())) continue;
        const uint32_t nUsers = pEntry->keys.GetCount();
        if (nUsers != 1) Tracer().Write(10, "SearchAdresse Telefonnummer %d Entries", nUsers);
        // An entry shared by several addresses is traced at level 10, and its first key is still
        // taken. An entry with no keys ends the search with -1.
        return nUsers == 0 ? -1 : static_cast<int32_t>(pEntry->keys.GetAt(0));
    }
    return -1;
}

// Builds one key set per criterion: the postcode is matched exactly after upper-casing, while
// place, street and Name1 are matched fuzzily. A criterion that is empty leaves its set empty.
int32_t CAdressStamm::SearchAdresse(SAdressMatch& found) {
    CIntArray plz(true), ort(true), strasse(true), name(true);
    bool bPLZ = false, bOrt = false, bStrasse = false, bName = false;
    if (!IsEmpty(found.sPLZ)) m_lists[ePLZ].sSearchExact(sUpper(found.sPLZ).c_str(), plz, bPLZ);
    if (!IsEmpty(found.sOrt)) m_lists[eOrt].SearchFuzzy(found.sOrt, ort, bOrt);
    if (!IsEmpty(found.sStrassenname)) {
        std::string sStrasse = found.sStrassenname;
        // The house number is part of the street text, so "Hauptstr" and "12" are searched as
        // "Hauptstr 12".
        if (!IsEmpty(found.sHausnummer)) sStrasse += std::string(" ") + found.sHausnummer;
        m_lists[eStrasse].SearchFuzzy(sStrasse.c_str(), strasse, bStrasse);
    }
    if (!IsEmpty(found.sName1)) m_lists[eName].SearchFuzzy(found.sName1, name, bName);

    // Shortcut: exactly one name hit that also appears among the postcode or place hits is
    // accepted with level 1000, without looking at the street.
    if (name.GetCount() == 1 && (plz.Exists(name.GetAt(0)) || ort.Exists(name.GetAt(0)))) {
        found.nAdressKey = static_cast<int32_t>(name.GetAt(0));
        found.nLevel = kNameAndPlaceLevel;
        return found.nAdressKey;
    }
    // Without place hits the search fails, even when the postcode and street matched.
    if (ort.GetCount() == 0) return -1;

    int nBest = -1;
    uint32_t nBestKey = 0;
    // Only street hits that also appear among the postcode or place hits are scored, by comparing
    // the row's names 0 to 2 with Name1 to Name3. The highest score wins, and on a tie the earlier
    // key is kept.
    for (uint32_t i = 0; i < strasse.GetCount(); ++i) {
        const uint32_t nKey = strasse.GetAt(i);
        if (!plz.Exists(nKey) && !ort.Exists(nKey)) continue;
        const CAdressStammData* pRow = LiveRow(nKey);
        if (pRow == nullptr) {
            SetLastError(eInvalidData, "SearchAdresse AccessKey:%d not valid. m_nAnz:%d", nKey, nRows());
            continue;
        }
        const int nScore = HelperNameMatch(sText(*pRow, 0).c_str(), sText(*pRow, 1).c_str(), sText(*pRow, 2).c_str(),
                                           found.sName1, found.sName2, found.sName3);
        if (nScore > nBest) {
            nBest = nScore;
            nBestKey = nKey;
        }
    }
    // nBest stays -1 when no candidate was scored; a best score of 85 is also below 90, so both
    // cases return -1.
    if (nBest < kMinNameScore) return -1;
    found.nAdressKey = static_cast<int32_t>(nBestKey);
    found.nLevel = nBest;
    return found.nAdressKey;
}

// Adds name and place suggestions to the matcher only for the filters set in its flags; the result
// is always true.
bool CAdressStamm::SearchAutoFillTextMatcher(CTextMatcher& matcher, const char* szUpper) {
    if (matcher.nFlags() & CTextMatcher::eFilterNames)
        m_lists[eName].SearchAutoFillTextMatcherWord(matcher, CTextMatcher::eAdressName);
    if (matcher.nFlags() & CTextMatcher::eFilterPlaces)
        m_lists[eOrt].SearchAutoFillTextMatcher(matcher, szUpper, CTextMatcher::ePlace);
    return true;
}

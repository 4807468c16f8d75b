// Reading addresses: single rows, the criteria search, the type-ahead and the texts that other
// parts of the store show for a partner.
#include <cstring>

#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/AdressStamm.h"
#include "core/store/AdressStammColumns.h"
#include "core/store/TextCopies.h"
#include "core/store/XMLAdresse.h"

namespace {

// JSON keys in text-column order, so index 4 is the postcode, 5 the place and 6 the street, the
// same numbers sText is called with elsewhere.
constexpr const char* kJsonNames[CAdressStamm::kTexts] = {"Name1", "Name2", "Name3", "Country", "Zipcode", "City",
                                                          "Street", "EMail", "Phone", "CustomerId", "IBAN", "Website"};
// Cap passed to the word search on the words before a peeled-off last word in Autofill.
constexpr uint32_t kNameLimitTwoWords = 20;
// Autofill hit count below which the word peeling and then the place search are tried.
constexpr int kAutofillEnough = 10;
// A Name1 whose text size is at most this gets Name2 appended in the auto-fill line.
constexpr uint32_t kMaxName1BeforeName2 = 19;

// A joins B with a blank when both are non-empty.
std::string sJoin(const std::string& a, const std::string& b) { return a.empty() || b.empty() ? a + b : a + " " + b; }

// Zeroes every field; AccessKey -1 marks that no row was returned.
void ClearRow(ReturnAdressRow* pRow) {
    *pRow = ReturnAdressRow{};
    pRow->AccessKey = -1;
}

}  // namespace

// Keys are 1-based row positions. Key 0, a key beyond the row count, or a row whose stored key is
// 0 (removed) all give nullptr.
const CAdressStammData* CAdressStamm::LiveRow(uint32_t nKey) const {
    if (nKey == 0 || nKey > nRows()) return nullptr;
    const CAdressStammData& row = m_rows[nKey - 1];
    return row.Get(CAdressStammData::eKey) == 0 ? nullptr : &row;
}

// A column whose list is eLists is a code held in the row itself and is read through sLand. Any
// other column is an index into its text list, and a missing text gives "".
std::string CAdressStamm::sText(const CAdressStammData& row, uint32_t nText) const {
    const SAdressColumn& c = kAdressColumns[nText];
    if (c.list == eLists) return row.sLand();
    const char* sz = m_lists[c.list].GetText(row.Get(c.field));
    return sz ? sz : "";
}

// Two passes over the same texts: their sizes go into nLen, the buffer is allocated, and then the
// texts are added in the same order. A null row gives all-empty texts with zero lengths. On
// allocation failure it records the error and returns nullptr.
char* CAdressStamm::RowTexte(const CAdressStammData* pRow, ReturnAdressRow* pOut) {
    std::string texts[kTexts];
    if (pRow != nullptr)
        for (uint32_t i = 0; i < kTexts; ++i) texts[i] = sText(*pRow, i);
    CReturnTextGenerator gen(false);
    for (uint32_t i = 0; i < kTexts; ++i) pOut->nLen[i] = static_cast<uint16_t>(gen.AddTextSize(texts[i].c_str()));
    if (!gen.Alloc(0)) return SetLastError(eOutOfMemory, "CAdressStamm Get Alloc failed"), nullptr;
    for (const std::string& s : texts) gen.AddText(s.c_str());
    return gen.sTexte();
}

char* CAdressStamm::Get(uint32_t nKey, ReturnAdressRow* pRow) {
    // Key 0 stands for the owner's own address, read from the XML in the address data folder. Its
    // error is copied only when it returns nullptr.
    if (nKey == 0) {
        CXMLAdresse own(m_pOwner->sAdressDataFolder().c_str(), m_pOwner->pAdressEnv());
        char* pTexte = own.Get(nKey, pRow);
        if (pTexte == nullptr && own.nLastError() != eNoError) SetLastError(own);
        return pTexte;
    }
    ClearRow(pRow);
    // Row is cleared first, so a key beyond the count also leaves AccessKey -1. A removed row
    // inside the range is not an error: it yields AccessKey 0, type and creation time 0, and empty
    // texts.
    if (nKey > nRows()) return SetLastError(eInvalidData, "Get AccessKey:%d ungueltig. Anz:%d", nKey, nRows()), nullptr;
    const CAdressStammData* pData = LiveRow(nKey);
    pRow->AccessKey = pData ? static_cast<int32_t>(nKey) : 0;
    pRow->Type = pData ? pData->nType() : 0;
    pRow->Created = pData ? pData->Get(CAdressStammData::eCreated) : 0;
    return RowTexte(pData, pRow);
}

bool CAdressStamm::Get(uint32_t nKey, CXMLAdresse& adresse) {
    const CAdressStammData* pRow = LiveRow(nKey);
    if (pRow == nullptr) return false;
    adresse.nType = pRow->nType();
    adresse.nCreated = pRow->Get(CAdressStammData::eCreated);
    for (uint32_t i = 0; i < kTexts; ++i) adresse.sText[i] = sText(*pRow, i);
    return true;
}

// Called twice per row: the size pass fills nLen and the JSON sizes, and the write pass emits the
// "Adresse" folder. AccessKey -1 means no address and succeeds with a cleared row. Unlike Get, it
// reads the row directly instead of through LiveRow.
bool CAdressStamm::GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass) {
    const int32_t nKey = pRow->AccessKey;
    if (nKey == -1) {
        ClearRow(pRow);
        return true;
    }
    if (nKey < 1 || static_cast<uint32_t>(nKey) > nRows()) {
        ClearRow(pRow);
        return SetLastError(eInvalidData, "GetAdressData AccessKey:%d ungueltig. Anz:%d", nKey, nRows());
    }
    const CAdressStammData& row = m_rows[static_cast<uint32_t>(nKey) - 1];
    pRow->Type = row.nType();
    pRow->Created = row.Get(CAdressStammData::eCreated);
    if (bSizePass) {
        pGen->AddFolderSizeJson("Adresse");
        CReturnTextGenerator counter(false);
        for (uint32_t i = 0; i < kTexts; ++i) {
            const std::string s = sText(row, i);
            pRow->nLen[i] = static_cast<uint16_t>(counter.AddTextSize(s.c_str()));
            pGen->AddTextSizeJson(kJsonNames[i], s.c_str());
        }
        return true;
    }
    bool bOk = pGen->AddFolderJson("Adresse");
    // bOk comes second so a failed field does not stop the remaining fields from being written.
    for (uint32_t i = 0; i < kTexts; ++i) bOk = pGen->AddTextJson(kJsonNames[i], sText(row, i).c_str()) && bOk;
    return pGen->CloseFolderJson() && bOk;
}

// Key 0 gives empty texts and true. A removed partner is recorded as an error but still returns
// true with empty texts. The name is Name1 and Name2 joined, and the place is postcode and city
// joined.
bool CAdressStamm::GetPartnerTexte(uint32_t nPartnerKey, std::string& sName, std::string& sPlace) {
    sName.clear();
    sPlace.clear();
    if (nPartnerKey == 0) return true;
    if (nPartnerKey > nRows())
        return SetLastErrorDetails(eInvalidData, "GetTexte AccessKeyPartner ungueltig ", "AccessKeyPartner:%d Max:%d",
                                   nPartnerKey, nRows());
    const CAdressStammData* pRow = LiveRow(nPartnerKey);
    if (pRow == nullptr) {
        SetLastErrorDetails(eInvalidData, "GetTexte AccessKeyPartner gel\xF6scht", "AccessKeyPartner:%d gel\xF6scht. m_nAnz:%d",
                            nPartnerKey, nRows());
        return true;
    }
    sName = sJoin(sText(*pRow, 0), sText(*pRow, 1));
    sPlace = sJoin(sText(*pRow, 4), sText(*pRow, 5));
    return true;
}

bool CAdressStamm::GetTexte(uint32_t nKey, std::string& sLine) {
    // Key 0 returns true and leaves sLine as it was, because it is not cleared here.
    if (nKey == 0) return true;
    if (nKey > nRows())
        return SetLastErrorDetails(eInvalidData, "GetTexte to sAdresse AccessKeyPartner ungueltig ",
                                   "AccessKeyPartner:%d  Max:%d", nKey, nRows());
    const CAdressStammData* pRow = LiveRow(nKey);
    if (pRow == nullptr)
        return SetLastErrorDetails(eInvalidData, "GetTexte to sAdresse  AccessKeyPartner gel\xF6scht",
                                   "AccessKeyPartner:%d gel\xF6scht. m_nAnz:%d", nKey, nRows());
    // Name2 and Name3, then the street, are appended only after a non-empty name. For example,
    // Name1 "Meier", Name3 "Bau", street "Weg 3" and place "Ulm" without a postcode give "Meier
    // Bau, Weg 3, Ulm".
    sLine = sText(*pRow, 0);
    for (uint32_t i : {1u, 2u})
        if (!sLine.empty() && !sText(*pRow, i).empty()) sLine += " " + sText(*pRow, i);
    if (!sLine.empty() && !sText(*pRow, 6).empty()) sLine += ", " + sText(*pRow, 6);
    const std::string sPLZ = sText(*pRow, 4), sOrt = sText(*pRow, 5);
    if (!sPLZ.empty() || !sOrt.empty()) sLine += ", " + (sPLZ.empty() ? sOrt : sPLZ + " " + sOrt);
    return true;
}

// m_result and m_nFetchPos are shared by Search, Autofill and Find and their fetch methods, so
// each new query starts here.
void CAdressStamm::ResetSearch() {
    m_nFetchPos = 0;
    m_bSearchActive = false;
    m_result.Free();
}

// Criteria narrow m_result in the order postcode, place, street, name and customer number. After
// the first criterion the flag makes each later one work on the previous hits. An empty result
// returns 0 at once. Survivors are then filtered by creation time (0 leaves that bound open) and
// type (0 accepts any). Reaching the limit returns the negated count, so with a limit of 100 the
// result is -100.
int CAdressStamm::Search(uint32_t nFrom, uint32_t nTo, uint16_t nType, const char* szName, const char* szPLZ,
                         const char* szOrt, const char* szStrasse, const char* szKundenNr) {
    Tracer().Write(41, "Search AnlageDatumVon:%d, AnlageDatumBis:%d, Type:%d, Name:%s, PLZ:%s, Ort:%s, Strasse:%s", nFrom,
                   nTo, nType, szName ? szName : "", szPLZ ? szPLZ : "", szOrt ? szOrt : "", szStrasse ? szStrasse : "");
    ResetSearch();
    const uint32_t nLimit = m_pOwner->nAdressSearchLimit();
    const struct {
        const char* szText;
        List list;
        const char* szTrace;
    } criteria[] = {{szPLZ, ePLZ, "Find %d Rows PLZ"},
                    {szOrt, eOrt, "Find %d Ort PLZ"},
                    {szStrasse, eStrasse, "Find %d Rows Strasse"},
                    {szName, eName, "Find %d Rows Name"},
                    {szKundenNr, eKundenNr, "Find %d KundenNr"}};
    for (const auto& c : criteria) {
        if (c.szText == nullptr || *c.szText == '\0') continue;
        m_lists[c.list].sSearchWord(c.szText, m_result, nLimit, m_bSearchActive);
        m_bSearchActive = true;
        if (m_result.GetCount() == 0) return 0;
        Tracer().Write(41, c.szTrace, m_result.GetCount());
    }
    std::vector<uint32_t> candidates;
    // With no criterion given, every row key is a candidate.
    if (m_bSearchActive)
        candidates.assign(m_result.GetData(), m_result.GetData() + m_result.GetCount());
    else
        for (uint32_t nKey = 1; nKey <= nRows(); ++nKey) candidates.push_back(nKey);
    CIntArray kept;
    for (uint32_t nKey : candidates) {
        const CAdressStammData* pRow = LiveRow(nKey);
        const uint32_t nCreated = pRow ? pRow->Get(CAdressStammData::eCreated) : 0;
        if (pRow != nullptr && (nFrom == 0 || nFrom <= nCreated) && (nTo == 0 || nCreated <= nTo) &&
            (nType == 0 || pRow->nType() == nType))
            kept.Add(nKey);
        if (kept.GetCount() >= nLimit) {
            Tracer().Write(41, "Find > Max Abort %d von %dRows", kept.GetCount(), static_cast<uint32_t>(candidates.size()));
            m_result.MoveFrom(kept);
            return -static_cast<int>(m_result.GetCount());
        }
    }
    m_result.MoveFrom(kept);
    Tracer().Write(41, "Find %d Rows", m_result.GetCount());
    return static_cast<int>(m_result.GetCount());
}

// Steps through the keys left by Search. At the end it clears the row and returns nullptr; a
// removed key comes back with AccessKey 0.
char* CAdressStamm::FetchNext(ReturnAdressRow* pRow) {
    if (m_nFetchPos >= m_result.GetCount()) {
        ClearRow(pRow);
        return nullptr;
    }
    return Get(m_result.GetAt(m_nFetchPos++), pRow);
}

int CAdressStamm::Autofill(const char* szText) {
    std::string sT = sUpper(szText);
    ResetSearch();
    const CTextList& names = m_lists[eName];
    int n = names.SearchAutoFill(sT.c_str(), m_result);
    // Too few hits: the last word may be a company form; try the words before it.
    size_t nFrom = sT.size();
    // Peels words off the end: it auto-fills the last word, word-searches the words before it, and
    // adds a new auto-fill of the whole text. The first non-zero total stops the loop. For "MEIER
    // BAU GMBH" it first tries "GMBH" with "MEIER BAU", then "BAU GMBH" with "MEIER".
    while (n < kAutofillEnough) {
        // The check on 0 keeps nFrom - 1 from wrapping around once the front of the text is
        // reached.
        const size_t p = nFrom == 0 ? std::string::npos : sT.rfind(' ', nFrom - 1);
        if (p == std::string::npos) break;
        names.SearchAutoFill(sT.substr(p + 1).c_str(), m_result);
        const int nWords = names.sSearchWord(sT.substr(0, p).c_str(), m_result, kNameLimitTwoWords, true);
        n = nWords + names.SearchAutoFill(sT.c_str(), m_result);
        if (n != 0) break;
        nFrom = p;
    }
    // The place count replaces n rather than adding to it.
    if (n < kAutofillEnough) n = m_lists[eOrt].SearchAutoFill(sT.c_str(), m_result);
    return n;
}

// Skips removed keys. nNameLen is the size of the name part at the start of the returned line.
// When the results are exhausted, it returns nullptr with AccessKey -1.
char* CAdressStamm::FetchNextAutoFill(ReturnAdressAutoFillRow* pRow) {
    pRow->AccessKey = -1;
    pRow->nNameLen = 0;
    while (m_nFetchPos < m_result.GetCount()) {
        const uint32_t nKey = m_result.GetAt(m_nFetchPos++);
        const CAdressStammData* pData = LiveRow(nKey);
        if (pData == nullptr) continue;
        const std::string sName1 = sText(*pData, 0);
        CReturnTextGenerator counter(false);
        const std::string sName =
            counter.AddTextSize(sName1.c_str()) <= kMaxName1BeforeName2 ? sJoin(sName1, sText(*pData, 1)) : sName1;
        const std::string sPLZ = sText(*pData, 4);
        const std::string sLine = sName + (sPLZ.empty() ? "" : sPLZ + " ") + sText(*pData, 5);
        pRow->AccessKey = static_cast<int32_t>(nKey);
        pRow->nNameLen = static_cast<uint16_t>(CReturnTextGenerator(false).AddTextSize(sName.c_str()));
        return CReturnTextGenerator(false).sTextOnly(sLine.c_str());
    }
    return nullptr;
}

// Upper-cased exact e-mail search; only a single hit returns its key, while none or several give
// 0.
uint32_t CAdressStamm::Find(const CXMLAdresse& adresse) {
    ResetSearch();
    bool bFirst = false;
    m_lists[eEmail].sSearchExact(sUpper(adresse.sText[CXMLAdresse::eEmail].c_str()).c_str(), m_result, bFirst);
    return m_result.GetCount() == 1 ? m_result.GetAt(0) : 0;
}

/*
 * Stores one address as a type plus twelve texts in a flat element file and reads it back. Writing
 * goes through WriteElements, which escapes each text with XMLEscape. Reading goes through
 * ReadFile, which opens, reads and parses through LoadFromStream (unescaping each value) and
 * reports the step that failed, so Load, GetEigene and Get can each turn that step into their own
 * message. Get packs the texts into a returned block in two generator passes. IsOwnIBAN and
 * IsEqual compare the stored texts with recognised data.
 */
#include "core/store/XMLAdresse.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/FuzzyMatch.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Tracer.h"

namespace {

// Indexed by the Text enum, so this order is the element order in the file; reordering it would
// put stored values into the wrong texts when existing files are read.
constexpr const char* kElementNames[CXMLAdresse::eTexts] = {
    "Name1", "Name2", "Name3", "Land", "PLZ", "Ort", "Strasse", "Email", "Telefon", "KundenNr", "Bankverbindung",
    "Website"};
constexpr size_t kMaxIBAN = 39;

// A null folder falls back to the configured base path; an empty folder gives an empty path rather
// than "/My.dat" at the root.
std::string sPath(const char* szDataFolder) {
    const std::string sFolder = szDataFolder ? szDataFolder : DeviceConfigStorage().sBasePath();
    return sFolder.empty() ? std::string() : sFolder + "/My.dat";
}

// Upper case without blanks, for comparing IBAN texts however they were grouped.
std::string sIBANForm(std::string_view s) {
    std::string sOut;
    for (char c : s)
        if (c != ' ') sOut += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return sOut;
}

struct SEntity {
    char c;
    const char* szEntity;
};
// Both directions share this table; no entity is a prefix of another, so at most one can match at
// a given '&'.
constexpr SEntity kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}};

}  // namespace

// Each character is looked up among the five entries, e.g. "a&b<c" becomes "a&amp;b&lt;c".
std::string XMLEscape(const std::string& sText) {
    std::string sOut;
    sOut.reserve(sText.size());
    for (char c : sText) {
        const auto it = std::find_if(std::begin(kEntities), std::end(kEntities), [c](const SEntity& e) { return e.c == c; });
        if (it == std::end(kEntities))
            sOut += c;
        else
            sOut += it->szEntity;
    }
    return sOut;
}

// A '&' not followed by one of the five entities is copied as is, so "A&B" stays "A&B"; decoding
// happens once, so "&amp;lt;" becomes "&lt;".
std::string XMLUnescape(const std::string& sText) {
    std::string sOut;
    sOut.reserve(sText.size());
    for (size_t i = 0; i < sText.size(); ++i) {
        const SEntity* pFound = nullptr;
        if (sText[i] == '&')
            for (const SEntity& e : kEntities)
                if (sText.compare(i, std::strlen(e.szEntity), e.szEntity) == 0) pFound = &e;
        if (pFound == nullptr) {
            sOut += sText[i];
            continue;
        }
        sOut += pFound->c;
        // Minus one because the loop's ++i then steps past the entity's last character.
        i += std::strlen(pFound->szEntity) - 1;
    }
    return sOut;
}

bool HelperMatchIBAN(const char* szList, const char* szText) {
    const std::string sText = sIBANForm(szText ? szText : "");
    // A null list, or a null or blank-only text, gives false before any part is scanned.
    if (szList == nullptr || sText.empty()) return false;
    std::string_view sRest(szList);
    // Example: the list "DE12 3456;;de99" against the text "DE123456X" reduces the first part to
    // "DE123456", which is found, so the result is true.
    while (true) {
        const size_t nSep = sRest.find(';');
        // An empty part would occur in every text and mark every IBAN as found.
        const std::string sPart = sIBANForm(sRest.substr(0, nSep)).substr(0, kMaxIBAN);
        if (!sPart.empty() && sText.find(sPart) != std::string::npos) return true;
        // The last part, the one with no ';' after it, ends the scan.
        if (nSep == std::string_view::npos) return false;
        sRest.remove_prefix(nSep + 1);
    }
}

// The file path is fixed here by sPath; only GetEigene fills it in later, and only when it came
// out empty.
CXMLAdresse::CXMLAdresse(const char* szDataFolder, CEnv* pEnv) : CXMLSerializer(sPath(szDataFolder).c_str(), pEnv) {
    SetClassName("CXMLAdresse");
    m_bBackup = 1;
}

void CXMLAdresse::Set(uint16_t nNewType, const char* const aszTexts[eTexts]) {
    nType = nNewType;
    // Null entries become empty texts, so every slot holds a string.
    for (uint32_t i = 0; i < eTexts; ++i) sText[i] = aszTexts[i] ? aszTexts[i] : "";
}

bool CXMLAdresse::WriteElements(CXMLSerializer& target) const {
    // Type goes first, and LoadFromStream reads in this same order, failing at the first element
    // it does not find.
    if (!target.WriteElement("Type", nType)) return false;
    for (uint32_t i = 0; i < eTexts; ++i)
        if (!target.WriteElement(kElementNames[i], XMLEscape(sText[i]).c_str())) return false;
    return true;
}

bool CXMLAdresse::AddOrUpdate(uint16_t nNewType, const char* const aszTexts[eTexts]) {
    Set(nNewType, aszTexts);
    m_bTmpSave = 1;
    if (!OpenWrite(0)) return SetLastError(eFailed, "AddOrUpdate failed");
    // A failing element aborts the open write instead of closing it.
    if (!WriteElements(*this)) return Abort();
    return Close();
}

bool CXMLAdresse::LoadFromStream() {
    // Fields are overwritten as each element arrives, so a failure part-way leaves the earlier
    // ones already replaced.
    if (!ReadElement("Type", nType)) return AbortRead();
    for (uint32_t i = 0; i < eTexts; ++i) {
        std::string sValue;
        if (!ReadElement(kElementNames[i], sValue)) return AbortRead();
        sText[i] = XMLUnescape(sValue);
    }
    return true;
}

CXMLAdresse::ReadStep CXMLAdresse::ReadFile() {
    bool bMissing = false;
    // bMissing separates an absent file, which callers treat as an ordinary state, from a file
    // that exists but will not open.
    if (!OpenReadCheckExists(&bMissing)) return bMissing ? ReadStep::eMissing : ReadStep::eOpen;
    if (!ReadData()) return ReadStep::eData;
    const bool bRead = LoadFromStream();
    AbortRead();
    Close();
    return bRead ? ReadStep::eDone : ReadStep::eStream;
}

bool CXMLAdresse::Load() {
    switch (ReadFile()) {
        case ReadStep::eDone: return true;
        case ReadStep::eMissing:
            Tracer().Write(41, "CXMLAdresse::Load OpenReadCheckExists failed %s", sFilePath());
            return false;
        case ReadStep::eOpen: return SetLastError(eFailed, "Load OpenRead failed");
        case ReadStep::eData: return SetLastError(eFailed, "Load ReadData failed");
        case ReadStep::eStream: return SetLastError(eFailed, "Load LoadFromStream failed");
    }
    return false;
}

bool CXMLAdresse::GetEigene() {
    // An object built with an empty folder has no path; the configured folder is tried here, and
    // if that is empty too the path stays empty.
    if (std::strlen(sFilePath()) == 0) SetFilePath(sPath(nullptr).c_str());
    switch (ReadFile()) {
        case ReadStep::eDone: return true;
        case ReadStep::eMissing:
            Tracer().Write(21, "Eigene Adresse noch nicht vorhanden");
            return false;
        case ReadStep::eOpen: return SetLastError(eFailed, "Get OpenRead failed");
        case ReadStep::eData:
        case ReadStep::eStream: return SetLastError(eFailed, "Get ReadData failed");
    }
    return false;
}

char* CXMLAdresse::Get(uint32_t nKey, ReturnAdressRow* pRow) {
    *pRow = ReturnAdressRow{};
    switch (ReadFile()) {
        case ReadStep::eDone: break;
        case ReadStep::eMissing: Tracer().Write(21, "Eigene Adresse noch nicht vorhanden"); return nullptr;
        case ReadStep::eOpen:
            // -1 is set only when the file exists but cannot be opened.
            pRow->AccessKey = -1;
            SetLastError(eFailed, "Get OpenRead failed AccessKey:%d", nKey);
            return nullptr;
        case ReadStep::eData: SetLastError(eFailed, "Get ReadData failed AccessKey:%d", nKey); return nullptr;
        case ReadStep::eStream: SetLastError(eFailed, "Get LoadFromStream failed AccessKey:%d", nKey); return nullptr;
    }
    pRow->Type = nType;
    CReturnTextGenerator gen(false);
    // The size pass runs first so that Alloc(0) can reserve the whole block; AddTexte must then
    // add the same texts in the same order.
    AddTexteSize(gen, pRow);
    if (!gen.Alloc(0)) {
        SetLastError(eOutOfMemory, "Get Alloc failed AccessKey:%d", nKey);
        return nullptr;
    }
    AddTexte(gen);
    return gen.sTexte();
}

bool CXMLAdresse::CopyTo(CXMLSerializer* pTarget) const {
    if (!WriteElements(*pTarget)) return pTarget->Abort();
    return true;
}

void CXMLAdresse::AddTexteSize(CReturnTextGenerator& gen, ReturnAdressRow* pRow) const {
    // Each length is narrowed to 16 bits to fit the row.
    for (uint32_t i = 0; i < eTexts; ++i) pRow->nLen[i] = static_cast<uint16_t>(gen.AddTextSize(sText[i].c_str()));
}

void CXMLAdresse::AddTexte(CReturnTextGenerator& gen) const {
    for (const std::string& s : sText) gen.AddText(s.c_str());
}

bool CXMLAdresse::IsOwnIBAN(const char* szList) const {
    return HelperMatchIBAN(szList, sText[eBankverbindung].c_str());
}

bool CXMLAdresse::IsEqual(const SAdressMatch& found) const {
    const std::string sPLZ = found.sPLZ ? found.sPLZ : "";
    const std::string sOrt = found.sOrt ? found.sOrt : "";
    const bool bPLZEqual = !sText[ePLZ].empty() && sText[ePLZ] == sPLZ;
    // The longer town is the text, the shorter the pattern (the recognised one first on a tie).
    const bool bOwnLonger = sText[eOrt].size() > sOrt.size();
    const char* pEnd = nullptr;
    const int nOrt = bOwnLonger ? nFindFuzzyMatch(sText[eOrt].c_str(), sOrt.c_str(), pEnd)
                                : nFindFuzzyMatch(sOrt.c_str(), sText[eOrt].c_str(), pEnd);
    const int nStrasse = nFuzzyMatchBlanks(sText[eStrasse].c_str(), found.sStrassenname ? found.sStrassenname : "");
    const int nName = HelperNameMatch(sText[eName1].c_str(), sText[eName2].c_str(), sText[eName3].c_str(),
                                      found.sName1, found.sName2, found.sName3);
    // An empty own postcode never counts as equal, so the town score alone must then reach 91.
    // Example: name 90, street 80, a different postcode and town 95 give true; town 90 gives
    // false.
    const bool bEqual = nName >= 86 && nStrasse >= 76 && (bPLZEqual || nOrt >= 91);
    if (bEqual)
        Tracer().Write(41, "OK MatchName:%d, PLZEqual:%d, MatchOrt:%d, MatchStrasse:%d %s-%s %s-%s %s-%s", nName,
                       bPLZEqual, nOrt, nStrasse, sText[ePLZ].c_str(), sPLZ.c_str(), sText[eOrt].c_str(), sOrt.c_str(),
                       sText[eStrasse].c_str(), found.sStrassenname ? found.sStrassenname : "");
    return bEqual;
}

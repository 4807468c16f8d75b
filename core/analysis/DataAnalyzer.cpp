/*
 * Turns one page of a scanned document into the host's result: a document row, an address row,
 * analysis data and a text block written either as positional texts or as JSON. AnalyzeDoc reads
 * the page through CDataAnalyzerDokument and finds the partner in the address master. It then
 * builds the partner name, reference and subject, asks the master for a title template and chooses
 * which address to report. Finally it runs a size pass and a text pass over one
 * CReturnTextGenerator. Both passes must emit the same items in the same order, because the first
 * only counts and the second writes into the buffer sized from that count.
 */
#include "core/analysis/DataAnalyzer.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "core/analysis/DataAnalyzerDokument.h"
#include "core/analysis/DocumentMasterData.h"
#include "core/analysis/IBAN.h"
#include "core/foundation/AmountText.h"
#include "core/foundation/DateText.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/Tracer.h"
#include "core/store/XMLAdresse.h"

namespace {
// Names and numbers of a person reach the trace only above its default level.
constexpr int kPersonalTraceLevel = 100;
// These limits are in bytes and are applied through AppendCut, so a UTF-8 character is never
// split.
constexpr size_t kMaxPartnerName = 70;
constexpr size_t kMaxReference = 140;
constexpr size_t kMaxSubject = 49;
// Indexed by CXMLAdresse text number, so the order must match that enumeration.
constexpr const char* kAdresseJsonNames[CXMLAdresse::eTexts] = {"Name1", "Name2",  "Name3", "Country", "Zipcode", "City",
                                                               "Street", "EMail", "Phone", "CustomerId", "IBAN", "Website"};

CStoreMasterData& StoreMasterData() {
    // Never destroyed: a worker may still analyse a page with it while the process ends.
    static auto* pMaster = new CStoreMasterData();
    return *pMaster;
}

// Characters as the host counts them.
uint16_t Len(const std::string& s) {
    // The generator is local; only the count it returns is used.
    CReturnTextGenerator counter(false);
    return static_cast<uint16_t>(counter.AddTextSize(s.c_str()));
}

// Appends within a limit of bytes, never cutting a UTF-8 character.
void AppendCut(std::string& s, const std::string& sMore, size_t nMax) {
    for (size_t i = 0; i < sMore.size() && s.size() < nMax; ++i) {
        size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(sMore[i]);
        // The lead byte gives the sequence length: 0xC3 gives 2 and 0xE2 gives 3. ASCII or a stray
        // byte below 0xC0 counts as 1.
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        // Stops rather than skips: with 69 of 70 bytes used, a 2-byte character ends the append
        // even if a later ASCII byte would fit.
        if (s.size() + n > nMax) break;
        s.append(sMore, i, n);
        // Steps over the continuation bytes just copied; the loop's ++i adds the last step.
        i += n - 1;
    }
}

// The postcode of the payment JSON: a German one without the country letters written before it
// ("D-80331" gives 80331, while the address keeps its postcode as read), as the host takes a
// German postcode; any other stays as read.
std::string sJsonPostcode(const std::string& sPLZ) {
    // Only prefix plus exactly five digits changes: "DE 80331" gives 80331, while "D-8033" and
    // "DE-8033X" stay as read.
    for (const std::string sPrefix : {"D-", "D ", "DE-", "DE "}) {
        if (sPLZ.size() != sPrefix.size() + 5 || sPLZ.compare(0, sPrefix.size(), sPrefix) != 0)
            continue;
        const std::string sDigits = sPLZ.substr(sPrefix.size());
        if (sDigits.find_first_not_of("0123456789") == std::string::npos)
            return sDigits;
    }
    return sPLZ;
}

std::string JoinNames(const std::string& a, const std::string& b) {
    // An empty part adds no separating space.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

// The date as day.month.year.
std::string DateText(uint32_t nDate) {
    char buffer[20];
    // The result becomes a std::string before buffer goes out of scope.
    return sDate(nDate, buffer);
}

// The master row as stored, the master row with empty fields filled from the document, or the
// document's sender.
enum class AddressBranch { eMaster, eCompleted, eDocument };
}  // namespace

CDataAnalzyer::CDataAnalzyer(CDataAnalyzerDokument* pDoc, CDocumentMasterData* pMaster)
    : m_doc(pDoc ? *pDoc : DataAnalyzerDokument()), m_master(pMaster ? *pMaster : StoreMasterData()) {
    SetClassName("CDataAnalzyer");
}

bool CDataAnalzyer::CheckIBAN(const char* szText) {
    if (szText == nullptr) return false;
    CIBAN iban;
    // No position is known, so a default rectangle is passed.
    iban.SetValue(szText, CRect());
    return iban.IsValidFuzzy(nullptr, false);
}

char* CDataAnalzyer::AnalyzeDoc(uint32_t nAccessKey, int nPage, ReturnDataRow* pRow, ReturnAdressRow* pAdresse,
                                ReturnAnalyzeData* pData, bool bJson) {
    ReturnDataRow rowLocal;
    ReturnAdressRow adresseLocal;
    ReturnAnalyzeData dataLocal;
    // Null output pointers are replaced by locals, so a caller may ask for the text block alone.
    ReturnDataRow& row = pRow ? *pRow : rowLocal;
    ReturnAdressRow& adresse = pAdresse ? *pAdresse : adresseLocal;
    ReturnAnalyzeData& data = pData ? *pData : dataLocal;
    // Zeroed first, so an early return leaves every field 0 except those set before it.
    std::memset(&row, 0, sizeof(row));
    std::memset(&adresse, 0, sizeof(adresse));
    std::memset(&data, 0, sizeof(data));
    data.nPage = static_cast<uint16_t>(nPage);
    data.nPagesRead = static_cast<uint16_t>(m_doc.nSizePages());

    // Each early return that finds no more reading needed reports state 2 and no text.
    if (!m_doc.NeedToReadMore(nPage)) {
        data.nState = 2;
        return nullptr;
    }
    // Taken before Read, so a reset during the analysis can be detected at the end.
    const uint64_t nDocument = m_doc.nGeneration();
    if (!m_doc.Read(nAccessKey, nPage, bJson)) {
        std::string sError;
        const uint32_t nError = m_doc.LastError(sError);
        // A zero error from the document becomes 7, so a failed read never looks free of errors.
        SetLastError(nError ? nError : 7u, "%s", sError.c_str());
        if (!m_doc.NeedToReadMore(nPage)) data.nState = 2;
        return nullptr;
    }
    // From page 2 on, waits for the page before, then asks again, now also getting the count of
    // pages read.
    if (nPage >= 2) m_doc.WaitForPrevReady(nPage);
    int16_t nPagesRead = 0;
    if (!m_doc.NeedToReadMore(nPage, &nPagesRead)) {
        data.nPagesRead = static_cast<uint16_t>(nPagesRead);
        data.nState = 2;
        return nullptr;
    }
    data.nPagesRead = static_cast<uint16_t>(nPagesRead);

    // Document row.
    row.AccessKeyPartner = 0xFFFFFFFF;
    // These getters also fill data's level fields for amount, date and invoice number.
    row.Betrag = m_doc.GetBruttoBetrag(data.nLevelAmount);
    row.Date = m_doc.GetRechnDatum(data.nLevelDate);
    const std::string sRechnNr = m_doc.sGetRechnNr(data.nLevelInvoiceId);

    // Partner in the address master: by IBAN, else the sender's master key, else by phone.
    const std::string sIBAN = m_doc.sIBAN();
    const std::string sTelefon = m_doc.sGetTelefonNr();
    const CAnalyzerAddress absender = m_doc.Absender();
    // The phone search reuses this object, so it still carries the IBAN field set for the first
    // search.
    CXMLAdresse search("");
    search.sText[CXMLAdresse::eBankverbindung] = sIBAN;
    adresse.AccessKey = m_master.SearchAdresse(search);
    if (adresse.AccessKey != -1) {
        Tracer().Write(41, "Partner %d aus IBAN", adresse.AccessKey);
        // Set to 1 only for an IBAN or phone match, not for the sender's key. The branch adds 2, 4
        // or 8 later, so an IBAN match with a complete master row gives 3.
        data.nAddressSource = 1;
    } else {
        adresse.AccessKey = absender.nAdressKey;
        if (adresse.AccessKey != -1) {
            Tracer().Write(41, "Partner %d aus Adresse ", adresse.AccessKey);
        } else if (!sTelefon.empty()) {
            search.sText[CXMLAdresse::eTelefon] = sTelefon;
            adresse.AccessKey = m_master.SearchAdresse(search);
            if (adresse.AccessKey != -1) {
                Tracer().Write(41, "Partner %d aus Telefon", adresse.AccessKey);
                data.nAddressSource = 1;
            }
        }
    }
    const bool bPartner = adresse.AccessKey != -1;
    CXMLAdresse master("");
    // A key may be found while Get fails. The address then comes from the document, though the
    // template search still gets the key.
    const bool bMasterRow = bPartner && m_master.Get(static_cast<uint32_t>(adresse.AccessKey), master);

    std::string sPartnerName;
    if (bMasterRow) sPartnerName = JoinNames(master.sText[CXMLAdresse::eName1], master.sText[CXMLAdresse::eName2]);
    // Falls back to the sender's names when there is no master row or its names are empty.
    if (sPartnerName.empty()) sPartnerName = JoinNames(absender.sName1.c_str(), absender.sName2.c_str());
    {
        std::string sCut;
        AppendCut(sCut, sPartnerName, kMaxPartnerName);
        sPartnerName = sCut;
    }

    // Payment reference, or a default from customer number, invoice number and date.
    const CTextResourcen& texts = TextResourcen();
    std::string sReference;
    AppendCut(sReference, m_doc.sGetVerwendungszweck(), kMaxReference);
    std::string sKundenNr = m_doc.sGetKundenNr();
    const std::string& sMasterKundenNr = master.sText[CXMLAdresse::eKundenNr];
    // A reference of two bytes or fewer counts as none. It is rebuilt as "<customer label>:4711
    // <invoice label>:R-77 <from label> <date>", with each part present only when known.
    if (sReference.size() <= 2) {
        sReference.clear();
        // The master's customer number replaces the one read only when it has at least two
        // characters and differs regardless of case.
        if (bMasterRow && sMasterKundenNr.size() >= 2 && strcasecmp(sMasterKundenNr.c_str(), sKundenNr.c_str()) != 0) {
            Tracer().Write(kPersonalTraceLevel, "gelesen KundeNr:%s durch Stamm ersetzt:%s", sKundenNr.c_str(), sMasterKundenNr.c_str());
            sKundenNr = sMasterKundenNr;
        }
        if (sKundenNr.size() >= 2)
            AppendCut(sReference, std::string(texts.sTextBase(CTextResourcen::eTextCustomerNoLabel)) + ":" + sKundenNr,
                      kMaxReference);
        if (sRechnNr.size() >= 2)
            AppendCut(sReference,
                      (sReference.empty() ? "" : " ") + std::string(texts.sTextBase(CTextResourcen::eTextInvoiceNoShortLabel)) +
                          ":" + sRechnNr,
                      kMaxReference);
        // A date of 0 counts as none, here and in the subject.
        if (row.Date != 0)
            AppendCut(sReference,
                      (sReference.empty() ? "" : " ") + std::string(texts.sTextBase(CTextResourcen::eTextFromLabel)) + " " +
                          DateText(row.Date),
                      kMaxReference);
    }
    // Subject: " RechnNr:<number> vom <date>".
    std::string sSubject;
    // Unlike the reference, the subject starts with a space before the invoice label.
    if (sRechnNr.size() >= 2)
        AppendCut(sSubject, " " + std::string(texts.sTextBase(CTextResourcen::eTextInvoiceNoLabel)) + ":" + sRechnNr, kMaxSubject);
    if (row.Date != 0)
        AppendCut(sSubject, (sSubject.empty() ? "" : " ") + std::string(texts.sTextBase(CTextResourcen::eTextFromLabel)) + " " +
                                DateText(row.Date),
                  kMaxSubject);

    row.DokuTyp = 8;
    // Type 5 replaces 8 only with an amount, an invoice number and the master's acceptance of type
    // 5.
    if (row.Betrag != 0 && sRechnNr.size() >= 2 && m_master.DokuTypValid(5)) row.DokuTyp = 5;

    // Title suggestion.
    std::string sTags, sTitle, sMessage;
    // Without a partner the search gets 0xFFFFFFFF as key. A found title replaces the built
    // subject. Otherwise tags and message are cleared, so the output holds nothing of the failed
    // search.
    if (m_master.SearchTemplate(bPartner ? static_cast<uint32_t>(adresse.AccessKey) : 0xFFFFFFFF, &row, sTags,
                                data.nTemplateResult, sTitle, sMessage)) {
        sSubject.clear();
        AppendCut(sSubject, sTitle, kMaxSubject);
        data.nLenMessage = Len(sMessage);
    } else {
        sTags.clear();
        sMessage.clear();
    }
    // Lengths are taken from the final texts; nLenPartnerOrt stays 0.
    row.nLenPartnerName = Len(sPartnerName);
    row.nLenPartnerOrt = 0;
    row.nLenBezeichnung = Len(sSubject);
    row.nLenTags = Len(sTags);
    data.nLenInvoiceId = Len(sRechnNr);
    data.nLenReference = Len(sReference);
    data.nLenPartner = Len(sPartnerName);

    const uint32_t nFlags = m_doc.nReadFlags();
    // These JSON fields are read only when the document's read flags mark them; in the text format
    // they stay empty.
    const std::string sZahlStatus = bJson && (nFlags & CDataAnalyzerDokument::kPaymentState) ? m_doc.sZahlStatus() : "";
    const std::string sCurrency = bJson && (nFlags & CDataAnalyzerDokument::kCurrency) ? m_doc.sCurrency() : "";
    const std::string sCreditor = bJson && (nFlags & CDataAnalyzerDokument::kSEPACreditor) ? m_doc.sCreditor() : "";
    // JSON reports the document's bank connection, while the text format reports the IBAN.
    const std::string sBank = bJson ? m_doc.sBankverbindung() : sIBAN;
    char acDate[20];
    sDateISO8601(row.Date, acDate);
    char acAmount[40];
    sDotBetrag(static_cast<double>(row.Betrag), acAmount);

    // Address object: the master row, the master row completed from the document, or the document's.
    const bool bDocBank = !sIBAN.empty();
    const bool bDocKunde = !m_doc.sGetKundenNr().empty();
    const bool bDocTelefon = !sTelefon.empty();
    AddressBranch eBranch = AddressBranch::eDocument;
    CXMLAdresse completed("");
    if (bMasterRow) {
        // A field the document has but the master lacks sends the row to the completed branch: a
        // master row without a phone, read from a page that shows one, is completed. A page
        // without a phone never forces this.
        const bool bMissing = (bDocBank && master.sText[CXMLAdresse::eBankverbindung].empty()) ||
                              (bDocKunde && master.sText[CXMLAdresse::eKundenNr].empty()) ||
                              (bDocTelefon && master.sText[CXMLAdresse::eTelefon].empty());
        eBranch = bMissing ? AddressBranch::eCompleted : AddressBranch::eMaster;
    }
    // nAddressSource grows by 2, 8 or 4 here on top of the 0 or 1 from the partner search.
    switch (eBranch) {
        case AddressBranch::eMaster:
            Tracer().Write(41, "GetAdressData from DB nPage:%d, AccessKey:%d", nPage, adresse.AccessKey);
            data.nAddressSource += 2;
            break;
        case AddressBranch::eCompleted: {
            Tracer().Write(41, "GetAdressData from DB geaendert nPage:%d, AccessKey:%d", nPage, adresse.AccessKey);
            data.nAddressSource += 8;
            // State gains 8 here; the 1 for a complete document is added at the end, giving 9.
            data.nState += 8;
            for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) completed.sText[i] = master.sText[i];
            completed.nType = master.nType;
            // Fills only fields the master has empty; master values are never overwritten.
            auto fill = [&](CXMLAdresse::Text e, const std::string& s) {
                if (completed.sText[e].empty()) completed.sText[e] = s;
            };
            fill(CXMLAdresse::eBankverbindung, sIBAN);
            fill(CXMLAdresse::eKundenNr, m_doc.sGetKundenNr());
            fill(CXMLAdresse::eTelefon, sTelefon);
            adresse.Type = master.nType;
            adresse.Created = master.nCreated;
            break;
        }
        case AddressBranch::eDocument:
            data.nAddressSource += 4;
            Tracer().Write(kPersonalTraceLevel, "GetAdressData from Dokument Page:%d. %s %s %s", nPage, absender.sName1.c_str(),
                           absender.sPLZ.c_str(), absender.sOrt.c_str());
            break;
    }
    // Document texts in CXMLAdresse order. Country, e-mail and website are not read from the page
    // and stay empty.
    const std::string aDocTexts[CXMLAdresse::eTexts] = {absender.sName1.c_str(), absender.sName2.c_str(),
                                                        absender.sName3.c_str(), "",
                                                        absender.sPLZ.c_str(),   absender.sOrt.c_str(),
                                                        absender.sStrasse.c_str(), "",
                                                        sTelefon,                m_doc.sGetKundenNr(),
                                                        sIBAN,                   ""};

    CReturnTextGenerator gen(bJson);
    // Two passes over the same items: sizes, then the text.
    for (int nPass = 0; nPass < 2; ++nPass) {
        const bool bSize = nPass == 0;
        auto item = [&](const char* pName, const std::string& s, bool bJsonOnly = false, bool bRaw = false) {
            if (bSize) gen.AddTextSizeJson(pName, s.c_str(), bJsonOnly, bRaw);
            else gen.AddTextJson(pName, s.c_str(), false, bJsonOnly, bRaw);
        };
        auto folder = [&](const char* pName) {
            if (bSize) gen.AddFolderSizeJson(pName);
            else gen.AddFolderJson(pName);
        };
        // Alloc comes after the size pass has counted every item. On failure it returns no text
        // with error 10 and the rows filled so far.
        if (!bSize && !gen.Alloc(0)) {
            SetLastError(10, "AnalyzeDoc Alloc failed nPage:%d", nPage);
            return nullptr;
        }
        switch (eBranch) {
            case AddressBranch::eMaster:
                // The master emits its stored address itself in both passes.
                m_master.GetAdressData(&adresse, &gen, bSize);
                break;
            case AddressBranch::eCompleted:
                // AddTexteSize gets the address row only in the size pass.
                if (bSize) completed.AddTexteSize(gen, &adresse);
                folder("Adresse");
                for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) item(kAdresseJsonNames[i], completed.sText[i]);
                if (!bSize) gen.CloseFolderJson();
                break;
            case AddressBranch::eDocument:
                if (bSize)
                    for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) adresse.nLen[i] = Len(aDocTexts[i]);
                if (bJson) {
                    folder("Address");
                    item("Name1", aDocTexts[CXMLAdresse::eName1]);
                    item("Name2", aDocTexts[CXMLAdresse::eName2]);
                    item("Name3", aDocTexts[CXMLAdresse::eName3]);
                    // Only the JSON loses a German country prefix from the postcode; adresse.nLen
                    // keeps the length as read.
                    item("Zipcode", sJsonPostcode(aDocTexts[CXMLAdresse::ePLZ]));
                    item("City", aDocTexts[CXMLAdresse::eOrt]);
                    item("Street", aDocTexts[CXMLAdresse::eStrasse]);
                    item("Phone", aDocTexts[CXMLAdresse::eTelefon]);
                    item("CustomerId", aDocTexts[CXMLAdresse::eKundenNr]);
                    // The item name comes from the document, and the raw flag is set for the bank
                    // item.
                    item(m_doc.sJsonNameBankverbindung(), sBank, false, true);
                    if (!bSize) gen.CloseFolderJson();
                } else {
                    // All twelve texts are written, empty ones included.
                    for (const std::string& s : aDocTexts) item("", s);
                }
                break;
        }
        if (!bJson) {
            // In the text format the partner name appears twice, here and again before the
            // message.
            item("", sPartnerName);
            item("", sSubject);
            if (!sTags.empty()) item("", sTags);
        }
        // Date and amount are passed as JSON-only items.
        item("Date", acDate, true);
        item("Amount", acAmount, true);
        if (bJson && (nFlags & CDataAnalyzerDokument::kCurrency)) {
            // Traced only in the text pass, so each value is logged once.
            if (!bSize) Tracer().Write(41, "Currency bei AddTextJson nPage:%d %s", nPage, sCurrency.c_str());
            item("Currency", sCurrency);
        }
        item("InvoiceId", sRechnNr);
        item("Reference", sReference);
        if (bJson && (nFlags & CDataAnalyzerDokument::kPaymentState)) {
            if (!bSize) Tracer().Write(41, "ZahlStatus bei AddTextJson nPage:%d %s", nPage, sZahlStatus.c_str());
            item("PaymentState", sZahlStatus);
        }
        if (bJson && (nFlags & CDataAnalyzerDokument::kSEPACreditor)) {
            if (!bSize) Tracer().Write(kPersonalTraceLevel, "SEPACreditor bei AddTextJson nPage:%d %s", nPage, sCreditor.c_str());
            item("SEPACreditor", sCreditor);
        }
        if (!bJson) {
            item("", sPartnerName);
            if (data.nLenMessage != 0) item("", sMessage);
        }
    }
    // Only for nAccessKey 0 is a reset checked.
    if (nAccessKey == 0 && m_doc.nGeneration() != nDocument) {
        // The scan stack was reset while its page was analysed: what was built comes from the new document.
        Tracer().Write(41, "Exit AnalyzePage nPage:%d the document was reset meanwhile: no result", nPage);
        data.nState = 2;
        return nullptr;
    }
    // Adds 1 for a complete document: 0 or 1 usually, 9 for a completed master row.
    data.nState += m_doc.IsComplete() ? 1 : 0;
    data.nPagesRead = static_cast<uint16_t>(m_doc.nSizePages());
    // A document read for a given access key is freed after its page.
    if (nAccessKey != 0) m_doc.Free();
    char* pResult = gen.sTexte();
    int16_t nIgnored = 0;
    // Checked once more after building. If no more reading is needed, the built text is discarded
    // with free and state 2 returned.
    if (!m_doc.NeedToReadMore(nPage, &nIgnored)) {
        Tracer().Write(41, "Exit AnalyzePage NeedToReadMore false nPage:%d, nPages:%d IsComplete:%d", nPage, data.nPagesRead,
                       data.nState & 1);
        free(pResult);
        data.nState = 2;
        return nullptr;
    }
    Tracer().Write(41, "Exit AnalyzePage nPage:%d, nPages:%d IsComplete:%d", nPage, data.nPagesRead, data.nState & 1);
    // The buffer is released with free on the path above, so whoever receives it releases it the
    // same way.
    return pResult;
}

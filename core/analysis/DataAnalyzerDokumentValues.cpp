// The values the pages offer the document, and the document's values as texts.
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/analysis/BankenStamm.h"
#include "core/analysis/DataAnalyzerDokument.h"
#include "core/analysis/IBAN.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/TextTable.h"
#include "core/foundation/Format.h"
#include "core/foundation/FuzzyMatch.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Tracer.h"

// Collects the values that page analyses offer the document and turns the document's values into
// texts for the entry. Every setter takes m_mutex and drops offers whose page entry is no longer
// current (IsCurrent). Amounts arrive twice: SetBetraege gives whole cents held in doubles, and
// SetBetraegeV2 gives currency units; ChooseBetrag weighs both against keyword-marked blocks and
// page totals on the ready pages. Getters that call hooks or the bank master copy what they need
// under m_mutex and make the call after releasing it. Getters that take both locks take
// m_pageQueryMutex before m_mutex.
const char* const KnownSEPAKreditor[] = {"Amazon EU S.\xC3\xA0 r.l., Niederlassung Deutschland", "METRO Deutschland GmbH",
                                         nullptr};
// Lists end with nullptr. ChooseBetrag keeps the first block across the ready pages that matches
// this list; that amount always wins, with level 1.
const char* const asZahlbetragKeyWords2[] = {"ZAHLBETRAG", "ZAHLUNGSBETRAG", "ZU ZAHLENDER BETRAG", "IHRE NACHZAHLUNG",
                                             "NACHZAHLUNG", "NOCH ZU ZAHLEN", "ZU ZAHLEN", "TO PAY", "OFFENER BETRAG",
                                             nullptr};
// Matched with IsTextOneOfOnlyLeft. ChooseBetrag keeps the first match whose value is nonzero, so
// a matching block of 0 does not stop the search.
const char* const asEndbetragKeyWords[] = {
    "RECHNUNGSBETRAG", "ENDBETRAG", "RECHNUNGSTOTAL", "GUTSCHRIFTSBETRAG", "BRUTTOBETRAG", "BRUTTO", "BRUTTOWERT",
    "GESAMTBRUTTO", "GESAMTSUMME", "GESAMTBETRAG", "GESAMTPREIS", "GESAMTPREIS/TOTAL", "GESAMTBETRAG/TOTAL AMOUNT",
    "TOTALBETRAG", "ENDSUMMEBRUTTO", "RECHNUNGSSUMME", "GESAMT (INKL STEUERN)", "SUMME IN EUR", "SUMME EUR",
    "TOTAL AMOUNT EUR", "ENDSUMME", nullptr};

namespace {
// Amounts of the second method are in currency units: compared and handed out in whole cents,
// halves away from zero.
int64_t WholeCents(double dUnits) { return BetragToLib(dUnits * 100.0); }

// Escapes a text for JSON. It builds a one-field JSON object with the generator and cuts out what
// lies between the first and the last quote. For a"b the object holds "a\"b", and a\"b is
// returned. Escaped inner quotes stay, because only the outermost pair is cut.
std::string JsonEscaped(const std::string& s) {
    CReturnTextGenerator gen(true);
    gen.AddTextSizeJson("x", s.c_str());
    gen.Alloc(0);
    gen._AddTextJsonEscaped(s.c_str());
    // The generator hands out a malloc'd buffer, which is freed here after it is copied.
    char* p = gen.sTexte();
    std::string sResult = p ? p : "";
    free(p);
    // "{\n" + quoted text + "\n}"
    const size_t nOpen = sResult.find('"');
    const size_t nClose = sResult.rfind('"');
    // Returns empty when the output holds no pair of quotes.
    return nOpen == std::string::npos || nClose <= nOpen ? "" : sResult.substr(nOpen + 1, nClose - nOpen - 1);
}

// The texts of a recognised address as the address master compares them.
SAdressMatch MatchOf(const CAnalyzerAddress& address) {
    // Only the text fields are copied. nAdressKey and nLevel keep their defaults, so a search hook
    // can fill them in.
    SAdressMatch found;
    found.sName1 = address.sName1.c_str();
    found.sName2 = address.sName2.c_str();
    found.sName3 = address.sName3.c_str();
    found.sStrassenname = address.sStrassenname.c_str();
    found.sHausnummer = address.sHausnummer.c_str();
    found.sPLZ = address.sPLZ.c_str();
    found.sOrt = address.sOrt.c_str();
    return found;
}
}  // namespace

int64_t BetragToLib(double dValue) { return std::llround(dValue); }

// ---- Offered by the pages ----

void CDataAnalyzerDokument::SetBetraegeV2(const CPageEntry& e, CLogger& log, CBetraegeBlock* pResult, const char* szCurrency) {
    // A null result is ignored before any lock is taken.
    if (pResult == nullptr) return;
    std::lock_guard lock(m_mutex);
    if (!IsCurrent(e)) return;
    const char* szWaehrung = szCurrency ? szCurrency : "";
    // Once a level of 80 or more has been stored, the V2 amounts are frozen and later offers are
    // only logged.
    if (m_bBetraegeCompleteV2) {
        log.WriteLog("SetBetragV2 bereits gesetzt. Neue Werte Page:%d Netto:%.2f Steuer:%.2f Brutto:%.2f Level:%d Waehrung:%s",
                     pResult->nPage, pResult->dNetto, pResult->dSteuer, pResult->dBrutto, pResult->nLevel, szWaehrung);
        return;
    }
    // Only a strictly higher level replaces the stored one, so an offer of equal level loses to
    // the one that came first.
    if (pResult->nLevel <= m_nLevelV2) return;
    m_dBruttoV2 = pResult->dBrutto;
    m_dNettoV2 = pResult->dNetto;
    m_dSteuerV2 = pResult->dSteuer;
    m_dSteuersatzV2 = pResult->dSteuersatz;
    m_dVersandV2 = pResult->dVersand;
    m_rectBruttoV2 = pResult->rectBrutto;
    m_rectNettoV2 = pResult->rectNetto;
    m_rectSteuerV2 = pResult->rectSteuer;
    m_nLevelV2 = pResult->nLevel;
    m_nPageV2 = pResult->nPage;
    // For example, a level of 79 is stored without completing, and a later offer of 85 replaces it
    // and freezes the values.
    m_bBetraegeCompleteV2 = pResult->nLevel >= 80;
    m_sWaehrung = szWaehrung;
    log.WriteLog("SetBetragV2 Level:%d Pages:%d Page:%d Netto:%.2f Steuer:%.2f Brutto:%.2f Level:%d Waehrung:%s", m_nLevelV2,
                 static_cast<int>(m_aPages.size()), m_nPageV2, m_dNettoV2, m_dSteuerV2, m_dBruttoV2, m_nLevelV2, szWaehrung);
}

// Unlike the V2 setter, every current call overwrites the first reading, so the last call wins.
void CDataAnalyzerDokument::SetBetraege(const CPageEntry& e, CLogger& log, double dBrutto, double dNetto, double dSteuer,
                                        bool bComplete, int nPage) {
    std::lock_guard lock(m_mutex);
    if (!IsCurrent(e)) return;
    m_dBrutto = dBrutto;
    m_dNetto = dNetto;
    m_dSteuer = dSteuer;
    // The page is the caller's own: its currency is read on its thread.
    m_sWaehrungV1 = e.Page()->m_sWaehrung;
    m_bBetraegeComplete = bComplete;
    // An incomplete reading still counts as complete when its gross amount is nonzero and all
    // three amounts equal the frozen V2 amounts in cents. For example, a first reading of 11900
    // matches a V2 gross of 119.00, because WholeCents gives 11900.
    if (!bComplete && dBrutto != 0 && m_bBetraegeCompleteV2 && BetragToLib(dBrutto) == WholeCents(m_dBruttoV2) &&
        BetragToLib(dNetto) == WholeCents(m_dNettoV2) && BetragToLib(dSteuer) == WholeCents(m_dSteuerV2))
        m_bBetraegeComplete = true;
    // This is set only once, while it still holds -1, to the page count plus one.
    if (m_bBetraegeComplete && m_nPagesComplete == -1) m_nPagesComplete = static_cast<int32_t>(m_aPages.size()) + 1;
    log.WriteLog("SetBetrag Page:%d Netto:%.2f Steuer:%.2f Brutto:%.2f, BetragComplete:%d", nPage, dNetto, dSteuer, dBrutto,
                 m_bBetraegeComplete ? 1 : 0);
}

bool CDataAnalyzerDokument::IsBetraegeComplete() const { return Locked(m_bBetraegeComplete); }

bool CDataAnalyzerDokument::IsBetraegeFinal() const { return Locked(m_bBetraegeCompleteV2); }

bool CDataAnalyzerDokument::IsGutschrift() const { return Locked(m_bGutschrift); }

void CDataAnalyzerDokument::SetGutschrift(const CPageEntry& e) {
    std::lock_guard lock(m_mutex);
    if (IsCurrent(e)) m_bGutschrift = true;
}

// Keeps one block per value. The first offered block is always kept. Under eFirstOrPage1, any
// block from page 1 replaces the kept one, so the last page-1 offer wins. m_sVerwendungszweck
// changes only when a block is taken and szFull is not null.
void CDataAnalyzerDokument::KeepBlock(const CPageEntry& e, std::optional<CNumBlock>& kept, int& nKeptPage, int nPage,
                                      CLogger& log, CNumBlock* pBlock, KeepRule eRule, const char* szWhat,
                                      const char* szFull) {
    if (pBlock == nullptr) return;
    std::lock_guard lock(m_mutex);
    if (!IsCurrent(e)) return;
    const bool bTake = !kept || (eRule == KeepRule::eFirstOrPage1 && nPage == 1);
    if (!bTake) {
        log.WriteLog("%s Page:%d %s, kept Page:%d %s", szWhat, nPage, pBlock->sText.c_str(), nKeptPage, kept->sText.c_str());
        return;
    }
    // A copy: the page's own block list may change or go away with the page.
    kept.emplace(*pBlock);
    nKeptPage = nPage;
    if (szFull) m_sVerwendungszweck = szFull;
    log.WriteLog("%s Page:%d %s", szWhat, nPage, pBlock->sText.c_str());
}

// The date, invoice number and purpose prefer page 1. The customer and phone numbers keep
// whichever block came first.
void CDataAnalyzerDokument::SetRechnDatum(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock) {
    KeepBlock(e, m_rechnDatum, m_nDatumPage, nPage, log, pBlock, KeepRule::eFirstOrPage1, "SetRechnDatum");
}
void CDataAnalyzerDokument::SetRechnNr(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock) {
    KeepBlock(e, m_rechnNr, m_nRechnNrPage, nPage, log, pBlock, KeepRule::eFirstOrPage1, "SetRechnNr");
}
void CDataAnalyzerDokument::SetKundenNr(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock) {
    KeepBlock(e, m_kundenNr, m_nKundenPage, nPage, log, pBlock, KeepRule::eFirst, "SetKundenNr");
}
void CDataAnalyzerDokument::SetTelefonNr(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock) {
    KeepBlock(e, m_telefonNr, m_nTelefonPage, nPage, log, pBlock, KeepRule::eFirst, "SetTelefonNr");
}
void CDataAnalyzerDokument::SetVerwendungszweck(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock,
                                                const char* szText) {
    // A null text becomes "", so a taken block clears any earlier purpose text.
    KeepBlock(e, m_verwendungszweck, m_nVerwendungPage, nPage, log, pBlock, KeepRule::eFirstOrPage1, "SetVerwendungszweck",
              szText ? szText : "");
}

std::string CDataAnalyzerDokument::sAbsenderOrt() const { return Locked(m_sAbsenderOrt); }

bool CDataAnalyzerDokument::HasAbsenderName() const {
    std::lock_guard lock(m_mutex);
    return !m_absender.sName1.IsEmpty();
}

// The match is built before the lock is taken; only the comparison with the own address needs
// m_mutex.
bool CDataAnalyzerDokument::IsOwnAddress(const CAnalyzerAddress& address) {
    SAdressMatch found = MatchOf(address);
    std::lock_guard lock(m_mutex);
    return m_eigeneAdresse.IsEqual(found);
}

// The hook is copied under the lock and called after the lock is released. -1 means there is no
// hook or nothing was found. The key and level are written back into the address only on a hit.
int CDataAnalyzerDokument::SearchAdresse(CAnalyzerAddress& address) {
    std::function<int32_t(SAdressMatch&)> fnSearch;
    {
        std::lock_guard lock(m_mutex);
        fnSearch = m_hooks.fnSearchAdresse;
    }
    if (!fnSearch) return -1;
    SAdressMatch found = MatchOf(address);
    const int32_t nKey = fnSearch(found);
    if (nKey != -1) {
        address.nAdressKey = found.nAdressKey;
        address.nLevel = found.nLevel;
    }
    return nKey;
}

void CDataAnalyzerDokument::SetEmpfaenger(const CPageEntry& e, const CAnalyzerAddress& address) {
    std::lock_guard lock(m_mutex);
    if (!IsCurrent(e)) return;
    m_empfaenger = address;
    std::string s = address.sName1.c_str();
    // Each byte is cast to unsigned char before toupper, so bytes above 127 are not passed as
    // negative values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_sEmpfaengerName = s;
}

// Expects text that is already upper case, because the stored name is upper case. An empty stored
// name or a null text never matches. A score must be above 90.
bool CDataAnalyzerDokument::IsEmpfaenger(const char* szTextUpper) {
    std::lock_guard lock(m_mutex);
    if (m_sEmpfaengerName.empty() || szTextUpper == nullptr) return false;
    const char* pEnd = nullptr;
    return nFindFuzzyMatch(szTextUpper, m_sEmpfaengerName.c_str(), pEnd) > 90;
}

void CDataAnalyzerDokument::SetAbsender(const CPageEntry& e, const CAnalyzerAddress& address, int nPage) {
    std::lock_guard lock(m_mutex);
    if (!IsCurrent(e)) return;
    const int nPages = static_cast<int>(m_aPages.size());
    // An address flagged as recipient is only traced and never becomes the sender.
    if (address.IsEmpfaenger()) {
        Tracer().Write(41, "CDataAnalyzerDokument SetAbsender NotSet Empf\xC3\xA4nger Pages %d, nPage:%d, SetAbsender nValidLevel Old:%d, New:%d",
                       nPages, nPage, m_absender.nLevel, address.nLevel);
        return;
    }
    Tracer().Write(41, "CDataAnalyzerDokument SetAbsender Pages %d, nPage:%d, SetAbsender nValidLevel Old:%d, New:%d", nPages,
                   nPage, m_absender.nLevel, address.nLevel);
    // The offer replaces the stored sender when the stored one is invalid, when the offer's level
    // is higher, or when the levels are equal and the offer comes from page 1. The pointers into
    // the page and its word list are cleared, so the stored copy does not refer to the page.
    if (!m_absender.IsValid() || address.nLevel > m_absender.nLevel || (address.nLevel == m_absender.nLevel && nPage == 1)) {
        m_absender = address;
        m_absender.pPage = nullptr;
        m_absender.pLogger = nullptr;
        m_absender.pCollector = nullptr;
        m_absender.aWords.clear();
        m_nAbsenderPage = nPage;
        m_absender.RepairOCRKnown();
    }
    std::string sOrt;
    // The place is rebuilt on every current call, even when the sender was not replaced.
    // Punctuation, spaces, backquotes and the bytes 0x97 and 0x95 are dropped, the rest is
    // upper-cased, and the result stops at 255 characters. "Bad-Homburg v.d.H." becomes
    // "BADHOMBURGVDH".
    for (const char* p = m_absender.sOrt.c_str(); *p && sOrt.size() < 255; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::strchr("':,;.!|-` ", c) != nullptr || c == 0x97 || c == 0x95) continue;
        sOrt += static_cast<char>(std::toupper(c));
    }
    m_sAbsenderOrt = sOrt;
}

// ---- Handed to the entry ----

CDataAnalyzerDokument::SBetragWahl CDataAnalyzerDokument::ChooseBetrag() const {
    // Each candidate with the page it stands on: the currency of the chosen one is that page's.
    int64_t nZahlbetrag = 0;
    // Callers hold m_mutex. Each candidate keeps its page so that the currency can be taken from
    // that page.
    const COCRPage* pZahlbetragPage = nullptr;
    int64_t nEndbetrag = 0;
    const COCRPage* pEndbetragPage = nullptr;
    int64_t nMaxBetrag = 0;
    const COCRPage* pMaxPage = nullptr;
    int64_t nCandidate = 0;
    const COCRPage* pCandidatePage = nullptr;
    std::vector<std::shared_ptr<CPageEntry>> aReady = ReadyPages();
    for (const auto& p : aReady) {
        const COCRPage& page = *p->Page();
        for (const auto& pBlock : page.m_aNumBlocks) {
            if (pBlock->nTyp != CNumBlock::eBetrag && pBlock->nTyp != CNumBlock::eDotBetrag) continue;
            if (!pZahlbetragPage && pBlock->IsTextOneOf(asZahlbetragKeyWords2)) {
                nZahlbetrag = pBlock->nValue;
                pZahlbetragPage = &page;
            }
            if (nEndbetrag == 0 && pBlock->IsTextOneOfOnlyLeft(asEndbetragKeyWords)) {
                nEndbetrag = pBlock->nValue;
                pEndbetragPage = &page;
            }
            // The first block always sets pMaxPage. std::max keeps nMaxBetrag from dropping below
            // its start of 0.
            if (!pMaxPage || pBlock->nValue > nMaxBetrag) {
                nMaxBetrag = std::max(nMaxBetrag, pBlock->nValue);
                pMaxPage = &page;
            }
        }
        // m_pGesamt is the page total. The largest total across the ready pages becomes the
        // candidate.
        if (page.m_pGesamt && (!pCandidatePage || page.m_pGesamt->nValue > nCandidate)) {
            nCandidate = page.m_pGesamt->nValue;
            pCandidatePage = &page;
        }
    }
    // Only the first ready page that has a tax table is looked at, because of the break below.
    for (const auto& p : aReady) {
        const CTextTable* pTab = p->Page()->m_TableAnalyzer.pSteuerTab;
        if (!pTab)
            continue;
        // The tax table's sum is only reported: the amount reading decides.
        if (pTab->dSummeBrutto != 0 && std::fabs(pTab->dSummeBrutto * 100.0) != std::fabs(m_dBrutto) && pTab->bMitSumme)
            Tracer().Write(41, "Steuerblock \xC3\xBC" "berschreibt Brutto %s->%.2f",
                           sFormatC("%.2f", m_dBrutto / 100.0).c_str(), pTab->dSummeBrutto);
        break;
    }
    const auto PageWaehrung = [](const COCRPage* pPage) { return pPage ? pPage->m_sWaehrung : std::string(); };
    const int64_t nBrutto = BetragToLib(m_dBrutto);
    const int64_t nBruttoV2 = WholeCents(m_dBruttoV2);
    int64_t nValue = 0;
    std::string sValueWaehrung;
    bool bFinal = false;
    // The gross amount is chosen in this order: both readings agree, then the first reading is
    // complete, then V2 is complete and not below the end amount, then the end amount. bFinal
    // records whether a final-keyword amount exists.
    if (nBruttoV2 != 0 && nBruttoV2 == nBrutto) {
        nValue = nBruttoV2;
        sValueWaehrung = m_sWaehrung;
        bFinal = nEndbetrag != 0;
    } else if (m_bBetraegeComplete) {
        nValue = nBrutto;
        sValueWaehrung = m_sWaehrungV1;
        bFinal = nEndbetrag != 0;
    } else if (m_bBetraegeCompleteV2 && nBruttoV2 >= nEndbetrag) {
        nValue = nBruttoV2;
        sValueWaehrung = m_sWaehrung;
        bFinal = nEndbetrag != 0;
    } else if (nEndbetrag != 0) {
        nValue = nEndbetrag;
        sValueWaehrung = PageWaehrung(pEndbetragPage);
        bFinal = true;
        // The first reading overrides the end amount when the end amount is not the largest block
        // and the first reading equals that largest block.
        if (nEndbetrag != nMaxBetrag && nBrutto == nMaxBetrag) {
            nValue = nBrutto;
            sValueWaehrung = m_sWaehrungV1;
        }
    }
    Tracer().Write(100, "GetBruttoBetrag; nPages;%d; LevelV2;%d; nPageV2;%d; bBetraegeComplete;%d; ZahlbetragValue;%lld; Gesamtbetrag;%lld; MaxBetrag;%lld",
                   static_cast<int>(m_aPages.size()), m_nLevelV2, m_nPageV2, m_bBetraegeComplete ? 1 : 0,
                   static_cast<long long>(nZahlbetrag), static_cast<long long>(nEndbetrag), static_cast<long long>(nMaxBetrag));
    SBetragWahl wahl;
    // Level codes: 1 for the payment keyword, 2 for a value that equals the end amount when a page
    // total exists, 6 for a V2 level of at least 100, 3 for the page total, 4 for a plain value,
    // and 5 for the largest block. For example, with both readings and the end amount at 11900 and
    // a page total present, the result is 11900 at level 2.
    if (pZahlbetragPage) {
        wahl = {nZahlbetrag, 1, PageWaehrung(pZahlbetragPage)};
    } else if (nValue != 0 && bFinal && pCandidatePage && nValue == nEndbetrag) {
        wahl = {nValue, 2, sValueWaehrung};
    } else if (nValue != 0) {
        // Below a V2 level of 100, a page total replaces the chosen value.
        if (m_nLevelV2 >= 100) wahl = {nValue, 6, sValueWaehrung};
        else if (pCandidatePage) wahl = {nCandidate, 3, PageWaehrung(pCandidatePage)};
        else wahl = {nValue, 4, sValueWaehrung};
    } else if (pCandidatePage) {
        wahl = {nCandidate, 3, PageWaehrung(pCandidatePage)};
    } else {
        wahl = {nMaxBetrag, 5, PageWaehrung(pMaxPage)};
    }
    // For a credit note, a positive amount turns negative.
    if (m_bGutschrift && wahl.nValue > 0) wahl.nValue = -wahl.nValue;
    // No currency beside the chosen amount: the document's, as its amounts or pages name it.
    for (const std::string& s : {m_sWaehrung, m_sWaehrungV1})
        if (wahl.sWaehrung.empty()) wahl.sWaehrung = s;
    // The last fallback is the first ready page that names a currency.
    for (const auto& p : aReady)
        if (wahl.sWaehrung.empty()) wahl.sWaehrung = p->Page()->m_sWaehrung;
    return wahl;
}

// The locks are taken in the same order as in the other page queries: m_pageQueryMutex first, then
// m_mutex.
int64_t CDataAnalyzerDokument::GetBruttoBetrag(int16_t& nLevel) {
    std::lock_guard queryLock(m_pageQueryMutex);
    std::lock_guard lock(m_mutex);
    const SBetragWahl wahl = ChooseBetrag();
    nLevel = wahl.nLevel;
    return wahl.nValue;
}

// Returns 0 with level 0 when no date block is kept or the kept block is not a date. Otherwise it
// returns the block's value with level 1.
uint32_t CDataAnalyzerDokument::GetRechnDatum(int16_t& nLevel) {
    std::lock_guard lock(m_mutex);
    nLevel = 0;
    if (!m_rechnDatum) return 0;
    CNumBlock block = *m_rechnDatum;
    if (!block.IsDate(false)) return 0;
    nLevel = 1;
    return static_cast<uint32_t>(block.nValue);
}

std::string CDataAnalyzerDokument::sGetRechnNr(int16_t& nLevel) {
    std::lock_guard lock(m_mutex);
    if (!m_rechnNr) {
        nLevel = 0;
        return "";
    }
    // Numbers of four characters or more get level 2, and shorter ones get level 1.
    nLevel = m_rechnNr->sText.GetLength() >= 4 ? 2 : 1;
    return m_rechnNr->sText.c_str();
}

std::string CDataAnalyzerDokument::sGetKundenNr() {
    std::lock_guard lock(m_mutex);
    return m_kundenNr ? m_kundenNr->sText.c_str() : "";
}

std::string CDataAnalyzerDokument::sGetTelefonNr() {
    std::lock_guard lock(m_mutex);
    return m_telefonNr ? m_telefonNr->sText.c_str() : "";
}

std::string CDataAnalyzerDokument::sGetVerwendungszweck() { return Locked(m_sVerwendungszweck); }

bool CDataAnalyzerDokument::IsOwnIBAN(const char* szIBAN) const {
    std::lock_guard lock(m_mutex);
    return m_eigeneAdresse.IsOwnIBAN(szIBAN);
}

// Replaces the whole own bank-connection text, with null becoming empty. It always returns true.
bool CDataAnalyzerDokument::SetOwnIBAN(const char* szIBANs) {
    std::lock_guard lock(m_mutex);
    m_eigeneAdresse.sText[CXMLAdresse::eBankverbindung] = szIBANs ? szIBANs : "";
    return true;
}

// Replaces every flag at once. It always returns true.
bool CDataAnalyzerDokument::SetToRead(uint32_t nFlags) {
    std::lock_guard lock(m_mutex);
    m_nReadFlags = nFlags;
    return true;
}

uint32_t CDataAnalyzerDokument::nReadFlags() const { return Locked(m_nReadFlags); }

bool CDataAnalyzerDokument::bJson() const { return Locked(m_bJson); }

// Takes no lock of its own: both callers here hold m_mutex, which guards m_eigeneAdresse. It
// collects IBANs in page order and skips empty ones, own ones and repeats. For a repeated IBAN,
// the BIC read beside its first appearance is kept.
std::vector<std::pair<std::string, std::string>> CDataAnalyzerDokument::OtherAccounts() const {
    std::vector<std::pair<std::string, std::string>> aAccounts;
    for (const auto& p : ReadyPages()) {
        for (const auto& pIBAN : p->Page()->m_aIBAN) {
            const std::string s = pIBAN->sIBAN;
            bool bSeen = s.empty() || m_eigeneAdresse.IsOwnIBAN(s.c_str());
            for (const auto& a : aAccounts) bSeen = bSeen || a.first == s;
            if (!bSeen) aAccounts.emplace_back(s, pIBAN->sBIC);
        }
    }
    return aAccounts;
}

// Joins the other accounts with ';', and gives an empty text when there are none.
std::string CDataAnalyzerDokument::sIBAN() {
    std::lock_guard lock(m_mutex);
    std::string sResult;
    for (const auto& account : OtherAccounts()) {
        if (!sResult.empty()) sResult += ';';
        sResult += account.first;
    }
    return sResult;
}

const char* CDataAnalyzerDokument::sJsonNameBankverbindung() const {
    return (nReadFlags() & kBankObjects) != 0 ? "Bank" : "IBAN";
}

// Only IBANs starting with DE and longer than 11 characters are looked up. Every other IBAN, and
// every failed lookup, gives an empty text.
std::string CDataAnalyzerDokument::sBIC(const CIBAN& iban) {
    const size_t nLen = std::strlen(iban.sIBAN);
    if (nLen <= 11 || std::strncmp(iban.sIBAN, "DE", 2) != 0) return "";
    char szBIC[16] = {};
    return BankenStamm().FindBIC(iban.sIBAN, szBIC) ? std::string(szBIC) : std::string();
}

// Builds a JSON array. In object mode it looks like [{"BIC": "…",\n"IBAN": "…"}], and otherwise it
// is a list of quoted IBANs. With no accounts the result is [].
std::string CDataAnalyzerDokument::sBankverbindung() {
    std::vector<std::pair<std::string, std::string>> aAccounts;  // IBAN, BIC
    bool bObjects;
    bool bJsonMode;
    {
        std::lock_guard lock(m_mutex);
        bObjects = (m_nReadFlags & kBankObjects) != 0;
        bJsonMode = m_bJson;
        aAccounts = OtherAccounts();
    }
    // The bank master is asked outside the lock: its first use loads a file.
    std::string sValue = "[";
    for (auto& [sIBANText, sOwnBIC] : aAccounts) {
        CIBAN iban;
        // snprintf cuts the IBAN to the fixed buffer and always ends it with a terminator.
        std::snprintf(iban.sIBAN, sizeof(iban.sIBAN), "%s", sIBANText.c_str());
        std::string sBICText = sBIC(iban);
        // The BIC from the bank master is preferred. The BIC read on the page is used only when
        // the lookup gives nothing.
        if (sBICText.empty()) sBICText = sOwnBIC;
        const std::string sI = bJsonMode ? JsonEscaped(sIBANText) : sIBANText;
        const std::string sB = bJsonMode ? JsonEscaped(sBICText) : sBICText;
        if (sValue.size() > 1) sValue += bObjects ? ",\n" : ", ";
        if (bObjects) sValue += "{\"BIC\": \"" + sB + "\",\n\"IBAN\": \"" + sI + "\"}";
        else sValue += "\"" + sI + "\"";
    }
    return sValue + "]";
}

// Returns empty unless the document is in JSON mode and the payment-state flag is set. A cached
// state above 1 is answered without reading pages, with 3 meaning Paid.
std::string CDataAnalyzerDokument::sZahlStatus() {
    std::lock_guard queryLock(m_pageQueryMutex);
    std::function<int(COCRPage&)> fnRead;
    std::vector<std::shared_ptr<CPageEntry>> aPages;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bJson || (m_nReadFlags & kPaymentState) == 0) return "";
        if (m_nZahlStatus > 1) return m_nZahlStatus == 3 ? "Paid" : "ToBePaid";
        fnRead = m_hooks.fnReadZahlstatus;
        aPages = ReadyPages();
    }
    for (const auto& p : aPages) {
        // Hook results mean the following: 0 means the page still needs reading and is traced and
        // skipped, 1 means unknown and is skipped, and any other state is cached and answered.
        // Without a hook, every page counts as 1, so the answer is "ToBePaid".
        const int nState = fnRead ? fnRead(*p->Page()) : 1;
        if (nState == 0) {
            Tracer().Write(3, "sZahlStatus Page:%d ZahlstatusNeedToRead", p->nPage());
            continue;
        }
        if (nState == 1) continue;
        std::lock_guard lock(m_mutex);
        // The state is cached only if the page entry is still current.
        if (IsCurrent(*p)) m_nZahlStatus = nState;
        return nState == 3 ? "Paid" : "ToBePaid";
    }
    return "ToBePaid";
}

// Looks only at the first reading: both its gross and net amounts must be nonzero.
bool CDataAnalyzerDokument::IsBetraegeOk() const {
    std::lock_guard lock(m_mutex);
    return m_dBrutto != 0 && m_dNetto != 0;
}

bool CDataAnalyzerDokument::bNeedBetrag() const { return Locked(m_dBruttoV2) == 0; }

// Returns the tax table of the first ready page that has one. The pointer belongs to that page,
// not to the document.
const CTextTable* CDataAnalyzerDokument::GetSteuerTab() {
    std::lock_guard lock(m_mutex);
    for (const auto& p : ReadyPages())
        if (p->Page()->m_TableAnalyzer.pSteuerTab)
            return p->Page()->m_TableAnalyzer.pSteuerTab;
    return nullptr;
}

// Replaces the name with the first known creditor that scores at least 91. Otherwise the name
// stays as it was.
void CDataAnalyzerDokument::RepairOCRSEPAKreditor(CString& sName) {
    for (const char* const* pKnown = KnownSEPAKreditor; *pKnown; ++pKnown) {
        const char* pEnd = nullptr;
        if (nFindFuzzyMatch(sName.c_str(), *pKnown, pEnd) >= 91) {
            sName = *pKnown;
            return;
        }
    }
}

// Uses the same choice as GetBruttoBetrag, so the currency is the one that belongs to the returned
// amount.
std::string CDataAnalyzerDokument::sCurrency() {
    std::lock_guard queryLock(m_pageQueryMutex);
    std::lock_guard lock(m_mutex);
    return m_bJson && (m_nReadFlags & kCurrency) != 0 ? ChooseBetrag().sWaehrung : std::string();
}

// The hook, the pages and the sender are copied under the lock, and the hook runs after the lock
// is released. Because every page is copied, readiness is checked page by page below.
std::string CDataAnalyzerDokument::sCreditor() {
    std::lock_guard queryLock(m_pageQueryMutex);
    std::function<std::string(COCRPage&)> fnCreditor;
    std::vector<std::shared_ptr<CPageEntry>> aPages;
    CAnalyzerAddress absender;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bJson) return "";
        fnCreditor = m_hooks.fnSEPACreditor;
        aPages = m_aPages;
        absender = m_absender;
    }
    if (fnCreditor) {
        for (const auto& p : aPages) {
            if (!p->bReady.load()) continue;
            // The first ready page whose creditor text is not empty decides the result, after the
            // name is repaired.
            CString sRepaired(fnCreditor(*p->Page()).c_str());
            if (sRepaired.IsEmpty()) continue;
            RepairOCRSEPAKreditor(sRepaired);
            const std::string sName = sRepaired.c_str();
            if (absender.sName1.IsEmpty()) absender.sName1 = sName.c_str();
            return sName;
        }
    }
    // Without a creditor from the hook, the result is built from the stored sender, or is empty
    // when the sender has no name.
    return absender.sName1.IsEmpty() ? std::string() : absender.BuildSEPAKreditor();
}

// A score above 100 ends the search at once. Otherwise the best score wins, and the result is 0
// when no page is ready.
int CDataAnalyzerDokument::FindTitle(const char* szTitle) {
    std::lock_guard queryLock(m_pageQueryMutex);
    std::vector<std::shared_ptr<CPageEntry>> aPages;
    {
        std::lock_guard lock(m_mutex);
        aPages = ReadyPages();
    }
    int nBest = 0;
    for (const auto& p : aPages) {
        const int nScore = p->Page()->FindTitle(szTitle);
        if (nScore > 100) return nScore;
        nBest = std::max(nBest, nScore);
    }
    return nBest;
}

CAnalyzerAddress CDataAnalyzerDokument::Absender() const { return Locked(m_absender); }

// Life cycle, page runs, waits and the decision whether more pages are needed.
#include "core/analysis/DataAnalyzerDokument.h"

#include <algorithm>

#include "core/analysis/OCRPage.h"
#include "core/analysis/PageReaders.h"
#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"

// What a page hands to its document and asks of it, bound to the document generation the page was
// started in.
class CPageLink : public CPageCollector, public CAddressCollector {
public:
    // The link keeps a reference to the entry that owns it through a unique_ptr, so the entry
    // outlives it. Each call hands that entry on, and the document checks the entry's generation
    // with it.
    CPageLink(CDataAnalyzerDokument& doc, const CDataAnalyzerDokument::CPageEntry& entry) : m_doc(doc), m_entry(entry) {}

    void SetBetraegeV2(CLogger& log, CBetraegeBlock* pResult, const char* szCurrency) override {
        m_doc.SetBetraegeV2(m_entry, log, pResult, szCurrency);
    }
    void SetBetraege(CLogger& log, double dBrutto, double dNetto, double dSteuer, bool bComplete, int nPage) override {
        m_doc.SetBetraege(m_entry, log, dBrutto, dNetto, dSteuer, bComplete, nPage);
    }
    bool bCheckSteuer(CLogger& log, double& /*dRate*/, double& dUpper, double& dLower, double, double, double) override {
        // The tax plausibility check only widens the tolerance bounds to the document's.
        log.WriteLog("NICHT IMPLEMENTIERT CDataAnalyzerDokument::bCheckSteuer");
        dUpper = CDataAnalyzerDokument::kToleranz;
        dLower = -CDataAnalyzerDokument::kToleranz;
        return true;
    }
    bool IsBetraegeComplete() const override { return m_doc.IsBetraegeComplete(); }
    bool IsBetraegeFinal() const override { return m_doc.IsBetraegeFinal(); }
    bool IsGutschrift() const override { return m_doc.IsGutschrift(); }
    void SetGutschrift() override { m_doc.SetGutschrift(m_entry); }
    void SetRechnDatum(int nPage, CLogger& log, CNumBlock* pBlock) override { m_doc.SetRechnDatum(m_entry, nPage, log, pBlock); }
    void SetRechnNr(int nPage, CLogger& log, CNumBlock* pBlock) override { m_doc.SetRechnNr(m_entry, nPage, log, pBlock); }
    void SetKundenNr(int nPage, CLogger& log, CNumBlock* pBlock) override { m_doc.SetKundenNr(m_entry, nPage, log, pBlock); }
    void SetTelefonNr(int nPage, CLogger& log, CNumBlock* pBlock) override { m_doc.SetTelefonNr(m_entry, nPage, log, pBlock); }
    void SetVerwendungszweck(int nPage, CLogger& log, CNumBlock* pBlock, const char* szText) override {
        m_doc.SetVerwendungszweck(m_entry, nPage, log, pBlock, szText);
    }
    // The page's option bits are the document's read flags, the kBankObjects to kSEPACreditor
    // values.
    unsigned nOptionen() const override { return m_doc.nReadFlags(); }
    std::string sAbsenderOrt() const override { return m_doc.sAbsenderOrt(); }
    bool HasAbsenderName() const override { return m_doc.HasAbsenderName(); }
    bool IsKnownOrt(const char*) const override { return false; }

    bool IsOwnAddress(const CAnalyzerAddress& address) override { return m_doc.IsOwnAddress(address); }
    int SearchAdresse(CAnalyzerAddress& address) override { return m_doc.SearchAdresse(address); }
    void SetEmpfaenger(const CAnalyzerAddress& address) override { m_doc.SetEmpfaenger(m_entry, address); }
    void SetAbsender(const CAnalyzerAddress& address, int nPage) override { m_doc.SetAbsender(m_entry, address, nPage); }
    bool IsEmpfaenger(const char* szTextUpper) override { return m_doc.IsEmpfaenger(szTextUpper); }

private:
    CDataAnalyzerDokument& m_doc;
    const CDataAnalyzerDokument::CPageEntry& m_entry;
};

// The page is created shared so that its job can keep it alive past a reset. The link is bound to
// this entry's address, which stays fixed because every entry lives in a shared_ptr made by
// AddPage.
CDataAnalyzerDokument::CPageEntry::CPageEntry(CDataAnalyzerDokument& doc, uint64_t nGeneration, int nPage, CEnv* pEnv)
    : m_pPage(std::make_shared<COCRPage>(pEnv)), m_nGeneration(nGeneration), m_nPage(nPage),
      m_pLink(std::make_unique<CPageLink>(doc, *this)) {}

CDataAnalyzerDokument::CPageEntry::~CPageEntry() = default;

CPageCollector& CDataAnalyzerDokument::CPageEntry::PageCollector() { return *m_pLink; }
CAddressCollector& CDataAnalyzerDokument::CPageEntry::AddressCollector() { return *m_pLink; }
// The stop request lands in the page's own atomic flag, which the running analysis holds through
// the same shared page. AbortRequested reads that flag back.
void CDataAnalyzerDokument::CPageEntry::RequestAbort() { m_pPage->m_bStopRequest.store(true); }
bool CDataAnalyzerDokument::CPageEntry::AbortRequested() const { return m_pPage->m_bStopRequest.load(); }

// A null pEnv falls back to CEnv::Default(). The default remover clears both page job kinds from
// the scheduler. The initial ResetLocked raises the generation from 1 to 2, so the first document
// already runs at generation 2.
CDataAnalyzerDokument::CDataAnalyzerDokument(CEnv* pEnv)
    : m_pEnv(pEnv ? pEnv : CEnv::Default()), m_eigeneAdresse("") {
    SetClassName("CDataAnalyzerDokument");
    m_fnRemoveQueued = [] {
        BackgroundScheduler().RemoveAll(CQueueEntry::eAnalyzeDocPage);
        BackgroundScheduler().RemoveAll(CQueueEntry::eAnalyzeDocPageJson);
    };
    m_fnWaitJobs = [](int nMillis) { return BackgroundScheduler().WaitToFinishedJob(nMillis); };
    std::lock_guard lock(m_mutex);
    ResetLocked();
}

// Pages are only asked to stop, not waited for; a page still running stays alive through its job's
// shared_ptr.
CDataAnalyzerDokument::~CDataAnalyzerDokument() {
    std::lock_guard lock(m_mutex);
    for (const auto& pEntry : m_aPages) pEntry->RequestAbort();
}

void CDataAnalyzerDokument::SetHooks(SDocumentPageHooks hooks) {
    std::lock_guard lock(m_mutex);
    m_hooks = std::move(hooks);
}

void CDataAnalyzerDokument::SetQueueRemover(std::function<void()> fnRemoveQueued) {
    std::lock_guard lock(m_mutex);
    m_fnRemoveQueued = std::move(fnRemoveQueued);
}

void CDataAnalyzerDokument::SetJobWaiter(std::function<bool(int)> fnWaitJobs) {
    std::lock_guard lock(m_mutex);
    m_fnWaitJobs = std::move(fnWaitJobs);
}

void CDataAnalyzerDokument::Sleep(int nMillis) { m_pEnv->SleepMillis(static_cast<uint32_t>(nMillis)); }

uint32_t CDataAnalyzerDokument::LastError(std::string& sText) {
    std::lock_guard lock(m_errorMutex);
    sText = sLastError();
    return nLastError();
}

// Takes only the error lock, so it may be called while m_mutex is held or free. It returns
// whatever SetLastError returns.
bool CDataAnalyzerDokument::Fail(uint32_t nCode, const char* szText) {
    std::lock_guard lock(m_errorMutex);
    return SetLastError(nCode, "%s", szText);
}

// The caller must hold m_mutex. Only bReady counts: an aborted page is neither ready nor counted.
int CDataAnalyzerDokument::CountReady() const {
    return static_cast<int>(std::count_if(m_aPages.begin(), m_aPages.end(), [](const auto& p) { return p->bReady.load(); }));
}

// Hands out shared_ptrs, so the caller can keep using the pages after releasing the lock, even if
// a reset clears m_aPages meanwhile.
std::vector<std::shared_ptr<CDataAnalyzerDokument::CPageEntry>> CDataAnalyzerDokument::ReadyPages() const {
    std::vector<std::shared_ptr<CPageEntry>> aReady;
    for (const auto& p : m_aPages)
        if (p->bReady.load()) aReady.push_back(p);
    return aReady;
}

int CDataAnalyzerDokument::nSizePages(const char* /*szName*/) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_aPages.size());
}

uint64_t CDataAnalyzerDokument::nGeneration() const {
    std::lock_guard lock(m_mutex);
    return m_nGeneration;
}

// The same count is written to nPages (cut to int16_t) and returned.
int CDataAnalyzerDokument::PagesRead(int16_t& nPages) const {
    std::lock_guard lock(m_mutex);
    nPages = static_cast<int16_t>(CountReady());
    return nPages;
}

void CDataAnalyzerDokument::MergePage(COCRPage* /*pPage*/) {}

// The caller holds m_mutex. A page started before the last ResetLocked carries an older number and
// compares unequal.
bool CDataAnalyzerDokument::IsCurrent(const CPageEntry& entry) const { return entry.nGeneration() == m_nGeneration; }

// The caller holds m_mutex. The generation is raised first, so links of the cleared pages stop
// matching IsCurrent. The own address, read flags, access key, JSON flag and hooks survive the
// reset. m_bNeedReadMore becomes true again.
void CDataAnalyzerDokument::ResetLocked() {
    ++m_nGeneration;
    m_aPages.clear();
    m_nZahlStatus = 0;
    m_absender.Clear();
    m_nAbsenderPage = 0;
    m_dBrutto = m_dNetto = m_dSteuer = 0;
    m_sWaehrungV1.clear();
    m_bBetraegeComplete = false;
    m_nPagesComplete = -1;
    m_bGutschrift = false;
    m_dBruttoV2 = m_dNettoV2 = m_dSteuerV2 = m_dSteuersatzV2 = m_dVersandV2 = 0;
    m_rectBruttoV2 = m_rectNettoV2 = m_rectSteuerV2 = CRect();
    m_nPageV2 = m_nLevelV2 = -1;
    m_bBetraegeCompleteV2 = false;
    m_sWaehrung.clear();
    m_telefonNr.reset();
    m_kundenNr.reset();
    m_rechnDatum.reset();
    m_rechnNr.reset();
    m_verwendungszweck.reset();
    m_sVerwendungszweck.clear();
    m_sAbsenderOrt.clear();
    m_bComplete = false;
    m_bNeedReadMore = true;
    m_empfaenger.Clear();
    m_sEmpfaengerName.clear();
    m_extractor.Clear();
    m_bEInvoiceRead = false;
}

// Up to kFreePasses + 1 = 11 passes; each one asks every page that is neither ready nor aborted to
// stop. Between passes the lock is dropped for 200 ms so page jobs can take it to finish, at most
// 10 sleeps or 2000 ms. The reset happens in every case, and the function always returns true.
bool CDataAnalyzerDokument::Free() {
    std::unique_lock lock(m_mutex);
    bool bRunning = false;
    for (int nPass = 0; nPass <= kFreePasses; ++nPass) {
        bRunning = false;
        for (const auto& p : m_aPages) {
            Tracer().Write(100, "CDataAnalyzerDokument Free bReady:%d, bAborted:%d, bShouldAbort:%d", p->bReady.load() ? 1 : 0,
                           p->bAborted.load() ? 1 : 0, p->AbortRequested() ? 1 : 0);
            if (!p->bReady.load() && !p->bAborted.load()) {
                p->RequestAbort();
                bRunning = true;
            }
        }
        // The last pass only repeats the stop request and does not sleep again.
        if (!bRunning || nPass == kFreePasses) break;
        lock.unlock();
        Sleep(kFreeSleepMillis);
        lock.lock();
    }
    // A page still running stays with its job, which holds it; it can no longer reach this document.
    ResetLocked();
    lock.unlock();
    // Error 22 is set after m_mutex is released, because Fail takes the error lock.
    if (bRunning) Fail(22, "Free called Pages not Ready");
    return true;
}

// The remover is copied under the lock and called outside it, so the scheduler is never entered
// while m_mutex is held.
bool CDataAnalyzerDokument::Stop(bool bFree) {
    std::function<void()> fnRemove;
    {
        std::lock_guard lock(m_mutex);
        Tracer().Write(41, "CDataAnalyzerDokument::Stop aPages %d", static_cast<int>(m_aPages.size()));
        m_bNeedReadMore = false;
        fnRemove = m_fnRemoveQueued;
    }
    // Both page commands: a page still queued must not start the stopped analysis again.
    if (fnRemove) fnRemove();
    bool bAllStopped = false;
    bool bAborted = false;
    int nPolls = 0;
    // Up to kStopMaxPolls + 1 = 101 checks with 100 ms between them, about 10 s. An aborted page
    // counts as stopped, just like a ready one. bAborted is only traced.
    for (;; ++nPolls) {
        {
            std::lock_guard lock(m_mutex);
            bAllStopped = true;
            for (const auto& p : m_aPages) {
                p->RequestAbort();
                if (p->bAborted.load()) bAborted = true;
                else if (!p->bReady.load()) bAllStopped = false;
            }
        }
        if (bAllStopped || nPolls >= kStopMaxPolls) break;
        Sleep(kStopPollMillis);
    }
    Tracer().Write(41, "CDataAnalyzerDokument::Stop bAllStopped:%d, nRetries:%d, bAboarded:%d", bAllStopped ? 1 : 0, nPolls,
                   bAborted ? 1 : 0);
    if (!bAllStopped) Fail(22, "Stop called Pages not Ready");
    if (bFree) Free();
    // Set again because Free's ResetLocked turns it back to true.
    m_bNeedReadMore = false;
    return true;
}

// The entry takes the generation current now. Replacing in place keeps the list in its order of
// first analysis. The replaced entry still carries the current generation, so its link still
// reaches the document.
std::shared_ptr<CDataAnalyzerDokument::CPageEntry> CDataAnalyzerDokument::AddPage(int nPage) {
    std::lock_guard lock(m_mutex);
    auto pEntry = std::make_shared<CPageEntry>(*this, m_nGeneration, nPage, m_pEnv);
    // A page analysed again (its text was read anew) stays one page of the document; an earlier
    // run still going is held by its job.
    const auto itSame = std::find_if(m_aPages.begin(), m_aPages.end(), [nPage](const auto& p) { return p->nPage() == nPage; });
    if (itSame != m_aPages.end())
        *itSame = pEntry;
    else
        m_aPages.push_back(pEntry);
    return pEntry;
}

// The hooks are copied under the lock and called without it, because a page's readers and analysis
// call back into the collector, which takes m_mutex.
bool CDataAnalyzerDokument::RunPage(const std::shared_ptr<CPageEntry>& pEntry, uint32_t nAccessKey, int nPage) {
    SDocumentPageHooks hooks;
    {
        std::lock_guard lock(m_mutex);
        hooks = m_hooks;
    }
    COCRPage& page = *pEntry->Page();
    page.m_nPage = nPage;
    if (hooks.fnPreparePage) hooks.fnPreparePage(page, static_cast<int>(nAccessKey), nPage);
    std::unique_ptr<CPageReaders> pReaders;
    if (hooks.fnMakeReaders) pReaders = hooks.fnMakeReaders(pEntry->AddressCollector(), nPage);
    page.m_pReaders = pReaders.get();
    Tracer().Write(41, "CDataAnalyzerDokument Start Page %d", nPage);
    const bool bOk = hooks.fnAnalyzePage
                         ? hooks.fnAnalyzePage(page, static_cast<int>(nAccessKey), nPage, pEntry->PageCollector())
                         : page.AnalyzePage(static_cast<int>(nAccessKey), nPage, &pEntry->PageCollector());
    // pReaders is destroyed when RunPage returns while the shared page lives on, so the raw
    // pointer is cleared before that.
    page.m_pReaders = nullptr;
    page.CloseLog();
    // The flags are written last: a ready page is no longer changed by its job.
    if (bOk) {
        Tracer().Write(41, "CDataAnalyzerDokument AnalyzePage End Page %d", nPage);
        pEntry->bReady.store(true);
    } else if (page.m_bAborted || pEntry->AbortRequested()) {
        Tracer().Write(41, "CDataAnalyzerDokument AnalyzePage Aborted Page %d", nPage);
        pEntry->bAborted.store(true);
    } else {
        Tracer().Write(41, "CDataAnalyzerDokument AnalyzePage Error Page %d", nPage);
        // A page that failed without an abort is still marked ready, so WaitForReady, Stop and
        // Free stop waiting for it.
        pEntry->bReady.store(true);
    }
    return bOk;
}

// Access key 0 analyses the one given page of the scan stack. Any other key analyses every page of
// that stored document in turn, on the calling thread.
bool CDataAnalyzerDokument::Read(uint32_t nAccessKey, int nPage, bool bJson) {
    SDocumentPageHooks hooks;
    {
        std::lock_guard lock(m_mutex);
        m_nAccessKey = nAccessKey;
        m_bJson = bJson;
        hooks = m_hooks;
    }
    // The own address is loaded for a stored document, or at page 1 of the scan stack, so later
    // pages of the stack keep the one read at page 1.
    if ((nAccessKey != 0 || nPage == 1) && hooks.fnLoadEigene) {
        CXMLAdresse eigene("");
        if (hooks.fnLoadEigene(eigene)) {
            std::lock_guard lock(m_mutex);
            for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) m_eigeneAdresse.sText[i] = eigene.sText[i];
        }
    }
    if (nAccessKey != 0) {
        int nAktPage = 0;
        const int nPages = hooks.fnStoredPages ? hooks.fnStoredPages(nAccessKey, nAktPage) : 0;
        // A document that cannot be opened has no result: not an empty success.
        if (nPages < 0) {
            std::lock_guard lock(m_errorMutex);
            return SetLastError(7, "GetAktPageTextData failed");
        }
        // Free resets m_bComplete along with everything else, so the loop below starts from an
        // empty document. It stops early once IsComplete has latched completion.
        Free();
        for (int i = 1; i <= nPages; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_bComplete) break;
            }
            RunPage(AddPage(i), nAccessKey, i);
        }
        // A failed restore records error 7 but still returns true. A document with 0 pages returns
        // true with no pages run.
        if (nPages > 0 && hooks.fnRestoreAktPage && !hooks.fnRestoreAktPage(nAktPage)) {
            std::lock_guard lock(m_errorMutex);
            SetLastError(7, "CDataAnalyzerDokument::Read GetAktPageTextData go back to SaveAktPage:%d, Pages:%d failed",
                         nAktPage, nPages);
        }
        return true;
    }
    {
        std::lock_guard lock(m_mutex);
        // A document already complete skips the page and reports success.
        if (m_bComplete) {
            Tracer().Write(41, "CDataAnalyzerDokument Page %d IsCompete", nPage);
            return true;
        }
    }
    const std::shared_ptr<CPageEntry> pEntry = AddPage(nPage);
    if (RunPage(pEntry, 0, nPage)) return true;
    std::lock_guard lock(m_errorMutex);
    // The page's error is copied over; when the page gave code 0, code 7 is used instead.
    SetLastError(pEntry->Page()->nLastError() ? pEntry->Page()->nLastError() : 7u, "%s", pEntry->Page()->sLastError());
    return false;
}

// Holds m_mutex throughout and takes m_errorMutex inside it, so the order is always m_mutex first.
// The previous e-invoice is cleared first, so a failed read leaves none behind.
bool CDataAnalyzerDokument::ReadZUGFeRD(const uint8_t* pXML, int nLen) {
    std::lock_guard lock(m_mutex);
    const char* pText = reinterpret_cast<const char*>(pXML);
    m_extractor.Clear();
    m_bEInvoiceRead = false;
    // A null pointer or nLen of 0 or less gives type 0, which leads to error 7.
    const int nType = pText && nLen > 0 ? m_extractor.GetType(pText, nLen) : 0;
    if (nType == 0) {
        std::lock_guard errorLock(m_errorMutex);
        return SetLastError(7, "XML keine g\xFCltigen XRechnungsdaten");
    }
    Tracer().Write(41, "ReadZUGFeRD XMLType:%d", nType);
    const bool bOk = m_extractor.ExtractText(pText, nLen);
    m_bEInvoiceRead = bOk;
    // Once the kind is known, no more pages are read, even if the extraction fails.
    m_bNeedReadMore = false;
    if (!bOk) {
        std::lock_guard errorLock(m_errorMutex);
        SetLastError(m_extractor.nLastError(), "%s", m_extractor.sLastError());
    }
    return bOk;
}

char* CDataAnalyzerDokument::sGetAlternateJson() {
    CAnalyzeData record;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bEInvoiceRead) return nullptr;
        record = m_extractor;
    }
    // Written outside the lock: the writer asks for the option bits.
    return record.GenJsonData();
}

// Nothing is waited for. Page 1 always passes; page n passes once n entries exist. For example,
// page 3 with 2 entries gives false.
bool CDataAnalyzerDokument::WaitForPrevReady(int nPage) {
    if (nPage <= 1) return true;
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_aPages.size()) >= nPage;
}

// Ends when no more reading is needed, when all pages are ready (at least one), or when the waited
// time passes 5000 ms per page. Three pages allow 15000 ms, about 151 passes of 100 ms. The first
// pass sleeps only while pages are still wanted, but every pass adds 100 ms to the count.
bool CDataAnalyzerDokument::WaitForReady() {
    int nWaitTime = 0;
    int nWaitMax = kWaitPerPageMillis;
    int nPages = 0, nReady = 0;
    for (int nPass = 0;; ++nPass) {
        if (m_bNeedReadMore || nPass > 0) Sleep(100);
        {
            std::lock_guard lock(m_mutex);
            nPages = static_cast<int>(m_aPages.size());
            nReady = CountReady();
        }
        nWaitTime += 100;
        nWaitMax = kWaitPerPageMillis * std::max(nPages, 1);
        if (!m_bNeedReadMore || (nReady > 0 && nReady >= nPages) || nWaitTime > nWaitMax) break;
    }
    Tracer().Write(100, "WaitForReady nWaitTime:%d, nWaitTimeMax:%d, Pages:%d, nReadPages:%d, m_bNeedReadMore:%d", nWaitTime,
                   nWaitMax, nPages, nReady, m_bNeedReadMore ? 1 : 0);
    std::function<bool(int)> fnWait;
    {
        std::lock_guard lock(m_mutex);
        fnWait = m_fnWaitJobs;
    }
    // If the running jobs still do not finish within 5000 ms, the document is stopped and reset.
    // Stop leaves m_bNeedReadMore false, so this path also returns true.
    if (fnWait && !fnWait(kWaitPerPageMillis)) Stop(true);
    return !m_bNeedReadMore;
}

// Page 1 restarts the decision. If reading is already over, the function returns false and leaves
// *pPagesRead at 0.
bool CDataAnalyzerDokument::NeedToReadMore(int nPage, int16_t* pPagesRead) {
    Tracer().Write(41, "NeedToReadMore Page:%d m_bNeedReadMore:%d", nPage, m_bNeedReadMore ? 1 : 0);
    if (pPagesRead) *pPagesRead = 0;
    std::lock_guard lock(m_mutex);
    auto countReady = [&] {
        if (pPagesRead) *pPagesRead = static_cast<int16_t>(CountReady());
    };
    if (nPage == 1) {
        m_bNeedReadMore = true;
        countReady();
        return true;
    }
    if (!m_bNeedReadMore) return false;
    const int nSize = static_cast<int>(m_aPages.size());
    // Counts entries started, not ready ones: below three, more pages are always wanted.
    if (nSize < 3) {
        countReady();
        Tracer().Write(41, "NeedToReadMore Page:%d nSize:%d zu wenig Seiten. Es m\xC3\xBCssen mindestens 3 Seiten analysiert werden",
                       nPage, nSize);
        return true;
    }
    // Only ready pages 1 to 7 are looked at; each sets its bit. For example, pages 1, 2 and 3
    // ready give nMask 7. Reading stops when the first three are ready and no ready page found an
    // amount, or when the first six are ready and no invoice number was kept.
    if (nPage >= 3) {
        uint32_t nMask = 0;
        int nBetraege = 0, nDaten = 0;
        for (const auto& p : m_aPages) {
            if (p->nPage() < 1 || p->nPage() > 7 || !p->bReady.load()) continue;
            nMask |= 1u << (p->nPage() - 1);
            nBetraege += p->Page()->m_nBetragBlocks;
            nDaten += p->Page()->m_nDateBlocks;
        }
        const bool bFirstThree = (nMask & 7u) == 7u;
        const bool bFirstSix = (nMask & 63u) == 63u;
        if ((bFirstThree && nBetraege == 0) || (!m_rechnNr && bFirstSix)) {
            m_bNeedReadMore = false;
            Tracer().Write(41, "NeedToReadMore Stop PagesReadBitfeld:%X, Page:%d, Pages:%d, nBetragsWerte:%d, nDatumsWerte:%d",
                           nMask, nPage, nSize, nBetraege, nDaten);
        }
    }
    countReady();
    return m_bNeedReadMore;
}

// Completion latches: once both the older amounts and the chain amounts are complete, it stays
// true until the next reset. Read then runs no further pages.
bool CDataAnalyzerDokument::IsComplete() {
    std::lock_guard lock(m_mutex);
    if (!m_bComplete && m_bBetraegeComplete && m_bBetraegeCompleteV2) m_bComplete = true;
    return m_bComplete;
}

CDataAnalyzerDokument& DataAnalyzerDokument() {
    // Never destroyed: a worker may still run a page of it while the process ends.
    static auto* p = new CDataAnalyzerDokument();
    return *p;
}

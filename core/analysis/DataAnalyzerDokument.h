// CDataAnalyzerDokument: the analysis of one document across its pages. It owns one page analysis
// per analysed page, keeps for every payment field the best value the pages have offered, decides
// whether more pages are needed and hands out the document's values for the payment JSON and the
// result records. It also owns the e-invoice reader, the user's own address and IBANs, and the
// analysis option bits.
//
// Threads: page analyses run on scheduler workers, one page per job, while the entry reads the
// collected values. Every field is read and written under the collector's mutex; the page flags
// are atomics. A page reaches the document only through its own link, which carries the document
// generation it was started in: after a reset (Free) a page still running hands nothing to the
// new document. A page's analysis keeps the page alive (shared with its job), so a reset never
// deletes a page under its running analysis. Kept number blocks are copies, never pointers into
// a page.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/AddressCollector.h"
#include "core/analysis/AnalyzerAddress.h"
#include "core/analysis/NumBlock.h"
#include "core/analysis/PageCollector.h"
#include "core/foundation/ErrorHandler.h"
#include "core/pdf/XMLExtractor.h"
#include "core/store/XMLAdresse.h"

class CEnv;
class COCRPage;
class CTextTable;
class CPageReaders;
class CIBAN;

// The steps around a page analysis that the start-up provides: where the page's text comes from,
// the page readers, the payment state and creditor of a page. Any left empty: the step is skipped
// (no readers), the page is analysed with COCRPage::AnalyzePage, its payment state is undecided
// and it names no creditor.
struct SDocumentPageHooks {
    // Sets up a new page before its analysis (text file, re-read, log folder).
    std::function<void(COCRPage& page, int nAccessKey, int nPage)> fnPreparePage;
    std::function<std::unique_ptr<CPageReaders>(CAddressCollector& collector, int nPage)> fnMakeReaders;
    std::function<bool(COCRPage& page, int nAccessKey, int nPage, CPageCollector& collector)> fnAnalyzePage;
    // 0 not read, 1 no remark, 3 paid, other values above 1 to be paid.
    std::function<int(COCRPage& page)> fnReadZahlstatus;
    std::function<std::string(COCRPage& page)> fnSEPACreditor;
    // Pages of a stored document: its page count and the page shown now (nAktPage), -1 when the
    // document cannot be opened; afterwards the image engine is brought back to that page.
    std::function<int(uint32_t nAccessKey, int& nAktPage)> fnStoredPages;
    std::function<bool(int nAktPage)> fnRestoreAktPage;
    // A recognised address in the address master (sets the match's key and level); -1 when none.
    std::function<int32_t(SAdressMatch& found)> fnSearchAdresse;
    // The own address from the own-address file; false leaves the own IBANs set by SetOwnIBAN.
    std::function<bool(CXMLAdresse& adresse)> fnLoadEigene;
};

class CDataAnalyzerDokument : public CErrorHandler {
public:
    static constexpr int kFreePasses = 10;
    static constexpr int kFreeSleepMillis = 200;
    static constexpr int kStopPollMillis = 100;
    // Stop gives up waiting for its pages after this many polls (error 22).
    static constexpr int kStopMaxPolls = 100;
    static constexpr int kWaitPerPageMillis = 5000;
    // Amount tolerance of the tax plausibility check.
    static constexpr double kToleranz = 0.05;

    // pEnv (null: the real one) gives the sleeps; it must outlive the collector.
    explicit CDataAnalyzerDokument(CEnv* pEnv = nullptr);
    ~CDataAnalyzerDokument() override;
    CDataAnalyzerDokument(const CDataAnalyzerDokument&) = delete;
    CDataAnalyzerDokument& operator=(const CDataAnalyzerDokument&) = delete;

    void SetHooks(SDocumentPageHooks hooks);
    // The last error as code and text, taken under the error lock: page jobs set it concurrently.
    uint32_t LastError(std::string& sText);

    // ---- Life cycle ----
    // Resets the document. Pages still running after the waits are asked to stop and left to
    // their jobs (error 22 "Free called Pages not Ready").
    bool Free();
    // Ends the analysis: no more pages, the queued page jobs removed (fnRemoveQueued), every page
    // asked to stop; waits a bounded time for them (error 22 when one is still running), then Free
    // when bFree.
    bool Stop(bool bFree);
    // Removes the scheduler's queued page jobs (commands 6 and 8); set by the start-up.
    void SetQueueRemover(std::function<void()> fnRemoveQueued);
    // Waits for the scheduler's running jobs; false on time-out. Set by the start-up.
    void SetJobWaiter(std::function<bool(int nMillis)> fnWaitJobs);

    // ---- Reading ----
    bool Read(uint32_t nAccessKey, int nPage, bool bJson);
    // An e-invoice as XML: error 7 "XML keine gültigen XRechnungsdaten" for an unknown kind.
    bool ReadZUGFeRD(const uint8_t* pXML, int nLen);

    // ---- Waiting and deciding ----
    bool WaitForPrevReady(int nPage);
    bool WaitForReady();
    bool NeedToReadMore(int nPage, int16_t* pPagesRead = nullptr);
    bool IsComplete();
    bool IsOwnIBAN(const char* szIBAN) const;
    bool SetOwnIBAN(const char* szIBANs);
    bool SetToRead(uint32_t nFlags);
    uint32_t nReadFlags() const;
    // Pages whose analysis has ended (also in nPages), and pages started.
    int PagesRead(int16_t& nPages) const;
    int nSizePages(const char* szName = "nSizePages") const;
    // Counts the resets (Free): a result built across one belongs to no document.
    uint64_t nGeneration() const;
    // Both amounts of the older search are known.
    bool IsBetraegeOk() const;
    // No gross amount of the chains yet.
    bool bNeedBetrag() const;
    // Pages hand their values to the document as they read them: nothing is left to merge.
    void MergePage(COCRPage* pPage);

    // ---- Results for the entry ----
    int64_t GetBruttoBetrag(int16_t& nLevel);
    uint32_t GetRechnDatum(int16_t& nLevel);
    std::string sGetRechnNr(int16_t& nLevel);
    std::string sGetKundenNr();
    std::string sGetTelefonNr();
    std::string sGetVerwendungszweck();
    // The document's IBANs joined by ";" (own IBANs and repeats left out).
    std::string sIBAN();
    const char* sJsonNameBankverbindung() const;
    std::string sBankverbindung();
    std::string sBIC(const CIBAN& iban);
    std::string sZahlStatus();
    std::string sCurrency();
    std::string sCreditor();
    int FindTitle(const char* szTitle);
    // The tax table of the first ready page that has one (its table analysis); null when none.
    // It belongs to the page and lives until the document is reset.
    const CTextTable* GetSteuerTab();
    // A creditor name close to a known one (score 91 or more) becomes that one's spelling.
    static void RepairOCRSEPAKreditor(CString& sName);
    CAnalyzerAddress Absender() const;
    // The payment JSON of an e-invoice read by ReadZUGFeRD (caller frees); null without one.
    char* sGetAlternateJson();
    bool bJson() const;

    // Option bits (values of nReadFlags).
    static constexpr uint32_t kBankObjects = 1;
    static constexpr uint32_t kPaymentState = 2;
    static constexpr uint32_t kCurrency = 4;
    static constexpr uint32_t kSEPACreditor = 8;

    class CPageEntry;

private:
    friend class CPageLink;

    // Page-facing operations: the link passes its page; calls of an earlier document are dropped.
    bool IsCurrent(const CPageEntry& entry) const;
    void SetBetraegeV2(const CPageEntry& e, CLogger& log, CBetraegeBlock* pResult, const char* szCurrency);
    void SetBetraege(const CPageEntry& e, CLogger& log, double dBrutto, double dNetto, double dSteuer,
                     bool bComplete, int nPage);
    bool IsBetraegeComplete() const;
    bool IsBetraegeFinal() const;
    bool IsGutschrift() const;
    void SetGutschrift(const CPageEntry& e);
    enum class KeepRule { eFirst, eFirstOrPage1 };
    void KeepBlock(const CPageEntry& e, std::optional<CNumBlock>& kept, int& nKeptPage, int nPage, CLogger& log,
                   CNumBlock* pBlock, KeepRule eRule, const char* szWhat, const char* szFull = nullptr);
    void SetRechnDatum(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock);
    void SetRechnNr(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock);
    void SetKundenNr(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock);
    void SetTelefonNr(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock);
    void SetVerwendungszweck(const CPageEntry& e, int nPage, CLogger& log, CNumBlock* pBlock, const char* szText);
    std::string sAbsenderOrt() const;
    bool HasAbsenderName() const;
    bool IsOwnAddress(const CAnalyzerAddress& address);
    int SearchAdresse(CAnalyzerAddress& address);
    void SetEmpfaenger(const CPageEntry& e, const CAnalyzerAddress& address);
    void SetAbsender(const CPageEntry& e, const CAnalyzerAddress& address, int nPage);
    bool IsEmpfaenger(const char* szTextUpper);

    // The document's amount as GetBruttoBetrag chooses it, with the currency written beside it.
    struct SBetragWahl {
        int64_t nValue = 0;  // cents
        int16_t nLevel = 0;
        std::string sWaehrung;
    };
    SBetragWahl ChooseBetrag() const;  // under the lock; the pages' queries locked out

    // A copy of one guarded field, taken under m_mutex.
    template <class T>
    T Locked(const T& field) const {
        std::lock_guard lock(m_mutex);
        return field;
    }
    // The pages' IBANs with the BIC each page read, in page order; repeats, empty and own IBANs
    // left out. Under the lock.
    std::vector<std::pair<std::string, std::string>> OtherAccounts() const;
    void ResetLocked();
    bool RunPage(const std::shared_ptr<CPageEntry>& pEntry, uint32_t nAccessKey, int nPage);
    std::shared_ptr<CPageEntry> AddPage(int nPage);
    std::vector<std::shared_ptr<CPageEntry>> ReadyPages() const;  // under the lock
    int CountReady() const;                                       // under the lock
    void Sleep(int nMillis);
    bool Fail(uint32_t nCode, const char* szText);

    CEnv* m_pEnv;
    SDocumentPageHooks m_hooks;
    std::function<void()> m_fnRemoveQueued;
    std::function<bool(int)> m_fnWaitJobs;

    // Serialises the questions asked of ready pages (payment state, creditor, title): a page's
    // readers keep what they read in the page, and may ask the collector, so never under m_mutex.
    std::mutex m_pageQueryMutex;
    mutable std::mutex m_mutex;  // guards every field below
    std::mutex m_errorMutex;
    uint64_t m_nGeneration = 1;
    std::vector<std::shared_ptr<CPageEntry>> m_aPages;
    uint32_t m_nAccessKey = 0;
    double m_dBrutto = 0, m_dNetto = 0, m_dSteuer = 0;  // cents
    std::string m_sWaehrungV1;  // the currency of the page that gave them
    bool m_bBetraegeComplete = false;
    int32_t m_nPagesComplete = -1;
    bool m_bGutschrift = false;
    CXMLExtractor m_extractor;
    bool m_bEInvoiceRead = false;
    double m_dBruttoV2 = 0, m_dNettoV2 = 0, m_dSteuerV2 = 0;  // currency units
    double m_dSteuersatzV2 = 0, m_dVersandV2 = 0;
    CRect m_rectBruttoV2, m_rectNettoV2, m_rectSteuerV2;  // where the kept result stands on its page
    int32_t m_nPageV2 = -1, m_nLevelV2 = -1;
    bool m_bBetraegeCompleteV2 = false;
    std::string m_sWaehrung;
    std::optional<CNumBlock> m_telefonNr, m_kundenNr, m_rechnDatum, m_rechnNr, m_verwendungszweck;
    int m_nTelefonPage = 0, m_nKundenPage = 0, m_nDatumPage = 0, m_nRechnNrPage = 0, m_nVerwendungPage = 0;
    std::string m_sVerwendungszweck;
    std::atomic<bool> m_bNeedReadMore{true};
    CAnalyzerAddress m_absender;
    int32_t m_nAbsenderPage = 0;
    std::string m_sAbsenderOrt;
    bool m_bComplete = false;
    CXMLAdresse m_eigeneAdresse;
    uint32_t m_nReadFlags = 0;
    bool m_bJson = false;
    int32_t m_nZahlStatus = 0;
    std::string m_sEmpfaengerName;
    CAnalyzerAddress m_empfaenger;
};

// One analysed page: the page itself (shared with the job running it), its flags and its link to
// the document.
class CDataAnalyzerDokument::CPageEntry {
public:
    CPageEntry(CDataAnalyzerDokument& doc, uint64_t nGeneration, int nPage, CEnv* pEnv);
    ~CPageEntry();

    const std::shared_ptr<COCRPage>& Page() const { return m_pPage; }
    int nPage() const { return m_nPage; }
    uint64_t nGeneration() const { return m_nGeneration; }
    CPageCollector& PageCollector();
    CAddressCollector& AddressCollector();

    std::atomic<bool> bReady{false};
    std::atomic<bool> bAborted{false};
    void RequestAbort();
    bool AbortRequested() const;

private:
    std::shared_ptr<COCRPage> m_pPage;
    uint64_t m_nGeneration;
    int m_nPage;
    std::unique_ptr<class CPageLink> m_pLink;
};

// The process's collector; the start-up gives it its hooks.
CDataAnalyzerDokument& DataAnalyzerDokument();

// The nearest whole number, halves away from zero: how amounts become whole cents.
int64_t BetragToLib(double dValue);

extern const char* const KnownSEPAKreditor[];
extern const char* const asZahlbetragKeyWords2[];
extern const char* const asEndbetragKeyWords[];

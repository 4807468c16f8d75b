// A scripted document for the collector and entry tests: each page's analysis is a script that
// puts blocks and IBAN candidates on the page and hands values through the page interfaces, as a
// real page analysis does. Also an address master in memory and an environment whose sleeps are
// short real ones, so waiting threads let the workers run.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/analysis/AddressCollector.h"
#include "core/analysis/AnalyzerAddress.h"
#include "core/analysis/DataAnalyzerDokument.h"
#include "core/analysis/DocumentMasterData.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/XMLAdresse.h"

// Each sleep first really sleeps 200 microseconds and then runs CMemEnv's own sleep, so a thread
// waiting through the environment lets worker threads run.
class CShortSleepEnv : public CMemEnv {
public:
    void SleepMillis(uint32_t nMillis) override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        CMemEnv::SleepMillis(nMillis);
    }
};

// Builds the page's blocks and hands them to the document.
class CPageScript {
public:
    // Holds references only, so the page and the collector must outlive the script object.
    CPageScript(COCRPage& page, CPageCollector& doc) : m_page(page), m_doc(doc) {}

    // Every block gets the same rectangle. The page owns it through a unique_ptr, so the returned
    // pointer stays valid even when the vector grows.
    CNumBlock* Block(const char* szText, int32_t nTyp = CNumBlock::eUnknown, int64_t nValue = 0, const char* szLeft = "") {
        CRect rect(100, 100, 300, 130);
        auto p = std::make_unique<CNumBlock>(szText, rect, nullptr, 0, 0, 0, 0);
        p->nTyp = nTyp;
        p->nValue = nValue;
        p->sLeftText = szLeft;
        m_page.m_aNumBlocks.push_back(std::move(p));
        return m_page.m_aNumBlocks.back().get();
    }
    // Each setter hands the collector the page number and the page's logger along with a new block
    // holding the text.
    void RechnNr(const char* s) { m_doc.SetRechnNr(m_page.m_nPage, m_page.m_Logger, Block(s)); }
    void Datum(const char* s) { m_doc.SetRechnDatum(m_page.m_nPage, m_page.m_Logger, Block(s)); }
    void KundenNr(const char* s) { m_doc.SetKundenNr(m_page.m_nPage, m_page.m_Logger, Block(s)); }
    void Telefon(const char* s) { m_doc.SetTelefonNr(m_page.m_nPage, m_page.m_Logger, Block(s)); }
    // The text goes in twice: once as the block and once as a plain string.
    void Verwendungszweck(const char* s) { m_doc.SetVerwendungszweck(m_page.m_nPage, m_page.m_Logger, Block(s), s); }
    // An amount block has the text "0", its value in cents and its label as left text. It also
    // raises the page's count of amount blocks.
    void Betrag(int64_t nCents, const char* szLeft) {
        Block("0", CNumBlock::eBetrag, nCents, szLeft);
        ++m_page.m_nBetragBlocks;
    }
    // snprintf cuts a longer IBAN or BIC to the field size and always ends it with a terminator.
    void IBAN(const char* szIBAN, const char* szBIC = "") {
        auto p = std::make_unique<CIBAN>();
        std::snprintf(p->sIBAN, sizeof(p->sIBAN), "%s", szIBAN);
        std::snprintf(p->sBIC, sizeof(p->sBIC), "%s", szBIC);
        m_page.m_aIBAN.push_back(std::move(p));
    }
    // Second method (currency units, level) and first method (cents, consistent).
    void BetraegeV2(double dBrutto, double dNetto, double dSteuer, int nLevel, const char* szCurrency) {
        // The block carries the page number itself; SetBetraegeV2 gets no separate page argument.
        CBetraegeBlock block;
        block.dBrutto = dBrutto;
        block.dNetto = dNetto;
        block.dSteuer = dSteuer;
        block.nLevel = nLevel;
        block.nPage = m_page.m_nPage;
        m_doc.SetBetraegeV2(m_page.m_Logger, &block, szCurrency);
    }
    // The parameters are doubles, but the tests pass whole cents.
    void Betraege(double dBrutto, double dNetto, double dSteuer, bool bComplete) {
        m_doc.SetBetraege(m_page.m_Logger, dBrutto, dNetto, dSteuer, bComplete, m_page.m_nPage);
    }
    void Absender(const char* szName1, const char* szPLZ, const char* szOrt, const char* szStrasse, int nLevel,
                  int nType = CAnalyzerAddress::eAbsender) {
        CAnalyzerAddress address;
        address.sName1 = szName1;
        address.sPLZ = szPLZ;
        address.sOrt = szOrt;
        address.sStrasse = szStrasse;
        address.nLevel = nLevel;
        address.nType = nType;
        Addresses().SetAbsender(address, m_page.m_nPage);
    }
    // Throws std::bad_cast if the collector is not an address collector.
    CAddressCollector& Addresses() { return dynamic_cast<CAddressCollector&>(m_doc); }
    CPageCollector& Doc() { return m_doc; }
    COCRPage& Page() { return m_page; }

private:
    COCRPage& m_page;
    CPageCollector& m_doc;
};

using PageScript = std::function<bool(CPageScript&)>;

// The address master: rows by key (from 1), found by an IBAN of their bank connection or by phone.
class CFakeMasterData : public CDocumentMasterData {
public:
    // Each row must hold CXMLAdresse::eTexts texts; Get and GetAdressData index them without
    // checking.
    std::map<int32_t, std::vector<std::string>> rows;  // the twelve texts of CXMLAdresse
    bool bDokuTyp5 = true;
    bool bTemplate = false;
    std::string sTemplateTitle, sTemplateMessage, sTemplateTags;
    int nTemplateResult = 0;

    // A bank match anywhere wins over a phone match. Within each search the lowest key wins,
    // because the map is ordered. No match gives -1.
    int32_t SearchAdresse(const CXMLAdresse& adresse) override {
        const std::string& sBank = adresse.sText[CXMLAdresse::eBankverbindung];
        const std::string& sPhone = adresse.sText[CXMLAdresse::eTelefon];
        for (const auto& [nKey, aTexts] : rows)
            if (!sBank.empty() && HelperMatchIBAN(sBank.c_str(), aTexts[CXMLAdresse::eBankverbindung].c_str())) return nKey;
        for (const auto& [nKey, aTexts] : rows)
            if (!sPhone.empty() && sPhone == aTexts[CXMLAdresse::eTelefon]) return nKey;
        return -1;
    }
    // Fails for an unknown key and leaves the address untouched.
    bool Get(uint32_t nKey, CXMLAdresse& adresse) override {
        auto it = rows.find(static_cast<int32_t>(nKey));
        if (it == rows.end()) return false;
        for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) adresse.sText[i] = it->second[i];
        return true;
    }
    // Matches by e-mail only. Not found gives 0 here, not -1 as in SearchAdresse.
    uint32_t Find(const CXMLAdresse& adresse) override {
        const std::string& sEmail = adresse.sText[CXMLAdresse::eEmail];
        for (const auto& [nKey, aTexts] : rows)
            if (!sEmail.empty() && sEmail == aTexts[CXMLAdresse::eEmail]) return static_cast<uint32_t>(nKey);
        return 0;
    }
    // In the size pass it records each field's length in nLen and adds size entries, without
    // closing the folder. The second pass writes the texts and closes the folder. rows.at throws
    // for an unknown AccessKey.
    bool GetAdressData(ReturnAdressRow* pRow, CReturnTextGenerator* pGen, bool bSizePass) override {
        // The names follow the order of the CXMLAdresse texts; the index i pairs each name with
        // its text.
        static constexpr const char* kNames[] = {"Name1", "Name2", "Name3", "Country", "Zipcode", "City",
                                                 "Street", "EMail", "Phone", "CustomerId", "IBAN", "Website"};
        const auto& aTexts = rows.at(pRow->AccessKey);
        if (bSizePass) pGen->AddFolderSizeJson("Adresse");
        else pGen->AddFolderJson("Adresse");
        for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) {
            if (bSizePass) {
                CReturnTextGenerator counter(false);
                pRow->nLen[i] = static_cast<uint16_t>(counter.AddTextSize(aTexts[i].c_str()));
                pGen->AddTextSizeJson(kNames[i], aTexts[i].c_str());
            } else {
                pGen->AddTextJson(kNames[i], aTexts[i].c_str());
            }
        }
        if (!bSizePass) pGen->CloseFolderJson();
        return true;
    }
    // Only type 5 is ever valid, and only while bDokuTyp5 is set.
    bool DokuTypValid(uint32_t nType) override { return nType == 5 && bDokuTyp5; }
    bool SearchTemplate(uint32_t, ReturnDataRow*, std::string& sTags, int& nResult, std::string& sTitle,
                        std::string& sMessage) override {
        // nResult is set even when no template is found.
        nResult = nTemplateResult;
        if (!bTemplate) return false;
        sTags = sTemplateTags;
        sTitle = sTemplateTitle;
        sMessage = sTemplateMessage;
        return true;
    }
};

// A collector whose pages run the scripts given per page number; a page without a script has no
// values. Payment state and creditor of a page come from the tables.
class CScriptedDocument {
public:
    // Declared before doc, so it is constructed before doc takes its address and destroyed after
    // doc.
    CShortSleepEnv env;
    CDataAnalyzerDokument doc{&env};
    std::map<int, PageScript> scripts;
    std::map<int, int> zahlstatus;
    std::map<int, std::string> creditor;
    // Guards the lookup in scripts from the job threads. The script is copied under the lock and
    // run outside it, so a script blocked in a gate holds no lock.
    std::mutex scriptMutex;

    CScriptedDocument() {
        SDocumentPageHooks hooks;
        hooks.fnAnalyzePage = [this](COCRPage& page, int, int nPage, CPageCollector& collector) {
            PageScript script;
            {
                std::lock_guard lock(scriptMutex);
                auto it = scripts.find(nPage);
                if (it != scripts.end()) script = it->second;
            }
            CPageScript s(page, collector);
            // A page without a script still counts as analysed, with no values.
            return script ? script(s) : true;
        };
        hooks.fnReadZahlstatus = [this](COCRPage& page) {
            auto it = zahlstatus.find(page.m_nPage);
            // A page missing from the table reports payment state 1.
            return it == zahlstatus.end() ? 1 : it->second;
        };
        hooks.fnSEPACreditor = [this](COCRPage& page) {
            auto it = creditor.find(page.m_nPage);
            return it == creditor.end() ? std::string() : it->second;
        };
        doc.SetHooks(std::move(hooks));
        // The queue remover does nothing and the job waiter returns true for any argument, so Stop
        // and Free here never touch the global scheduler's queue.
        doc.SetQueueRemover([] {});
        doc.SetJobWaiter([](int) { return true; });
    }
    // Runs page 1..n on the calling thread.
    void ReadPages(int nPages, bool bJson = true) {
        // Reads run synchronously and in ascending order, which decides which offers come first.
        for (int i = 1; i <= nPages; ++i) doc.Read(0, i, bJson);
    }
};

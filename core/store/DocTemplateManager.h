// CDocTemplateManager: title suggestions for a newly analysed document from the earlier documents
// of its business partner: the most fitting earlier title with its period moved to the new date,
// that document's type, tax flag and tags, and a message comparing the amounts.
//
// One global instance, DocTemplateManager(). A request runs whole under the manager's own lock,
// so analyses asking at once are served one after the other; the partner walk holds the main
// database's lock while it reads rows.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/ErrorHandler.h"
#include "core/store/ReturnDataRow.h"

class CMainDatabase;
struct CMainData;

// One earlier document of the partner.
struct CDocTemplate {
    uint32_t nRowPosition = 0;  // position in the rows + 1: the row's key
    uint32_t nPartner = 0;
    uint32_t nDate = 0;         // YYYYMMDD
    uint16_t nYear = 0;
    uint16_t nMonth = 0;
    uint16_t nMonthNumber = 0;  // year * 12 + month
    uint32_t nDokuTyp = 0;
    int64_t nBetrag = 0;        // cents
    std::string sBezeichnung;
    std::string sBezeichnungUpper;
    std::string sTagsUpper;
};

class CDocTemplateManager : public CErrorHandler {
public:
    // Bits of the result code.
    enum enResult : int {
        eNoTemplates = 1,
        eDuplicate = 2,
        ePeriodMoved = 4,
        eYearMoved = 8,
        eSameAmount = 16,
        eHigherAmount = 32,
        eLowerAmount = 64,
        eNoPartner = 128,
    };
    static constexpr uint32_t kNoPartner = 0xFFFFFFFF;

    // Null: the global main database. A given one must outlive the manager.
    explicit CDocTemplateManager(CMainDatabase* pDatabase = nullptr);

    // Suggests a title for the new document pRow of the partner: true when one was made (title
    // and message then in sTitle() and sMessage(), the earlier document's tags in sTags; pRow's
    // type and flags taken from it). nResult receives the result bits.
    bool bSearchTemplate(uint32_t nPartner, ReturnDataRow* pRow, std::string& sTags, int& nResult);
    // Builds title and message from the collected templates; false without templates.
    bool Analyze(int& nResult);
    // Inserts before the first template with an earlier date (equal dates keep their arrival order).
    void Add(std::unique_ptr<CDocTemplate> pTemplate);
    // Whether the subject holds a number above 12 equal to the template's year or a neighbour.
    bool bPeriodeInBez(const CDocTemplate& docTemplate) const;
    void Lock(const char* szHolder);
    void UnLock(const char* szHolder);

    const std::string& sTitle() const { return m_sTitle; }
    const std::string& sMessage() const { return m_sMessage; }
    const std::vector<std::unique_ptr<CDocTemplate>>& Templates() const { return m_templates; }

private:
    CMainDatabase& Database();
    void _Free() { m_templates.clear(); }
    // The template Analyze chooses, and whether it is a probable duplicate.
    const CDocTemplate& Choose(uint32_t nNewDate, int64_t nNewBetrag, bool& bDuplicate) const;
    void MovePeriod(const CDocTemplate& chosen, uint32_t nNewDate, int& nResult);
    void BuildMessage(const CDocTemplate& chosen, bool bDuplicate, uint32_t nCreated, int& nResult);

    CMainDatabase* m_pDatabase;
    std::string m_sTitle;
    std::string m_sMessage;
    std::string m_sTags;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;  // newest first
    uint32_t m_nPartner = 0;
    ReturnDataRow* m_pRow = nullptr;  // the new document of the request
    std::mutex m_mutex;  // held through a whole request
    std::mutex m_holderMutex;  // guards m_sHolder
    std::string m_sHolder;
};

// The global manager, built on first use and never destroyed.
CDocTemplateManager& DocTemplateManager();

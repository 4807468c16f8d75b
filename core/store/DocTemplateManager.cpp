/*
 * Collects a partner's earlier documents from the main database, newest first, and picks one as
 * the model for a new document. That model's title has its year or month moved to the new date.
 * Its row supplies the type, flag and tags, and a message compares the two amounts.
 * bSearchTemplate holds the manager lock for the whole request. It fills the list under the
 * database lock, releases that lock, and calls Analyze, which takes the database lock again for
 * the chosen row. Result bits build up in nResult across MovePeriod and BuildMessage.
 */
#include "core/store/DocTemplateManager.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/foundation/AmountText.h"
#include "core/foundation/DateText.h"
#include "core/foundation/Format.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"
#include "core/store/TextCopies.h"

namespace {

// Counts months from year 0, so two dates can be subtracted. For example, 20240315 gives 2024*12+3
// = 24291.
uint16_t MonthNumber(uint32_t nDate) { return static_cast<uint16_t>(nDate / 10000 * 12 + nDate / 100 % 100); }

// Replaces the first occurrence of sFrom; false when it does not occur.
bool ReplaceFirst(std::string& sText, const std::string& sFrom, const std::string& sTo) {
    const size_t nAt = sText.find(sFrom);
    if (nAt == std::string::npos) return false;
    sText.replace(nAt, sFrom.size(), sTo);
    return true;
}

// Holds the main database's lock for a walk over its rows.
class CDatabaseLock {
public:
    explicit CDatabaseLock(CMainDatabase& db) : m_db(db) { m_db.LockDB("CDocTemplateManager"); }
    ~CDatabaseLock() { m_db.UnLockDB("CDocTemplateManager"); }
    CDatabaseLock(const CDatabaseLock&) = delete;
    CDatabaseLock& operator=(const CDatabaseLock&) = delete;

private:
    CMainDatabase& m_db;
};

// Holds the manager's lock for a scope. It stores the holder pointer rather than a copy, so the
// text must outlive this object; string literals do.
class CManagerLock {
public:
    CManagerLock(CDocTemplateManager& manager, const char* szHolder) : m_manager(manager), m_szHolder(szHolder) {
        m_manager.Lock(szHolder);
    }
    ~CManagerLock() { m_manager.UnLock(m_szHolder); }
    CManagerLock(const CManagerLock&) = delete;
    CManagerLock& operator=(const CManagerLock&) = delete;

private:
    CDocTemplateManager& m_manager;
    const char* m_szHolder;
};

}  // namespace

CDocTemplateManager& DocTemplateManager() {
    // A function-local static is initialised only once, even when first calls race.
    static auto* pManager = new CDocTemplateManager();
    return *pManager;
}

CDocTemplateManager::CDocTemplateManager(CMainDatabase* pDatabase) : m_pDatabase(pDatabase) {
    SetClassName("CDocTemplateManager");
}

// With no database given, each call falls back to the global MainDatabase().
CMainDatabase& CDocTemplateManager::Database() { return m_pDatabase ? *m_pDatabase : MainDatabase(); }

void CDocTemplateManager::Lock(const char* szHolder) {
    {
        std::lock_guard<std::mutex> holder(m_holderMutex);
        // m_holderMutex is released before blocking on m_mutex. If it were held, the current
        // holder's UnLock would wait on it and never release m_mutex.
        if (!m_sHolder.empty())
            Tracer().Write(11, "CDocTemplateManager Lock by %s, wait for:%s", szHolder, m_sHolder.c_str());
    }
    m_mutex.lock();
    std::lock_guard<std::mutex> holder(m_holderMutex);
    // The holder name is recorded only after m_mutex is owned, so the trace in Lock names the
    // request actually running.
    m_sHolder = szHolder ? szHolder : "";
}

void CDocTemplateManager::UnLock(const char* szHolder) {
    Tracer().Write(21, "CDocTemplateManager UnLock by %s", szHolder);
    {
        std::lock_guard<std::mutex> holder(m_holderMutex);
        // The name is cleared before m_mutex is released. Otherwise it could wipe the name the
        // next holder has just written.
        m_sHolder.clear();
    }
    m_mutex.unlock();
}

void CDocTemplateManager::Add(std::unique_ptr<CDocTemplate> pTemplate) {
    auto it = m_templates.begin();
    while (it != m_templates.end() && (*it)->nDate >= pTemplate->nDate) ++it;
    m_templates.insert(it, std::move(pTemplate));
}

bool CDocTemplateManager::bPeriodeInBez(const CDocTemplate& docTemplate) const {
    const char* p = docTemplate.sBezeichnung.c_str();
    while (*p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        uint32_t nNumber = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            if (nNumber < 100000) nNumber = nNumber * 10 + static_cast<uint32_t>(*p - '0');
        const uint32_t nYear = docTemplate.nYear;
        // Numbers of 12 or less are skipped as possible months. With nYear 2024, "2023", "2024"
        // and "2025" match.
        if (nNumber > 12 && (nNumber == nYear || nNumber + 1 == nYear || nNumber == nYear + 1)) return true;
    }
    return false;
}

bool CDocTemplateManager::bSearchTemplate(uint32_t nPartner, ReturnDataRow* pRow, std::string& sTags, int& nResult) {
    CManagerLock lock(*this, "bSearchTemplate");
    m_pRow = pRow;
    nResult = 0;
    sTags.clear();
    _Free();
    m_nPartner = nPartner;
    m_sTitle.clear();
    m_sMessage.clear();
    // nResult is set, not added to, here and in the empty case below.
    if (nPartner == kNoPartner) {
        nResult = eNoPartner;
        return false;
    }
    {
        CMainDatabase& db = Database();
        CDatabaseLock dbLock(db);
        CMainData* pData = nullptr;
        for (int nPosition = -1; db.GetNextRowPartner(nPosition, nPartner, &pData);) {
            auto pTemplate = std::make_unique<CDocTemplate>();
            // GetNextRowPartner advances nPosition, starting from -1. The stored key is that
            // position + 1.
            pTemplate->nRowPosition = static_cast<uint32_t>(nPosition) + 1;
            pTemplate->nPartner = nPartner;
            pTemplate->nDate = pData->Date;
            pTemplate->nYear = static_cast<uint16_t>(pData->Date / 10000);
            pTemplate->nMonth = static_cast<uint16_t>(pData->Date / 100 % 100);
            pTemplate->nMonthNumber = MonthNumber(pData->Date);
            pTemplate->nDokuTyp = pData->DokuTyp;
            pTemplate->nBetrag = pData->Betrag;
            CString sText;
            // If a lookup fails, the subject or tags stay empty.
            if (db.GetBezeichnung(pData->Bezeichnung, sText)) pTemplate->sBezeichnung = sText.c_str();
            pTemplate->sBezeichnungUpper = sUpper(pTemplate->sBezeichnung.c_str());
            if (db.GetTags(pData->TagValues, sText)) pTemplate->sTagsUpper = sUpper(sText.c_str());
            Add(std::move(pTemplate));
        }
    }
    if (m_templates.empty()) {
        nResult = eNoTemplates;
        return false;
    }
    const bool bMade = Analyze(nResult);
    if (bMade) sTags = m_sTags;
    return bMade;
}

const CDocTemplate& CDocTemplateManager::Choose(uint32_t nNewDate, int64_t nNewBetrag, bool& bDuplicate) const {
    bDuplicate = false;
    const CDocTemplate* pDuplicate = nullptr;
    // Only a nonzero amount can mark a duplicate. All matches share the new date, and the last one
    // in list order is kept.
    if (nNewBetrag != 0)
        for (const auto& p : m_templates)
            if (p->nDate == nNewDate && p->nBetrag == nNewBetrag) pDuplicate = p.get();
    if (pDuplicate) {
        bDuplicate = true;
        return *pDuplicate;
    }
    for (const auto& p : m_templates)
        if (p->nDate < nNewDate) return *p;
    return *m_templates.front();
}

void CDocTemplateManager::MovePeriod(const CDocTemplate& chosen, uint32_t nNewDate, int& nResult) {
    const int nNewYear = static_cast<int>(nNewDate / 10000);
    const int nNewMonth = static_cast<int>(nNewDate / 100 % 100);
    // Dates under 12 months apart, including a chosen date after the new one, move the month. For
    // example, 20240315 to 20240415 is 24292 - 24291 = 1, so "2024/03" in the title becomes
    // "2024/04". Only the first form found is replaced, and the year alone is not tried in this
    // branch.
    if (static_cast<int>(MonthNumber(nNewDate)) - static_cast<int>(chosen.nMonthNumber) < 12) {
        // Year and month in the forms a title writes them, the most specific first.
        const struct {
            const char* szFormat;
            bool bYearFirst;
        } forms[] = {{"%04d/%02d", true}, {"%04d/%d", true}, {"%02d/%04d", false}, {"%d/%04d", false}};
        for (const auto& form : forms) {
            const auto text = [&](int nYear, int nMonth) {
                return form.bYearFirst ? sFormatC(form.szFormat, nYear, nMonth) : sFormatC(form.szFormat, nMonth, nYear);
            };
            if (ReplaceFirst(m_sTitle, text(chosen.nYear, chosen.nMonth), text(nNewYear, nNewMonth))) {
                nResult += ePeriodMoved;
                return;
            }
        }
        return;
    }
    // For 12 or more months, for example 20230310 to 20240410 (24292 - 24279 = 13), only the first
    // "2023" becomes "2024".
    if (ReplaceFirst(m_sTitle, sFormatC("%04d", chosen.nYear), sFormatC("%04d", nNewYear))) nResult += eYearMoved;
}

// Amounts are compared in 64 bits; the percentage is taken of the earlier amount's size, so a
// credit note's change keeps its direction.
void CDocTemplateManager::BuildMessage(const CDocTemplate& chosen, bool bDuplicate, uint32_t nCreated, int& nResult) {
    CTextResourcen& texts = TextResourcen();
    // Without a new row, the new amount counts as 0.
    const int64_t nNew = m_pRow ? m_pRow->Betrag : 0;
    const int64_t nOld = chosen.nBetrag;
    // Equal zero amounts fall through to the last-document text below.
    if (nNew == nOld && nNew != 0) {
        nResult += bDuplicate ? eDuplicate : eSameAmount;
        m_sMessage = texts.sTextBase(bDuplicate ? CTextResourcen::eTextDuplicateAmountAndDate
                                                : CTextResourcen::eTextAmountSameAs);
    } else if (nNew != 0 && nOld != 0) {
        const bool bHigher = nNew > nOld;
        nResult += bHigher ? eHigherAmount : eLowerAmount;
        const double dDiff = static_cast<double>(nNew > nOld ? nNew - nOld : nOld - nNew);
        // For example, 10000 to 12500 cents gives a difference of 2500, which is 25% higher.
        // -10000 to -12500 gives 25% lower.
        const double dPercent = dDiff * 100.0 / std::abs(static_cast<double>(nOld));
        m_sMessage = texts.sText(CTextResourcen::eTextAmountDiffersBy, dPercent,
                                 texts.sTextBase(bHigher ? CTextResourcen::eTextHigher : CTextResourcen::eTextLower))
                         .c_str();
    } else {
        m_sMessage = texts.sTextBase(CTextResourcen::eTextLastDocument);
    }
    char szDate[20];
    m_sMessage += chosen.sBezeichnung;
    m_sMessage += sFormatC(" %s %s. ", texts.sTextBase(CTextResourcen::eTextFromLabel), sDate(chosen.nDate, szDate));
    // The earlier amount is shown in units, cents / 100, whenever the amounts differ.
    if (nNew != nOld) {
        char szAmount[32];
        m_sMessage += texts.sText(CTextResourcen::eTextPreviousAmount, sBetrag(static_cast<double>(nOld) / 100, szAmount)).c_str();
    }
    // The archive time is added for duplicates and whenever the earlier amount is 0.
    if (bDuplicate || nOld == 0) {
        char szTime[32];
        m_sMessage += texts.sText(CTextResourcen::eTextArchivedOn, sDateTime(nCreated, szTime)).c_str();
    }
}

bool CDocTemplateManager::Analyze(int& nResult) {
    m_sTitle.clear();
    m_sMessage.clear();
    m_sTags.clear();
    if (m_templates.empty()) return false;
    const uint32_t nNewDate = m_pRow ? m_pRow->Date : 0;
    bool bDuplicate = false;
    const CDocTemplate& chosen = Choose(nNewDate, m_pRow ? m_pRow->Betrag : 0, bDuplicate);
    // The title starts as the chosen subject and is then moved to the new period.
    m_sTitle = chosen.sBezeichnung;
    MovePeriod(chosen, nNewDate, nResult);

    CMainDatabase& db = Database();
    CDatabaseLock dbLock(db);
    CMainData* pData = nullptr;
    // If the chosen row cannot be read, the result is still true, with the moved title but no
    // tags, no message and pRow unchanged.
    if (!db.GetDataRow(chosen.nRowPosition, &pData)) return true;
    if (m_pRow) {
        m_pRow->DokuTyp = static_cast<uint16_t>(pData->DokuTyp);
        // Flag bit 1 is copied only as a set; a row without it leaves pRow->Flags as it was.
        if (pData->Flags & 1) m_pRow->Flags = 1;
    }
    CString sTags;
    // The tags come fresh from the chosen row, not from the upper-cased copy in the template.
    db.GetTags(pData->TagValues, sTags);
    m_sTags = sTags.c_str();
    BuildMessage(chosen, bDuplicate, pData->Created, nResult);
    return true;
}

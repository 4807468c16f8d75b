// CMatcherAutoFill: the scheduler's auto-fill job over the store's text matcher, so a search the
// host queues runs on a worker against the database, the address block and the full-text index.
#pragma once

#include "core/foundation/BackgroundJobs.h"

class CMainDatabase;
class CTextMatcher;
class CVolltextDB;

class CMatcherAutoFill final : public CBackgroundAutoFill {
public:
    CMatcherAutoFill(CMainDatabase& db, CTextMatcher& matcher, CVolltextDB& volltext)
        : m_db(db), m_matcher(matcher), m_volltext(volltext) {}

    void AddSearchText(const char* szText) override;
    bool SearchAutoFillThread(const char* szText, uint32_t nFlags) override;
    std::string sText() override;
    void SetReady() override;
    void SetAbort() override;
    bool AbortRequested() override;

private:
    CMainDatabase& m_db;
    CTextMatcher& m_matcher;
    CVolltextDB& m_volltext;
};

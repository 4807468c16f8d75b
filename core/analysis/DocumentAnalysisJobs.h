// CDocumentAnalysisJobs: the scheduler's page analyses (commands 6 and 8) run through the analysis
// entry on the process's collector. The record result goes to a sink the start-up gives (the
// host's callback); the records are passed as their bytes (56, 36 and 56), the host's layout.
#pragma once

#include <functional>
#include <string>

#include "core/foundation/BackgroundJobs.h"

class CDataAnalyzerDokument;
class CDocumentMasterData;

class CDocumentAnalysisJobs : public CBackgroundAnalysisJobs {
public:
    using RecordSink = std::function<void(const char* szText, const void* pRow, const void* pAdresse, const void* pData)>;

    // Null: the process's collector and the store.
    explicit CDocumentAnalysisJobs(RecordSink sink, CDataAnalyzerDokument* pDoc = nullptr,
                                   CDocumentMasterData* pMaster = nullptr);

    void AnalyzeDocPage(uint32_t nAccessKey, uint32_t nPage) override;
    std::string AnalyzeDocPageJson(uint32_t nAccessKey, uint32_t nPage) override;
    // Payment codes are read by the public layer.
    bool ReadGiroCode(const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t) override { return false; }

private:
    RecordSink m_sink;
    CDataAnalyzerDokument* m_pDoc;
    CDocumentMasterData* m_pMaster;
};

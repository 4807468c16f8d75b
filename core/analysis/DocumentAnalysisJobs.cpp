/*
 * Runs one page analysis per call on a new CDataAnalzyer built over the given collector and master
 * data. The record form hands the text and the three records to the sink and then frees the text.
 * The JSON form copies the text into a string, which is empty when the analysis returned null.
 */
#include "core/analysis/DocumentAnalysisJobs.h"

#include <cstdlib>

#include "core/analysis/DataAnalyzer.h"

CDocumentAnalysisJobs::CDocumentAnalysisJobs(RecordSink sink, CDataAnalyzerDokument* pDoc, CDocumentMasterData* pMaster)
    : m_sink(std::move(sink)), m_pDoc(pDoc), m_pMaster(pMaster) {}

void CDocumentAnalysisJobs::AnalyzeDocPage(uint32_t nAccessKey, uint32_t nPage) {
    CDataAnalzyer analyzer(m_pDoc, m_pMaster);
    ReturnDataRow row;
    ReturnAdressRow adresse;
    ReturnAnalyzeData data;
    char* pText = analyzer.AnalyzeDoc(nAccessKey, static_cast<int>(nPage), &row, &adresse, &data, false);
    // The sink sees the text only during this call, since it is freed right after; a sink must
    // copy whatever it keeps.
    if (m_sink) m_sink(pText, &row, &adresse, &data);
    free(pText);
}

std::string CDocumentAnalysisJobs::AnalyzeDocPageJson(uint32_t nAccessKey, uint32_t nPage) {
    CDataAnalzyer analyzer(m_pDoc, m_pMaster);
    char* pText = analyzer.AnalyzeDoc(nAccessKey, static_cast<int>(nPage), nullptr, nullptr, nullptr, true);
    std::string sJson = pText ? pText : "";
    free(pText);
    return sJson;
}

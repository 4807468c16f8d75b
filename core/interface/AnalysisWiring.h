// Puts the document analysis behind the SDK object: the scheduler's page analyses, their record
// results to the host's callback, the page texts of the scan stack and of a stored document, and
// the analyzer service that libAnalyzeConfig, libStartAnalyzePages, libStopAnalyzePages,
// libAnalyzeDoc and libLoadXRechnung call.
#pragma once

// Registers the jobs and hooks once per process and the analyzer service; call after
// RegisterBackgroundScheduler.
void RegisterDocumentAnalysis();

// Hands a record-mode result to the host's callback; the records are the host's bytes (56, 36
// and 56). Apart, because the host's record types and the store's share their names.
void ForwardAnalysisRecords(const char* szText, const void* pRow, const void* pAdresse, const void* pData);

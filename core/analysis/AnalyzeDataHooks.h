// Connects the e-invoice reader's result record to the document analysis: the record checks IBANs
// with the analysis's strict check instead of its form-only default. Called once at start-up by
// whoever starts the core, before any e-invoice is read; any thread.
#pragma once

void RegisterAnalyzeDataHooks();

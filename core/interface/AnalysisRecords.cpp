/*
 * Copies the host's three raw record buffers byte for byte into the interface's record types, then
 * passes them with the text to DataAnalyzerReady.
 */
#include <cstring>

#include "core/interface/AnalysisWiring.h"
#include "core/interface/velunora.h"

void ForwardAnalysisRecords(const char* szText, const void* pRow, const void* pAdresse, const void* pData) {
  ReturnDataRow row;
  ReturnAdressRow adresse;
  ReturnAnalyzeData data;
  std::memcpy(&row, pRow, sizeof row);
  std::memcpy(&adresse, pAdresse, sizeof adresse);
  std::memcpy(&data, pData, sizeof data);
  DataAnalyzerReady(szText, row, adresse, data);
}

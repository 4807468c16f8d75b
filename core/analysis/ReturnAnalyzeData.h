// ReturnAnalyzeData: the state of one page analysis as the host receives it with the record-mode
// result (56 bytes, the host's memory layout). Lengths count characters as
// CReturnTextGenerator::AddTextSize counts them.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReturnAnalyzeData {
    uint64_t Reserved0[3];
    uint16_t nLenInvoiceId;
    uint16_t nLenReference;
    uint16_t nLenPartner;
    uint16_t nLenMessage;
    uint16_t nPage;
    uint16_t nPagesRead;
    int16_t nLevelAmount;
    int16_t nLevelInvoiceId;
    int16_t nLevelDate;
    uint16_t nAddressSource;  // 1 by IBAN or phone, 2 master row, 4 document, 8 master row completed
    int32_t nTemplateResult;
    int32_t nState;  // +1 complete, +8 master row completed; 2 no result
    uint8_t Reserved52[4];
};

static_assert(sizeof(ReturnAnalyzeData) == 56);
static_assert(offsetof(ReturnAnalyzeData, nLenInvoiceId) == 24 && offsetof(ReturnAnalyzeData, nPage) == 32);
static_assert(offsetof(ReturnAnalyzeData, nLevelAmount) == 36 && offsetof(ReturnAnalyzeData, nAddressSource) == 42);
static_assert(offsetof(ReturnAnalyzeData, nTemplateResult) == 44 && offsetof(ReturnAnalyzeData, nState) == 48);

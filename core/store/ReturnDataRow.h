// ReturnDataRow: one document row as the host receives it from a fetch (56 bytes). The record is
// the flat interface's; the texts travel in a separate block, and the lengths count characters as
// CReturnTextGenerator::AddTextSize counts them. Also filled by the document analysis.
#pragma once

#include <cstdint>

#include "core/foundation/VelunoraRecords.h"

// AccessKey of the row a fetch returns when there is no further row.
inline constexpr uint32_t kNoDataRow = 0xFFFFFFFF;

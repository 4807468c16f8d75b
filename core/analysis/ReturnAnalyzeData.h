// ReturnAnalyzeData: the state of one page analysis as the host receives it with the record-mode
// result (56 bytes, the host's memory layout; the flat interface's record, checked there). Lengths
// count characters as CReturnTextGenerator::AddTextSize counts them.
#pragma once

#include "core/interface/VelunoraRecords.h"

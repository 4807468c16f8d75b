// The records of the flat interface (velunora.h) for the core's own headers, without the flat
// functions: the foundation's callback trampolines share names with the interface's.
#pragma once

#define VELUNORA_RECORDS_ONLY
#include "core/interface/velunora.h"
#undef VELUNORA_RECORDS_ONLY

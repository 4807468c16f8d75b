// The global trace of this test binary lives in memory, so tests leave no trace file behind and can
// read what was traced.
#pragma once

#include <string>

// Everything traced since the binary started.
std::string sTracedText();

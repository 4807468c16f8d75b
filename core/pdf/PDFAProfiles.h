// The ICC profile of the PDF/A output intent: sRGB IEC61966-2.1, ICC version 2 (from Debian's
// icc-profiles-free, zlib licence, see resources/icc/COPYING). Compiled in at build time.
#pragma once

#include <span>

std::span<const unsigned char> SRGBProfile();

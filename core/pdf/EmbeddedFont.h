// The font program embedded for visible text (the branding line): Liberation Sans Regular, metric
// compatible with the Arial metrics of the text layer (SIL Open Font License, see
// resources/fonts/COPYING). Compiled in at build time from Debian's fonts-liberation2.
#pragma once

#include <span>

std::span<const unsigned char> LiberationSansRegular();

/*
 * Sets or clears one option bit, then lets a subclass react in optionWritten; for example, flags 7
 * with mask 4 turned off gives 3.
 */
#include "ui/public/AnalyzeOptions.h"

void AnalyzeOptions::setOption(int32_t mask, bool on) {
  flags = on ? (flags | mask) : (flags & ~mask);
  optionWritten();
}

/*
 * Counts, cuts and formats row texts for the host's fixed-width fields. CutToU16Chars walks the
 * text lead byte by lead byte. sLeftBytes backs up over UTF-8 continuation bytes so that a byte
 * cut never splits a character. sAmountText does its sign handling in unsigned arithmetic.
 */
#include "core/store/RowTexts.h"

#include "core/foundation/Format.h"
#include "core/store/MainData.h"

namespace {

size_t CharBytes(unsigned char c) {
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF0) == 0xC0) return 2;
    return 1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

uint16_t CutToU16Chars(std::string& sText) {
    uint32_t nChars = 0;
    size_t i = 0;
    while (i < sText.size()) {
        // Checked before each character, so the text is cut right after the 65,535th. A last lead
        // byte whose promised bytes run past the end still counts as one character and simply ends
        // the loop.
        if (nChars == UINT16_MAX) {
            sText.resize(i);
            break;
        }
        i += CharBytes(static_cast<unsigned char>(sText[i]));
        nChars++;
    }
    return static_cast<uint16_t>(nChars);
}

std::string sAmountText(int64_t nCents) {
    if (nCents == CMainData::kDeletedAmount) return {};
    // The unsigned negation stays defined for any negative value; for example -5 gives nAbs 5,
    // which prints "-0.05".
    const uint64_t nAbs = nCents < 0 ? 0 - static_cast<uint64_t>(nCents) : static_cast<uint64_t>(nCents);
    return sFormatC("%s%llu.%02llu", nCents < 0 ? "-" : "", static_cast<unsigned long long>(nAbs / 100),
                    static_cast<unsigned long long>(nAbs % 100));
}

std::string sLeftBytes(const std::string& sText, size_t nMax) {
    if (sText.size() <= nMax) return sText;
    size_t n = nMax;
    while (n > 0 && IsContinuation(static_cast<unsigned char>(sText[n]))) --n;
    return sText.substr(0, n);
}

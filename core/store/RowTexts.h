// Texts of document rows as the host and exported names receive them. Free functions, reentrant.
#pragma once

#include <cstdint>
#include <string>

// Cuts the text after 65,535 characters (counted as CReturnTextGenerator::AddTextSize counts:
// a 0xE_ lead is one character of three bytes, a 0xC_ lead one of two, every other byte one),
// so that its length fits a u16 field; returns that length.
uint16_t CutToU16Chars(std::string& sText);
// Cents as "%d.%02d" of the signed 64-bit amount: -150 gives "-1.50", -50 "-0.50"; the deleted
// row's mark (the minimum amount) gives an empty text.
std::string sAmountText(int64_t nCents);
// The first nMax bytes of the text, cut before a UTF-8 character that would not fit whole.
std::string sLeftBytes(const std::string& sText, size_t nMax);

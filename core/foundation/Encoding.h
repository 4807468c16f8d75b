// Byte-to-text encodings shared by the key store, key files, string encryption, the PDF security
// handler and the document key. Stateless; any thread may call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 with the standard alphabet, "=" padding, a line feed after every 72 characters and one at
// the end ("line form"). Empty input gives an empty text.
std::string sBase64Line(std::span<const std::uint8_t> bytes);

// Base64 with the URL-safe alphabet ('-' and '_'), "=" padding, no line breaks ("URL form").
std::string sBase64Url(std::span<const std::uint8_t> bytes);

// Decodes Base64 of the standard alphabet; line feeds and other characters outside the alphabet
// are skipped. Never fails: undecodable input gives fewer (or no) bytes.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

// Upper-case hexadecimal, two digits per byte, high nibble first.
std::string sBytesToHex(std::span<const std::uint8_t> bytes);

// Reads 2*nCount characters of text (which must be NUL-terminated or at least that long) into
// nCount bytes, high nibble first. Only 0-9 and A-F are accepted: at the first other character it
// returns false, and the bytes decoded before that one are already in pOut. Sets no error.
bool ConvertHexToByte(const char* pText, std::uint8_t* pOut, std::uint32_t nCount);

// Helpers of the bank and postcode table readers: reading a table file whole through the OS seam,
// and the numbers they look up by, read from recognised text without overflow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CEnv;

enum class enMatcherRead {
    eOk,
    eOpenFailed,
    eReadFailed,
    eOutOfMemory,
};

// Reads the file whole into aBytes (its size comes from the open file, so nothing larger than the
// file is allocated).
enMatcherRead ReadMatcherFile(CEnv* pEnv, const std::string& sPath, std::vector<uint8_t>& aBytes);

// The text's leading decimal number after blanks (a postcode or bank code); false when there is no
// digit or the number does not fit 32 bits.
bool ReadMatcherKey(const char* szText, uint32_t& nKey);

// The bank code of a German IBAN text: the number formed by its characters 5 to 12 (the digits up
// to the first other character there, after blanks). The caller checks the "DE" and the length.
uint32_t nGermanBankCode(const char* szIBAN);

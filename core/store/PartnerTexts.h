// The partner texts that document rows show, read from the address master data. The address
// key is the row position + 1; errors go to the given error state.
#pragma once

#include <cstdint>
#include <string>

class CAdressStamm;
class CErrorHandler;

// Name1 and Name2, and postcode and town, each pair joined by one blank when both exist.
// Key 0 gives two empty texts; a key past the last address error 7 and false; a deleted address
// error 7, empty texts and true.
bool PartnerNameAndPlace(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner, std::string& sName,
                         std::string& sPlace);
// One line: Name1, then (each only after a non-empty start) " " Name2, " " Name3, ", " street;
// then ", " postcode " " town when one of these exists. Empty for key 0 or a bad key (error 7).
std::string sPartnerLine(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner);

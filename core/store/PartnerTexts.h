// The partner texts that document rows show, read from the address master data
// (CAdressStamm::GetPartnerTexte and GetTexte); an error they set is reported on the caller's
// error state.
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
// then ", " postcode " " town when one of these exists. Empty for key 0 or a bad or deleted key
// (error 7).
std::string sPartnerLine(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner);

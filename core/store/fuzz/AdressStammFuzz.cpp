// Fuzz target of the address block of MainDB.dat: any bytes as the block (the first byte picks an
// old or the current layout). A block that loads must answer every lookup, whatever keys its lists
// hold, and save and load again with the same rows.
#include <cstdint>
#include <cstdlib>

#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/AdressStamm.h"
#include "core/store/History.h"
#include "core/store/XMLAdresse.h"

namespace {

// Gives fixed answers (creator, time, search limit, no row counts, saving always succeeds) and
// keeps history and data folder in a memory environment.
class COwner : public CAdressStammOwner {
public:
    CHistory& AdressHistory() override { return history; }
    uint32_t nAdressCreator() override { return 0x10001; }
    uint32_t nAdressNow() override { return 1000; }
    uint32_t nAdressSearchLimit() override { return 50; }
    uint32_t CountRowsAdresse(uint32_t) override { return 0; }
    bool SaveAdressStamm() override { return true; }
    std::string sAdressDataFolder() override { return "/data"; }
    CEnv* pAdressEnv() override { return &env; }
    CMemEnv env;
    CHistory history{&env};
};

// Fetches until null and frees each block, so the text blocks that both result queues allocate are
// not leaked between searches.
void Drain(CAdressStamm& adressen) {
    ReturnAdressRow row{};
    while (char* p = adressen.FetchNext(&row)) std::free(p);
    ReturnAdressAutoFillRow fill{};
    while (char* p = adressen.FetchNextAutoFill(&fill)) std::free(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0) return 0;
    // An odd first byte such as 0x05 loads as layout 10003, an even one such as 0x04 as 10007; the
    // remaining bytes are the block.
    const uint32_t nVersion = pData[0] & 1 ? 10003 : 10007;
    CSerializer in;
    if (!in.OpenRead(pData + 1, static_cast<uint32_t>(nSize - 1))) return 0;
    COwner owner;
    CAdressStamm adressen;
    adressen.SetOwner(&owner);
    if (!adressen.Load(in, nVersion)) return 0;

    // Keys 1 to nRows()+1, so at least one key beyond the row count is looked up.
    for (uint32_t nKey = 1; nKey <= adressen.nRows() + 1; ++nKey) {
        ReturnAdressRow row{};
        std::free(adressen.Get(nKey, &row));
        std::string sLine, sName, sPlace;
        adressen.GetTexte(nKey, sLine);
        adressen.GetPartnerTexte(nKey, sName, sPlace);
    }
    // One search has text in every field and one has all fields empty.
    adressen.Search(0, 0, 0, "a", "1", "b", "c", "d");
    Drain(adressen);
    adressen.Search(0, 0, 0, "", "", "", "", "");
    Drain(adressen);
    adressen.Autofill("A B");
    Drain(adressen);
    SAdressMatch found;
    found.sName1 = "A";
    found.sPLZ = "1";
    found.sOrt = "B";
    found.sStrassenname = "C";
    adressen.SearchAdresse(found);
    // An empty data folder gives the record no file, so only its texts feed the two lookups.
    CXMLAdresse record("");
    record.sText[CXMLAdresse::eBankverbindung] = "DE";
    record.sText[CXMLAdresse::eTelefon] = "0";
    record.sText[CXMLAdresse::eEmail] = "a";
    adressen.SearchAdresse(record);
    adressen.Find(record);

    CMemEnv env;
    CSerializer out("/block", false, &env);
    // The save goes to a file in a second memory environment and is read back as bytes.
    if (!out.OpenWrite(0) || !adressen.Save(out) || !out.Close()) std::abort();
    std::vector<uint8_t> bytes;
    (void)env.ReadFileToBytes("/block", &bytes);
    CSerializer back;
    if (!back.OpenRead(bytes.data(), static_cast<uint32_t>(bytes.size()))) std::abort();
    CAdressStamm again;
    // The reload always uses 10007 whatever the input's layout, so Save must write the current
    // layout; the rows must then match byte for byte.
    if (!again.Load(back, 10007) || again.nRows() != adressen.nRows()) std::abort();
    for (uint32_t i = 0; i < adressen.nRows(); ++i)
        if (again.Row(i).bytes != adressen.Row(i).bytes) std::abort();
    return 0;
}

// Fuzz target of the history block reader: any bytes as a history block. A block that loads is
// read entry by entry (records and readable text) and must save and load back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/History.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    CHistory history(&env);
    {
        CSerializer in;
        if (!in.OpenRead(pData, static_cast<uint32_t>(nSize)) || !history.Load(in)) return 0;
    }
    CHistoryEntry cursor;
    for (uint32_t i = 0; i < history.nEntries(); ++i) {
        if (i == 0)
            cursor = history.EntryAt(0);
        else
            cursor.FetchNext();
        (void)cursor.sTextRows();
        while (cursor.FetchNextChangeEntry() != nullptr) {
        }
    }
    char szSignature[256];
    history.Signature(szSignature, sizeof szSignature);
    history.SetUserDevice(0x10001);

    CSerializer out("/h.bin", false, &env);
    if (!out.OpenWrite(0) || !history.Save(out) || !out.Close()) std::abort();
    std::vector<uint8_t> bytes;
    if (env.ReadFileToBytes("/h.bin", &bytes) != kEnvOk) std::abort();
    CHistory reloaded(&env);
    CSerializer in(nullptr, false, &env);
    if (!in.OpenRead(bytes.data(), static_cast<uint32_t>(bytes.size())) || !reloaded.Load(in)) std::abort();
    if (reloaded.nEntries() != history.nEntries() || reloaded.nSize() != history.nSize() ||
        (history.nSize() && std::memcmp(reloaded.pBuffer(), history.pBuffer(), history.nSize()) != 0))
        std::abort();
    return 0;
}

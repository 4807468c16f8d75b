// Cost of saving and loading the main database at the size of a well-used store: 10,000
// documents (10,000 subjects), 50 tags, 2,000 addresses and 20,000 history entries, plain and
// encrypted, in an in-memory environment; and the migration of a version-10004 file of 10,000
// rows, whose history is rebuilt entry by entry. The file size is reported as a counter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/WellUsedMainDB.h"
#include "core/foundation/ChunkCipher.h"
#include "core/foundation/Crypto.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/store/MainDatabase.h"

namespace {

using store_test::Bytes;

// The password that sets up the key storage and that BM_Load passes again to read the encrypted
// file back.
constexpr char kPassword[] = "Sommer#2024";
// History entries written into the saved image; BM_Migrate10004 passes 0 instead.
constexpr uint32_t kHistory = 20000;
const std::string kDevice = "Pixel\xC2\xA7\xC2\xA7" "2";

// Builds the serialized main database at format version nVersion with nHistory history entries for
// user "anna", naming two devices, the second being the one SetBasePath uses below.
Bytes Image(uint32_t nVersion, uint32_t nHistory) {
    return bench::WellUsedMainDB(nVersion, nHistory, "anna", {"Pixel", kDevice});
}

struct SStore {
    // The members are declared in the order env, crypto, config, history, db, so each one exists
    // before a later one takes its address in this initialiser list.
    explicit SStore(bool bEncrypted) : crypto(&env), config(&env), history(&env), db(&env, &history, &config) {
        (void)env.CreateDir("/data");
        (void)env.CreateDir("/data/database");
        (void)env.WriteBytesToFile("/data/database/MainDB.dat", Image(10007, kHistory));
        db.SetBasePath("/data", kDevice.c_str(), "anna");
        db.Load(nullptr, nullptr, "", 5);
        // The plain image is loaded first, then a cipher is installed and Save rewrites the file
        // encrypted, so every later Load of an encrypted store needs kPassword and
        // ePasswordStorePassword.
        if (bEncrypted) {
            crypto.InitKeyStorage("anna", "/data", kPassword, ePasswordStorePassword, false);
            SetChunkCipher(&crypto);
            db.Save();
        }
    }
    // Clears the global chunk cipher so that it does not keep pointing at this store's crypto
    // after the store is gone.
    ~SStore() { SetChunkCipher(nullptr); }
    // Returns 0 if GetFileSize fails, since n starts at 0.
    uint64_t nFileSize() {
        uint64_t n = 0;
        (void)env.GetFileSize("/data/database/MainDB.dat", &n);
        return n;
    }
    CMemEnv env;
    CCrypto crypto;
    CDeviceConfigStorage config;
    CHistory history;
    CMainDatabase db;
};

void BM_Save(benchmark::State& state) {
    SStore store(state.range(0) != 0);
    for (auto _ : state)
        if (!store.db.Save()) state.SkipWithError(store.db.sLastError());
    state.counters["file_bytes"] = static_cast<double>(store.nFileSize());
}
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    const bool bEncrypted = state.range(0) != 0;
    SStore store(bEncrypted);
    for (auto _ : state)
        if (!store.db.Load(nullptr, nullptr, bEncrypted ? kPassword : "", bEncrypted ? ePasswordStorePassword : 5))
            state.SkipWithError(store.db.sLastError());
    state.counters["file_bytes"] = static_cast<double>(store.nFileSize());
    // How many history entries the last timed Load left in history.
    state.counters["history_entries"] = store.history.nEntries();
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);

void BM_Migrate10004(benchmark::State& state) {
    const Bytes old = Image(10004, 0);
    for (auto _ : state) {
        // Each iteration builds a fresh store and overwrites its file with the old image while the
        // timing is paused, so only the migrating Load is measured.
        state.PauseTiming();
        SStore store(false);
        (void)store.env.WriteBytesToFile("/data/database/MainDB.dat", old);
        state.ResumeTiming();
        if (!store.db.Load(nullptr, nullptr, "", 5)) state.SkipWithError(store.db.sLastError());
    }
}
BENCHMARK(BM_Migrate10004)->Unit(benchmark::kMillisecond);

}  // namespace

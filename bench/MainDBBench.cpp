// Cost of saving and loading the main database at the size of a well-used store: 10,000
// documents (10,000 subjects), 50 tags, 2,000 addresses and 20,000 history entries, plain and
// encrypted, in an in-memory environment; and the migration of a version-10004 file of 10,000
// rows, whose history is rebuilt entry by entry. The file size is reported as a counter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/foundation/ChunkCipher.h"
#include "core/foundation/Crypto.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/store/MainDatabase.h"
#include "core/store/tests/MainDBImage.h"

namespace {

using store_test::Bytes;
using store_test::CMainDBImage;

constexpr char kPassword[] = "Sommer#2024";
constexpr uint32_t kRows = 10000;
constexpr uint32_t kTags = 50;
constexpr uint32_t kAddresses = 2000;
constexpr uint32_t kHistory = 20000;
const std::string kDevice = "Pixel\xC2\xA7\xC2\xA7" "2";

Bytes Image(uint32_t nVersion, uint32_t nHistory) {
    CMainDBImage image(nVersion);
    image.Header(1000, nHistory + 1, kDevice, "anna").U32(kRows);
    if (nVersion >= 10005) {
        Bytes entries;
        for (uint32_t i = nHistory; i >= 1; --i) {
            const Bytes e = CMainDBImage::HistoryEntry(1000 + i, 1, i % kRows + 1, 0x10001, i, "Rechnung " + std::to_string(i));
            entries.insert(entries.end(), e.begin(), e.end());
        }
        image.U32(0).U32(nHistory).U32(static_cast<uint32_t>(entries.size())).Raw(entries);
    }
    for (uint32_t k = 1; k <= kRows; ++k) image.Row(0x10001, k, 100 + k, 20260101, k % 8 + 1, k, 2, k * 100, k % kTags + 1);
    std::vector<std::pair<std::string, uint32_t>> subjects, tags;
    for (uint32_t k = 1; k <= kRows; ++k) subjects.emplace_back("Rechnung Nummer " + std::to_string(k), k);
    for (uint32_t t = 1; t <= kTags; ++t) tags.emplace_back("Schlagwort " + std::to_string(t), t);
    image.List(subjects).List(tags).Signature(1);
    image.U32(kTags);
    for (uint32_t t = 1; t <= kTags; ++t) image.U32(1).U32(t).U32(1).U32(t);
    image.UserList({"anna"}, 0).UserList({"Pixel", kDevice}, 0).U32(0);
    image.U32(kAddresses);
    for (uint32_t a = 1; a <= kAddresses; ++a) {
        Bytes row(72, 0);
        for (int i = 0; i < 4; ++i) row[i] = static_cast<uint8_t>(a >> (8 * i));
        for (uint32_t f : {8u, 24u, 28u, 32u})
            for (int i = 0; i < 4; ++i) row[f + i] = static_cast<uint8_t>(a >> (8 * i));
        image.Raw(row);
    }
    std::vector<std::pair<std::string, uint32_t>> names, plz, orte, strassen;
    for (uint32_t a = 1; a <= kAddresses; ++a) {
        names.emplace_back("Firma " + std::to_string(a), a);
        plz.emplace_back(std::to_string(10000 + a), a);
        orte.emplace_back("Ort " + std::to_string(a), a);
        strassen.emplace_back("Strasse " + std::to_string(a), a);
    }
    image.List(names).List(plz).List(orte).List(strassen);
    for (int i = 0; i < 5; ++i) image.List({});
    image.Signature(2);
    image.List({{"Brief", 1}, {"Lohn", 2}, {"Bank", 3}, {"Lieferschein", 4}, {"Rechnung", 5}, {"Vertrag", 6},
                {"Urkunde", 7}, {"Sonstiges", 8}});
    return image.File();
}

struct SStore {
    explicit SStore(bool bEncrypted) : crypto(&env), config(&env), history(&env), db(&env, &history, &config) {
        (void)env.CreateDir("/data");
        (void)env.CreateDir("/data/database");
        (void)env.WriteBytesToFile("/data/database/MainDB.dat", Image(10007, kHistory));
        db.SetBasePath("/data", kDevice.c_str(), "anna");
        db.Load(nullptr, nullptr, "", 5);
        if (bEncrypted) {
            crypto.InitKeyStorage("anna", "/data", kPassword, ePasswordStorePassword, false);
            SetChunkCipher(&crypto);
            db.Save();
        }
    }
    ~SStore() { SetChunkCipher(nullptr); }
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
    state.counters["history_entries"] = store.history.nEntries();
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);

void BM_Migrate10004(benchmark::State& state) {
    const Bytes old = Image(10004, 0);
    for (auto _ : state) {
        state.PauseTiming();
        SStore store(false);
        (void)store.env.WriteBytesToFile("/data/database/MainDB.dat", old);
        state.ResumeTiming();
        if (!store.db.Load(nullptr, nullptr, "", 5)) state.SkipWithError(store.db.sLastError());
    }
}
BENCHMARK(BM_Migrate10004)->Unit(benchmark::kMillisecond);

}  // namespace

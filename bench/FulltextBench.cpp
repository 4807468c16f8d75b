// The full-text index against SQLite's FTS5 on the same corpus, in one run: 5,000 synthetic page
// texts of invoices and letters (about 300 words each: common business words, names, towns and
// per-document numbers). Building goes through AddPageData and through FTS5 inserts in one
// transaction; searches of one word and of two words are timed query by query (1,000 queries per
// iteration), median and p99 reported as counters in microseconds; Save and Load of
// FulltextDB.dat run in the in-memory environment.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/foundation/IntArray.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"
#include "core/store/tests/StoreTestSupport.h"

namespace {

constexpr uint32_t kDocuments = 5000;
constexpr uint32_t kWordsPerPage = 300;
constexpr uint32_t kQueries = 1000;

// Index d of pages and records is the same document: pages holds its words for the FTS5 body,
// records holds the serialized page record handed to AddPageData.
struct SCorpus {
    std::vector<std::vector<std::string>> pages;
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::string> vocabulary;
};

const SCorpus& Corpus() {
    // Built once, on the first call, by the static initializer. The build benchmarks call Corpus()
    // before their loop so that this cost stays out of the timing.
    static const SCorpus corpus = [] {
        SCorpus c;
        const char* common[] = {"Rechnung", "Betrag", "Miete", "Strom", "Versicherung", "Datum", "Kunde", "Summe",
                                "Netto", "Brutto", "MwSt", "Zahlung", "Konto", "IBAN", "Vertrag", "Sehr",
                                "geehrte", "Damen", "Herren", "freundlichen", "Grüßen", "Lieferung", "Menge",
                                "Preis", "Euro", "bitte", "überweisen", "bis", "zum", "Stadtwerke"};
        for (const char* w : common) c.vocabulary.push_back(w);
        // 7919 shares no factor with 100000, so the 4000 products modulo 100000 differ. For
        // example, i=1 gives Wort7919 and i=13 gives Wort2947. The vocabulary therefore holds 30
        // common words followed by 4000 distinct ones.
        for (int i = 0; i < 4000; ++i) c.vocabulary.push_back("Wort" + std::to_string(i * 7919 % 100000));
        // The fixed seed yields the same corpus in every run, so the index and FTS5 are given
        // identical texts.
        std::mt19937 random(42);
        std::uniform_int_distribution<size_t> commonPick(0, std::size(common) - 1);
        // The range starts at 30, the count of common words, so this draw picks only among the
        // 4000 generated words.
        std::uniform_int_distribution<size_t> rarePick(30, c.vocabulary.size() - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        for (uint32_t d = 0; d < kDocuments; ++d) {
            std::vector<std::string> page;
            for (uint32_t w = 0; w < kWordsPerPage; ++w) {
                // p below 40 picks a common word (40%), p from 40 to 89 picks a generated one
                // (50%), and the rest (10%) makes a token unique to the page. For example, d=3 and
                // w=12 give R3012; w stays below 1000, so documents never share these tokens.
                const int p = percent(random);
                if (p < 40) page.push_back(c.vocabulary[commonPick(random)]);
                else if (p < 90) page.push_back(c.vocabulary[rarePick(random)]);
                else page.push_back("R" + std::to_string(d * 1000 + w));  // numbers of this document
            }
            // Every word becomes one text box with the same coordinates (0, 0, 10, 10). Only the
            // text is varied across the corpus.
            COCRTextePageBuilder builder;
            builder.Open();
            for (const std::string& s : page) builder.AddText(s.c_str(), static_cast<int>(s.size()), 0, 0, 10, 10);
            c.records.push_back(store_test::Written([&](CSerializer& out) { return builder.Write(out, false); }));
            c.pages.push_back(std::move(page));
        }
        return c;
    }();
    return corpus;
}

// Seed 7 gives the index and FTS5 the same 1000 queries. Words come from the whole vocabulary,
// joined by single spaces, but never the per-document R tokens.
std::vector<std::string> Queries(int nWords) {
    const SCorpus& c = Corpus();
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, c.vocabulary.size() - 1);
    std::vector<std::string> queries;
    for (uint32_t q = 0; q < kQueries; ++q) {
        std::string s = c.vocabulary[pick(random)];
        for (int w = 1; w < nWords; ++w) s += " " + c.vocabulary[pick(random)];
        queries.push_back(s);
    }
    return queries;
}

// Sorts in place and needs at least one sample. With 1000 samples, the median is micros[500] and
// p99 is micros[990]. With 3000 samples, p99 is micros[2970].
void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// env is declared before db, so it is constructed first; db is given its address. The two
// directories are created before Create, and BM_IndexSaveLoad later reads
// /data/database/FulltextDB.dat there.
struct SIndex {
    CMemEnv env;
    CVolltextDB db{&env};
    SIndex() {
        (void)env.CreateDir("/data");
        (void)env.CreateDir("/data/database");
        db.SetBasePath("/data", "Pixel", "anna");
        db.Create();
    }
    // Document keys are d+1, the same as the FTS5 rowids, so the two hit lists can be compared. A
    // failed add aborts the whole run.
    void Fill() {
        const SCorpus& c = Corpus();
        for (uint32_t d = 0; d < kDocuments; ++d)
            if (!db.AddPageData(d + 1, c.records[d].data(), static_cast<uint32_t>(c.records[d].size()))) std::abort();
    }
};

// Each call opens a new in-memory database, so every build starts from an empty table.
sqlite3* Fts5() {
    sqlite3* pDb = nullptr;
    sqlite3_open(":memory:", &pDb);
    sqlite3_exec(pDb, "CREATE VIRTUAL TABLE pages USING fts5(body)", nullptr, nullptr, nullptr);
    return pDb;
}

// All 5000 inserts run inside one transaction. SQLITE_TRANSIENT makes SQLite copy sBody before the
// string is destroyed, and reset lets the one statement be bound again for the next row.
void FillFts5(sqlite3* pDb) {
    const SCorpus& c = Corpus();
    sqlite3_exec(pDb, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* pInsert = nullptr;
    sqlite3_prepare_v2(pDb, "INSERT INTO pages(rowid, body) VALUES(?, ?)", -1, &pInsert, nullptr);
    for (uint32_t d = 0; d < kDocuments; ++d) {
        std::string sBody;
        for (const std::string& s : c.pages[d]) sBody += s + " ";
        sqlite3_bind_int(pInsert, 1, static_cast<int>(d + 1));
        sqlite3_bind_text(pInsert, 2, sBody.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(pInsert);
        sqlite3_reset(pInsert);
    }
    sqlite3_finalize(pInsert);
    sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr);
}

// Each iteration builds a fresh SIndex, so the time covers Create as well as the 5000 AddPageData
// calls.
void BM_IndexBuild(benchmark::State& state) {
    Corpus();
    for (auto _ : state) {
        SIndex index;
        index.Fill();
        benchmark::DoNotOptimize(index.db.nWords());
    }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

void BM_Fts5Build(benchmark::State& state) {
    Corpus();
    for (auto _ : state) {
        sqlite3* pDb = Fts5();
        FillFts5(pDb);
        sqlite3_close(pDb);
    }
}
BENCHMARK(BM_Fts5Build)->Unit(benchmark::kMillisecond);

// Filling the index happens before the loop and is not timed. Each query's own clock also covers
// constructing its CIntArray.
void IndexSearch(benchmark::State& state, int nWords) {
    SIndex index;
    index.Fill();
    const std::vector<std::string> queries = Queries(nWords);
    std::vector<double> micros;
    uint64_t nHits = 0;
    for (auto _ : state) {
        for (const std::string& q : queries) {
            const auto start = std::chrono::steady_clock::now();
            CIntArray keys;
            index.db.Search(q.c_str(), keys, false);
            nHits += keys.GetCount();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    // Dividing by the number of samples gives average hits per query over all iterations together.
    state.counters["hits_per_query"] = static_cast<double>(nHits) / static_cast<double>(micros.size());
    ReportLatencies(state, micros);
}

void Fts5Search(benchmark::State& state, int nWords) {
    sqlite3* pDb = Fts5();
    FillFts5(pDb);
    const std::vector<std::string> queries = Queries(nWords);
    sqlite3_stmt* pQuery = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT rowid FROM pages WHERE pages MATCH ? ORDER BY rowid DESC", -1, &pQuery, nullptr);
    std::vector<double> micros;
    uint64_t nHits = 0;
    for (auto _ : state) {
        for (const std::string& q : queries) {
            const auto start = std::chrono::steady_clock::now();
            std::string sMatch;
            // Splits the query on spaces and quotes every word. For example, "Miete Wort7919"
            // becomes "Miete" "Wort7919", two phrases that FTS5 matches together, with no word
            // read as query syntax. Building this string is inside the timed span.
            for (size_t b = 0, e; b < q.size(); b = e + 1) {
                e = q.find(' ', b);
                if (e == std::string::npos) e = q.size();
                sMatch += (sMatch.empty() ? "\"" : " \"") + q.substr(b, e - b) + "\"";
            }
            sqlite3_bind_text(pQuery, 1, sMatch.c_str(), -1, SQLITE_TRANSIENT);
            std::vector<int> keys;
            while (sqlite3_step(pQuery) == SQLITE_ROW) keys.push_back(sqlite3_column_int(pQuery, 0));
            sqlite3_reset(pQuery);
            nHits += keys.size();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    sqlite3_finalize(pQuery);
    sqlite3_close(pDb);
    state.counters["hits_per_query"] = static_cast<double>(nHits) / static_cast<double>(micros.size());
    ReportLatencies(state, micros);
}

void BM_IndexWordSearch(benchmark::State& state) { IndexSearch(state, 1); }
void BM_Fts5WordSearch(benchmark::State& state) { Fts5Search(state, 1); }
void BM_IndexTwoWordSearch(benchmark::State& state) { IndexSearch(state, 2); }
void BM_Fts5TwoWordSearch(benchmark::State& state) { Fts5Search(state, 2); }
BENCHMARK(BM_IndexWordSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fts5WordSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexTwoWordSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fts5TwoWordSearch)->Unit(benchmark::kMillisecond);

// Each iteration saves the index to the in-memory environment and loads it back. Afterwards, the
// saved file's size and the index's word count are reported as counters.
void BM_IndexSaveLoad(benchmark::State& state) {
    SIndex index;
    index.Fill();
    for (auto _ : state) {
        if (!index.db.Save() || !index.db.Load()) state.SkipWithError(index.db.sLastError());
    }
    uint64_t nSize = 0;
    (void)index.env.GetFileSize("/data/database/FulltextDB.dat", &nSize);
    state.counters["file_bytes"] = static_cast<double>(nSize);
    state.counters["words"] = index.db.nWords();
}
BENCHMARK(BM_IndexSaveLoad)->Unit(benchmark::kMillisecond);

}  // namespace

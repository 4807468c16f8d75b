// Cost of the key store and the PDF security handler: one password derivation per opened
// container, one AES-GCM pass per container chunk (a database is normally one 10 MiB chunk), and
// the security handler's per-document set-up and per-stream encryption.
#include "core/foundation/Crypto.h"
#include "core/foundation/Serializer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr char kPassword[] = "Sommer#2024";
// 10 × 1024 × 1024 = 10,485,760 bytes, the size of one container chunk.
constexpr std::uint32_t kChunkSize = 10 * 1024 * 1024;

void BM_PasswordKeyDerivation(benchmark::State& state) {
  CCrypto crypto;
  crypto.InitKeyStorage("bench", "/tmp", kPassword, ePasswordStorePassword, false);
  // SetTempKey is given the password on every call, so each iteration pays for one full
  // derivation.
  for (auto _ : state) benchmark::DoNotOptimize(crypto.SetTempKey(kPassword));
}
BENCHMARK(BM_PasswordKeyDerivation)->Unit(benchmark::kMillisecond);

void BM_EncryptAndDecryptChunk(benchmark::State& state) {
  CCrypto crypto;
  crypto.InitKeyStorage("bench", "/tmp", kPassword, ePasswordStorePassword, false);
  const std::vector<std::uint8_t> content(kChunkSize, 0x5A);
  for (auto _ : state) {
    CSerializer out;
    // The buffer starts with room for the chunk plus 1024 bytes for what encryption adds.
    out.OpenWrite(kChunkSize + 1024);
    crypto.Encrypt(content.data(), kChunkSize, out);
    CSerializer in;
    in.OpenRead(out.pData(), out.FileSize());
    std::uint8_t* pPlain = nullptr;
    std::uint32_t nPlain = 0;
    benchmark::DoNotOptimize(crypto.Decrypt(&pPlain, &nPlain, in));
    // Decrypt hands back its own allocation of the plaintext, and it is freed every iteration so
    // memory does not grow over the run.
    std::free(pPlain);
  }
  // Each iteration counts the chunk once, although it is both encrypted and decrypted.
  state.SetBytesProcessed(state.iterations() * kChunkSize);
}
BENCHMARK(BM_EncryptAndDecryptChunk)->Unit(benchmark::kMillisecond);

void BM_PdfDocumentSetUp(benchmark::State& state) {
  CCrypto crypto;
  char sUser[65];
  char sOwner[65];
  for (auto _ : state)
    benchmark::DoNotOptimize(crypto.GenPDFEncrypBlock(kPassword, "0123456789ABCDEF0123456789ABCDEF", sUser, sOwner));
}
BENCHMARK(BM_PdfDocumentSetUp);

void BM_PdfImageStream(benchmark::State& state) {
  CCrypto crypto;
  char sUser[65];
  char sOwner[65];
  // Set-up runs once outside the loop, so the loop measures only stream encryption.
  crypto.GenPDFEncrypBlock(kPassword, "0123456789ABCDEF0123456789ABCDEF", sUser, sOwner);
  const std::vector<std::uint8_t> image(1024 * 1024, 0xA5);
  for (auto _ : state) {
    CSerializer out;
    out.OpenWrite(2 * 1024 * 1024);
    benchmark::DoNotOptimize(crypto.CryptPDFStream(12, image.data(), static_cast<int>(image.size()), &out, true));
  }
  // 1 MiB per iteration, so the result reads as throughput.
  state.SetBytesProcessed(state.iterations() * image.size());
}
BENCHMARK(BM_PdfImageStream)->Unit(benchmark::kMillisecond);

}  // namespace

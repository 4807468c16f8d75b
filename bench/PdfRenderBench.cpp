// PDF pages rendered as the library renders them for recognition and payment codes (poppler-qt6 on
// white, longer side 4000 px), beside Debian's pdftoppm rendering the same page at the same size
// (run as a process, so its time includes starting it and writing the PNG). The page: the first of
// the shared e-invoice corpus's PDF/A-3 invoice, or of the PDF that VELUNORA_BENCH_PDF names.
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/pdf/PdfDocument.h"

namespace {

QString invoice() {
  const QString chosen = qEnvironmentVariable("VELUNORA_BENCH_PDF");
  return chosen.isEmpty() ? QStringLiteral(VELUNORA_SHARED_DATA_DIR "/einvoice-corpus/valid-zugferd-validPdfA3b.pdf")
                          : chosen;
}
constexpr int kLongSide = 4000;

void BM_RenderPage(benchmark::State& state) {
  const std::unique_ptr<PdfDocument> document = PdfDocument::open(invoice());
  if (!document || document->pageCount() == 0) {
    state.SkipWithError("the invoice PDF is missing");
    return;
  }
  for (auto _ : state) {
    const QImage page = document->thumbnail(0, kLongSide);
    if (page.isNull()) state.SkipWithError("no page rendered");
    benchmark::DoNotOptimize(page.constBits());
  }
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pdftoppm(benchmark::State& state) {
  QTemporaryDir folder;
  for (auto _ : state) {
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-png", "-f", "1", "-l", "1", "-scale-to", QString::number(kLongSide), invoice(),
                                folder.filePath("page")});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) state.SkipWithError("pdftoppm failed");
  }
}
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// ScanToPDF, the host program of the README, on 20 photos (the five sample photos, four times over)
// against the number of recognition jobs (--jobs): the wall time of the whole run (the iteration's
// time), its processor time and its peak memory (resident, of the program as a user runs it). Each
// run starts the program afresh in a temporary work folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/testing/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 4;  // of the five sample photos: 20 pages

// The photos, named so that the program takes them round by round.
bool linkPhotos(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  for (int round = 1; round <= kRounds && !error; ++round)
    for (int n = 1; n <= 5 && !error; ++n)
      fs::create_symlink(fs::path(VELUNORA_EXAMPLES_DIR) / "photos" / ("page-" + std::to_string(n) + ".jpg"),
                         folder / ("r" + std::to_string(round) + "-page-" + std::to_string(n) + ".jpg"), error);
  return !error;
}

double seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

void BM_ScanToPDF(benchmark::State& state) {
  CTempFolder temp("velunora-scantopdf-bench");
  const fs::path photos = fs::path(temp.Path()) / "photos";
  if (!linkPhotos(photos)) return state.SkipWithError("the photo folder could not be made");
  double cpuSeconds = 0, peakMiB = 0;
  for (auto _ : state) {
    const fs::path work = fs::path(temp.Path()) / "work";
    std::error_code error;
    fs::remove_all(work, error);
    const std::string jobs = std::to_string(state.range(0));
    std::vector<std::string> arguments = {VELUNORA_SCAN_TO_PDF, "--jobs", jobs, photos.string(), work.string(),
                                          VELUNORA_RESOURCE_DIR "/model.onnx"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("ScanToPDF did not write the PDF");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    peakMiB = std::max(peakMiB, double(usage.ru_maxrss) / 1024.0);
  }
  state.counters["cpu_s"] = cpuSeconds / double(state.iterations());
  state.counters["peak_MiB"] = peakMiB;
}
BENCHMARK(BM_ScanToPDF)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

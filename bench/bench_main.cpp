// The benchmarks of the library's own cost. Run through the launcher, which gives
// the process a fresh device root and loader folder:
//
//   build/bench/bench/run_isolated.sh build/bench/bench/kora_bench [flags]
//
// scripts/bench.sh runs it with repetitions and prints the tables. Besides Google
// Benchmark's flags it takes --kora_bench_one_pass, the test suite's short pass: one
// alternation of every pair and one pair of fresh processes per first-call row.
// Started with --kora_bench_child=<task> it is one of its own fresh processes.
//
// The library's log lines are formatted as always and handed to a logger that drops
// them: the library's own work is measured, not the speed of a log sink.

#include <android/log.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <optional>

#include "bench_device.h"
#include "benchmarks.h"
#include "fresh_process.h"
#include "ratio_table.h"

namespace {

void DropLine(const __android_logger_data* /*data*/, const char* message) {
  benchmark::DoNotOptimize(message);
}

// Takes --kora_bench_one_pass out of the arguments; whether it was there.
bool TakeOnePassFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--kora_bench_one_pass") == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  __android_log_set_logger(DropLine);
  kora_bench::RegisterDecryptChildTasks();
  kora_bench::RegisterPeakMemoryChildTasks();
  if (const std::optional<int> status = kora_bench::RunChildTaskIfAsked(argc, argv)) {
    return *status;
  }

  kora_bench::Mode().onePass = TakeOnePassFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  try {
    kora_bench::PrepareDevice();
  } catch (const std::exception& error) {
    std::cerr << argv[0] << ": " << error.what() << "\n";
    return 2;
  }

  kora_bench::RegisterExecuteBenchmarks();
  kora_bench::RegisterDecryptBenchmarks();
  kora_bench::RegisterPeakMemoryBenchmarks();
  kora_bench::RegisterTrainingBenchmarks();
  kora_bench::RegisterOpenAndInfoBenchmarks();

  kora_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\n";
  reporter.PrintTables(std::cout);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}

// The benchmarks of the library's own cost. Run through the launcher, which gives
// the process a fresh device root and loader folder:
//
//   build/host/bench/run_isolated.sh build/host/bench/kora_bench [benchmark flags]
//
// scripts/bench.sh runs it with repetitions and prints the table of ratios.
//
// The library's log lines are formatted as always and handed to a logger that drops
// them: the library's own work is measured, not the speed of a log sink.

#include <android/log.h>
#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>

#include "bench_device.h"
#include "benchmarks.h"
#include "ratio_table.h"

namespace {

void DropLine(const __android_logger_data* /*data*/, const char* message) {
  benchmark::DoNotOptimize(message);
}

}  // namespace

int main(int argc, char** argv) {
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
  __android_log_set_logger(DropLine);

  kora_bench::RegisterExecuteBenchmarks();
  kora_bench::RegisterDecryptBenchmarks();
  kora_bench::RegisterTrainingBenchmarks();
  kora_bench::RegisterOpenAndInfoBenchmarks();

  kora_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\n";
  reporter.PrintTable(std::cout);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}

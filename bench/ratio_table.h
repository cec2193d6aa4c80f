#ifndef KORA_BENCH_RATIO_TABLE_H_
#define KORA_BENCH_RATIO_TABLE_H_

// Every measurement of the library stands beside its baseline in one benchmark: the
// two sides run in alternation, a batch of calls each, and each batch is timed on
// its own, so that load from elsewhere on the machine falls on both sides alike.
// A benchmark reports the time per call of each side and their ratio as counters;
// the table gathers them over the repetitions.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kora_bench {

struct Pair {
  std::string name;           // the benchmark's name
  std::string label;          // what the library does, for the table
  std::string baselineLabel;  // what the baseline does, for the table
  double target = 0;          // the ratio aimed at; 0 for none
};

// One call of a side; false when what it got back is wrong.
using Call = std::function<bool()>;

// Registers the benchmark of a pair. `body` prepares both sides and hands them to
// Alternate.
void RegisterPair(const Pair& pair, benchmark::TimeUnit unit,
                  std::function<void(benchmark::State&)> body);

// Runs `batch` calls of one side, then `batch` of the other, per iteration, the side
// that goes first changing every iteration; sets the counters "library", "baseline"
// (seconds per call) and "ratio". A failed call ends the benchmark with an error.
void Alternate(benchmark::State& state, int batch, const Call& library, const Call& baseline);

// The console output of Google Benchmark, plus the counters of every repetition,
// from which PrintTable builds the table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // In colour on a terminal only.
  RatioReporter();

  void ReportRuns(const std::vector<Run>& runs) override;

  // A Markdown table, one row per pair that ran.
  void PrintTable(std::ostream& out) const;
  // Whether any benchmark reported an error: its checks of what the library
  // returned failed.
  bool Failed() const { return !failures_.empty(); }

 private:
  struct Sample {
    double library;
    double baseline;
  };
  // By benchmark name, then by repetition index.
  std::map<std::string, std::map<int64_t, Sample>> samples_;
  std::vector<std::string> failures_;
};

}  // namespace kora_bench

#endif  // KORA_BENCH_RATIO_TABLE_H_

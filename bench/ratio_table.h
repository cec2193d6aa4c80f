#ifndef KORA_BENCH_RATIO_TABLE_H_
#define KORA_BENCH_RATIO_TABLE_H_

// Every time measurement of the library stands beside its baseline in one benchmark:
// the two sides run in alternation, a batch of calls each, and each batch is timed on
// its own, so that load from elsewhere on the machine falls on both sides alike.
// A benchmark reports the time per call of each side and their ratio as counters;
// the table gathers them over the repetitions. Peak-memory rows report the extra
// peak of one call, measured in a fresh process, for a table of their own.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kora_bench {

// How the program runs: the one short pass of the test suite gives every benchmark
// one alternation and every fresh-process row one pair of processes.
struct RunMode {
  bool onePass = false;
};
RunMode& Mode();

// Alternations per repetition of the rows of large models and tensors (16 MiB and
// more), where the minimum time would allow only a few: enough that the ratio of one
// repetition holds within a few per cent while the machine is busy elsewhere.
inline constexpr int64_t kLongCallAlternations = 32;

struct Pair {
  std::string name;           // the benchmark's name
  std::string label;          // what the library does, for the table
  std::string baselineLabel;  // what the baseline does, for the table
  double target = 0;          // the ratio aimed at; 0 for none (a row for context)
  // Alternations per repetition, fixed (kLongCallAlternations for rows whose calls
  // take long); 0 for as many as the minimum time asks. The one pass runs one.
  int64_t iterations = 0;
};

// One side of a pair. Per batch: the calls, timed; then the check of every call's
// result, untimed, so that checking a result whole costs the measurement nothing;
// then the releases, timed, for what a call hands to its caller to give back.
struct Side {
  // The i-th call of the batch; false when it failed outright.
  std::function<bool(int)> call{};
  // Whether the i-th call's result is right, examined whole. Optional.
  std::function<bool(int)> check{};
  // Gives back what the i-th call made. Optional.
  std::function<void(int)> release{};
};

// Registers the benchmark of a pair. `body` prepares both sides and hands them to
// Alternate, or measures them otherwise and calls ReportPair.
void RegisterPair(const Pair& pair, benchmark::TimeUnit unit,
                  std::function<void(benchmark::State&)> body);

// Runs one batch of each side untimed, then per iteration `batch` calls of one side
// and `batch` of the other, the side that goes first changing every iteration; sets
// the counters "library", "baseline" (seconds per call), "ratio" and "alternations".
// A failed call or a wrong result of either side ends the benchmark with an error.
void Alternate(benchmark::State& state, int batch, const Side& library, const Side& baseline);

// The counters of a pair measured in another way: seconds per call of each side
// over `alternations` pairs of calls.
void ReportPair(benchmark::State& state, double librarySecondsPerCall,
                double baselineSecondsPerCall, int64_t alternations);

struct PeakRow {
  std::string name;   // the benchmark's name
  std::string label;  // the call, for the table
  size_t modelBytes;  // the plaintext model's size, the unit of the table
  double target;      // the extra peak aimed at, in model sizes
};

// Registers a peak-memory benchmark: one iteration, one repetition, whatever the
// command line asks, since the count of bytes does not vary with the machine's load.
void RegisterPeak(const PeakRow& row, std::function<void(benchmark::State&)> body);

// The counters of a peak-memory row: the extra heap peak and the extra peak resident
// set of one call, in bytes; `rssFromReset` tells whether the resident peak was reset
// before the call (otherwise it is the rise of the process's peak).
void ReportPeak(benchmark::State& state, int64_t heapBytes, int64_t rssBytes, bool rssFromReset);

// The console output of Google Benchmark, plus the counters of every repetition,
// from which PrintTables builds the tables.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // In colour on a terminal only.
  RatioReporter();

  void ReportRuns(const std::vector<Run>& runs) override;

  // Markdown tables, one row per pair or peak row that ran.
  void PrintTables(std::ostream& out) const;
  // Whether any benchmark reported an error: its checks of a result failed.
  bool Failed() const { return !failures_.empty(); }

 private:
  struct Sample {
    double library;
    double baseline;
    double alternations;
  };
  struct Peak {
    double heap;
    double rss;
    bool rssFromReset;
  };
  // Each prints its table, then how many of its rows met their targets.
  void PrintRatios(std::ostream& out) const;
  void PrintPeaks(std::ostream& out) const;

  // By benchmark name, then by repetition index.
  std::map<std::string, std::map<int64_t, Sample>> samples_;
  std::map<std::string, Peak> peaks_;
  std::vector<std::string> failures_;
};

}  // namespace kora_bench

#endif  // KORA_BENCH_RATIO_TABLE_H_

/*
 * Measures two sides of a comparison in alternation and turns the results, with peak-memory
 * figures, into Markdown tables with verdicts. Registering a row stores it in a process-wide list
 * and registers a benchmark under the same name. A running benchmark leaves its results in named
 * counters, which the reporter copies into maps keyed by that name; printing then joins lists and
 * maps. The name is the only link between the two, so it must be unique. The run mode has to be
 * set before pairs are registered, and the tables printed after the benchmarks have run.
 */
#include "ratio_table.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

namespace kora_bench {
namespace {

// Filled by RegisterPair and read by PrintRatios, so the table's rows keep the order of
// registration.
std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

std::vector<PeakRow>& PeakRows() {
  static std::vector<PeakRow> rows;
  return rows;
}

// Takes its own copy to sort, so the caller's order stays as it was. The list must not be empty:
// middle - 1 would wrap around. An even count averages the two middle values: 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Duration(double seconds) {
  char text[32];
  if (seconds < 1e-6) {
    std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
  } else if (seconds < 1e-3) {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  }
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string MiB(double bytes) { return Fixed(bytes / (1 << 20), 2) + " MiB"; }

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// How many rows with a target met it and how many missed it.
struct Tally {
  int met = 0;
  int missed = 0;
};

// The target and verdict cells of a row: "-" for a row without a target (there for
// context), else the target and whether the row met it, which the tally counts.
std::string TargetAndVerdict(double target, int decimals, bool met, Tally& tally) {
  if (target <= 0) {
    return "- | -";
  }
  // The conditional yields the counter itself, not a copy, so the increment lands in the tally.
  ++(met ? tally.met : tally.missed);
  return Fixed(target, decimals) + " | " + (met ? "met" : "**missed**");
}

// What a call may hold beyond its target's model sizes and still meet it: the heap is
// counted in the allocator's usable block sizes, which round each large block up to
// whole pages, and a call makes small allocations of its own (records, names, log
// lines). Sixteen pages; a copy of even the smallest model is sixteen times more.
constexpr double kPeakMargin = 64 << 10;

void PrintTally(std::ostream& out, const Tally& tally) {
  out << "\nTargets: " << tally.met << " met, " << tally.missed << " missed, of "
      << tally.met + tally.missed << " rows with a target\n";
}

// kFailed means a call returned false; kWrong means the calls succeeded but a check rejected a
// result.
enum class Outcome { kRight, kFailed, kWrong };

// Seconds taken by one batch of a side: its calls and its releases; the checks of
// the results run between the two, untimed.
double Batch(int batch, const Side& side, Outcome& outcome) {
  // The outcome is carried in from earlier batches: if it is no longer kRight, no call is made and
  // nothing is checked or released.
  const double start = Now();
  int made = 0;
  while (made < batch && outcome == Outcome::kRight) {
    // made goes up even when the call fails, so the failed call's index is also handed to release
    // below.
    if (!side.call(made++)) {
      outcome = Outcome::kFailed;
    }
  }
  const double called = Now();
  // Checks start only after the whole batch has been called, so with a batch above 1 a side must
  // keep each result apart by its index until then.
  for (int i = 0; i < made && outcome == Outcome::kRight && side.check; ++i) {
    if (!side.check(i)) {
      outcome = Outcome::kWrong;
    }
  }
  const double releasing = Now();
  // Releases run whatever the outcome, so a failed call or a wrong result does not keep what the
  // batch made.
  for (int i = 0; i < made && side.release; ++i) {
    side.release(i);
  }
  // Adds the two timed stretches and leaves out the one between called and releasing, where the
  // checks ran.
  return (called - start) + (Now() - releasing);
}

// The text lives in one static string: the returned pointer stays valid after the return, but the
// next call overwrites what it points to.
const char* ErrorOf(Outcome outcome, const char* side) {
  static std::string text;
  text = std::string(side) +
         (outcome == Outcome::kFailed ? ": a call failed" : ": a result was wrong (checked whole)");
  return text.c_str();
}

}  // namespace

RunMode& Mode() {
  static RunMode mode;
  return mode;
}

void RegisterPair(const Pair& pair, benchmark::TimeUnit unit,
                  std::function<void(benchmark::State&)> body) {
  Pairs().push_back(pair);
  benchmark::internal::Benchmark* benchmark =
      benchmark::RegisterBenchmark(pair.name.c_str(), [body](benchmark::State& state) {
        body(state);
      })->Unit(unit);
  // The mode is read here, at registration, so changing it later has no effect on the pair.
  // Without a fixed count, the benchmark library chooses the number of iterations.
  if (pair.iterations > 0 && !Mode().onePass) {
    benchmark->Iterations(pair.iterations);
  }
}

void Alternate(benchmark::State& state, int batch, const Side& library, const Side& baseline) {
  Outcome libraryOutcome = Outcome::kRight;
  Outcome baselineOutcome = Outcome::kRight;
  // This warm-up batch keeps its outcome but drops its time. A failure here stops the loop below
  // before anything is measured.
  Batch(batch, library, libraryOutcome);
  Batch(batch, baseline, baselineOutcome);
  double librarySeconds = 0;
  double baselineSeconds = 0;
  bool libraryFirst = true;
  for (auto _ : state) {
    // Looks at the outcomes of the previous round, so a failure in the last round is caught only
    // by the checks after the loop. Leaving early always ends in one of the SkipWithError calls
    // there; if both sides failed, the library's error is the one reported.
    if (libraryOutcome != Outcome::kRight || baselineOutcome != Outcome::kRight) {
      break;
    }
    if (libraryFirst) {
      librarySeconds += Batch(batch, library, libraryOutcome);
      baselineSeconds += Batch(batch, baseline, baselineOutcome);
    } else {
      baselineSeconds += Batch(batch, baseline, baselineOutcome);
      librarySeconds += Batch(batch, library, libraryOutcome);
    }
    libraryFirst = !libraryFirst;
  }
  if (libraryOutcome != Outcome::kRight) {
    state.SkipWithError(ErrorOf(libraryOutcome, "library"));
    return;
  }
  if (baselineOutcome != Outcome::kRight) {
    state.SkipWithError(ErrorOf(baselineOutcome, "baseline"));
    return;
  }
  // The warm-up is in neither the sums nor this count. With 32 iterations and a batch of 4, each
  // side's time is divided by 128.
  const double calls = static_cast<double>(state.iterations()) * batch;
  ReportPair(state, librarySeconds / calls, baselineSeconds / calls,
             static_cast<int64_t>(state.iterations()));
}

void ReportPair(benchmark::State& state, double librarySecondsPerCall,
                double baselineSecondsPerCall, int64_t alternations) {
  state.counters["library"] = librarySecondsPerCall;
  state.counters["baseline"] = baselineSecondsPerCall;
  // For the console only: PrintRatios works out its ratios again from the two times.
  state.counters["ratio"] =
      baselineSecondsPerCall > 0 ? librarySecondsPerCall / baselineSecondsPerCall : 0;
  state.counters["alternations"] = static_cast<double>(alternations);
}

void RegisterPeak(const PeakRow& row, std::function<void(benchmark::State&)> body) {
  PeakRows().push_back(row);
  benchmark::RegisterBenchmark(row.name.c_str(), [body](benchmark::State& state) { body(state); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(1);
}

void ReportPeak(benchmark::State& state, int64_t heapBytes, int64_t rssBytes, bool rssFromReset) {
  state.counters["heap_extra"] = static_cast<double>(heapBytes);
  state.counters["rss_extra"] = static_cast<double>(rssBytes);
  state.counters["rss_from_reset"] = rssFromReset ? 1 : 0;
}

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // The bare name as registered, without suffixes such as the iteration count, so it matches the
    // names in the lists.
    const std::string name = run.run_name.function_name;
    if (run.error_occurred) {
      failures_.push_back(name + ": " + run.error_message);
      continue;
    }
    // Aggregates such as the mean over repetitions carry the same counters and would otherwise be
    // stored as if they were a repetition.
    if (run.run_type != Run::RT_Iteration) {
      continue;
    }
    const auto counter = [&run](const char* key, double& value) {
      const auto found = run.counters.find(key);
      if (found == run.counters.end()) {
        return false;
      }
      value = found->second.value;
      return true;
    };
    Sample sample{};
    // The set of counters present tells the kind of row: a pair has these three, a peak row the
    // three below.
    if (counter("library", sample.library) && counter("baseline", sample.baseline) &&
        counter("alternations", sample.alternations)) {
      // A run without repetitions can carry the index -1, which is stored as 0.
      samples_[name][std::max<int64_t>(run.repetition_index, 0)] = sample;
    }
    Peak peak{};
    double fromReset = 0;
    if (counter("heap_extra", peak.heap) && counter("rss_extra", peak.rss) &&
        counter("rss_from_reset", fromReset)) {
      peak.rssFromReset = fromReset != 0;
      peaks_[name] = peak;
    }
  }
}

void RatioReporter::PrintTables(std::ostream& out) const {
  PrintRatios(out);
  PrintPeaks(out);
  for (const std::string& failure : failures_) {
    out << "\nFAILED " << failure << "\n";
  }
}

void RatioReporter::PrintRatios(std::ostream& out) const {
  out << "== Ratios: library / baseline, time per call, both sides measured in alternation; "
         "median over the repetitions, with the lowest and highest ratio; alt.: the fewest "
         "alternations of a repetition; verdict: met when the ratio as printed is at most "
         "the target\n\n";
  out << "| operation | library | baseline | baseline time | ratio | min-max | reps | alt. | "
         "target | verdict |\n";
  out << "|---|---:|---|---:|---:|---:|---:|---:|---:|---|\n";
  Tally tally;
  for (const Pair& pair : Pairs()) {
    const auto found = samples_.find(pair.name);
    if (found == samples_.end()) {
      continue;  // filtered out, or failed (listed below)
    }
    std::vector<double> library;
    std::vector<double> baseline;
    std::vector<double> ratios;
    double alternations = 0;
    for (const auto& [repetition, sample] : found->second) {
      library.push_back(sample.library);
      baseline.push_back(sample.baseline);
      // A sample without a positive baseline time gives no ratio, so the reps column, which counts
      // ratios, can be lower than the number of samples.
      if (sample.baseline > 0) {
        ratios.push_back(sample.library / sample.baseline);
      }
      // Zero stands for "none seen yet"; after that the smallest wins: 40, 32, 36 gives 32.
      alternations = alternations == 0 ? sample.alternations
                                       : std::min(alternations, sample.alternations);
    }
    // Also keeps Median and the dereferences of low and high below from working on an empty list.
    if (ratios.empty()) {
      continue;
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    // Judged as printed.
    const std::string ratio = Fixed(Median(ratios), 3);
    out << "| " << pair.label << " | " << Duration(Median(library)) << " | " << pair.baselineLabel
        << " | " << Duration(Median(baseline)) << " | " << ratio << " | " << Fixed(*low, 3) << "-"
        << Fixed(*high, 3) << " | " << ratios.size() << " | " << Fixed(alternations, 0) << " | "
        << TargetAndVerdict(pair.target, 3, std::stod(ratio) <= pair.target, tally) << " |\n";
  }
  PrintTally(out, tally);
}

void RatioReporter::PrintPeaks(std::ostream& out) const {
  bool any = false;
  bool rssWithoutReset = false;
  Tally tally;
  for (const PeakRow& row : PeakRows()) {
    const auto found = peaks_.find(row.name);
    if (found == peaks_.end()) {
      continue;
    }
    // The heading waits for the first row with a result, so a run without peak rows prints no
    // empty table.
    if (!any) {
      out << "\n== Peak memory: the extra peak of one call in a fresh process, beyond what "
             "the process held before it, in bytes and in model sizes (the plaintext's); "
             "heap: live bytes counted at every allocation and release, which the verdict "
             "judges, met when at most the target's model sizes and 64 KiB for the "
             "allocator's page rounding and small allocations; RSS: the peak resident set\n\n";
      out << "| operation | model | heap peak | x model | RSS peak | x model | target | "
             "verdict |\n";
      out << "|---|---:|---:|---:|---:|---:|---:|---|\n";
      any = true;
    }
    const Peak& peak = found->second;
    const double model = static_cast<double>(row.modelBytes);
    // Stays set once one row lacked the reset, so the footnote appears once however many rows
    // carry the asterisk.
    rssWithoutReset = rssWithoutReset || !peak.rssFromReset;
    // With a target of 1 and a model of 16 MiB, the limit is 16777216 + 65536 = 16842752 bytes.
    // For a row without a target the result is ignored by TargetAndVerdict.
    const bool met = peak.heap <= row.target * model + kPeakMargin;
    out << "| " << row.label << " | " << MiB(model) << " | " << MiB(peak.heap) << " | "
        << Fixed(peak.heap / model, 2) << " | " << MiB(peak.rss) << " | "
        << Fixed(peak.rss / model, 2) << (peak.rssFromReset ? "" : " *") << " | "
        << TargetAndVerdict(row.target, 2, met, tally) << " |\n";
  }
  if (!any) {
    return;
  }
  if (rssWithoutReset) {
    out << "\n* this kernel cannot reset the peak resident set: the rise of the process's "
           "peak, which hides what the call needs below the peak its preparation reached\n";
  }
  PrintTally(out, tally);
}

}  // namespace kora_bench

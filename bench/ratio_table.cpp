#include "ratio_table.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace kora_bench {
namespace {

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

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

std::string Ratio(double ratio) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", ratio);
  return text;
}

// Seconds taken by `batch` calls; false in `ok` when one of them failed.
double Timed(int batch, const Call& call, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < batch && ok; ++i) {
    ok = call();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void RegisterPair(const Pair& pair, benchmark::TimeUnit unit,
                  std::function<void(benchmark::State&)> body) {
  Pairs().push_back(pair);
  benchmark::RegisterBenchmark(pair.name.c_str(), [body](benchmark::State& state) {
    body(state);
  })->Unit(unit);
}

void Alternate(benchmark::State& state, int batch, const Call& library, const Call& baseline) {
  double librarySeconds = 0;
  double baselineSeconds = 0;
  bool ok = true;
  bool libraryFirst = true;
  for (auto _ : state) {
    if (libraryFirst) {
      librarySeconds += Timed(batch, library, ok);
      baselineSeconds += ok ? Timed(batch, baseline, ok) : 0;
    } else {
      baselineSeconds += Timed(batch, baseline, ok);
      librarySeconds += ok ? Timed(batch, library, ok) : 0;
    }
    libraryFirst = !libraryFirst;
    if (!ok) {
      state.SkipWithError("a call returned a wrong result");
      return;
    }
  }
  const double calls = static_cast<double>(state.iterations()) * batch;
  state.counters["library"] = librarySeconds / calls;
  state.counters["baseline"] = baselineSeconds / calls;
  state.counters["ratio"] = baselineSeconds > 0 ? librarySeconds / baselineSeconds : 0;
}

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const std::string name = run.run_name.function_name;
    if (run.error_occurred) {
      failures_.push_back(name + ": " + run.error_message);
      continue;
    }
    const auto library = run.counters.find("library");
    const auto baseline = run.counters.find("baseline");
    if (run.run_type != Run::RT_Iteration || library == run.counters.end() ||
        baseline == run.counters.end()) {
      continue;
    }
    const int64_t repetition = std::max<int64_t>(run.repetition_index, 0);
    samples_[name][repetition] = {library->second.value, baseline->second.value};
  }
}

void RatioReporter::PrintTable(std::ostream& out) const {
  out << "== Ratios: library / baseline, time per call, both sides measured in alternation; "
         "median over the repetitions, with the lowest and highest ratio\n\n";
  out << "| operation | library | baseline | baseline time | ratio | min-max | reps | target |\n";
  out << "|---|---:|---|---:|---:|---:|---:|---:|\n";
  for (const Pair& pair : Pairs()) {
    const auto found = samples_.find(pair.name);
    if (found == samples_.end()) {
      continue;  // filtered out, or failed (listed below)
    }
    std::vector<double> library;
    std::vector<double> baseline;
    std::vector<double> ratios;
    for (const auto& [repetition, sample] : found->second) {
      library.push_back(sample.library);
      baseline.push_back(sample.baseline);
      if (sample.baseline > 0) {
        ratios.push_back(sample.library / sample.baseline);
      }
    }
    if (ratios.empty()) {
      continue;
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    out << "| " << pair.label << " | " << Duration(Median(library)) << " | " << pair.baselineLabel
        << " | " << Duration(Median(baseline)) << " | " << Ratio(Median(ratios)) << " | "
        << Ratio(*low) << "-" << Ratio(*high) << " | " << ratios.size() << " | "
        << (pair.target > 0 ? Ratio(pair.target) : std::string("-")) << " |\n";
  }
  for (const std::string& failure : failures_) {
    out << "\nFAILED " << failure << "\n";
  }
}

}  // namespace kora_bench

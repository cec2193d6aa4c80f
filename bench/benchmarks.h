#ifndef KORA_BENCH_BENCHMARKS_H_
#define KORA_BENCH_BENCHMARKS_H_

// Each group registers its benchmarks and the pairs of its rows in the table.

namespace kora_bench {

void RegisterExecuteBenchmarks();
void RegisterDecryptBenchmarks();
void RegisterTrainingBenchmarks();
void RegisterOpenAndInfoBenchmarks();

}  // namespace kora_bench

#endif  // KORA_BENCH_BENCHMARKS_H_

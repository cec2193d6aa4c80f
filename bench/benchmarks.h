#ifndef KORA_BENCH_BENCHMARKS_H_
#define KORA_BENCH_BENCHMARKS_H_

// Each group registers its benchmarks and the rows of its tables; the groups that
// measure in fresh processes also register the tasks those processes run.

namespace kora_bench {

void RegisterExecuteBenchmarks();
void RegisterDecryptBenchmarks();
void RegisterPeakMemoryBenchmarks();
void RegisterTrainingBenchmarks();
void RegisterOpenAndInfoBenchmarks();

void RegisterDecryptChildTasks();
void RegisterPeakMemoryChildTasks();

}  // namespace kora_bench

#endif  // KORA_BENCH_BENCHMARKS_H_

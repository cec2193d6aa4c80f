#ifndef KORA_BENCH_MODEL_CHECKER_H_
#define KORA_BENCH_MODEL_CHECKER_H_

// The model-checking backend (model_check_backend.cpp): a TensorFlow Lite wrapper
// library of the benchmarks' own, found ahead of the stand-in by the processes that
// measure a session Open. Its instance's Open checks every byte of the model it is
// handed against the benchmarks' plaintext (model_bytes.h) and keeps none of it.

#include <cstddef>

namespace kora_bench {

// The exported function of the backend: the size of the model of the last Open
// whose every byte was right, 0 when it was wrong or no Open came.
inline constexpr char kCheckedModelSizeSymbol[] = "kora_bench_checked_model_size";

// Asks the loaded backend; 0 when the process has not loaded it (the stand-in came
// first, or the session has closed).
size_t ModelCheckedByBackend();

}  // namespace kora_bench

#endif  // KORA_BENCH_MODEL_CHECKER_H_

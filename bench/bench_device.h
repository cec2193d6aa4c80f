#ifndef KORA_BENCH_BENCH_DEVICE_H_
#define KORA_BENCH_BENCH_DEVICE_H_

// The emulated device the benchmarks run on, prepared once per process with the
// tests' device helpers: a device root and a loader folder made fresh by the
// launcher (run_isolated.sh), the stand-in libraries installed in them.

#include <string>

namespace kora_bench {

inline constexpr char kTfLiteWrapper[] = "libkoralite_wrapper.so";

// Installs this library at its vendor path, the stand-in backend, information and
// training libraries, and a TensorFlow Lite model file. Throws when the process does
// not run through the launcher.
void PrepareDevice();

// The TensorFlow Lite model file that the sessions open (the stand-in never reads it).
const std::string& ModelPath();

// The stand-ins trace every call into lists that would grow without end over
// millions of iterations. Each benchmark loop, library or baseline alike, calls this
// once per iteration, so the cost is the same on both sides.
void ForgetStandinCalls();

}  // namespace kora_bench

#endif  // KORA_BENCH_BENCH_DEVICE_H_

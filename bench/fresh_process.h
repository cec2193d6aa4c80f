#ifndef KORA_BENCH_FRESH_PROCESS_H_
#define KORA_BENCH_FRESH_PROCESS_H_

// Measurements made in a fresh process: this program started again with
// --kora_bench_child=<task> and the task's arguments. The child inherits the
// device root and the loader folder, runs the one task and prints its answer on
// one line. A fresh process has pages that no earlier call touched, an allocator
// that hands none back, and a peak resident set of its own.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kora_bench {

// What a task found: numbers, or why it failed (a wrong result included).
struct Answer {
  std::vector<double> values;
  std::string error;  // empty on success
};

using ChildTask = std::function<Answer(const std::vector<std::string>& arguments)>;

void RegisterChildTask(const std::string& name, ChildTask task);

// In the child: when the command line names a task, runs it, prints its answer and
// returns the exit code.
std::optional<int> RunChildTaskIfAsked(int argc, char** argv);

// Where the loader of a child looks first for the wrapper libraries.
enum class Loader {
  kDevice,        // the device's loader folder, as in this process
  kModelChecker,  // the model-checking backend ahead of the device's stand-ins
};

// Runs a task in a fresh process, with immediate binding as on the device; its
// answer, or the error of the task or of the process.
Answer RunInFreshProcess(const std::string& task, const std::vector<std::string>& arguments,
                         Loader loader = Loader::kDevice);

}  // namespace kora_bench

#endif  // KORA_BENCH_FRESH_PROCESS_H_

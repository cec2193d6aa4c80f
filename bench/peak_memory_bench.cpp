// The extra peak memory of one call that decrypts a model, as a multiple of the
// model's size: kora::Decrypt_util on each road, and the Open of an inference
// session on an encrypted model on each road. Each measurement runs in a fresh
// process, which first reads the container and fills the options as a caller would,
// then measures the call alone, two ways: the heap bytes live at once, counted at
// every allocation and release of the process (the tests' heap_peak.h), and the
// peak resident set, reset right before the call.
//
// The session opens a TensorFlow Lite model on the CPU, whose wrapper library is in
// these processes the benchmarks' model-checking backend: it reads the whole model
// during Open, checks every byte and keeps none of it, so that what the Open holds
// is the library's alone.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "benchmarks.h"
#include "decrypt_sides.h"
#include "fresh_process.h"
#include "heap_peak.h"
#include "kora/kora_session.h"
#include "model_checker.h"
#include "ratio_table.h"

namespace kora_bench {
namespace {

constexpr char kDecryptTask[] = "decrypt-peak";
constexpr char kOpenTask[] = "open-peak";

// A field of /proc/self/status, in bytes; -1 when missing.
int64_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) {
      return std::strtoll(line.c_str() + prefix.size(), nullptr, 10) * 1024;  // in kB
    }
  }
  return -1;
}

// Sets the peak resident set to the current one, where the kernel allows it.
bool ResetResidentPeak() {
  FILE* file = std::fopen("/proc/self/clear_refs", "w");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fputs("5", file) >= 0;
  return std::fclose(file) == 0 && written;
}

// The extra peak of `call`: heap bytes, resident bytes, and whether the resident
// peak was reset before it.
std::vector<double> PeakOf(const std::function<void()>& call) {
  const bool reset = ResetResidentPeak();
  const int64_t residentBefore = StatusBytes(reset ? "VmRSS" : "VmHWM");
  const kora_test::HeapPeak heap;
  call();
  const size_t heapBytes = heap.ExtraPeak();
  const int64_t resident = StatusBytes("VmHWM") - residentBefore;
  return {static_cast<double>(heapBytes), static_cast<double>(resident), reset ? 1.0 : 0.0};
}

// The arguments of both tasks: road, MiB, container file; the container read as the
// road takes it, or why it could not be.
struct Task {
  Road road = Road::kFile;
  std::optional<Container> container;
  std::string error;
};

Task ParseArguments(const std::vector<std::string>& arguments) {
  Task task;
  if (arguments.size() != 3 || !RoadNamed(arguments[0], task.road)) {
    task.error = "usage: <road> <MiB> <file>";
    return task;
  }
  task.container = ReadContainer(arguments[2], std::stoul(arguments[1]), task.road != Road::kFile);
  if (!task.container) {
    task.error = "cannot read " + arguments[2];
  }
  return task;
}

// In the child: one Decrypt_util call on a road. Arguments: road, MiB, container file.
Answer DecryptPeak(const std::vector<std::string>& arguments) {
  const Task task = ParseArguments(arguments);
  if (!task.container) {
    return {{}, task.error};
  }
  const std::unique_ptr<DecryptSide> side = LibrarySide(task.road, *task.container);
  bool called = false;
  const std::vector<double> peak = PeakOf([&]() { called = side->Call(); });
  if (!called || !side->Check()) {
    return {{}, called ? "the plaintext was wrong (checked whole)" : "the call failed"};
  }
  side->Release();
  return {peak, ""};
}

// In the child: one session Open of the encrypted model on a road, then Close.
// Arguments: road, MiB, container file.
Answer OpenPeak(const std::vector<std::string>& arguments) {
  const Task task = ParseArguments(arguments);
  if (!task.container) {
    return {{}, task.error};
  }
  const Container& container = *task.container;
  kora::KoraOptionsV2 options = EncryptedInput(task.road, container);
  options.modelType = kora::ModelType::TENSORFLOWLITE;
  options.computeUnit = kora::ComputeUnit::CPU;
  options.execType = kora::ExecType::FLOAT32;
  auto* session = static_cast<kora::KoraSessionV2*>(CreateKoraSession());
  int opened = -1;
  const std::vector<double> peak = PeakOf([&]() { opened = session->Open(options); });
  const size_t checked = ModelCheckedByBackend();
  const bool closed = opened == 0 && session->Close() == 0;
  DestroyKoraSession(session);
  if (opened != 0 || !closed) {
    return {{}, opened != 0 ? "Open failed" : "Close failed"};
  }
  if (checked != container.plaintextSize) {
    return {{}, "the backend did not receive the whole plaintext"};
  }
  return {peak, ""};
}

void Measure(benchmark::State& state, const char* task, Road road, size_t mib, Loader loader) {
  const Container& container = ContainerOf(mib);  // the file the child reads
  for (auto _ : state) {
    const Answer answer =
        RunInFreshProcess(task, {NameOf(road), std::to_string(mib), container.file}, loader);
    if (!answer.error.empty() || answer.values.size() != 3) {
      state.SkipWithError(answer.error.empty() ? "no measurement" : answer.error.c_str());
      return;
    }
    ReportPeak(state, static_cast<int64_t>(answer.values[0]),
               static_cast<int64_t>(answer.values[1]), answer.values[2] != 0);
  }
}

}  // namespace

void RegisterPeakMemoryChildTasks() {
  RegisterChildTask(kDecryptTask, DecryptPeak);
  RegisterChildTask(kOpenTask, OpenPeak);
}

void RegisterPeakMemoryBenchmarks() {
  struct RoadRow {
    Road road;
    const char* label;
    double target;
  };
  const RoadRow roads[] = {{Road::kCallerBuffer, "caller's buffer", 1.0},
                           {Road::kByteList, "byte list", 2.0},
                           {Road::kFile, "file", 2.0}};
  for (const size_t mib : {1, 16, 128}) {
    const std::string size = std::to_string(mib) + "MiB/";
    for (const RoadRow& row : roads) {
      const Road road = row.road;
      RegisterPeak({"Peak/Decrypt/" + size + NameOf(road),
                    std::string("Decrypt_util, ") + row.label, mib << 20, row.target},
                   [road, mib](benchmark::State& s) {
                     Measure(s, kDecryptTask, road, mib, Loader::kDevice);
                   });
    }
    for (const RoadRow& row : roads) {
      const Road road = row.road;
      RegisterPeak({"Peak/Open/" + size + NameOf(road),
                    std::string("Session Open, encrypted, ") + row.label, mib << 20, row.target},
                   [road, mib](benchmark::State& s) {
                     Measure(s, kOpenTask, road, mib, Loader::kModelChecker);
                   });
    }
  }
}

}  // namespace kora_bench

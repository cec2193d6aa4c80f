// kora::Decrypt_util on its three roads (the caller's buffer, the byte list, the
// file), against one raw EVP AES-256-CBC decryption of the same ciphertext into a
// buffer allocated beforehand or into a new plaintext buffer, and against raw EVP
// plus the buffers and copies that each road has to make: a new plaintext buffer one
// byte longer than the container with zeros behind the plaintext; on the byte-list
// road also the list copied once into a buffer one byte longer, and the plaintext
// copied into the output list; on the file road the file read whole into such a
// buffer instead of the list copy.
//
// Warm: both sides in alternation in this process, where after the first call the
// allocator hands the same pages back. First call: each side once in a fresh
// process, where every page the call writes is new.

#include <chrono>
#include <optional>
#include <string>

#include "benchmarks.h"
#include "decrypt_sides.h"
#include "fresh_process.h"
#include "ratio_table.h"

namespace kora_bench {
namespace {

constexpr char kOnceTask[] = "decrypt-once";

void Warm(benchmark::State& state, size_t mib, Road road, Baseline baseline) {
  const Container& container = ContainerOf(mib);
  const std::unique_ptr<DecryptSide> library = LibrarySide(road, container);
  const std::unique_ptr<DecryptSide> base = BaselineSide(baseline, container);
  Alternate(state, 1, AsSide(*library), AsSide(*base));
}

// In the child: one call of a side, timed with its release; its result checked
// whole. Arguments: "library" and a road, or "baseline" and a baseline; the size in
// MiB; the container file.
Answer DecryptOnce(const std::vector<std::string>& arguments) {
  Road road = Road::kFile;
  Baseline baseline = Baseline::kFileRead;
  const bool isLibrary = arguments.size() == 4 && arguments[0] == "library" &&
                         RoadNamed(arguments[1], road);
  const bool isBaseline = arguments.size() == 4 && arguments[0] == "baseline" &&
                          BaselineNamed(arguments[1], baseline);
  if (!isLibrary && !isBaseline) {
    return {{}, "usage: library <road> | baseline <baseline>, then <MiB> <file>"};
  }
  const bool fromFile = isLibrary ? road == Road::kFile : baseline == Baseline::kFileRead;
  const std::optional<Container> container =
      ReadContainer(arguments[3], std::stoul(arguments[2]), !fromFile);
  if (!container) {
    return {{}, "cannot read " + arguments[3]};
  }
  const std::unique_ptr<DecryptSide> side =
      isLibrary ? LibrarySide(road, *container) : BaselineSide(baseline, *container);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const bool called = side->Call();
  const Clock::time_point end = Clock::now();
  const bool right = called && side->Check();
  const Clock::time_point releasing = Clock::now();
  side->Release();
  const Clock::duration taken = (end - start) + (Clock::now() - releasing);
  if (!right) {
    return {{}, called ? "the result was wrong (checked whole)" : "the call failed"};
  }
  return {{std::chrono::duration<double>(taken).count()}, ""};
}

// Pairs of fresh processes per repetition: enough for a stable ratio. The smallest
// model's call is short beside what varies from one process to the next, and its
// processes are quick: many of them; fewer for the larger models, whose processes
// take a tenth of a second and more.
int FreshPairs(size_t mib) {
  if (Mode().onePass) {
    return 1;
  }
  return mib >= 16 ? 16 : 128;
}

void FirstCall(benchmark::State& state, size_t mib, Road road, Baseline baseline) {
  const Container& container = ContainerOf(mib);  // the file the children read
  const std::vector<std::string> library{"library", NameOf(road), std::to_string(mib),
                                         container.file};
  const std::vector<std::string> base{"baseline", NameOf(baseline), std::to_string(mib),
                                      container.file};
  static int order = 0;  // which side goes first, changing with every pair
  const int pairs = FreshPairs(mib);
  for (auto _ : state) {
    double librarySeconds = 0;
    double baselineSeconds = 0;
    for (int i = 0; i < pairs; ++i) {
      const bool libraryFirst = order++ % 2 == 0;
      const Answer first = RunInFreshProcess(kOnceTask, libraryFirst ? library : base);
      const Answer second = RunInFreshProcess(kOnceTask, libraryFirst ? base : library);
      const Answer& ofLibrary = libraryFirst ? first : second;
      const Answer& ofBaseline = libraryFirst ? second : first;
      if (!ofLibrary.error.empty() || ofLibrary.values.size() != 1) {
        state.SkipWithError(("library: " + ofLibrary.error).c_str());
        return;
      }
      if (!ofBaseline.error.empty() || ofBaseline.values.size() != 1) {
        state.SkipWithError(("baseline: " + ofBaseline.error).c_str());
        return;
      }
      librarySeconds += ofLibrary.values[0];
      baselineSeconds += ofBaseline.values[0];
    }
    ReportPair(state, librarySeconds / pairs, baselineSeconds / pairs, pairs);
  }
}

}  // namespace

void RegisterDecryptChildTasks() { RegisterChildTask(kOnceTask, DecryptOnce); }

void RegisterDecryptBenchmarks() {
  for (const size_t mib : {1, 16, 128}) {
    const std::string prefix = "Decrypt/" + std::to_string(mib) + "MiB/";
    const std::string size = std::to_string(mib) + " MiB";
    // The larger models' calls take milliseconds to a tenth of a second and more,
    // and their fresh pages make single calls vary: a fixed number of alternations,
    // where the minimum time would allow only a few.
    const int64_t iterations = mib >= 16 ? kLongCallAlternations : 0;
    const auto add = [&](const std::string& name, const std::string& label, Road road,
                         const std::string& baselineLabel, Baseline baseline, double target) {
      RegisterPair({prefix + name, label + ", " + size, baselineLabel, target, iterations},
                   benchmark::kMillisecond,
                   [mib, road, baseline](benchmark::State& s) { Warm(s, mib, road, baseline); });
    };
    const std::string raw = "raw EVP into a buffer allocated beforehand";
    const std::string fresh = "raw EVP into a new plaintext buffer";
    const std::string listCopies = "raw EVP + list copy + new plaintext buffer + copy into the list";
    const std::string fileRead =
        "raw EVP + whole-file read + new plaintext buffer + copy into the list";
    add("caller_buffer_vs_raw_evp", "Decrypt_util, caller's buffer", Road::kCallerBuffer, raw,
        Baseline::kRawEvp, 0);
    add("caller_buffer_vs_new_buffer", "Decrypt_util, caller's buffer", Road::kCallerBuffer, fresh,
        Baseline::kNewBuffer, 1.05);
    add("byte_list_vs_raw_evp", "Decrypt_util, byte list", Road::kByteList, raw, Baseline::kRawEvp,
        0);
    add("byte_list_vs_copies", "Decrypt_util, byte list", Road::kByteList, listCopies,
        Baseline::kListCopies, 1.1);
    add("file_vs_raw_evp", "Decrypt_util, file", Road::kFile, raw, Baseline::kRawEvp, 0);
    add("file_vs_read_and_copies", "Decrypt_util, file", Road::kFile, fileRead,
        Baseline::kFileRead, 1.1);

    const auto once = [&](const std::string& name, const std::string& label, Road road,
                          const std::string& baselineLabel, Baseline baseline, double target) {
      const std::string inFresh = ", first call in a fresh process";
      RegisterPair({prefix + "first_call/" + name, label + ", " + size + inFresh,
                    baselineLabel + inFresh, target, /*iterations=*/1},
                   benchmark::kMillisecond, [mib, road, baseline](benchmark::State& s) {
                     FirstCall(s, mib, road, baseline);
                   });
    };
    once("caller_buffer_vs_new_buffer", "Decrypt_util, caller's buffer", Road::kCallerBuffer, fresh,
         Baseline::kNewBuffer, 1.05);
    once("byte_list_vs_copies", "Decrypt_util, byte list", Road::kByteList, listCopies,
         Baseline::kListCopies, 1.1);
    once("file_vs_read_and_copies", "Decrypt_util, file", Road::kFile, fileRead,
         Baseline::kFileRead, 1.1);
  }
}

}  // namespace kora_bench

// The training session's passes, which copy the caller's floats into the lists the
// training backend takes, against a plain copy of the same floats into vectors, and
// against the plain copy plus one direct call of the same training instance. The
// stand-in instance keeps what a pass hands it in its record: the lists it receives
// by value it moves there; from its inference form, which takes the data by
// reference, it keeps a copy of its own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench_device.h"
#include "benchmarks.h"
#include "kora/kora_train_session.h"
#include "ratio_table.h"
#include "train_control.h"

namespace kora_bench {
namespace {

// A training session set up on the stand-in training library.
class TrainingSession {
 public:
  TrainingSession() : session_(CreateKoraTrainSession()) {
    kora::TrainSetupOptions setup;
    setup.modelFile = "/data/train/model.bin";
    ready_ = session_->KORAsetup(setup) == 0;
  }
  ~TrainingSession() {
    session_->KORAtrainClose();
    DestroyKoraTrainSession(session_);
  }
  TrainingSession(const TrainingSession&) = delete;
  TrainingSession& operator=(const TrainingSession&) = delete;

  bool ready() const { return ready_; }
  kora::KoraTrainSession* operator->() const { return session_; }
  // The stand-in training instance behind the session's adapter.
  static kora::AdapterTrainInterface* Instance() {
    return const_cast<kora::AdapterTrainInterface*>(
        kora_test::standin::TrainRecordOf().lastCreated);
  }

 private:
  kora::KoraTrainSession* session_;
  bool ready_ = false;
};

// One tensor of `floats` 32-bit floats, shaped as rows of 256.
struct Tensors {
  explicit Tensors(size_t floats) : values(floats, 0.5f) {
    buffers.push_back({values.data(),
                       {static_cast<int32_t>(floats / 256), 256},
                       kora::kDataTypeFloat32,
                       kora::kDataFormatPlanar});
  }
  std::vector<float> values;
  std::vector<kora::DataBuffer> buffers;
};

// The plain copy: each buffer's floats into a vector of its own.
std::vector<std::vector<float>> PlainCopy(const std::vector<kora::DataBuffer>& buffers) {
  std::vector<std::vector<float>> lists;
  lists.reserve(buffers.size());
  for (const kora::DataBuffer& buffer : buffers) {
    const auto* first = static_cast<const float*>(buffer.data);
    lists.emplace_back(first, first + buffer.shape[0] * buffer.shape[1]);
  }
  return lists;
}

std::vector<std::vector<int32_t>> Shapes(const std::vector<kora::DataBuffer>& buffers) {
  std::vector<std::vector<int32_t>> shapes;
  for (const kora::DataBuffer& buffer : buffers) {
    shapes.push_back(buffer.shape);
  }
  return shapes;
}

// Whether the stand-in instance received the floats. It then lets go of them, as
// the plain copy's vectors go at the end of their call: on each side a call
// allocates and frees the same lists.
bool Received(size_t floats) {
  kora_test::standin::TrainPass& pass = kora_test::standin::TrainRecordOf().lastPass;
  const bool received =
      pass.withShapes && pass.inputData.size() == 1 && pass.inputData[0].size() == floats;
  pass = {};
  return received;
}

enum class Pass { kTrain, kInference };
enum class Baseline { kPlainCopy, kPlainCopyAndCall };

void Training(benchmark::State& state, size_t mib, Pass pass, Baseline baseline) {
  TrainingSession session;
  kora::AdapterTrainInterface* instance = TrainingSession::Instance();
  if (!session.ready() || instance == nullptr) {
    state.SkipWithError("the training session did not set up");
    return;
  }
  const size_t floats = (mib << 20) / sizeof(float);
  const Tensors inputs(floats);
  const Tensors labels(floats);

  const Call library = [&]() {
    const int result = pass == Pass::kTrain ? session->KORAtrain(inputs.buffers, labels.buffers)
                                            : session->KORAinference(inputs.buffers);
    ForgetStandinCalls();
    return result == 0 && Received(floats);
  };
  const Call plain = [&]() {
    bool ok = false;
    if (pass == Pass::kTrain) {
      std::vector<std::vector<float>> inputData = PlainCopy(inputs.buffers);
      std::vector<std::vector<float>> labelData = PlainCopy(labels.buffers);
      benchmark::DoNotOptimize(inputData.data());
      benchmark::DoNotOptimize(labelData.data());
      ok = inputData[0].size() == floats && labelData[0].size() == floats;
      if (baseline == Baseline::kPlainCopyAndCall) {
        ok = ok &&
             instance->KORAtrain(std::move(inputData), std::move(labelData), Shapes(inputs.buffers),
                                 Shapes(labels.buffers)) == 0 &&
             Received(floats);
      }
    } else {
      const std::vector<std::vector<float>> inputData = PlainCopy(inputs.buffers);
      benchmark::DoNotOptimize(inputData.data());
      ok = inputData[0].size() == floats;
      if (baseline == Baseline::kPlainCopyAndCall) {
        ok = ok && instance->KORAinference(inputData, Shapes(inputs.buffers)) == 0 &&
             Received(floats);
      }
    }
    ForgetStandinCalls();
    return ok;
  };
  Alternate(state, mib < 16 ? 16 : 1, library, plain);
}

}  // namespace

void RegisterTrainingBenchmarks() {
  for (const size_t mib : {1, 64}) {
    const std::string prefix = "Training/" + std::to_string(mib) + "MiB/";
    const std::string size = std::to_string(mib) + " MiB";
    const auto add = [&](const std::string& name, const std::string& label, Pass pass,
                         const std::string& baselineLabel, Baseline baseline, double target) {
      RegisterPair(
          {prefix + name, label, baselineLabel, target}, benchmark::kMillisecond,
          [mib, pass, baseline](benchmark::State& s) { Training(s, mib, pass, baseline); });
    };
    add("train_vs_plain_copy", "KORAtrain, inputs and labels of " + size + " each", Pass::kTrain,
        "plain copy of the same floats", Baseline::kPlainCopy, 1.2);
    add("train_vs_plain_copy+call", "KORAtrain, inputs and labels of " + size + " each",
        Pass::kTrain, "plain copy + direct call of the same training instance",
        Baseline::kPlainCopyAndCall, 0);
    add("inference_vs_plain_copy", "KORAinference, inputs of " + size, Pass::kInference,
        "plain copy of the same floats", Baseline::kPlainCopy, 0);
    add("inference_vs_plain_copy+call", "KORAinference, inputs of " + size, Pass::kInference,
        "plain copy + direct call of the same training instance", Baseline::kPlainCopyAndCall, 1.2);
  }
}

}  // namespace kora_bench

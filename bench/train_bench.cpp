// The training session's passes, which copy the caller's floats into the lists the
// training backend takes, against a plain copy of the same floats into vectors, and
// against the plain copy plus one direct call of the same training instance: the
// work a pass cannot avoid, so that row carries the target. The stand-in instance
// keeps what a pass hands it in its record: the lists it receives by value it moves
// there; from its inference form, which takes the data by reference, it keeps a copy
// of its own.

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

// One tensor of `floats` 32-bit floats, shaped as rows of 256, each float its own
// value, so that a float out of place shows.
struct Tensors {
  Tensors(size_t floats, float offset) : values(floats) {
    for (size_t i = 0; i < floats; ++i) {
      values[i] = offset + static_cast<float>(i % 65521);
    }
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

// Whether `lists` hold the tensors' floats, every one of them.
bool Hold(const std::vector<std::vector<float>>& lists, const Tensors& tensors) {
  return lists.size() == 1 && lists[0] == tensors.values;
}

// Whether the stand-in instance received the tensors whole, with their shapes.
bool Received(const Tensors& inputs, const Tensors* labels) {
  const kora_test::standin::TrainPass& pass = kora_test::standin::TrainRecordOf().lastPass;
  return pass.withShapes && Hold(pass.inputData, inputs) &&
         pass.inputShapes == Shapes(inputs.buffers) &&
         (labels == nullptr ? pass.labelData.empty()
                            : Hold(pass.labelData, *labels) &&
                                  pass.labelShapes == Shapes(labels->buffers));
}

// The stand-in instance lets go of what it received, as the plain copy's vectors go
// after their call: on each side a call allocates and frees the same lists.
void ForgetPass() { kora_test::standin::TrainRecordOf().lastPass = {}; }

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
  const Tensors inputs(floats, 0.5f);
  const Tensors labels(floats, -0.25f);
  const Tensors* expectedLabels = pass == Pass::kTrain ? &labels : nullptr;

  const Side library{
      [&](int) {
        const int result = pass == Pass::kTrain ? session->KORAtrain(inputs.buffers, labels.buffers)
                                                : session->KORAinference(inputs.buffers);
        ForgetStandinCalls();
        return result == 0;
      },
      [&](int) { return Received(inputs, expectedLabels); }, [](int) { ForgetPass(); }};

  // The plain copy's lists, kept until their check.
  std::vector<std::vector<float>> inputData;
  std::vector<std::vector<float>> labelData;
  const Side plain{
      [&](int) {
        inputData = PlainCopy(inputs.buffers);
        if (pass == Pass::kTrain) {
          labelData = PlainCopy(labels.buffers);
        }
        int result = 0;
        if (baseline == Baseline::kPlainCopyAndCall) {
          result = pass == Pass::kTrain
                       ? instance->KORAtrain(std::move(inputData), std::move(labelData),
                                             Shapes(inputs.buffers), Shapes(labels.buffers))
                       : instance->KORAinference(inputData, Shapes(inputs.buffers));
        }
        ForgetStandinCalls();
        return result == 0;
      },
      [&](int) {
        if (baseline == Baseline::kPlainCopyAndCall) {
          return Received(inputs, expectedLabels);
        }
        return Hold(inputData, inputs) && (pass == Pass::kInference || Hold(labelData, labels));
      },
      [&](int) {
        ForgetPass();
        inputData = {};
        labelData = {};
      }};
  Alternate(state, 1, library, plain);
}

}  // namespace

void RegisterTrainingBenchmarks() {
  for (const size_t mib : {1, 64}) {
    const std::string prefix = "Training/" + std::to_string(mib) + "MiB/";
    const std::string size = std::to_string(mib) + " MiB";
    // The larger passes take a tenth of a second: a fixed number of alternations.
    const int64_t iterations = mib >= 64 ? kLongCallAlternations : 0;
    const auto add = [&](const std::string& name, const std::string& label, Pass pass,
                         const std::string& baselineLabel, Baseline baseline, double target) {
      RegisterPair(
          {prefix + name, label, baselineLabel, target, iterations}, benchmark::kMillisecond,
          [mib, pass, baseline](benchmark::State& s) { Training(s, mib, pass, baseline); });
    };
    add("train_vs_plain_copy", "KORAtrain, inputs and labels of " + size + " each", Pass::kTrain,
        "plain copy of the same floats", Baseline::kPlainCopy, 0);
    add("train_vs_plain_copy+call", "KORAtrain, inputs and labels of " + size + " each",
        Pass::kTrain, "plain copy + direct call of the same training instance",
        Baseline::kPlainCopyAndCall, 1.2);
    add("inference_vs_plain_copy", "KORAinference, inputs of " + size, Pass::kInference,
        "plain copy of the same floats", Baseline::kPlainCopy, 0);
    add("inference_vs_plain_copy+call", "KORAinference, inputs of " + size, Pass::kInference,
        "plain copy + direct call of the same training instance", Baseline::kPlainCopyAndCall, 1.2);
  }
}

}  // namespace kora_bench

// Execute through the SDK wrapper session, the inference session and the backend
// adapter into the stand-in TensorFlow Lite backend, against the conversion written
// by hand and one direct call of the very backend instance the session drives.
//
// Each call of a batch writes its outputs into a list of its own; after the batch
// every list is checked whole (a data pointer, a shape, a type and a format per
// tensor, each the input's that the unscripted stand-in echoes) and then cleared.

#include <cstdint>
#include <string>
#include <vector>

#include "bench_device.h"
#include "benchmarks.h"
#include "common/clock.h"
#include "kora/kora_log.h"
#include "kora_sdk/kora_wrapper_session.h"
#include "ratio_table.h"
#include "standin_control.h"

namespace kora_bench {
namespace {

constexpr int kBatch = 256;

// A wrapper session opened from objects on this library's road (no HAL library on
// the device): a TensorFlow Lite model on the CPU.
class OpenedSdkSession {
 public:
  OpenedSdkSession() {
    kora_sdk::KoraModel model;
    kora_sdk::ExecutionOptions options;
    kora_sdk::CreateKoraSession(&session_);
    opened_ = kora_sdk::KoraModel::Create(kora_sdk::ModelFWType::TENSORFLOWLITE, {"input"},
                                          {"output"}, ModelPath(), "", model) == 0 &&
              kora_sdk::ExecutionOptions::Create(kora_sdk::ComputingUnit::CPU,
                                                 kora_sdk::ExecutionDataType::FLOAT32, model,
                                                 options) == 0 &&
              session_->Open(model, options) == 0;
  }
  ~OpenedSdkSession() {
    if (opened_) {
      session_->Close();
    }
    kora_sdk::DestroyKoraSession(session_);
  }
  OpenedSdkSession(const OpenedSdkSession&) = delete;
  OpenedSdkSession& operator=(const OpenedSdkSession&) = delete;

  bool opened() const { return opened_; }
  kora_sdk::KoraSessionInterface* session() const { return session_; }
  // The stand-in backend instance that the session's adapter created and drives.
  static kora::AdapterInterface* Backend() {
    return const_cast<kora::AdapterInterface*>(
        kora_test::standin::Record(kTfLiteWrapper).lastCreated);
  }

 private:
  kora_sdk::KoraSessionInterface* session_ = nullptr;
  bool opened_ = false;
};

// Input tensors of an image model, each with its own data pointer, and in turn
// channels last and planar; the backend reads none of their data.
std::vector<kora_sdk::KoraData> Inputs(int count, const float* data) {
  std::vector<kora_sdk::KoraData> inputs(static_cast<size_t>(count));
  for (size_t i = 0; i < inputs.size(); ++i) {
    const bool nhwc = i % 2 == 0;
    inputs[i].SetData(data + i, nhwc ? std::vector<int>{1, 224, 224, 3} : std::vector<int>{1, 3, 224, 224},
                      kora_sdk::DataType::FLOAT32,
                      nhwc ? kora_sdk::DataFormat::NHWC : kora_sdk::DataFormat::PLANAR);
  }
  return inputs;
}

// The public enumerations are the session interface's values plus one.
int32_t Internal(int32_t publicValue) { return publicValue - 1; }

// What the conversion must do at the least, written by hand: the data pointer
// borrowed, the shape copied, type and format one less.
std::vector<kora::DataBuffer> Converted(const std::vector<kora_sdk::KoraData>& inputs) {
  std::vector<kora::DataBuffer> converted;
  converted.reserve(inputs.size());
  for (const kora_sdk::KoraData& input : inputs) {
    kora::DataBuffer buffer;
    buffer.data = const_cast<void*>(input.buffer);
    buffer.shape = input.shapes;
    buffer.type = Internal(static_cast<int32_t>(input.type));
    buffer.format = Internal(static_cast<int32_t>(input.format));
    converted.push_back(std::move(buffer));
  }
  return converted;
}

// Whether the outputs are the inputs, tensor by tensor, in the SDK's records.
bool EchoesInputs(const std::vector<kora_sdk::KoraData>& outputs,
                  const std::vector<kora_sdk::KoraData>& inputs) {
  if (outputs.size() != inputs.size()) {
    return false;
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (outputs[i].buffer != inputs[i].buffer || outputs[i].shapes != inputs[i].shapes ||
        outputs[i].type != inputs[i].type || outputs[i].format != inputs[i].format) {
      return false;
    }
  }
  return true;
}

// The same in the session interface's records.
bool EchoesInputs(const std::vector<kora::DataBuffer>& outputs,
                  const std::vector<kora_sdk::KoraData>& inputs) {
  if (outputs.size() != inputs.size()) {
    return false;
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (outputs[i].data != inputs[i].buffer || outputs[i].shape != inputs[i].shapes ||
        outputs[i].type != Internal(static_cast<int32_t>(inputs[i].type)) ||
        outputs[i].format != Internal(static_cast<int32_t>(inputs[i].format))) {
      return false;
    }
  }
  return true;
}

enum class Baseline { kInputsAndCall, kBothConversionsAndCall, kWithTimingLine };

// One list of outputs per call of a batch, with room for every tensor.
template <typename Record>
std::vector<std::vector<Record>> Slots(size_t tensors) {
  std::vector<std::vector<Record>> slots(kBatch);
  for (std::vector<Record>& slot : slots) {
    slot.reserve(tensors);
  }
  return slots;
}

void Execute(benchmark::State& state, int tensors, Baseline baseline) {
  OpenedSdkSession sdk;
  kora::AdapterInterface* backend = OpenedSdkSession::Backend();
  if (!sdk.opened() || backend == nullptr) {
    state.SkipWithError("the wrapper session did not open");
    return;
  }
  const std::vector<float> data(1 * 224 * 224 * 3 + static_cast<size_t>(tensors));
  const std::vector<kora_sdk::KoraData> inputs = Inputs(tensors, data.data());
  std::vector<std::vector<kora_sdk::KoraData>> ofLibrary = Slots<kora_sdk::KoraData>(inputs.size());
  std::vector<std::vector<kora_sdk::KoraData>> ofHand = Slots<kora_sdk::KoraData>(inputs.size());
  // The backend's own list, which the first baseline leaves unconverted.
  std::vector<std::vector<kora::DataBuffer>> ofBackend(kBatch);

  const Side library{
      [&](int i) {
        const int result = sdk.session()->Execute(inputs, &ofLibrary[i]);
        ForgetStandinCalls();
        return result == 0;
      },
      [&](int i) { return EchoesInputs(ofLibrary[i], inputs); },
      [&](int i) { ofLibrary[i].clear(); }};

  const std::string sessionName = "bench.tflite";
  const Side byHand{
      [&](int i) {
        const std::vector<kora::DataBuffer> converted = Converted(inputs);
        std::vector<kora::DataBuffer> fromBackend;
        // The session's timing of a run: two monotonic readings, one formatted line.
        const bool timed = baseline == Baseline::kWithTimingLine;
        const int64_t start = timed ? kora::clock::MonotonicNanos() : 0;
        const int result = backend->Execute(converted, &fromBackend);
        if (timed) {
          kora::LogInfo("%s:Session Execute time taken : %0.3f ms", sessionName.c_str(),
                        kora::clock::MonotonicElapsedMs(start, kora::clock::MonotonicNanos()));
        }
        if (baseline == Baseline::kInputsAndCall) {
          ofBackend[i] = std::move(fromBackend);
        } else {
          for (const kora::DataBuffer& output : fromBackend) {
            kora_sdk::KoraData record;
            record.buffer = output.data;
            record.shapes = output.shape;
            record.type = static_cast<kora_sdk::DataType>(output.type + 1);
            record.format = static_cast<kora_sdk::DataFormat>(output.format + 1);
            ofHand[i].push_back(std::move(record));
          }
        }
        ForgetStandinCalls();
        return result == 0;
      },
      [&](int i) {
        return baseline == Baseline::kInputsAndCall ? EchoesInputs(ofBackend[i], inputs)
                                                    : EchoesInputs(ofHand[i], inputs);
      },
      [&](int i) {
        ofHand[i].clear();
        ofBackend[i] = std::vector<kora::DataBuffer>();
      }};
  Alternate(state, kBatch, library, byHand);
}

}  // namespace

void RegisterExecuteBenchmarks() {
  for (const int tensors : {1, 4, 16}) {
    const std::string prefix = "Execute/" + std::to_string(tensors) + "/";
    const std::string label = "Execute, " + std::to_string(tensors) +
                              (tensors == 1 ? " tensor" : " tensors") +
                              " (SDK, session, adapter, stand-in)";
    RegisterPair({prefix + "vs_inputs+call", label, "input list by hand + direct backend call", 0},
                 benchmark::kMicrosecond,
                 [tensors](benchmark::State& s) { Execute(s, tensors, Baseline::kInputsAndCall); });
    RegisterPair({prefix + "vs_both+call", label,
                  "input list and output records by hand + direct backend call", 0},
                 benchmark::kMicrosecond, [tensors](benchmark::State& s) {
                   Execute(s, tensors, Baseline::kBothConversionsAndCall);
                 });
    RegisterPair({prefix + "vs_both+call+timing_line", label,
                  "the same + the session's two clock readings and timing log line", 1.2},
                 benchmark::kMicrosecond, [tensors](benchmark::State& s) {
                   Execute(s, tensors, Baseline::kWithTimingLine);
                 });
  }
}

}  // namespace kora_bench

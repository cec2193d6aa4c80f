// The three passes of the training session that carry tensors: each checks that the
// session has an adapter and that the first input holds 32-bit floats, turns the
// caller's buffers into data lists and shape lists, and hands them to the adapter's
// form with shape lists.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/log.h"
#include "kora/kora_types.h"
#include "train/kora_train_session_impl.h"

namespace kora {
namespace {

// The error lines of one pass.
struct PassLines {
  const char* operation;    // names the pass in the lines of its own
  const char* typeFailure;  // the first input is missing or not 32-bit float
  const char* failure;      // every failure after the adapter test
};

constexpr PassLines kTune{"KORAtune", "Failed to tune, datatype not supported", "Failed to tune\n"};
constexpr PassLines kTrain{"KORAtrain", "Failed to train, Datatype NotSupported\n",
                           "Failed to train\n"};
constexpr PassLines kInference{"KORAinference", "Failed to inference, datatype not supported\n",
                               "Failed to inference\n"};

// One list of buffers as the adapter takes it: entry i of both lists from buffer i.
struct TensorLists {
  std::vector<std::vector<float>> data;
  std::vector<std::vector<int32_t>> shapes;
};

// The product of the dimensions in 32-bit two's-complement wrap-around: an empty
// shape counts one element, a zero or an odd number of negative dimensions none.
// Multiplied unsigned, so the wrap-around is defined; the result is read back as
// signed (GCC and Clang convert modulo 2^32).
int32_t ElementCount(const std::vector<int32_t>& shape) {
  uint32_t count = 1;
  for (const int32_t dimension : shape) {
    count *= static_cast<uint32_t>(dimension);
  }
  return static_cast<int32_t>(count);
}

// Copies each buffer's shape and, when it counts one element or more, that many
// floats from its data. A buffer with elements but no data is refused (logged,
// false) rather than read through a null pointer.
bool Convert(const std::vector<DataBuffer>& buffers, const PassLines& lines, const char* role,
             TensorLists& lists) {
  lists.data.reserve(buffers.size());
  lists.shapes.reserve(buffers.size());
  for (size_t index = 0; index < buffers.size(); ++index) {
    const DataBuffer& buffer = buffers[index];
    lists.shapes.push_back(buffer.shape);
    const int32_t count = ElementCount(buffer.shape);
    std::vector<float>& values = lists.data.emplace_back();
    if (count < 1) {
      continue;  // no elements: data is not read
    }
    if (buffer.data == nullptr) {
      LogError("%s: %s buffer %zu has %d elements but no data\n", lines.operation, role, index,
               static_cast<int>(count));
      return false;
    }
    const float* first = static_cast<const float*>(buffer.data);
    values.assign(first, first + count);
  }
  return true;
}

// The tests before any conversion: the adapter first, then the first input's type.
bool ReadyForPass(const AdapterTrainInterface* adapter, const std::vector<DataBuffer>& inputs,
                  const PassLines& lines) {
  if (adapter == nullptr) {
    LogError("adapter class instance doesn't exist\n");
    return false;
  }
  if (inputs.empty() || inputs.front().type != kDataTypeFloat32) {
    LogError("%s", lines.typeFailure);
    LogError("%s", lines.failure);
    return false;
  }
  return true;
}

int Finish(int rc, const PassLines& lines) {
  if (rc != 0) {
    LogError("%s", lines.failure);
  }
  return rc;
}

}  // namespace

// The working lists are handed to the adapter by value and are the call's own, so
// they are moved into the call instead of copied once more.

int KoraTrainSessionImpl::KORAtune(const std::vector<DataBuffer>& inputs,
                                   const std::vector<DataBuffer>& labels, bool flag) {
  if (!ReadyForPass(adapterClassPtr, inputs, kTune)) {
    return 1;
  }
  TensorLists input;
  TensorLists label;
  if (!Convert(inputs, kTune, "input", input) || !Convert(labels, kTune, "label", label)) {
    return Finish(1, kTune);
  }
  return Finish(adapterClassPtr->KORAtune(std::move(input.data), std::move(label.data),
                                          std::move(input.shapes), std::move(label.shapes), flag),
                kTune);
}

int KoraTrainSessionImpl::KORAtrain(const std::vector<DataBuffer>& inputs,
                                    const std::vector<DataBuffer>& labels) {
  if (!ReadyForPass(adapterClassPtr, inputs, kTrain)) {
    return 1;
  }
  TensorLists input;
  TensorLists label;
  if (!Convert(inputs, kTrain, "input", input) || !Convert(labels, kTrain, "label", label)) {
    return Finish(1, kTrain);
  }
  return Finish(adapterClassPtr->KORAtrain(std::move(input.data), std::move(label.data),
                                           std::move(input.shapes), std::move(label.shapes)),
                kTrain);
}

// The data list goes to the adapter by reference, the shape list by value. Nothing
// comes back but the status.
int KoraTrainSessionImpl::KORAinference(const std::vector<DataBuffer>& inputs) {
  if (!ReadyForPass(adapterClassPtr, inputs, kInference)) {
    return 1;
  }
  TensorLists input;
  if (!Convert(inputs, kInference, "input", input)) {
    return Finish(1, kInference);
  }
  return Finish(adapterClassPtr->KORAinference(input.data, std::move(input.shapes)), kInference);
}

}  // namespace kora

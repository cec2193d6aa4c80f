#ifndef KORA_SDK_KORA_SDK_TYPES_H_
#define KORA_SDK_KORA_SDK_TYPES_H_

#include <cstdint>

// The SDK facade's public vocabulary. Each enumeration is the session interface's
// value plus one (the model framework maps by a table); the value after the last
// means unset, and 0 belongs to none of them.

namespace kora_sdk {

// Model framework. The JSON road maps CAFFE, TENSORFLOW and TENSORFLOWLITE to the
// internal model types 0, 3 and 4.
enum class ModelFWType : int32_t {
  CAFFE = 1,
  TENSORFLOW = 2,
  TENSORFLOWLITE = 3,
  MAX_ENUM = 4,
};

// Compute unit: kora::ComputeUnit plus one.
enum class ComputingUnit : int32_t {
  CPU = 1,
  GPU = 2,
  DSP = 3,
  NPU = 4,
  MAX_ENUM = 5,
};

// Execution data type: the internal execution data type plus one.
enum class ExecutionDataType : int32_t {
  FLOAT32 = 1,
  FLOAT16 = 2,
  QASYMM16 = 3,
  QASYMM8 = 4,
  MAX_ENUM = 5,
};

// Element type of a tensor: kora::DataBuffer::type plus one.
enum class DataType : int32_t {
  FLOAT32 = 1,
};

// Layout of a tensor: kora::DataBuffer::format plus one.
enum class DataFormat : int32_t {
  PLANAR = 1,
  NHWC = 2,
};

// Handles of the platform library that supplies session objects: the HAL library
// or this library opened by its vendor path. Owns nothing.
struct VeltrixSession {
  void* sphalHandle;
  void* vndkHandle;
};

}  // namespace kora_sdk

#endif  // KORA_SDK_KORA_SDK_TYPES_H_

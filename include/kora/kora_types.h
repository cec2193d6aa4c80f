#ifndef KORA_KORA_TYPES_H_
#define KORA_KORA_TYPES_H_

#include <cstdint>

namespace kora {

// Every enumeration that crosses the session, adapter or wrapper-library boundary
// is a 32-bit value; the value after the last valid one means "not given".

enum class ComputeUnit : int32_t {
  CPU = 0,
  GPU = 1,
  DSP = 2,
  NPU = 3,
  MAX_ENUM = 4,
};

// Framework or runtime of a model; together with the compute unit it chooses the
// backend adapter.
enum class ModelType : int32_t {
  CAFFE = 0,
  VADU = 1,  // .dlc models of the vadu runtime
  ORLO = 2,  // models of the orlo NPU runtime
  TENSORFLOW = 3,
  TENSORFLOWLITE = 4,
  ZEL = 5,              // models of the zel DSP runtime
  COMPUTE_CPU_GPU = 6,  // served only by the compute adapter, on the CPU and the GPU
  COMPUTE_DSP = 7,      // served only by the compute adapter, on the DSP
  MAX_ENUM = 8,
};

// Element type the backend computes in (KoraOptions::execType).
enum class ExecType : int32_t {
  FLOAT32 = 0,
  FLOAT16 = 1,
  QASYMM16 = 2,
  QASYMM8 = 3,
  MAX_ENUM = 4,
};

// Model flag of KoraOptionsV2; interpreted by the backend only.
enum class AddOptions : int32_t {
  HIGH_RESOLUTION = 0,
  MAXENUM = 1,
};

enum class MODE : int32_t {
  DEBUG = 0,
  RELEASE = 1,
  MAXENUM = 2,
};

// Performance setting of KoraOptionsV2.
enum class Dvfs : int32_t {
  SUSTAINED_PERFORMANCE = 0,
  HIGH_PERFORMANCE = 1,
  LOW_PERFORMANCE = 2,
  MAXENUM = 3,
};

// DataBuffer::type and DataBuffer::format values.
constexpr int32_t kDataTypeFloat32 = 0;
constexpr int32_t kDataFormatPlanar = 0;
constexpr int32_t kDataFormatNHWC = 1;

// A KoraOptions::cpuThreadCount of this value makes the orlo adapter's V2 Open load
// the orlo SDK wrapper library instead of the plain one.
constexpr int32_t kOrloSdkThreadCount = -99;

}  // namespace kora

#endif  // KORA_KORA_TYPES_H_

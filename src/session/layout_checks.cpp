// Compile-time checks of the layout contract with the backend wrapper libraries:
// enumerator values and widths, field order and widths of the records they read.

#include <cstddef>
#include <type_traits>

#include "kora/kora_dl_interface.h"
#include "kora/kora_options.h"
#include "kora/kora_types.h"

// The records derive from each other, which makes offsetof "conditionally
// supported"; GCC and Clang compute it exactly for single, non-virtual inheritance.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace kora {
namespace {

template <typename E>
constexpr bool Is32Bit() {
  return sizeof(E) == 4 && std::is_same_v<std::underlying_type_t<E>, int32_t>;
}

static_assert(Is32Bit<ComputeUnit>() && Is32Bit<ModelType>() && Is32Bit<ExecType>() &&
              Is32Bit<AddOptions>() && Is32Bit<MODE>() && Is32Bit<Dvfs>());

static_assert(static_cast<int>(ComputeUnit::CPU) == 0 && static_cast<int>(ComputeUnit::GPU) == 1 &&
              static_cast<int>(ComputeUnit::DSP) == 2 && static_cast<int>(ComputeUnit::NPU) == 3 &&
              static_cast<int>(ComputeUnit::MAX_ENUM) == 4);
static_assert(static_cast<int>(ModelType::CAFFE) == 0 && static_cast<int>(ModelType::VADU) == 1 &&
              static_cast<int>(ModelType::ORLO) == 2 &&
              static_cast<int>(ModelType::TENSORFLOW) == 3 &&
              static_cast<int>(ModelType::TENSORFLOWLITE) == 4 &&
              static_cast<int>(ModelType::ZEL) == 5 &&
              static_cast<int>(ModelType::COMPUTE_CPU_GPU) == 6 &&
              static_cast<int>(ModelType::COMPUTE_DSP) == 7 &&
              static_cast<int>(ModelType::MAX_ENUM) == 8);
static_assert(static_cast<int>(ExecType::FLOAT32) == 0 &&
              static_cast<int>(ExecType::FLOAT16) == 1 &&
              static_cast<int>(ExecType::QASYMM16) == 2 &&
              static_cast<int>(ExecType::QASYMM8) == 3 &&
              static_cast<int>(ExecType::MAX_ENUM) == 4);
static_assert(static_cast<int>(AddOptions::HIGH_RESOLUTION) == 0 &&
              static_cast<int>(AddOptions::MAXENUM) == 1);
static_assert(static_cast<int>(MODE::DEBUG) == 0 && static_cast<int>(MODE::RELEASE) == 1 &&
              static_cast<int>(MODE::MAXENUM) == 2);
static_assert(static_cast<int>(Dvfs::SUSTAINED_PERFORMANCE) == 0 &&
              static_cast<int>(Dvfs::HIGH_PERFORMANCE) == 1 &&
              static_cast<int>(Dvfs::LOW_PERFORMANCE) == 2 && static_cast<int>(Dvfs::MAXENUM) == 3);

// Field widths.
static_assert(sizeof(KoraOptions::cpuThreadCount) == 4 && sizeof(KoraOptions::allowReshape) == 1);
static_assert(sizeof(KoraOptionsV1::encrypted) == 1);
static_assert(sizeof(KoraOptionsV2::cacheSize) == 4 && sizeof(KoraOptionsV2::modelBufferSize) == 4);
static_assert(sizeof(DataBuffer::type) == 4 && sizeof(DataBuffer::format) == 4);

// Field order: each field lies after the one before it.
#define KORA_FOLLOWS(T, a, b) \
  static_assert(offsetof(T, a) < offsetof(T, b), #T ": " #a " before " #b)

static_assert(offsetof(KoraOptions, computeUnit) == 0);
KORA_FOLLOWS(KoraOptions, computeUnit, execType);
KORA_FOLLOWS(KoraOptions, execType, modelType);
KORA_FOLLOWS(KoraOptions, modelType, inputNames);
KORA_FOLLOWS(KoraOptions, inputNames, outputNames);
KORA_FOLLOWS(KoraOptions, outputNames, scale);
KORA_FOLLOWS(KoraOptions, scale, mean);
KORA_FOLLOWS(KoraOptions, mean, stddev);
KORA_FOLLOWS(KoraOptions, stddev, prototxt);
KORA_FOLLOWS(KoraOptions, prototxt, modelPath);
KORA_FOLLOWS(KoraOptions, modelPath, cpuThreadCount);
KORA_FOLLOWS(KoraOptions, cpuThreadCount, allowReshape);

// Each record begins with the complete record before it: its own fields start after
// the whole base, with no use of the base's tail padding.
static_assert(offsetof(KoraOptionsV1, modelBuffer) >= sizeof(KoraOptions));
KORA_FOLLOWS(KoraOptionsV1, modelBuffer, encrypted);
KORA_FOLLOWS(KoraOptionsV1, encrypted, gpuCacheBuffer);

static_assert(offsetof(KoraOptionsV2, modelFlag) >= sizeof(KoraOptionsV1));
KORA_FOLLOWS(KoraOptionsV2, modelFlag, modelName);
KORA_FOLLOWS(KoraOptionsV2, modelName, inputShape);
KORA_FOLLOWS(KoraOptionsV2, inputShape, mode);
KORA_FOLLOWS(KoraOptionsV2, mode, dvfs);
KORA_FOLLOWS(KoraOptionsV2, dvfs, cacheSize);
KORA_FOLLOWS(KoraOptionsV2, cacheSize, modelBufferPtr);
KORA_FOLLOWS(KoraOptionsV2, modelBufferPtr, modelBufferSize);

static_assert(offsetof(DataBuffer, data) == 0);
KORA_FOLLOWS(DataBuffer, data, shape);
KORA_FOLLOWS(DataBuffer, shape, type);
KORA_FOLLOWS(DataBuffer, type, format);

// The loader record: six pointer-sized fields in this order, nothing else.
static_assert(std::is_standard_layout_v<KoraDlInterface> && std::is_trivial_v<KoraDlInterface>);
static_assert(sizeof(KoraDlInterface) == 6 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, createInstanceFn) == 0 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, destroyInstanceFn) == 1 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, wrapperHandle) == 2 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, createTrainInstanceFn) == 3 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, destroyTrainInstanceFn) == 4 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, trainHandle) == 5 * sizeof(void*));

#undef KORA_FOLLOWS

}  // namespace
}  // namespace kora

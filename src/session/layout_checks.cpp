// Compile-time checks of the layout contract with the backend wrapper libraries:
// enumerator values and widths, field order and widths of the records they read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "common/layout_check.h"
#include "kora/kora_dl_interface.h"
#include "kora/kora_options.h"
#include "kora/kora_types.h"

// The records derive from each other, which makes offsetof "conditionally
// supported"; GCC and Clang compute it exactly for single, non-virtual inheritance.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace kora {
namespace {

using layout::AlignUp;
using layout::Is32Bit;

// The SDK's enumerations are checked with its records (src/sdk/layout_checks.cpp).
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

// Field order and packing: each field lies right after the one before it, and each
// record ends with its last field, so the records hold nothing but their fields.
static_assert(offsetof(KoraOptions, computeUnit) == 0);
KORA_NEXT(KoraOptions, computeUnit, execType);
KORA_NEXT(KoraOptions, execType, modelType);
KORA_NEXT(KoraOptions, modelType, inputNames);
KORA_NEXT(KoraOptions, inputNames, outputNames);
KORA_NEXT(KoraOptions, outputNames, scale);
KORA_NEXT(KoraOptions, scale, mean);
KORA_NEXT(KoraOptions, mean, stddev);
KORA_NEXT(KoraOptions, stddev, prototxt);
KORA_NEXT(KoraOptions, prototxt, modelPath);
KORA_NEXT(KoraOptions, modelPath, cpuThreadCount);
KORA_NEXT(KoraOptions, cpuThreadCount, allowReshape);
KORA_LAST(KoraOptions, allowReshape);

// Each record begins with the complete record before it: its own fields start after
// the whole base, with no use of the base's tail padding.
static_assert(offsetof(KoraOptionsV1, modelBuffer) ==
              AlignUp(sizeof(KoraOptions), alignof(decltype(KoraOptionsV1::modelBuffer))));
KORA_NEXT(KoraOptionsV1, modelBuffer, encrypted);
KORA_NEXT(KoraOptionsV1, encrypted, gpuCacheBuffer);
KORA_LAST(KoraOptionsV1, gpuCacheBuffer);

static_assert(offsetof(KoraOptionsV2, modelFlag) ==
              AlignUp(sizeof(KoraOptionsV1), alignof(decltype(KoraOptionsV2::modelFlag))));
KORA_NEXT(KoraOptionsV2, modelFlag, modelName);
KORA_NEXT(KoraOptionsV2, modelName, inputShape);
KORA_NEXT(KoraOptionsV2, inputShape, mode);
KORA_NEXT(KoraOptionsV2, mode, dvfs);
KORA_NEXT(KoraOptionsV2, dvfs, cacheSize);
KORA_NEXT(KoraOptionsV2, cacheSize, modelBufferPtr);
KORA_NEXT(KoraOptionsV2, modelBufferPtr, modelBufferSize);
KORA_LAST(KoraOptionsV2, modelBufferSize);

static_assert(offsetof(DataBuffer, data) == 0);
KORA_NEXT(DataBuffer, data, shape);
KORA_NEXT(DataBuffer, shape, type);
KORA_NEXT(DataBuffer, type, format);
KORA_LAST(DataBuffer, format);

// The loader record: six pointer-sized fields in this order, nothing else.
static_assert(std::is_standard_layout_v<KoraDlInterface> && std::is_trivial_v<KoraDlInterface>);
static_assert(sizeof(KoraDlInterface) == 6 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, createInstanceFn) == 0 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, destroyInstanceFn) == 1 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, wrapperHandle) == 2 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, createTrainInstanceFn) == 3 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, destroyTrainInstanceFn) == 4 * sizeof(void*));
static_assert(offsetof(KoraDlInterface, trainHandle) == 5 * sizeof(void*));

#if defined(__arm__)
// 32-bit ARM, the device's ABI. Pointers are 4 bytes and no field of these records
// needs more than 4-byte alignment (a 64-bit integer or a double would need 8 here,
// unlike on 32-bit x86), so every offset is the sum of the field sizes before it:
// 4 per enumeration, integer and pointer, 1 per flag (padded to 4 before the next
// field), and the platform's string and list sizes.
static_assert(sizeof(void*) == 4 && alignof(void*) == 4);
static_assert(alignof(KoraOptions) == 4 && alignof(KoraOptionsV1) == 4 &&
              alignof(KoraOptionsV2) == 4 && alignof(DataBuffer) == 4 &&
              alignof(KoraDlInterface) == 4);

constexpr size_t kString = sizeof(std::string);
constexpr size_t kNames = sizeof(std::vector<std::string>);
constexpr size_t kFloats = sizeof(std::vector<float>);
constexpr size_t kBytes = sizeof(std::vector<uint8_t>);
constexpr size_t kShapes = sizeof(std::vector<std::vector<int32_t>>);
constexpr size_t kShape = sizeof(std::vector<int32_t>);

static_assert(offsetof(KoraOptions, execType) == 4 && offsetof(KoraOptions, modelType) == 8 &&
              offsetof(KoraOptions, inputNames) == 12);
constexpr size_t kPrototxt = 12 + 2 * kNames + 3 * kFloats;
static_assert(offsetof(KoraOptions, outputNames) == 12 + kNames &&
              offsetof(KoraOptions, scale) == 12 + 2 * kNames &&
              offsetof(KoraOptions, mean) == 12 + 2 * kNames + kFloats &&
              offsetof(KoraOptions, stddev) == 12 + 2 * kNames + 2 * kFloats &&
              offsetof(KoraOptions, prototxt) == kPrototxt &&
              offsetof(KoraOptions, modelPath) == kPrototxt + kString &&
              offsetof(KoraOptions, cpuThreadCount) == kPrototxt + 2 * kString &&
              offsetof(KoraOptions, allowReshape) == kPrototxt + 2 * kString + 4 &&
              sizeof(KoraOptions) == kPrototxt + 2 * kString + 8);

constexpr size_t kV1 = sizeof(KoraOptions);
static_assert(offsetof(KoraOptionsV1, modelBuffer) == kV1 &&
              offsetof(KoraOptionsV1, encrypted) == kV1 + kBytes &&
              offsetof(KoraOptionsV1, gpuCacheBuffer) == kV1 + kBytes + 4 &&
              sizeof(KoraOptionsV1) == kV1 + kBytes + 8);

constexpr size_t kV2 = sizeof(KoraOptionsV1);
static_assert(offsetof(KoraOptionsV2, modelFlag) == kV2 &&
              offsetof(KoraOptionsV2, modelName) == kV2 + 4 &&
              offsetof(KoraOptionsV2, inputShape) == kV2 + 4 + kString &&
              offsetof(KoraOptionsV2, mode) == kV2 + 4 + kString + kShapes &&
              offsetof(KoraOptionsV2, dvfs) == kV2 + 8 + kString + kShapes &&
              offsetof(KoraOptionsV2, cacheSize) == kV2 + 12 + kString + kShapes &&
              offsetof(KoraOptionsV2, modelBufferPtr) == kV2 + 16 + kString + kShapes &&
              offsetof(KoraOptionsV2, modelBufferSize) == kV2 + 20 + kString + kShapes &&
              sizeof(KoraOptionsV2) == kV2 + 24 + kString + kShapes);

static_assert(offsetof(DataBuffer, shape) == 4 && offsetof(DataBuffer, type) == 4 + kShape &&
              offsetof(DataBuffer, format) == 8 + kShape && sizeof(DataBuffer) == 12 + kShape);

static_assert(sizeof(KoraDlInterface) == 24);
#endif  // defined(__arm__)

}  // namespace
}  // namespace kora

// Compile-time checks of the SDK's public layouts: applications construct the model,
// options and tensor records themselves, and the HAL library hands back its record.

#include <cstddef>
#include <type_traits>

#include "common/layout_check.h"
#include "kora_sdk/kora_wrapper_session.h"

// KoraWrapperSession has a virtual table, which makes offsetof "conditionally
// supported"; GCC and Clang compute it exactly for single, non-virtual inheritance.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace kora_sdk {
namespace {

using kora::layout::Is32Bit;

template <typename E>
constexpr int Value(E e) {
  return static_cast<int>(e);
}

static_assert(Is32Bit<ModelFWType>() && Is32Bit<ComputingUnit>() && Is32Bit<ExecutionDataType>() &&
              Is32Bit<DataType>() && Is32Bit<DataFormat>());
static_assert(Value(ModelFWType::CAFFE) == 1 && Value(ModelFWType::TENSORFLOW) == 2 &&
              Value(ModelFWType::TENSORFLOWLITE) == 3 && Value(ModelFWType::MAX_ENUM) == 4);
static_assert(Value(ComputingUnit::CPU) == 1 && Value(ComputingUnit::GPU) == 2 &&
              Value(ComputingUnit::DSP) == 3 && Value(ComputingUnit::NPU) == 4 &&
              Value(ComputingUnit::MAX_ENUM) == 5);
static_assert(Value(ExecutionDataType::FLOAT32) == 1 && Value(ExecutionDataType::FLOAT16) == 2 &&
              Value(ExecutionDataType::QASYMM16) == 3 && Value(ExecutionDataType::QASYMM8) == 4 &&
              Value(ExecutionDataType::MAX_ENUM) == 5);
static_assert(Value(DataType::FLOAT32) == 1 && Value(DataFormat::PLANAR) == 1 &&
              Value(DataFormat::NHWC) == 2);

// The handle pair: two untyped pointers, nothing else.
static_assert(std::is_standard_layout_v<VeltrixSession> && std::is_trivial_v<VeltrixSession>);
static_assert(sizeof(VeltrixSession) == 2 * sizeof(void*));
static_assert(offsetof(VeltrixSession, sphalHandle) == 0);
static_assert(offsetof(VeltrixSession, vndkHandle) == sizeof(void*));

static_assert(offsetof(KoraModel, modelFWType) == 0);
KORA_NEXT(KoraModel, modelFWType, inputNames);
KORA_NEXT(KoraModel, inputNames, outputNames);
KORA_NEXT(KoraModel, outputNames, prototxt);
KORA_NEXT(KoraModel, prototxt, weightsFile);
KORA_NEXT(KoraModel, weightsFile, modelBuffer);
KORA_NEXT(KoraModel, modelBuffer, encrypted);
KORA_LAST(KoraModel, encrypted);
static_assert(sizeof(KoraModel::encrypted) == 1);

static_assert(offsetof(ExecutionOptions, compUnit) == 0);
KORA_NEXT(ExecutionOptions, compUnit, execType);
KORA_NEXT(ExecutionOptions, execType, cpuThreadCount);
KORA_NEXT(ExecutionOptions, cpuThreadCount, gpuCacheSource);
KORA_NEXT(ExecutionOptions, gpuCacheSource, gpuAvailable);
KORA_NEXT(ExecutionOptions, gpuAvailable, qcDspAvailable);
KORA_NEXT(ExecutionOptions, qcDspAvailable, npuAvailable);
KORA_LAST(ExecutionOptions, npuAvailable);
static_assert(sizeof(ExecutionOptions::cpuThreadCount) == 4 &&
              sizeof(ExecutionOptions::gpuAvailable) == 1 &&
              sizeof(ExecutionOptions::qcDspAvailable) == 1 &&
              sizeof(ExecutionOptions::npuAvailable) == 1);

static_assert(offsetof(KoraData, shapes) == 0);
KORA_NEXT(KoraData, shapes, type);
KORA_NEXT(KoraData, type, format);
KORA_NEXT(KoraData, format, buffer);
KORA_LAST(KoraData, buffer);

// The HAL record: the session object comes first.
static_assert(offsetof(SPAdapterRecord, session) == 0);

// The wrapper session: one virtual table pointer, then its fields in order.
static_assert(std::is_polymorphic_v<KoraSessionInterface> &&
              sizeof(KoraSessionInterface) == sizeof(void*));
static_assert(offsetof(KoraWrapperSession, koraSessionPtr) == sizeof(void*));
KORA_NEXT(KoraWrapperSession, koraSessionPtr, koraSessionPtrV1);
KORA_NEXT(KoraWrapperSession, koraSessionPtrV1, neuralSession);
KORA_NEXT(KoraWrapperSession, neuralSession, compUnit);
KORA_NEXT(KoraWrapperSession, compUnit, modelFWType);
KORA_NEXT(KoraWrapperSession, modelFWType, closed);
KORA_NEXT(KoraWrapperSession, closed, spAdapter);
KORA_LAST(KoraWrapperSession, spAdapter);
static_assert(sizeof(KoraWrapperSession::closed) == 1);

#if defined(__arm__)
// 32-bit ARM, the device's ABI: pointers and the 32-bit enumerations are 4 bytes with
// 4-byte alignment, so after the virtual table pointer every field lies at the sum of
// the sizes before it; the flag is padded to 4 before the HAL record pointer.
static_assert(sizeof(void*) == 4 && alignof(KoraWrapperSession) == 4);
static_assert(sizeof(VeltrixSession) == 8 && alignof(VeltrixSession) == 4);
static_assert(offsetof(KoraWrapperSession, koraSessionPtr) == 4 &&
              offsetof(KoraWrapperSession, koraSessionPtrV1) == 8 &&
              offsetof(KoraWrapperSession, neuralSession) == 12 &&
              offsetof(KoraWrapperSession, compUnit) == 20 &&
              offsetof(KoraWrapperSession, modelFWType) == 24 &&
              offsetof(KoraWrapperSession, closed) == 28 &&
              offsetof(KoraWrapperSession, spAdapter) == 32 && sizeof(KoraWrapperSession) == 36);
#endif  // defined(__arm__)

}  // namespace
}  // namespace kora_sdk

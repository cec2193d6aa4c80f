#include "kora/adapter_factory.h"

#include <cstdint>

#include "adapters/backend_adapters.h"

namespace kora {
namespace {

// Compute units are compared as unsigned 32-bit numbers, so a value outside the
// enumeration never matches a named unit and lies above every "up to" bound.
bool UpTo(ComputeUnit unit, ComputeUnit last) {
  return static_cast<uint32_t>(unit) <= static_cast<uint32_t>(last);
}

bool DeleteRulePasses(ModelType modelType, ComputeUnit unit) {
  switch (modelType) {
    case ModelType::CAFFE:
    case ModelType::TENSORFLOW:
      return UpTo(unit, ComputeUnit::DSP);
    case ModelType::VADU:
      return UpTo(unit, ComputeUnit::NPU);
    case ModelType::ORLO:
    case ModelType::ZEL:
      return true;
    case ModelType::TENSORFLOWLITE:
    case ModelType::COMPUTE_CPU_GPU:
      return UpTo(unit, ComputeUnit::GPU);
    case ModelType::COMPUTE_DSP:
      return unit == ComputeUnit::DSP;
    default:
      return false;
  }
}

}  // namespace

AdapterInterface* CreateAdapterClassInst(ModelType modelType, ComputeUnit unit) {
  const bool cpu = unit == ComputeUnit::CPU;
  const bool gpu = unit == ComputeUnit::GPU;
  const bool dsp = unit == ComputeUnit::DSP;
  const bool npu = unit == ComputeUnit::NPU;
  switch (modelType) {
    case ModelType::CAFFE:
      if (cpu) return new KoraCaffeAdapter();
      if (gpu || dsp) return new KoraComputeAdapter();
      return nullptr;
    case ModelType::VADU:
      if (dsp || npu) return new VaduAdapter();
      return nullptr;
    case ModelType::ORLO:
      return new OrloAdapter();  // whatever the unit value
    case ModelType::TENSORFLOW:
      if (cpu) return new KoraTfAdapter();
      if (gpu || dsp) return new KoraComputeAdapter();
      return nullptr;
    case ModelType::TENSORFLOWLITE:
      if (cpu) return new KoraliteAdapter();
      if (gpu) return new KoraComputeAdapter();
      return nullptr;
    case ModelType::ZEL:
      if (dsp) return new ZelAdapter();
      return nullptr;
    case ModelType::COMPUTE_CPU_GPU:
      if (cpu || gpu) return new KoraComputeAdapter();
      return nullptr;
    case ModelType::COMPUTE_DSP:
      if (dsp) return new KoraComputeAdapter();
      return nullptr;
    default:
      return nullptr;
  }
}

int DestroyAdapterClassInst(AdapterInterface* adapter, ModelType modelType, ComputeUnit unit) {
  if (adapter != nullptr && DeleteRulePasses(modelType, unit)) {
    delete adapter;
  }
  return 0;
}

}  // namespace kora

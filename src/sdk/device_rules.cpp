#include "common/log.h"
#include "kora_platform/system_properties.h"
#include "kora_sdk/execution_options.h"
#include "sdk/device_files.h"

namespace kora_sdk {
namespace {

// The chip family of the device, as "ro.hardware" names it.
std::string Hardware() {
  char value[PROP_VALUE_MAX] = {};
  __system_property_get("ro.hardware", value);
  return value;
}

}  // namespace

int ExecutionOptions::CheckKORACompUnits(ComputingUnit unit) {
  if (unit == ComputingUnit::GPU) {
    if (device::Installed(device::kComputeWrapper)) {
      gpuAvailable = true;
    } else {
      kora::LogInfo("KORA SDK: %s: libkora_compute_wrapper.so NOT PRESENT\n", "CheckKORACompUnits");
    }
    return 0;
  }
  const std::string hardware = Hardware();
  if (device::Contains(hardware, "qcom")) {
    if (device::Installed(device::kVaduWrapper)) {
      qcDspAvailable = true;
    } else {
      kora::LogInfo("KORA SDK: %s: libvadu_wrapper.so NOT PRESENT\n", "CheckKORACompUnits");
    }
    return 0;
  }
  if (device::Contains(hardware, "pellux")) {
    if (device::Installed(device::kOrloWrapper)) {
      npuAvailable = true;
    } else {
      kora::LogInfo("KORA SDK: %s: liborlo_wrapper.so NOT PRESENT\n", "CheckKORACompUnits");
    }
    return 0;
  }
  kora::LogError("KORA SDK [Error]: %s: Unsupported Device\n", "CheckKORACompUnits");
  return 2;
}

int ExecutionOptions::SetCompUnitBasedonDevice(ComputingUnit& unit, ModelFWType& modelFWType,
                                               const std::string& prototxt,
                                               const std::string& weightsFile) {
  constexpr char kName[] = "SetCompUnitBasedonDevice";
  if (unit == ComputingUnit::DSP || unit == ComputingUnit::NPU) {
    if (!qcDspAvailable && !npuAvailable) {
      kora::LogError("KORA SDK [Error]: %s: This device does not support NPU/DSP\n", kName);
      return 2;
    }
    if (npuAvailable) {
      if (modelFWType != ModelFWType::CAFFE) {
        kora::LogError("KORA SDK [Error]: %s: Only Caffe models are supported on Pellux NPU\n",
                       kName);
        return 3;
      }
      if (unit == ComputingUnit::DSP) {
        kora::LogError(
            "KORA SDK [Error]: %s: Execution on DSP is not supported on Pellux devices\n", kName);
        return 3;
      }
      if (device::Contains(weightsFile, ".tflite")) {
        return 0;
      }
    }
    if (unit == ComputingUnit::DSP && !device::Contains(weightsFile, ".dlc")) {
      kora::LogError("KORA SDK [Error]: %s: Only .dlc file is supported to run on QC-DSP\n", kName);
      return 3;
    }
    if (qcDspAvailable && device::Contains(weightsFile, ".dlc")) {
      return 0;
    }
    kora::LogError("KORA SDK [Error]: %s: Supports only .dlc on QC and .tflite on OMR\n", kName);
    return 3;
  }

  if (unit == ComputingUnit::GPU) {
    if (gpuAvailable) {
      return 0;  // no prototxt rule on the GPU
    }
    unit = ComputingUnit::CPU;
  }
  if (modelFWType != ModelFWType::CAFFE) {
    return 0;
  }
  if (!device::Contains(prototxt, ".prototxt")) {
    kora::LogError("KORA SDK [Error]: %s: Invalid prototxt (Caffe)\n", kName);
    return 3;
  }
  if (!device::Exists(prototxt)) {
    kora::LogError("KORA SDK [Error]: %s: No prototxt (Caffe)\n", kName);
    return 9;
  }
  return 0;
}

}  // namespace kora_sdk

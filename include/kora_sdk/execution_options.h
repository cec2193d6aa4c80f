#ifndef KORA_SDK_EXECUTION_OPTIONS_H_
#define KORA_SDK_EXECUTION_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_export.h"
#include "kora_sdk/kora_model.h"
#include "kora_sdk/kora_sdk_types.h"

namespace kora_sdk {

// Where and how a described model runs. Create settles the compute unit against the
// device (installed wrapper libraries, the chip family of "ro.hardware") and the
// model's file kind. The layout is part of the public interface.
struct KORA_EXPORT ExecutionOptions {
  ComputingUnit compUnit = ComputingUnit::MAX_ENUM;  // as the device rules left it
  ExecutionDataType execType = ExecutionDataType::MAX_ENUM;
  int32_t cpuThreadCount = 1;
  std::string gpuCacheSource;  // GPU cache directory
  // Capabilities found by CheckKORACompUnits; once set, never cleared.
  bool gpuAvailable = false;
  bool qcDspAvailable = false;
  bool npuAvailable = false;

  // Validates the choice for `model` and fills `options`; on the orlo NPU it reads a
  // ".tflite" model file into the model's bytes. 0, 1, 2, 3, 4, 7 or 9; a failure
  // leaves compUnit and execType unset.
  static int Create(ComputingUnit compUnit, ExecutionDataType execType, KoraModel& model,
                    ExecutionOptions& options);

  // Probes what the device offers for `compUnit` and sets the flags; 0, or 2 when the
  // chip family is none that the library knows.
  int CheckKORACompUnits(ComputingUnit compUnit);
  // The device and file-kind rules; may move a GPU request to the CPU. 0, 2, 3 or 9.
  int SetCompUnitBasedonDevice(ComputingUnit& compUnit, ModelFWType& modelFWType,
                               const std::string& prototxt, const std::string& weightsFile);

  int SetCpuThreadCount(int32_t count);
  // 0, or 8 for an empty path (the previous path is kept).
  int SetGpuCacheSource(const std::string& path);

  // 1 when the bytes begin with the full encrypted-model tag, else 0.
  int IsValidEncryption(std::vector<uint8_t> modelBuffer);
};

}  // namespace kora_sdk

#endif  // KORA_SDK_EXECUTION_OPTIONS_H_

#ifndef KORA_KORA_OPTIONS_H_
#define KORA_KORA_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_types.h"

namespace kora {

// The options records that open a session. The backend wrapper libraries read them
// field by field, so the field order and widths are fixed. Each record begins with
// the complete record before it. Copies are deep, except for the two caller
// pointers (gpuCacheBuffer, modelBufferPtr), which are borrowed and never owned.

struct KoraOptions {
  ComputeUnit computeUnit = ComputeUnit::MAX_ENUM;
  ExecType execType = ExecType::MAX_ENUM;
  ModelType modelType = ModelType::MAX_ENUM;
  std::vector<std::string> inputNames;
  std::vector<std::string> outputNames;
  std::vector<float> scale;
  std::vector<float> mean;
  std::vector<float> stddev;
  // Caffe prototxt path, or on the GPU the GPU cache directory.
  std::string prototxt;
  std::string modelPath;
  int32_t cpuThreadCount = 1;
  bool allowReshape = false;
};

struct KoraOptionsV1 : KoraOptions {
  std::vector<uint8_t> modelBuffer;  // the model itself as bytes
  bool encrypted = false;            // the model is an encrypted container
  char* gpuCacheBuffer = nullptr;    // the caller's GPU cache buffer, borrowed
};

struct KoraOptionsV2 : KoraOptionsV1 {
  AddOptions modelFlag = AddOptions::MAXENUM;
  std::string modelName;
  std::vector<std::vector<int32_t>> inputShape;
  MODE mode = MODE::MAXENUM;
  Dvfs dvfs = Dvfs::MAXENUM;
  uint32_t cacheSize = 0;             // size of the GPU cache buffer
  uint8_t* modelBufferPtr = nullptr;  // the model as a caller buffer, borrowed
  uint32_t modelBufferSize = 0;
};

// One tensor crossing the session and adapter interfaces. The data is borrowed:
// this library never allocates, copies or releases it.
struct DataBuffer {
  void* data = nullptr;
  std::vector<int32_t> shape;
  int32_t type = kDataTypeFloat32;
  int32_t format = kDataFormatPlanar;
};

}  // namespace kora

#endif  // KORA_KORA_OPTIONS_H_

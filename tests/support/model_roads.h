#ifndef KORA_TESTS_SUPPORT_MODEL_ROADS_H_
#define KORA_TESTS_SUPPORT_MODEL_ROADS_H_

// The three roads by which an options record hands a model to decryption and to the
// backend: a caller's buffer, the byte list, a model file.

#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_options.h"
#include "test_device.h"

namespace kora_test {

enum class ModelRoad { kCallerBuffer, kByteList, kFile };

// The road's part of a test name.
inline const char* RoadName(ModelRoad road) {
  switch (road) {
    case ModelRoad::kCallerBuffer:
      return "CallerBuffer";
    case ModelRoad::kByteList:
      return "ByteList";
    case ModelRoad::kFile:
      break;
  }
  return "File";
}

// Gives `model` to `options` by `road`: as a caller's buffer, copied into
// `callerBuffer`, which must outlive the record's use; as the byte list; or as a
// file of that name in the scratch folder.
inline void GiveModel(ModelRoad road, const std::vector<uint8_t>& model,
                      kora::KoraOptionsV2& options, std::vector<uint8_t>& callerBuffer,
                      const std::string& fileName) {
  switch (road) {
    case ModelRoad::kCallerBuffer:
      callerBuffer = model;
      options.modelBufferPtr = callerBuffer.data();
      options.modelBufferSize = static_cast<uint32_t>(callerBuffer.size());
      break;
    case ModelRoad::kByteList:
      options.modelBuffer = model;
      break;
    case ModelRoad::kFile:
      options.modelPath = WriteScratchFile(fileName, model);
      break;
  }
}

}  // namespace kora_test

#endif  // KORA_TESTS_SUPPORT_MODEL_ROADS_H_

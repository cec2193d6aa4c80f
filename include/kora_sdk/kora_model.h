#ifndef KORA_SDK_KORA_MODEL_H_
#define KORA_SDK_KORA_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "kora/kora_export.h"
#include "kora_sdk/kora_sdk_types.h"

namespace kora_sdk {

// The application's description of a model: framework, tensor names, files or
// bytes, and whether it is an encrypted container. The layout is part of the public
// interface. A new description is unset (framework MAX_ENUM).
struct KORA_EXPORT KoraModel {
  ModelFWType modelFWType = ModelFWType::MAX_ENUM;
  std::vector<std::string> inputNames;
  std::vector<std::string> outputNames;
  std::string prototxt;     // Caffe prototxt; the model path for a model given as bytes
  std::string weightsFile;  // the model file; its extension steers the later rules
  std::vector<uint8_t> modelBuffer;
  bool encrypted = false;

  // Opens the platform library (Initialize on koraModelNeuralSession), then checks
  // the arguments and fills `model` from files. 0; 2 or 3 from Initialize; 9 for an
  // invalid argument or a weights file that does not exist. A failure writes nothing.
  static int Create(ModelFWType modelFWType, const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames, const std::string& weightsFile,
                    const std::string& prototxt, KoraModel& model);
  // The same for a model given as bytes; `modelPath` is stored as both paths and is
  // not examined.
  static int Create(ModelFWType modelFWType, const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames, const std::string& modelPath,
                    const std::vector<uint8_t>& modelBuffer, KoraModel& model);

  // Marks the model as an encrypted container (Caffe models only); 0, or 1 when
  // refused.
  int SetEncrypted(bool encrypted);
};

}  // namespace kora_sdk

#endif  // KORA_SDK_KORA_MODEL_H_

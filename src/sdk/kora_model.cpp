#include "kora_sdk/kora_model.h"
#include "common/log.h"
#include "kora_sdk/kora_sdk.h"
#include "sdk/device_files.h"

namespace kora_sdk {
namespace {

bool IsFramework(ModelFWType type) {
  return type == ModelFWType::CAFFE || type == ModelFWType::TENSORFLOW ||
         type == ModelFWType::TENSORFLOWLITE;
}

// Only the first name of each list is examined.
bool NamesGiven(const std::vector<std::string>& inputNames,
                const std::vector<std::string>& outputNames) {
  return !inputNames.empty() && !outputNames.empty() && !inputNames[0].empty() &&
         !outputNames[0].empty() && inputNames[0] != " " && outputNames[0] != " ";
}

// Step one of both Create variants: the platform library is opened into the global
// pair, also when the arguments are then refused.
int InitializeFor(ModelFWType modelFWType) {
  switch (Initialize(modelFWType, koraModelNeuralSession)) {
    case 0:
      return 0;
    case 3:
      kora::LogError("KORA SDK [Error]: %s: Given model is not supported on this device\n",
                     "Create");
      return 3;
    default:
      kora::LogError(
          "KORA SDK [Error]: %s: Halvern Veltrix is not supported to run on this device\n",
          "Create");
      return 2;
  }
}

}  // namespace

int KoraModel::Create(ModelFWType modelFWType, const std::vector<std::string>& inputNames,
                      const std::vector<std::string>& outputNames, const std::string& weightsFile,
                      const std::string& prototxt, KoraModel& model) {
  if (const int r = InitializeFor(modelFWType); r != 0) {
    return r;
  }
  if (!IsFramework(modelFWType) || weightsFile.empty() || weightsFile == " " ||
      !NamesGiven(inputNames, outputNames)) {
    kora::LogError("KORA SDK [Error]: %s: Check type/wgt file/in or out names\n", "Create");
    return 9;
  }
  if (!device::Exists(weightsFile)) {
    kora::LogError("KORA SDK [Error]: %s: Invalid weights_file\n", "Create");
    return 9;
  }
  model.modelFWType = modelFWType;
  model.inputNames = inputNames;
  model.outputNames = outputNames;
  model.prototxt = prototxt;
  model.weightsFile = weightsFile;
  return 0;
}

int KoraModel::Create(ModelFWType modelFWType, const std::vector<std::string>& inputNames,
                      const std::vector<std::string>& outputNames, const std::string& modelPath,
                      const std::vector<uint8_t>& modelBuffer, KoraModel& model) {
  if (const int r = InitializeFor(modelFWType); r != 0) {
    return r;
  }
  if (!IsFramework(modelFWType) || modelBuffer.empty() || !NamesGiven(inputNames, outputNames)) {
    kora::LogError("KORA SDK [Error]: %s: Check type/wgt buff/in or out names\n", "Create");
    return 9;
  }
  model.modelFWType = modelFWType;
  model.inputNames = inputNames;
  model.outputNames = outputNames;
  model.prototxt = modelPath;
  model.weightsFile = modelPath;
  model.modelBuffer = modelBuffer;
  return 0;
}

int KoraModel::SetEncrypted(bool encryptedModel) {
  if (encryptedModel && modelFWType != ModelFWType::CAFFE) {
    kora::LogError("KORA SDK [Error]: %s: Encryption is supported only for CAFFE models",
                   "SetEncrypted");
    return 1;
  }
  encrypted = encryptedModel;
  return 0;
}

}  // namespace kora_sdk

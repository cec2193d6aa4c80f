#include "train/kora_train_adapter.h"

#include <utility>

namespace kora {
namespace {

constexpr char kTrainLibrary[] = "libkora_train_wrapper.so";

}  // namespace

// A second set-up on the same adapter would replace the instance it holds without
// giving it back; the training session makes a new adapter for every set-up.
int KoraTrainAdapter::KORAsetup(std::string modelFile, std::vector<std::string> stringList1,
                                std::vector<std::string> stringList2,
                                std::vector<std::string> stringList3, std::string stringParam1,
                                std::string stringParam2, std::string stringParam3,
                                std::string stringParam4) {
  if (const int rc = dlInterface.CreateTrainHandle(kTrainLibrary); rc != 0) {
    return rc;
  }
  vendorInstance = dlInterface.CreateTrainInstance();
  if (vendorInstance == nullptr) {
    return 1;
  }
  // On failure the instance stays; KORAtrainClose gives it back.
  return vendorInstance->KORAsetup(std::move(modelFile), std::move(stringList1),
                                   std::move(stringList2), std::move(stringList3),
                                   std::move(stringParam1), std::move(stringParam2),
                                   std::move(stringParam3), std::move(stringParam4));
}

// The lists this adapter receives by value are its own: they are handed on by value
// without copying their elements again.

int KoraTrainAdapter::KORAtune(std::vector<std::vector<float>> inputData,
                               std::vector<std::vector<float>> labelData, bool flag) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->KORAtune(std::move(inputData), std::move(labelData), flag);
}

int KoraTrainAdapter::KORAtune(std::vector<std::vector<float>> inputData,
                               std::vector<std::vector<float>> labelData,
                               std::vector<std::vector<int32_t>> inputShapes,
                               std::vector<std::vector<int32_t>> labelShapes, bool flag) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->KORAtune(std::move(inputData), std::move(labelData),
                                  std::move(inputShapes), std::move(labelShapes), flag);
}

int KoraTrainAdapter::KORAtrain(std::vector<std::vector<float>> inputData,
                                std::vector<std::vector<float>> labelData) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->KORAtrain(std::move(inputData), std::move(labelData));
}

int KoraTrainAdapter::KORAtrain(std::vector<std::vector<float>> inputData,
                                std::vector<std::vector<float>> labelData,
                                std::vector<std::vector<int32_t>> inputShapes,
                                std::vector<std::vector<int32_t>> labelShapes) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->KORAtrain(std::move(inputData), std::move(labelData),
                                   std::move(inputShapes), std::move(labelShapes));
}

int KoraTrainAdapter::KORAfinalize() {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->KORAfinalize();
}

int KoraTrainAdapter::KORAinference(const std::vector<std::vector<float>>& inputData) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->KORAinference(inputData);
}

int KoraTrainAdapter::KORAinference(const std::vector<std::vector<float>>& inputData,
                                    std::vector<std::vector<int32_t>> inputShapes) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->KORAinference(inputData, std::move(inputShapes));
}

int KoraTrainAdapter::KORAtrainClose() {
  if (vendorInstance == nullptr) {
    return 0;
  }
  if (const int rc = vendorInstance->KORAtrainClose(); rc != 0) {
    return rc;  // the instance stays; a later close tries again
  }
  dlInterface.DestroyTrainInstance(vendorInstance);  // the library stays loaded
  vendorInstance = nullptr;
  return 0;
}

}  // namespace kora

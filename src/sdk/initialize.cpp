#include "adapters/loader.h"
#include "common/log.h"
#include "kora_platform/device_root.h"
#include "kora_sdk/kora_sdk.h"
#include "sdk/device_files.h"

namespace kora_sdk {

VeltrixSession koraModelNeuralSession;

std::string GetKoraSDKVersionCode() { return "2.0"; }

std::string GetKoraSDKVersionName() { return "Veltrix 2.0"; }

int Initialize(ModelFWType modelFWType, VeltrixSession& session) {
  kora::LogInfo("KORA SDK: %s: %s\n", "Initialize", GetKoraSDKVersionName().c_str());
  if (!device::Installed(device::kThisLibrary)) {
    kora::LogError("KORA SDK [Error]: %s: Unsupported device\n", "Initialize");
    return 2;
  }

  switch (modelFWType) {
    case ModelFWType::CAFFE:
      if (!device::Installed(device::kCaffeWrapper)) {
        kora::LogError("KORA SDK [Error]: %s: Unsupported ModelType - CAFFE.\n", "Initialize");
        return 3;
      }
      break;
    case ModelFWType::TENSORFLOW:
      if (!device::Installed(device::kTfWrapper)) {
        kora::LogError("KORA SDK [Error]: %s: Unsupported ModelType - TENSORFLOW.\n", "Initialize");
        return 3;
      }
      break;
    case ModelFWType::TENSORFLOWLITE:
      if (!device::Installed(device::kTfLiteWrapper)) {
        kora::LogError("KORA SDK [Error]: %s: Unsupported ModelType - TENSORFLOWLITE.\n",
                       "Initialize");
        return 3;
      }
      break;
    default:
      break;  // no wrapper library to ask for
  }

  // Only the HAL library's file decides the road. Success is judged by the loader's
  // error text; the road's field receives the loader's result either way.
  if (!device::Installed(device::kHalLibrary)) {
    kora::LogInfo("KORA SDK: %s: Proceed with vndk path", "Initialize");
    const kora::loader::Opened opened = kora::loader::Open(
        kora::platform::DevicePath(device::kThisLibrary).c_str(), kora::loader::kPlatformFlags);
    session.vndkHandle = opened.handle;
    if (opened.error != nullptr) {
      kora::LogError("KORA SDK [Error]: %s: dlopen failed for vndk %s", "Initialize", opened.error);
      return 2;
    }
    return 0;
  }
  // The loader's search path decides where the HAL library comes from.
  const kora::loader::Opened opened =
      kora::loader::Open(device::kHalLibraryName, kora::loader::kPlatformFlags);
  session.sphalHandle = opened.handle;
  if (opened.error != nullptr) {
    kora::LogError("KORA SDK [Error]: %s: dlopen failed %s", "Initialize", opened.error);
    return 2;
  }
  kora::LogInfo("KORA SDK: %s: Proceed with SP-HAL path", "Initialize");
  return 0;
}

}  // namespace kora_sdk

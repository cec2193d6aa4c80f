#include "adapters/backend_adapter.h"

#include "common/log.h"

namespace kora {

template <typename Options>
int BackendAdapter::OpenVendor(const char* library, const Options& options) {
  if (const int rc = dlInterface.CreateHandle(library); rc != 0) {
    if (traits_.logsOpenFailures) {
      LogError("%s: Unable to create handle", "Open");
    }
    return rc;
  }
  vendorInstance = dlInterface.CreateInstance();
  if (vendorInstance == nullptr) {
    if (traits_.logsOpenFailures) {
      LogError("%s: Unable to get vendor instance", "Open");
    }
    return 1;
  }
  // On failure the instance and the library stay; Close releases them.
  return vendorInstance->Open(options);
}

int BackendAdapter::Open(const KoraOptions& options) {
  return OpenVendor(traits_.library, options);
}

int BackendAdapter::Open(const KoraOptionsV1& options) {
  return OpenVendor(traits_.library, options);
}

int BackendAdapter::Open(const KoraOptionsV2& options) {
  const bool sdk = traits_.sdkLibrary != nullptr && options.cpuThreadCount == kOrloSdkThreadCount;
  return OpenVendor(sdk ? traits_.sdkLibrary : traits_.library, options);
}

int BackendAdapter::Execute(const std::vector<DataBuffer>& inputs,
                            std::vector<DataBuffer>* outputs) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  const int rc = vendorInstance->Execute(inputs, outputs);
  return traits_.ignoresExecuteResult ? 0 : rc;
}

int BackendAdapter::GetModelInputShape(int index, std::vector<int>* shape) {
  if (vendorInstance == nullptr) {
    return 0;
  }
  return vendorInstance->GetModelInputShape(index, shape);
}

int BackendAdapter::Close() {
  if (vendorInstance == nullptr) {
    return 0;
  }
  if (const int rc = vendorInstance->Close(); rc != 0) {
    return rc;  // instance and library kept; a later Close tries again
  }
  dlInterface.DestroyInstance(vendorInstance);
  vendorInstance = nullptr;
  return 0;
}

}  // namespace kora

#include "kora/kora_dl_interface.h"

#include "adapters/loader.h"
#include "common/log.h"

namespace kora {

int KoraDlInterface::CreateHandle(std::string library) {
  const loader::Opened opened = loader::Open(library.c_str(), loader::kWrapperFlags);
  wrapperHandle = opened.handle;
  if (opened.error != nullptr) {
    LogError("%s: dlopen error %s", "CreateHandle", opened.error);
    return 1;
  }

  const loader::Resolved create = loader::Resolve(wrapperHandle, "createInstance");
  createInstanceFn = reinterpret_cast<CreateInstanceFn>(create.address);
  if (create.error != nullptr) {
    LogError("%s: dlsym error %s", "CreateHandle", create.error);
    loader::Close(wrapperHandle);
    return 1;
  }

  const loader::Resolved destroy = loader::Resolve(wrapperHandle, "destroyInstance");
  destroyInstanceFn = reinterpret_cast<DestroyInstanceFn>(destroy.address);
  if (destroy.error != nullptr) {
    LogError("%s: dlsym error %s", "CreateHandle", destroy.error);
    loader::Close(wrapperHandle);
    return 1;
  }
  return 0;
}

// An entry point may resolve to a null address and still count as found; calling
// through it would crash, so a null entry point makes no instance.
AdapterInterface* KoraDlInterface::CreateInstance() {
  return createInstanceFn != nullptr ? createInstanceFn() : nullptr;
}

void KoraDlInterface::DestroyInstance(AdapterInterface* instance) {
  if (destroyInstanceFn != nullptr) {
    destroyInstanceFn(instance);
  }
  if (wrapperHandle == nullptr) {
    return;
  }
  const loader::Closed closed = loader::Close(wrapperHandle);
  if (closed.result != 0) {
    LogError("%s: dlclose error %s", "DestroyInstance", loader::Text(closed.error));
  }
}

int KoraDlInterface::CreateTrainHandle(std::string library) {
  const loader::Opened opened = loader::Open(library.c_str(), loader::kWrapperFlags);
  trainHandle = opened.handle;
  if (opened.error != nullptr) {
    return 1;
  }

  const loader::Resolved create = loader::Resolve(trainHandle, "createTrainInstance");
  createTrainInstanceFn = reinterpret_cast<CreateTrainInstanceFn>(create.address);
  if (create.error != nullptr) {
    return 1;
  }

  const loader::Resolved destroy = loader::Resolve(trainHandle, "destroyTrainInstance");
  destroyTrainInstanceFn = reinterpret_cast<DestroyTrainInstanceFn>(destroy.address);
  return destroy.error != nullptr ? 1 : 0;
}

// As for the inference half: an entry point that resolved to a null address makes
// no instance and is never called.
AdapterTrainInterface* KoraDlInterface::CreateTrainInstance() {
  return createTrainInstanceFn != nullptr ? createTrainInstanceFn() : nullptr;
}

void KoraDlInterface::DestroyTrainInstance(AdapterTrainInterface* instance) {
  if (destroyTrainInstanceFn != nullptr) {
    destroyTrainInstanceFn(instance);
  }
}

}  // namespace kora

#ifndef KORA_KORA_DL_INTERFACE_H_
#define KORA_KORA_DL_INTERFACE_H_

#include <string>

#include "kora/adapter_interface.h"
#include "kora/adapter_train_interface.h"
#include "kora/kora_export.h"

namespace kora {

// Loader record of one adapter: the wrapper library's handle and its resolved entry
// points, of the types the interface headers give them. The inference half serves
// the backend adapters, the training half the training adapter. A plain record
// without a constructor: its owner zeroes it.
struct KORA_EXPORT KoraDlInterface {
  CreateInstanceFn createInstanceFn;
  DestroyInstanceFn destroyInstanceFn;
  void* wrapperHandle;
  CreateTrainInstanceFn createTrainInstanceFn;
  DestroyTrainInstanceFn destroyTrainInstanceFn;
  void* trainHandle;

  // Loads the inference wrapper library and resolves createInstance and
  // destroyInstance; 0 on success, else 1 (with the loader's text in the log).
  int CreateHandle(std::string library);
  AdapterInterface* CreateInstance();
  // Releases the instance through destroyInstance and closes the library.
  void DestroyInstance(AdapterInterface* instance);

  // Loads the training wrapper library and resolves createTrainInstance and
  // destroyTrainInstance; 0 on success, else 1. Logs nothing and closes nothing: a
  // library that lacks an entry point stays loaded, and each call takes one more
  // reference to it.
  int CreateTrainHandle(std::string library);
  AdapterTrainInterface* CreateTrainInstance();
  // Gives the instance back through destroyTrainInstance. The training library is
  // never closed: once loaded, it stays loaded for the rest of the process.
  void DestroyTrainInstance(AdapterTrainInterface* instance);
};

}  // namespace kora

#endif  // KORA_KORA_DL_INTERFACE_H_
